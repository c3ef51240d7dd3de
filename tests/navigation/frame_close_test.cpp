// Screens closed with their window's own close control, on the roads of a race day through the
// real screens: each does what its own way back, cancel or close does (MAIN as 戻る, storing what
// was typed first or staying with the refusal told), and only a screen whose only way off is END
// ends the program. What MAIN opened closes with MAIN.

#include "app/all_screens.h"
#include "app/app.h"
#include "common/screens/screen.h"
#include "common/screens/widgets.h"
#include "support/test_support.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QWindow>
#include <QtTest>

namespace {

// Every screen of the program.
const QStringList kAllScreens{"Form1",  "Kyodaku", "Form5",      "Form11", "Form40", "Form2",  "Form3",    "Form9",
                              "Form18", "Form19",  "Form4",      "Form20", "Form21", "Form8",  "DispList", "Form32",
                              "Form33", "Form30",  "DispList11", "Form16", "Form31", "Form12", "Form55",   "Form17"};

// Closes a screen as its frame's close control does: the window system's close request reaches
// the screen's window, as Qt delivers WM_DELETE_WINDOW. Then lets the event loop run the screen's
// action, as it runs a click, and what that started.
void closeByFrame(Screen* s)
{
    QVERIFY(s && s->windowHandle());
    QCloseEvent request;
    QCoreApplication::sendEvent(s->windowHandle(), &request);
    QVERIFY(!request.isAccepted()); // the screen's own action decides what goes
    QTest::qWait(20);
    settle();
}

QString activeName()
{
    QWidget* w = QApplication::activeWindow();
    return w ? w->objectName() : QString();
}

// The program on a fresh data root with every screen registered, as it starts.
struct Run {
    TempRoot root;
    TestPlatform platform;
    App app{root.path(), platform};
    Run() { registerAllScreens(app); }

    Screen* screen(const QString& name) const { return app.screen(name); }
    bool shown(const QString& name) const
    {
        Screen* s = screen(name);
        return s && s->isVisible();
    }
    QStringList shownScreens() const
    {
        QStringList names;
        for (const QString& name : kAllScreens) {
            if (shown(name))
                names << name;
        }
        return names;
    }
    QStringList stored(const QString& columns = QStringLiteral("Touban")) const
    {
        return queryRows(root.file("Ban.mdb"), QStringLiteral("SELECT %1 FROM Sensyu ORDER BY Id").arg(columns));
    }

    // From the start to the direction menu.
    Screen* toTheMenu(const char* card = "race_day.txt")
    {
        if (!root.installDatabase())
            return nullptr;
        if (card && !root.write(QStringLiteral("ZiZeziZedo/Ban.txt"),
                                readFileBytes(QStringLiteral(TEST_DATA_DIR "/cards/") + QLatin1String(card))))
            return nullptr;
        if (!app.open(QStringLiteral("Form1")))
            return nullptr;
        click(control(screen("Kyodaku"), "Command1"));
        return screen("Form5");
    }
    // On to the venue map; with the race card in the data folder or without it.
    Screen* toTheMap(const char* card = "race_day.txt")
    {
        if (!toTheMenu(card))
            return nullptr;
        click(control(screen("Form5"), "Label2"));
        settle();
        return screen("Form11");
    }
    // On to MAIN for venue 12, closing the missing-card notice first where it is open.
    Screen* toMain(const char* card = "race_day.txt")
    {
        if (!toTheMap(card))
            return nullptr;
        if (Screen* notice = screen("Form18"))
            click(control(notice, "Command1"));
        click(control(screen("Form11"), "Label12"));
        settle();
        Screen* main = screen("Form2");
        return main && QTest::qWaitForWindowActive(main) ? main : nullptr;
    }
    // Adds a racer on MAIN as the user does, moving on from the last box with Enter.
    void addRacer(const QString& touban, const QString& name)
    {
        Screen* main = screen("Form2");
        click(control(main, "cmdAdd"));
        auto* number = control<QLineEdit>(main, "txtTouban");
        QTest::keyClicks(number, touban);
        auto* nameBox = control<QLineEdit>(main, "txtNamae");
        App::focus(nameBox);
        for (QChar c : name)
            QTest::sendKeyEvent(QTest::Click, nameBox, Qt::Key_unknown, QString(c), Qt::NoModifier);
        auto* boat = control<QLineEdit>(main, "txtBoat");
        App::focus(boat);
        QTest::keyClicks(boat, "12.5");
        QTest::keyClick(boat, Qt::Key_Return);
        settle();
    }
    // Types into one of MAIN's boxes of the row shown, after emptying it with the blank key.
    void typeOnMain(const char* box, const QString& text)
    {
        auto* edit = control<QLineEdit>(screen("Form2"), box);
        App::focus(edit);
        QTest::keyClick(edit, Qt::Key_Space);
        QTest::keyClicks(edit, text);
    }
    // MAIN's send, a rate format, and on to the preview.
    Screen* toThePreview(const char* format = "Label1")
    {
        click(control(screen("Form2"), "Command5"));
        click(control(screen("Form30"), format));
        click(control(screen("Form30"), "Command1"));
        settle();
        Screen* preview = screen("DispList11");
        return preview && QTest::qWaitForWindowActive(preview) ? preview : nullptr;
    }

    // Walks the road a row of the table names; the screen to close is then shown.
    bool walk(const QString& road)
    {
        if (road == "start")
            return root.installDatabase() && app.open(QStringLiteral("Form1"));
        if (road == "menu")
            return toTheMenu();
        if (road == "map")
            return toTheMap();
        if (road == "map, no card")
            return toTheMap(nullptr) && shown("Form18");
        if (road == "usage text over the map") {
            click(control(toTheMap(), "Command2"));
            return shown("Form40");
        }
        if (road == "not held") {
            click(control(toMain("not_held.txt"), "Command1"));
            settle();
            return shown("Form19");
        }
        if (road == "restore" || road == "restore notice") {
            click(control(toTheMenu(), "Label3"));
            if (road == "restore notice") {
                click(control(screen("Form55"), "Label6"));
                settle();
            }
            return shown(road == "restore" ? "Form55" : "Form17");
        }
        // The rest starts on MAIN with one racer stored.
        if (!toMain())
            return false;
        addRacer(QStringLiteral("1111"), QStringLiteral("先人"));
        if (stored() != QStringList{"1111"})
            return false;
        Screen* main = screen("Form2");
        const QHash<QString, const char*> buttons{{"search", "cmdFind"},       {"delete one", "cmdDelete"},
                                                  {"delete all", "Command2"},  {"correction", "cmdTeisei"},
                                                  {"racer list", "cmdItiran"}, {"rate format", "Command5"}};
        if (buttons.contains(road)) {
            click(control(main, buttons.value(road)));
            settle();
            return true;
        }
        if (road == "main")
            return true;
        if (road == "import progress" || road == "sort progress" || road == "table unchanged") {
            // As the work, or a failed one, opens them over MAIN.
            const QString form = road == "import progress" ? "Form3" : road == "sort progress" ? "Form9" : "Form32";
            return app.open(form);
        }
        if (road == "number taken") {
            addRacer(QStringLiteral("1111"), QStringLiteral("重複"));
            return shown("Form33");
        }
        if (road == "preview")
            return toThePreview();
        if (road == "refusal") {
            // "[現]を[近]へ" is refused in rate format 3.
            click(control(toThePreview("Label3"), "Label15"));
            return shown("Form16");
        }
        if (road == "ability file notice")
            return toThePreview() && app.open(QStringLiteral("Form31"));
        if (road == "save") {
            Screen* preview = toThePreview();
            click(control(preview, "Label2"));
            click(control(preview, "Label14"));
            settle();
            return shown("Form12") && !screen("Form2");
        }
        return false;
    }
};

// One row a screen of the program, on the road that reaches it: what is shown afterwards (nothing
// once the program has ended), which screen has the keyboard, the focused control's name (empty:
// not checked), the rows in Sensyu afterwards (-1: not checked).
struct FrameCloseRow {
    const char* name;
    const char* road;
    const char* closed;
    QStringList shownAfter;
    const char* active;
    const char* focus;
    int racers;
};
const QList<FrameCloseRow> kFrameCloseRows{
    // The screens without a way back: END is the only way off them but going on.
    {"Form1, the backdrop, its one action", "start", "Form1", {}, "", "", 0},
    {"Kyodaku, declining the terms", "start", "Kyodaku", {}, "", "", 0},
    {"Form5, the direction menu", "menu", "Form5", {}, "", "", 0},
    {"Form11, the venue map", "map", "Form11", {}, "", "", 0},
    {"Form11, with the missing-card notice", "map, no card", "Form11", {}, "", "", 0},
    // Closes: the screen below is in front again.
    {"Form40, its 閉じる", "usage text over the map", "Form40", {"Form1", "Form11"}, "Form11", "Command2", 0},
    {"Form18, its 閉じる", "map, no card", "Form18", {"Form1", "Form11"}, "Form11", "Command1", 0},
    {"Form19, its 閉じる: the map, MAIN closed", "not held", "Form19", {"Form1", "Form11"}, "Form11", "", -1},
    // MAIN and what it opened.
    {"Form2, as 戻る: the map opened", "main", "Form2", {"Form1", "Form11"}, "Form11", "Command1", 1},
    {"Form3, refused: the import closes it", "import progress", "Form3", {"Form1", "Form2", "Form3"}, "Form2", "", 1},
    {"Form9, refused: the sort closes it", "sort progress", "Form9", {"Form1", "Form2", "Form9"}, "Form2", "", 1},
    {"Form4, hidden without a search", "search", "Form4", {"Form1", "Form2"}, "Form2", "", 1},
    {"Form20, as NO: nothing deleted", "delete one", "Form20", {"Form1", "Form2"}, "Form2", "", 1},
    {"Form21, as NO: nothing deleted", "delete all", "Form21", {"Form1", "Form2"}, "Form2", "", 1},
    {"Form8, as 戻る", "correction", "Form8", {"Form1", "Form2"}, "Form2", "", 1},
    {"DispList, as 閉じる: MAIN's 送る focused", "racer list", "DispList", {"Form1", "Form2"}, "Form2", "Command5", 1},
    {"Form32, its 閉じる", "table unchanged", "Form32", {"Form1", "Form2"}, "Form2", "", 1},
    {"Form33, its 閉じる: the refused row dropped", "number taken", "Form33", {"Form1", "Form2"}, "Form2", "", 1},
    {"Form30, as 戻る: the backdrop stays disabled", "rate format", "Form30", {"Form1", "Form2"}, "Form2", "", 1},
    {"Form1, disabled by 選択: refused", "rate format", "Form1", {"Form1", "Form2", "Form30"}, "Form30", "", 1},
    // The transfer and the save.
    {"DispList11, as 戻る: MAIN afresh", "preview", "DispList11", {"Form1", "Form2"}, "Form2", "Command1", 1},
    {"Form16, its 閉じる", "refusal", "Form16", {"Form1", "Form2", "DispList11"}, "DispList11", "", 1},
    {"Form31, its 閉じる", "ability file notice", "Form31", {"Form1", "Form2", "DispList11"}, "DispList11", "", 1},
    {"Form12, as 閉じる: the preview afresh", "save", "Form12", {"Form1", "DispList11"}, "DispList11", "", 1},
    // The restore.
    {"Form55, as 閉じる: the map opened", "restore", "Form55", {"Form1", "Form5", "Form11"}, "Form11", "Command1", 0},
    {"Form17, its 閉じる", "restore notice", "Form17", {"Form1", "Form5", "Form55"}, "Form55", "", 0},
};

} // namespace

class FrameCloseTest : public QObject {
    Q_OBJECT

private slots:
    // One row a screen, on the road that reaches it: what is shown afterwards, which screen has
    // the keyboard, what the racer table holds, whether the program ended.
    void eachScreenClosedByItsFrame_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("closed");
        QTest::addColumn<QStringList>("shownAfter");
        QTest::addColumn<QString>("active");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("racers");
        for (const FrameCloseRow& row : kFrameCloseRows)
            QTest::newRow(row.name) << QString(row.road) << QString(row.closed) << row.shownAfter << QString(row.active)
                                    << QString(row.focus) << row.racers;
    }
    void eachScreenClosedByItsFrame()
    {
        QFETCH(QString, road);
        QFETCH(QString, closed);
        QFETCH(QStringList, shownAfter);
        QFETCH(QString, active);
        QFETCH(QString, focus);
        QFETCH(int, racers);
        Run run;
        QVERIFY2(run.walk(road), qPrintable(road));
        Screen* s = run.screen(closed);
        QVERIFY(s && s->isVisible());
        // The screen closed is the one in front, but for the backdrop, the map under its notice
        // and the progress windows, which take no keyboard.
        const bool inFront = closed != "Form1" && !(closed == "Form11" && road == "map, no card") &&
                             !s->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus);
        if (inFront)
            QVERIFY(QTest::qWaitForWindowActive(s));
        const int beepsBefore = run.platform.beeps;

        closeByFrame(s);
        const bool ends = shownAfter.isEmpty();
        QCOMPARE(run.app.hasEnded(), ends);
        QCOMPARE(run.platform.endCalls, ends ? 1 : 0);
        QCOMPARE(run.shownScreens(), shownAfter);
        if (!ends)
            QTRY_COMPARE(activeName(), active);
        if (!focus.isEmpty())
            QCOMPARE(QApplication::focusWidget()->objectName(), focus);
        if (racers >= 0)
            QCOMPARE(run.stored().size(), racers);
        if (closed == "Form30" || road == "rate format")
            QVERIFY(!run.screen("Form1")->isEnabled());
        // A close by the frame tells nothing of its own; a screen it opens may (the map's notice).
        QCOMPARE(run.platform.beeps, beepsBefore);
        QVERIFY(run.platform.messages.isEmpty());
    }

    // Every screen of the program has its row in the table.
    void theTableNamesEveryScreen()
    {
        Run run;
        QSet<QString> closed;
        for (const FrameCloseRow& row : kFrameCloseRows)
            closed << QString(row.closed);
        for (const QString& name : kAllScreens) {
            QVERIFY2(run.app.knows(name), qPrintable(name));
            QVERIFY2(closed.contains(name), qPrintable(name));
        }
        QCOMPARE(closed.size(), kAllScreens.size());
    }

    // A figure typed on MAIN is stored before MAIN goes to the map, also when the rate-format
    // screen was opened (送る) and closed by its frame first.
    void aFigureTypedOnMainIsStoredWhenMainIsClosedByItsFrame_data()
    {
        QTest::addColumn<bool>("throughTheRateFormat");
        QTest::addColumn<QString>("figure");
        QTest::newRow("MAIN alone") << false << "3.3";
        QTest::newRow("after 送る, 選択 closed by its frame first") << true << "9.1";
    }
    void aFigureTypedOnMainIsStoredWhenMainIsClosedByItsFrame()
    {
        QFETCH(bool, throughTheRateFormat);
        QFETCH(QString, figure);
        Run run;
        Screen* main = run.toMain();
        QVERIFY(main);
        run.addRacer(QStringLiteral("1111"), QStringLiteral("先人"));
        if (throughTheRateFormat) {
            click(control(main, "Command5"));
            QVERIFY(run.shown("Form30"));
        }
        run.typeOnMain("txtKin", figure);
        QCOMPARE(run.stored("Kin"), QStringList{"NULL"});
        if (throughTheRateFormat) {
            closeByFrame(run.screen("Form30"));
            QVERIFY(!run.screen("Form30"));
            QVERIFY(run.shown("Form2"));
        }

        closeByFrame(main);
        QCOMPARE(run.stored("Touban, Kin"), QStringList{"1111|" + figure});
        QVERIFY(!run.app.hasEnded());
        QVERIFY(!run.screen("Form2"));
        QCOMPARE(run.shownScreens(), (QStringList{"Form1", "Form11"}));
        QTRY_COMPARE(activeName(), QStringLiteral("Form11"));
    }

    // MAIN closed by its frame while its row is refused (a number another racer holds): as 戻る,
    // it stays with the refusal told, whether or not the rate format has disabled the backdrop.
    void mainWithARefusedRowStaysWhenClosedByItsFrame_data()
    {
        QTest::addColumn<bool>("backdropDisabled");
        QTest::newRow("backdrop enabled") << false;
        QTest::newRow("backdrop disabled by the rate format") << true;
    }
    void mainWithARefusedRowStaysWhenClosedByItsFrame()
    {
        QFETCH(bool, backdropDisabled);
        Run run;
        Screen* main = run.toMain();
        QVERIFY(main);
        if (backdropDisabled) {
            click(control(main, "Command5"));
            QVERIFY(!run.screen("Form1")->isEnabled());
            click(control(run.screen("Form30"), "Command3"));
            settle();
        }
        run.addRacer(QStringLiteral("1111"), QStringLiteral("先人"));
        run.addRacer(QStringLiteral("1111"), QStringLiteral("重複"));
        QVERIFY(run.shown("Form33"));
        const int beeps = run.platform.beeps;

        closeByFrame(main);
        QVERIFY(!run.app.hasEnded());
        QCOMPARE(run.platform.endCalls, 0);
        QCOMPARE(run.shownScreens(), (QStringList{"Form1", "Form2", "Form33"}));
        QVERIFY(run.platform.beeps > beeps); // the refusal is told again
        QCOMPARE(control<QLineEdit>(main, "txtNamae")->text(), QStringLiteral("重複"));
        QCOMPARE(run.stored("Touban, Namae"), QStringList{"1111|先人"});
    }

    // What MAIN opened closes with MAIN, whichever way MAIN goes to the map, and does not come
    // back when MAIN is opened again.
    void whatMainOpenedClosesWithMain_data()
    {
        QTest::addColumn<QString>("opened");
        QTest::addColumn<QString>("how");
        const QStringList windows{"Form4", "Form20", "Form21", "Form32", "Form8", "DispList", "Form30", "Form40"};
        for (const QString& w : windows)
            QTest::addRow("%s, 戻る", qPrintable(w)) << w << "back";
        for (const QString& w : {QStringLiteral("Form32"), QStringLiteral("Form8"), QStringLiteral("DispList")}) {
            QTest::addRow("%s, MAIN's frame", qPrintable(w)) << w << "frame";
            QTest::addRow("%s, the venue caption", qPrintable(w)) << w << "caption";
        }
    }
    void whatMainOpenedClosesWithMain()
    {
        QFETCH(QString, opened);
        QFETCH(QString, how);
        Run run;
        Screen* main = run.toMain();
        QVERIFY(main);
        run.addRacer(QStringLiteral("1111"), QStringLiteral("先人"));
        const QHash<QString, const char*> buttons{
            {"Form4", "cmdFind"},      {"Form20", "cmdDelete"}, {"Form21", "Command2"}, {"Form8", "cmdTeisei"},
            {"DispList", "cmdItiran"}, {"Form30", "Command5"},  {"Form40", "Command6"}};
        if (opened == "Form32")
            QVERIFY(run.app.open(opened)); // as a refused import, sort or delete-all opens it
        else
            click(control(main, buttons.value(opened)));
        settle();
        QVERIFY(run.shown(opened));

        if (how == "back")
            click(control(main, "Command4"));
        else if (how == "frame")
            closeByFrame(main);
        else
            click(control(main, "lblRaceBA"));
        settle();
        QVERIFY(!run.app.hasEnded());
        QVERIFY(!run.screen(opened));
        QCOMPARE(run.shownScreens(), (QStringList{"Form1", "Form11"}));
        QTRY_COMPARE(activeName(), QStringLiteral("Form11"));

        click(control(run.screen("Form11"), "Label12"));
        settle();
        QCOMPARE(run.shownScreens(), (QStringList{"Form1", "Form2"}));
        QTRY_COMPARE(activeName(), QStringLiteral("Form2"));
        QCOMPARE(run.stored(), QStringList{"1111"});
    }

    // A row typed in the racer list is stored before MAIN goes, as the list's own close stores it;
    // one the table refuses keeps MAIN and the list, the list in front saying why.
    void aRowTypedInTheRacerListGoesFirst_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("refused");
        QTest::newRow("戻る, a figure") << "back"
                                        << "6.77" << false;
        QTest::newRow("MAIN's frame, a figure") << "frame"
                                                << "6.77" << false;
        QTest::newRow("the venue caption, a figure") << "caption"
                                                     << "6.77" << false;
        QTest::newRow("戻る, text in a number field") << "back"
                                                      << "abc" << true;
        QTest::newRow("MAIN's frame, text in a number field") << "frame"
                                                              << "abc" << true;
        QTest::newRow("the venue caption, text in a number field") << "caption"
                                                                   << "abc" << true;
    }
    void aRowTypedInTheRacerListGoesFirst()
    {
        QFETCH(QString, how);
        QFETCH(QString, typed);
        QFETCH(bool, refused);
        Run run;
        Screen* main = run.toMain();
        QVERIFY(main);
        run.addRacer(QStringLiteral("1111"), QStringLiteral("先人"));
        click(control(main, "cmdItiran"));
        Screen* list = run.screen("DispList");
        QVERIFY(list && QTest::qWaitForWindowActive(list));
        auto* grid = control<QTableView>(list, "DBGrid1");
        grid->setCurrentIndex(grid->model()->index(0, 3)); // Gen of the racer
        QTest::keyClick(grid, Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        QTest::keyClicks(editor, typed); // left in the open editor, the row not left
        QCOMPARE(run.stored("Gen"), QStringList{"NULL"});

        App::focus(control(main, "txtNamae"));
        if (how == "back")
            click(control(main, "Command4"));
        else if (how == "frame")
            closeByFrame(main);
        else
            click(control(main, "lblRaceBA"));
        settle();
        QVERIFY(!run.app.hasEnded());
        if (!refused) {
            QCOMPARE(run.stored("Gen"), QStringList{typed});
            QVERIFY(!run.screen("DispList"));
            QCOMPARE(run.shownScreens(), (QStringList{"Form1", "Form11"}));
            QTRY_COMPARE(activeName(), QStringLiteral("Form11"));
            return;
        }
        QCOMPARE(run.stored("Gen"), QStringList{"NULL"});
        QCOMPARE(run.shownScreens(), (QStringList{"Form1", "Form2", "DispList"}));
        QTRY_COMPARE(activeName(), QStringLiteral("DispList"));
        QVERIFY(control<QLabel>(list, "lblNotice")->isVisible());
        QCOMPARE(grid->model()->index(0, 3).data().toString(), typed);
    }

    // The save screen closes MAIN: a refused row in the racer list keeps the list, in front of
    // MAIN's place, rather than dropping what was typed.
    void theSaveScreenKeepsARefusedRowOfTheRacerList()
    {
        Run run;
        Screen* main = run.toMain();
        QVERIFY(main);
        run.addRacer(QStringLiteral("1111"), QStringLiteral("先人"));
        click(control(main, "cmdItiran"));
        Screen* list = run.screen("DispList");
        QVERIFY(list && QTest::qWaitForWindowActive(list));
        auto* grid = control<QTableView>(list, "DBGrid1");
        grid->setCurrentIndex(grid->model()->index(0, 3));
        QTest::keyClick(grid, Qt::Key_F2);
        QTest::keyClicks(QApplication::focusWidget(), "abc");
        App::focus(control(main, "txtNamae"));
        Screen* preview = run.toThePreview();
        QVERIFY(preview);
        click(control(preview, "Label2"));
        click(control(preview, "Label14"));
        settle();
        QVERIFY(run.shown("Form12"));
        QVERIFY(!run.screen("Form2"));
        QVERIFY(run.shown("DispList"));
        QVERIFY(control<QLabel>(list, "lblNotice")->isVisible());
        QCOMPARE(grid->model()->index(0, 3).data().toString(), QStringLiteral("abc"));
    }
};

QTEST_MAIN(FrameCloseTest)
#include "frame_close_test.moc"
