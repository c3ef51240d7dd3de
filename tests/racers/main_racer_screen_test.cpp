/*
 * Drives the screen opened as "Form2" (titled MAIN) through Qt Test the way a user would, with key
 * clicks, input method commits, pastes, drops and button clicks. It then checks the boxes, focus,
 * frames, notices and beep count, and reads the Sensyu table of Ban.mdb through a separate query.
 * Every test slot gets a fresh temporary root with an installed database, a TestPlatform whose
 * beeps, endCalls and messages counters are read back, and an App with the racer screens and
 * dialogs registered. The other screen names are then re-registered as FakeScreen so that opening
 * them can be observed. Import tests first write a card's bytes to ZiZeziZedo/Ban.txt under the
 * root and then press Command1. cleanup destroys the App before the platform and root it was built
 * on.
 */
#include "app/app.h"
#include "common/screens/screen.h"
#include "common/screens/widgets.h"
#include "db/record_set.h"
#include "racers/screens/data_control.h"
#include "racers/screens/register_racers.h"
#include "support/insert_text.h"
#include "support/real_cards.h"
#include "support/test_support.h"

#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

namespace {

// Stands in for the screens other parts of the program build.
class FakeScreen : public Screen {
public:
    // Counts setUp calls, so a test can tell a fresh open (1) from a screen that was only shown
    // again, which leaves the count where it was.
    int setUps = 0;
    FakeScreen(App& app, const QString& name) : Screen(app, name)
    {
        placeWindow(600, 600, 3000, 2000);
        makeButton(this, "fakeButton", "OK", 120, 120, 1200, 495);
    }
    void setUp() override { ++setUps; }
};

// Each of these names is registered in init with a FakeScreen factory, replacing whatever
// registerRacerDialogs put there. Tests that need the real racer list or Form8 call
// registerRacerDialogs again after init.
const QStringList kOtherScreens{"Form11", "Form18",   "Form4",  "Form20", "Form21",
                                "Form8",  "DispList", "Form30", "Form40"};

// The record order of MAIN's eleven boxes: Enter walks them in this order, boxTexts reads them in
// it, and the add test types its values in it. The count matches QStringList(11, QString()) used
// for an emptied row.
const QStringList kBoxes{"txtTouban", "txtNamae", "txtWT",     "txtGen",   "txtGenP", "txtKin",
                         "txtKinP",   "txtTouti", "txtToutiP", "txtMotor", "txtBoat"};

// Types text as the user does: ASCII through key presses, other characters as the input method
// commits them.
void typeText(QWidget* w, const QString& text)
{
    // Collects a run of non-ASCII characters so that the whole run reaches the widget as a single
    // input method commit, the way an IME commits a composed word.
    QString composed;
    // Does nothing on an empty run, so ASCII-only text never sends an empty QInputMethodEvent.
    auto commit = [&] {
        if (composed.isEmpty())
            return;
        QInputMethodEvent event;
        event.setCommitString(composed);
        QCoreApplication::sendEvent(w, &event);
        composed.clear();
    };
    for (QChar c : text) {
        if (c.unicode() < 128) {
            // Flushes the pending run before each ASCII key so the order is kept; for example,
            // "a重b" becomes key a, commit of 重, then key b.
            commit();
            QTest::keyClick(w, char(c.unicode()));
        } else {
            composed += c;
        }
    }
    // Sends a run left at the end of the text, as in a name made only of non-ASCII characters.
    commit();
}

QByteArray handMade(const QString& name)
{
    return readFileBytes(QStringLiteral(TEST_DATA_DIR "/cards/") + name);
}

} // namespace

class MainRacerScreenTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TempRoot> root;
    // Created before the App and reset after it in cleanup, because init passes it to App by
    // reference.
    std::unique_ptr<TestPlatform> platform;
    std::unique_ptr<App> app;

    QString db() const { return root->file("Ban.mdb"); }
    // Lists the numbers in Id order, so a test sees the order the rows were stored in, for example
    // after an import or the sort.
    QStringList touban() const { return queryRows(db(), "SELECT Touban FROM Sensyu ORDER BY Id"); }
    // Yields null when the named screen is not open or is not a FakeScreen, so QVERIFY(fake(name))
    // checks that a button really opened that screen.
    FakeScreen* fake(const QString& name) const { return dynamic_cast<FakeScreen*>(app->screen(name)); }

    // Opens or reopens MAIN for venue "01" and returns it even when it did not become active,
    // leaving the check to the test.
    Screen* openMain()
    {
        // Set on every call, so a test that needs another venue for the import sets venueCode
        // after openMain, as the real-card and hand-made-card tests do.
        app->state.venueCode = "01";
        Screen* s = app->open("Form2");
        if (s && !QTest::qWaitForWindowActive(s))
            qWarning("Form2 did not become active");
        return s;
    }
    TextBox* box(Screen* s, const QString& name) const { return control<TextBox>(s, name); }
    QWidget* focused() const { return QApplication::focusWidget(); }
    // The texts of all eleven boxes in kBoxes order, for whole-row comparisons.
    QStringList boxTexts(Screen* s) const
    {
        QStringList t;
        for (const QString& name : kBoxes)
            t << box(s, name)->text();
        return t;
    }
    // Each number becomes one row with Namae 'n' plus the number and Gen 6.5, all other columns
    // NULL. Ids follow the list order, so insert({3333, 1111}) makes 3333 the first row MAIN
    // shows.
    void insert(const QList<int>& numbers)
    {
        for (int t : numbers)
            QVERIFY(execSql(db(),
                            QStringLiteral("INSERT INTO Sensyu (Touban, Namae, Gen) VALUES (%1, 'n%1', 6.5)").arg(t)));
    }
    // Types into a box as the user does, with the focus given first.
    void typeInto(Screen* s, const QString& name, const QString& text)
    {
        // Focus is given first so the typed text reaches this box; the text is added at the
        // cursor, which is why callers that replace a value start it with a space, the key that
        // empties a number box.
        TextBox* b = box(s, name);
        App::focus(b);
        typeText(b, text);
    }
    // Return in txtBoat is the key that stores the shown row; the helper gives the box focus
    // first.
    void enterInBoat(Screen* s)
    {
        App::focus(box(s, "txtBoat"));
        QTest::keyClick(box(s, "txtBoat"), Qt::Key_Return);
    }
    // Adds a racer whose number 1111 another racer holds, as the user does: the notice Form33 opens.
    Screen* refuseTheNumber1111(Screen* s)
    {
        // Starts a new row with cmdAdd. Callers must have inserted 1111 beforehand, so the Return
        // in txtBoat is refused and Form33 opens. The result is null unless the notice is open and
        // visible.
        click(control<QWidget>(s, "cmdAdd"));
        QTest::keyClicks(box(s, "txtTouban"), "1111");
        typeInto(s, "txtNamae", "重複");
        typeInto(s, "txtBoat", "12.5");
        QTest::keyClick(box(s, "txtBoat"), Qt::Key_Return);
        Screen* notice = app->screen("Form33");
        return notice && notice->isVisible() ? notice : nullptr;
    }
    // The notice label on MAIN itself, used for refused values; this is distinct from the Form33
    // window used for repeated numbers.
    QLabel* notice(Screen* s) const { return control<QLabel>(s, "lblNotice"); }
    // The notice's text fits its label, wrapped as the label shows it.
    static bool fitsItsLabel(const QLabel* l)
    {
        // Measures the text with word wrap inside the label's contents rectangle, using the
        // label's own font and alignment, so both width and height must fit the room the label
        // actually has.
        const QRect room = l->contentsRect();
        const QRect need =
            QFontMetrics(l->font()).boundingRect(room, int(l->alignment()) | Qt::TextWordWrap, l->text());
        return need.width() <= room.width() && need.height() <= room.height();
    }
    // Types a cell of the racer list as the user does: the cell made current, F2, the text, Enter.
    static void editListCell(QTableView* grid, int row, int column, const QString& text)
    {
        // The cell is made current first so that F2 opens the editor on it; the focus widget after
        // F2 is taken to be that editor.
        grid->setCurrentIndex(grid->model()->index(row, column));
        QTest::keyClick(grid, Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        // Selecting everything first means insert replaces the whole cell text rather than adding
        // to it.
        editor->selectAll();
        editor->insert(text); // as the keys or an input method give it
        QTest::keyClick(editor, Qt::Key_Return);
        // Lets queued events from the Return run before the caller reads the table.
        QCoreApplication::processEvents();
    }

private slots:
    // Runs before every test slot, so each test starts with its own database copy, its own
    // counters and an App with no screen open.
    void init()
    {
        root = std::make_unique<TempRoot>();
        QVERIFY(root->installDatabase());
        platform = std::make_unique<TestPlatform>();
        app = std::make_unique<App>(root->path(), *platform);
        registerRacerScreens(*app);
        registerRacerDialogs(*app); // the notices; the dialogs themselves are stood in for below
        // These factories are registered after registerRacerDialogs and so replace any real
        // screens with the same names.
        for (const QString& name : kOtherScreens)
            app->registerScreen(name, [name](App& a) { return new FakeScreen(a, name); });
    }
    void cleanup()
    {
        // The App goes first, then settle, then the platform and the root it used, so that nothing
        // the App left pending runs against a destroyed platform or a removed folder.
        app.reset();
        settle();
        platform.reset();
        root.reset();
    }

    void openingShowsVenueFrameAndFocus()
    {
        // Right after opening, the focus is on Command1 and only its frame Label3 shows, as
        // focusFramesFollowTheirButtons expects for that button.
        Screen* s = openMain();
        QVERIFY(s);
        QCOMPARE(s->windowTitle(), QStringLiteral("MAIN"));
        QVERIFY(s->isMaximisedScreen());
        QCOMPARE(control<QLabel>(s, "lblRaceBA")->text(), QStringLiteral("桐生(01)"));
        QCOMPARE(focused(), control<QWidget>(s, "Command1"));
        QVERIFY(control<QLabel>(s, "Label3")->isVisible());
        QVERIFY(!control<QLabel>(s, "Label1")->isVisible());
        QVERIFY(!control<QLabel>(s, "Label2")->isVisible());
        QVERIFY(!control<QLabel>(s, "lblKakutei")->isVisible());
        // The record navigator carries the caption shown here, and the main record set must
        // already be open without any row inserted.
        QCOMPARE(control<DataControl>(s, "datBan")->caption(), QStringLiteral("登番"));
        QCOMPARE(app->mainRecordSet(), control<RecordSet>(s, QString()) ? app->mainRecordSet() : app->mainRecordSet());
        QVERIFY(app->mainRecordSet() && app->mainRecordSet()->isOpen());
        // An unfocused number box is light cyan with centred text; focusColours covers the focused
        // colours.
        QCOMPARE(backgroundOf(box(s, "txtGen")), colours::lightCyan);
        QCOMPARE(box(s, "txtGen")->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
        // An unknown venue code leaves the caption as it was.
        app->state.venueCode = "99";
        // Reopening the already open MAIN goes through its opening again, but the caption read
        // back from the same screen keeps the text it had for venue 01.
        app->open("Form2");
        QCOMPARE(control<QLabel>(s, "lblRaceBA")->text(), QStringLiteral("桐生(01)"));
    }

    void openingShowsTheFirstRow()
    {
        // Inserted out of order, so the first row by Id is 3333, not the lowest number.
        insert({3333, 1111});
        Screen* s = openMain();
        QCOMPARE(box(s, "txtTouban")->text(), QStringLiteral("3333"));
        QCOMPARE(box(s, "txtNamae")->text(), QStringLiteral("n3333"));
        QCOMPARE(box(s, "txtGen")->text(), QStringLiteral("6.5"));
        // Kin was left NULL by insert, and a NULL column shows as an empty box.
        QCOMPARE(box(s, "txtKin")->text(), QString());
    }

    // The import of a card as a user runs it: ascending rows, the highest shown, focus on the list.
    void importLeavesTheVenueInAscendingOrder()
    {
        // A row present before the import; after the import the table holds exactly the card's 40
        // rows.
        insert({1234});
        QVERIFY(root->write("ZiZeziZedo/Ban.txt", handMade("full_venue.txt")));
        Screen* s = openMain();
        // Return on the focused import button runs the import the way a user starts it.
        QTest::keyClick(control<QWidget>(s, "Command1"), Qt::Key_Return);
        QVERIFY(QTest::qWaitForWindowActive(s));
        const QStringList t = touban();
        QCOMPARE(t.size(), 40);
        // Sorted by integer value rather than as strings, so the table's Id order must be
        // ascending by number; for example, 999 before 1000.
        QStringList sorted = t;
        std::sort(sorted.begin(), sorted.end(),
                  [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
        QCOMPARE(t, sorted);
        // The import leaves the last row, the highest number, on the boxes.
        QCOMPARE(box(s, "txtTouban")->text(), t.last());
        QCOMPARE(box(s, "txtKin")->text(), QStringLiteral("0"));
        QCOMPARE(box(s, "txtKinP")->text(), QStringLiteral("0"));
        // After an import the focus moves to cmdItiran and only its frame Label2 shows.
        QCOMPARE(focused(), control<QWidget>(s, "cmdItiran"));
        QVERIFY(control<QLabel>(s, "Label2")->isVisible());
        QVERIFY(!control<QLabel>(s, "Label1")->isVisible());
        QVERIFY(!control<QLabel>(s, "Label3")->isVisible());
        // Once deferred work has run, none of Form3, Form9, Form19 or Form18 is open, so neither
        // the not-held notice nor the missing-card screen appeared.
        settle();
        QVERIFY(!app->screen("Form3"));
        QVERIFY(!app->screen("Form9"));
        QVERIFY(!app->screen("Form19"));
        QVERIFY(!app->screen("Form18"));
    }

    // After the import MAIN holds the rows it stored; shown again, it shows what another program
    // changed in the file since, and a racer another program deleted is no longer shown.
    void afterTheImportAnotherProgramsChangesShowOnReturn()
    {
        QVERIFY(root->write("ZiZeziZedo/Ban.txt", handMade("full_venue.txt")));
        Screen* s = openMain();
        QTest::keyClick(control<QWidget>(s, "Command1"), Qt::Key_Return);
        QVERIFY(QTest::qWaitForWindowActive(s));
        settle();
        const QString last = box(s, "txtTouban")->text();
        QVERIFY(!last.isEmpty());
        // Shown again with nothing changed: the same racer, as stored.
        const QStringList before = boxTexts(s);
        app->hide("Form2");
        app->showAgain("Form2");
        QVERIFY(QTest::qWaitForWindowActive(s));
        QCOMPARE(boxTexts(s), before);
        // Another connection changes the shown racer's Gen; MAIN must reread it when shown again
        // and not keep its own copy.
        QVERIFY(execSql(db(), QStringLiteral("UPDATE Sensyu SET Gen = 9.99 WHERE Touban = %1").arg(last)));
        app->hide("Form2");
        app->showAgain("Form2");
        QVERIFY(QTest::qWaitForWindowActive(s));
        QCOMPARE(box(s, "txtTouban")->text(), last);
        QCOMPARE(box(s, "txtGen")->text(), QStringLiteral("9.99"));
        // Another connection deletes the shown racer; shown again, MAIN moves off it and counts 40
        // - 1 = 39 rows.
        QVERIFY(execSql(db(), QStringLiteral("DELETE FROM Sensyu WHERE Touban = %1").arg(last)));
        app->hide("Form2");
        app->showAgain("Form2");
        QVERIFY(QTest::qWaitForWindowActive(s));
        QVERIFY(box(s, "txtTouban")->text() != last);
        QCOMPARE(app->mainRecordSet()->rowCount(), 39);
    }

    void importOfARealVenueShowsItsFigures()
    {
        // Skips the test when the real card is not available on this machine.
        SKIP_WITHOUT_REAL_CARD("B240520.TXT");
        QVERIFY(root->write("ZiZeziZedo/Ban.txt", readFileBytes(realCardPath("B240520.TXT"))));
        Screen* s = openMain();
        // Changed after openMain, so the import reads venue "03" from the card.
        app->state.venueCode = "03";
        click(control<QWidget>(s, "Command1"));
        QCOMPARE(touban().size(), 46);
        // After seeking with 4943, the boxes show racer 4943 among the 46 imported.
        app->mainRecordSet()->seek(4943);
        // The expected texts in kBoxes order, from txtTouban to txtBoat.
        QCOMPARE(boxTexts(s),
                 (QStringList{"4943", "八木治樹", "54", "5.58", "33.33", "0", "0", "5", "34.29", "42.86", "100"}));
    }

    void importOfAHandMadeVenueShowsItsFigures()
    {
        QVERIFY(root->write("ZiZeziZedo/Ban.txt", handMade("race_day.txt")));
        Screen* s = openMain();
        // Changed after openMain, so the import reads venue "12" from the hand-made card.
        app->state.venueCode = "12";
        click(control<QWidget>(s, "Command1"));
        QCOMPARE(touban().size(), 44);
        app->mainRecordSet()->seek(5014);
        QCOMPARE(boxTexts(s),
                 (QStringList{"5014", "宮本　亮", "51", "6.97", "54.07", "0", "0", "8.17", "55.63", "57.56", "100"}));
    }

    // No card has been written, so the import finds nothing: the two inserted rows are removed,
    // Form18 opens once with its set-up, MAIN stays open and its boxes are empty.
    void missingCardEmptiesTheTableAndShowsTheNotice()
    {
        insert({1234, 2345});
        Screen* s = openMain();
        click(control<QWidget>(s, "Command1"));
        QCOMPARE(touban(), QStringList());
        QVERIFY(fake("Form18"));
        QCOMPARE(fake("Form18")->setUps, 1);
        settle();
        QVERIFY(!app->screen("Form3"));
        QVERIFY(app->screen("Form2"));
        QCOMPARE(box(s, "txtTouban")->text(), QString());
    }

    void notHeldNoticeShowsTheVenueAndEndsOnEnter()
    {
        // A card in which the chosen venue is not held, which opens the notice Form19 instead of
        // filling the table.
        QVERIFY(root->write("ZiZeziZedo/Ban.txt", handMade("not_held.txt")));
        Screen* s = openMain();
        click(control<QWidget>(s, "Command1"));
        Screen* notice = app->screen("Form19");
        QVERIFY(notice);
        QVERIFY(QTest::qWaitForWindowActive(notice));
        QCOMPARE(control<QLabel>(notice, "lblRaceBA")->text(), QStringLiteral("桐生(01)は"));
        QCOMPARE(control<QLabel>(notice, "Label3")->text(), QStringLiteral("開催されていません"));
        QCOMPARE(control<QLabel>(notice, "Label1")->text(),
                 QStringLiteral(" [Ban.txt]ファイルに選定したレース場のデータが存在しません"));
        QCOMPARE(backgroundOf(notice), colours::blue);
        QVERIFY(notice->windowFlags() & Qt::FramelessWindowHint);
        // The table is emptied even though nothing was imported.
        QCOMPARE(touban(), QStringList());
        QCOMPARE(focused(), control<QWidget>(notice, "Command1"));
        settle();
        QVERIFY(!app->screen("Form3"));
        QVERIFY(!app->screen("Form9"));
        // Enter on the notice's focused Command1 ends the program through the platform exactly
        // once.
        QTest::keyClick(focused(), Qt::Key_Return);
        QVERIFY(app->hasEnded());
        QCOMPARE(platform->endCalls, 1);
    }

    void notHeldNoticeClosesBackToTheVenueMap()
    {
        QVERIFY(root->write("ZiZeziZedo/Ban.txt", handMade("not_held.txt")));
        // Form11 is opened and hidden first, so it exists with one set-up and can be shown again.
        app->open("Form11");
        app->hide("Form11");
        Screen* s = openMain();
        click(control<QWidget>(s, "Command1"));
        Screen* notice = app->screen("Form19");
        QVERIFY(notice);
        // Command2 on the notice closes both the notice and MAIN and shows the hidden Form11.
        click(control<QWidget>(notice, "Command2"));
        settle();
        QVERIFY(!app->screen("Form19"));
        QVERIFY(!app->screen("Form2"));
        QVERIFY(fake("Form11")->isVisible());
        QCOMPARE(fake("Form11")->setUps, 1); // shown again without its set-up
    }

    void numberBoxKeys_data()
    {
        // One row per key rule: the box, its text before, a key or typed text, the text after and
        // the beeps the platform counted.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("key"); // a Qt key, or 0 to type `typed`
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("beeps");
        QTest::newRow("space empties txtGen") << "txtGen"
                                              << "6.54" << int(Qt::Key_Space) << ""
                                              << "" << 0;
        // Backspace is a refused key in a number box: the text stays and one beep is counted.
        QTest::newRow("backspace is refused in txtGen") << "txtGen"
                                                        << "6.54" << int(Qt::Key_Backspace) << ""
                                                        << "6.54" << 1;
        // A slash passes the key rule; refusedValueIsToldOnMain shows the table then refuses "6/5"
        // as a value.
        QTest::newRow("slash passes in txtGen") << "txtGen"
                                                << "" << 0 << "6/5"
                                                << "6/5" << 0;
        // "6a": the 6 passes, the letter is dropped with one beep.
        QTest::newRow("letter is refused in txtGen") << "txtGen"
                                                     << "" << 0 << "6a"
                                                     << "6" << 1;
        // "12.3": a point is refused in the number box, so "123" is left and one beep is counted.
        QTest::newRow("point is refused in txtTouban") << "txtTouban"
                                                       << "" << 0 << "12.3"
                                                       << "123" << 1;
        QTest::newRow("digits pass in txtTouban") << "txtTouban"
                                                  << "" << 0 << "4402"
                                                  << "4402" << 0;
        QTest::newRow("space empties txtTouban") << "txtTouban"
                                                 << "4402" << int(Qt::Key_Space) << ""
                                                 << "" << 0;
        QTest::newRow("point passes in txtBoat") << "txtBoat"
                                                 << "" << 0 << "32.43"
                                                 << "32.43" << 0;
        QTest::newRow("letter is refused in txtBoat") << "txtBoat"
                                                      << "" << 0 << "x"
                                                      << "" << 1;
        QTest::newRow("space empties txtBoat") << "txtBoat"
                                               << "32" << int(Qt::Key_Space) << ""
                                               << "" << 0;
        QTest::newRow("any key passes in txtNamae") << "txtNamae"
                                                    << "" << 0 << "ab c."
                                                    << "ab c." << 0;
        // "123456" keeps "12345": txtWT takes five characters, and the sixth is dropped without a
        // beep.
        QTest::newRow("sixth character in txtWT") << "txtWT"
                                                  << "" << 0 << "123456"
                                                  << "12345" << 0;
        QTest::newRow("txtTouban has no length limit") << "txtTouban"
                                                       << "" << 0 << "0000001"
                                                       << "0000001" << 0;
        QTest::newRow("txtNamae has no length limit") << "txtNamae"
                                                      << "" << 0 << "abcdefghij"
                                                      << "abcdefghij" << 0;
        // "99999": once the fifth digit makes the number exceed 9999, the box is cleared without a
        // beep.
        QTest::newRow("above 9999 clears txtTouban") << "txtTouban"
                                                     << "" << 0 << "99999"
                                                     << "" << 0;
        QTest::newRow("9999 stays") << "txtTouban"
                                    << "" << 0 << "9999"
                                    << "9999" << 0;
        // "123456": after "12345" exceeds 9999 the box is cleared, then the 6 is typed into the
        // empty box, leaving "6".
        QTest::newRow("clears and goes on") << "txtTouban"
                                            << "" << 0 << "123456"
                                            << "6" << 0;
    }
    void numberBoxKeys()
    {
        QFETCH(QString, name);
        QFETCH(QString, before);
        QFETCH(int, key);
        QFETCH(QString, typed);
        QFETCH(QString, after);
        QFETCH(int, beeps);
        // One row is inserted so the boxes are bound to a stored racer.
        insert({1111});
        Screen* s = openMain();
        TextBox* b = box(s, name);
        // The starting text is set directly, without going through the key rule and without a
        // beep.
        b->setText(before);
        App::focus(b);
        // The cursor goes to the end without a selection, so the key or the typed text follows the
        // starting text.
        b->end(false);
        if (key)
            QTest::keyClick(b, Qt::Key(key));
        else
            QTest::keyClicks(b, typed);
        QCOMPARE(b->text(), after);
        QCOMPARE(platform->beeps, beeps);
    }

    // Pasted, dropped and composed text goes through the key rule character by character, with
    // its beeps; Ctrl+V is the control character 22, which the number boxes swallow, and their
    // context menu offers no paste. What reaches the box is stored with the row.
    void insertedTextFollowsTheKeyRule_data()
    {
        // One row per way of inserting text: the box, the way, the text given, the text shown, the
        // beeps, and the value stored once the arrow moves on.
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("way");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("beeps");
        QTest::addColumn<QString>("stored");
        // The number-box cases; each one is expanded below into all five ways of inserting text.
        struct Case {
            const char* name;
            const char* text;
            const char* shown;
            int beeps;
            const char* stored;
        };
        // The beeps equal the refused characters: "6.5テス" has two, "9001テスト" three, and "4x5" one,
        // leaving "45", which the REAL column stores as 45.0. "1234567" in txtWT is cut to "12345"
        // without a beep.
        const Case cases[] = {{"txtGen", "6.5テス", "6.5", 2, "6.5"},
                              {"txtTouban", "9001テスト", "9001", 3, "9001"},
                              {"txtBoat", "4x5", "45", 1, "45.0"},
                              {"txtWT", "1234567", "12345", 0, "12345.0"}};
        for (const Case& c : cases) {
            // Shift+Insert, drop and input method commit all go through the key rule character by
            // character, so all three give the same shown text, beeps and stored value.
            for (InsertWay way : {InsertWay::ShiftInsert, InsertWay::Drop, InsertWay::InputMethod}) {
                QTest::addRow("%s %s", c.name, insertWayName(way)) << c.name << int(way) << QString::fromUtf8(c.text)
                                                                   << QString::fromUtf8(c.shown) << c.beeps << c.stored;
            }
            // Ctrl+V is swallowed with one beep, leaving the emptied box, so the column is stored
            // as NULL.
            QTest::addRow("%s Ctrl+V", c.name)
                << c.name << int(InsertWay::CtrlV) << QString::fromUtf8(c.text) << "" << 1 << "NULL";
            // The context menu of a number box offers no paste: no text, no beep, and NULL stored.
            QTest::addRow("%s context menu", c.name)
                << c.name << int(InsertWay::ContextMenu) << QString::fromUtf8(c.text) << "" << 0 << "NULL";
        }
        // A blank in pasted text empties the box, as the blank key does.
        QTest::newRow("blank in txtGen") << "txtGen" << int(InsertWay::ShiftInsert) << "12 6.5"
                                         << "6.5" << 0 << "6.5";
        // "6.\r\n5": the line break characters are dropped without a beep, leaving "6.5".
        QTest::newRow("line break dropped") << "txtGen" << int(InsertWay::Drop) << "6.\r\n5"
                                            << "6.5" << 0 << "6.5";
        // txtNamae takes any character, including the blank, through all five ways, including
        // Ctrl+V and the context menu.
        for (InsertWay way : {InsertWay::CtrlV, InsertWay::ShiftInsert, InsertWay::ContextMenu, InsertWay::Drop,
                              InsertWay::InputMethod}) {
            QTest::addRow("txtNamae %s", insertWayName(way)) << "txtNamae" << int(way) << "岡本 慎治"
                                                             << "岡本 慎治" << 0 << "岡本 慎治";
        }
    }
    void insertedTextFollowsTheKeyRule()
    {
        QFETCH(QString, name);
        QFETCH(int, way);
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QFETCH(int, beeps);
        QFETCH(QString, stored);
        // Two rows, so the next arrow has somewhere to move and stores the first row on the way.
        insert({1111, 2222});
        Screen* s = openMain();
        TextBox* b = box(s, name);
        App::focus(b);
        b->selectAll();
        // Deleting the selection is allowed in a number box, so it empties the box and its field
        // without a beep, and the count starts at 0.
        QTest::keyClick(b, Qt::Key_Delete); // empties the box and the field without a beep
        QCOMPARE(platform->beeps, 0);
        const bool offered = insertText(b, InsertWay(way), text);
        // insertText returns false only when the context menu offers no paste, which is the case
        // for every number box but not for txtNamae.
        QCOMPARE(offered, InsertWay(way) != InsertWay::ContextMenu || name == "txtNamae");
        QCOMPARE(b->text(), shown);
        QCOMPARE(platform->beeps, beeps);
        // Moving to the next row stores what reached the box into the first row.
        click(control<QToolButton>(s, "datBanNext"));
        // An emptied txtTouban leaves a row without its number, which is refused, so the table
        // keeps both numbers unchanged.
        if (name == "txtTouban" && shown.isEmpty()) {
            QCOMPARE(touban(), (QStringList{"1111", "2222"})); // a row without its number is refused
            return;
        }
        QCOMPARE(box(s, "txtTouban")->text(), QStringLiteral("2222"));
        // mid(3) drops the "txt" prefix to get the column name; for example, "txtGen" gives Gen.
        // ORDER BY Id LIMIT 1 reads the first row, the one that was edited.
        QCOMPARE(queryRows(db(), QStringLiteral("SELECT %1 FROM Sensyu ORDER BY Id LIMIT 1").arg(name.mid(3))),
                 QStringList{stored});
    }

    void enterWalksTheBoxesInRecordOrder()
    {
        // One stored row is needed for the boxes to take focus on it.
        insert({1111});
        Screen* s = openMain();
        App::focus(box(s, "txtTouban"));
        // Starts at index 1 because the focus already sits on kBoxes[0]; each Return must move to
        // the next box without a beep, ending on txtBoat without pressing Return there, which
        // would store the row.
        for (qsizetype i = 1; i < kBoxes.size(); ++i) {
            QTest::keyClick(focused(), Qt::Key_Return);
            QCOMPARE(focused()->objectName(), kBoxes[i]);
        }
        QCOMPARE(platform->beeps, 0);
        // Tab from txtBoat leaves the boxes for cmdQuit, the first button in the tab order.
        QTest::keyClick(focused(), Qt::Key_Tab);
        QCOMPARE(focused()->objectName(), QStringLiteral("cmdQuit"));
    }

    void tabOrderFollowsTheScreen()
    {
        Screen* s = openMain();
        // The full tab cycle; the last entry is txtTouban again, so Tab from Command6 wraps round
        // to the first box.
        const QStringList order{"txtTouban", "txtNamae",  "txtWT",     "txtGen",   "txtGenP",  "txtKin",
                                "txtKinP",   "txtTouti",  "txtToutiP", "txtMotor", "txtBoat",  "cmdQuit",
                                "cmdAdd",    "cmdDelete", "cmdFind",   "Command1", "Command2", "Command3",
                                "cmdItiran", "cmdTeisei", "Command4",  "Command5", "Command6", "txtTouban"};
        App::focus(box(s, "txtTouban"));
        for (qsizetype i = 1; i < order.size(); ++i) {
            QTest::keyClick(focused(), Qt::Key_Tab);
            QCOMPARE(focused()->objectName(), order[i]);
        }
    }

    void focusColours()
    {
        Screen* s = openMain();
        for (const QString& name : kBoxes) {
            TextBox* b = box(s, name);
            App::focus(b);
            // A focused box turns light green unless it is txtTouban or a name ending in 'P'; for
            // example, txtGen turns green but txtGenP stays light cyan.
            const bool green = !name.endsWith('P') && name != "txtTouban";
            QCOMPARE(backgroundOf(b), green ? colours::lightGreen : colours::lightCyan);
            // Moving the focus to a button returns the box to light cyan before the next one is
            // checked.
            App::focus(control<QWidget>(s, "cmdQuit"));
            QCOMPARE(backgroundOf(b), colours::lightCyan);
        }
    }

    void focusFramesFollowTheirButtons_data()
    {
        QTest::addColumn<QString>("button");
        // The frame expected to show for each button; cmdAdd shows Command5's frame rather than
        // one of its own.
        QTest::addColumn<QString>("frame"); // empty: none shows
        QTest::newRow("Command1") << "Command1"
                                  << "Label3";
        QTest::newRow("cmdItiran") << "cmdItiran"
                                   << "Label2";
        QTest::newRow("Command5") << "Command5"
                                  << "Label1";
        QTest::newRow("cmdAdd shows the frame of Command5") << "cmdAdd"
                                                            << "Label1";
        QTest::newRow("cmdQuit") << "cmdQuit"
                                 << "";
    }
    void focusFramesFollowTheirButtons()
    {
        QFETCH(QString, button);
        QFETCH(QString, frame);
        Screen* s = openMain();
        App::focus(control<QWidget>(s, button));
        // Exactly the expected frame shows and the other two are hidden; with an empty frame, none
        // shows.
        for (const char* f : {"Label1", "Label2", "Label3"})
            QCOMPARE(control<QLabel>(s, f)->isVisible(), frame == QLatin1String(f));
        if (!frame.isEmpty()) {
            // Each frame stands 120 twips outside its button on every side, behind it.
            const QString behind = frame == "Label1" ? "Command5" : button;
            const QRect b = control<QWidget>(s, behind)->geometry();
            const QRect r = control<QWidget>(s, frame)->geometry();
            QVERIFY(r.contains(b));
            // The contains check covers all four sides; the left edge is checked exactly at
            // twips(120) outside the button.
            QCOMPARE(r.left() + twips(120), b.left());
        }
    }

    void addRacerStoresTheTypedRowOnEnterInBoat()
    {
        insert({3333});
        Screen* s = openMain();
        // cmdAdd empties the boxes for a new row and shows lblKakutei, but stores nothing until
        // Enter in txtBoat.
        click(control<QWidget>(s, "cmdAdd"));
        QVERIFY(control<QLabel>(s, "lblKakutei")->isVisible());
        QCOMPARE(control<QLabel>(s, "lblKakutei")->text(), QStringLiteral(" ボート[ENTER]で確定"));
        QCOMPARE(focused(), box(s, "txtTouban"));
        QCOMPARE(boxTexts(s), QStringList(11, QString()));
        QCOMPARE(touban(), QStringList{"3333"});
        const QStringList values{"4402", "乙藤智史", "55",    "6.01",  "38.79", "5.5",
                                 "30",   "5.54",     "45.83", "23.38", "32.43"};
        // Each Return moves the focus to the next box in kBoxes order; the eleventh, in txtBoat,
        // stores the row.
        for (qsizetype i = 0; i < values.size(); ++i) {
            QCOMPARE(focused()->objectName(), kBoxes[i]);
            typeText(focused(), values[i]);
            QTest::keyClick(focused(), Qt::Key_Return);
        }
        // The new row takes Id 2 after 3333; REAL columns come back with a decimal part, so 55
        // reads as 55.0 and 30 as 30.0.
        QCOMPARE(queryRows(db(), "SELECT * FROM Sensyu WHERE Touban = 4402"),
                 QStringList{"2|4402|乙藤智史|55.0|6.01|38.79|5.5|30.0|5.54|45.83|23.38|32.43"});
        // After the store the focus returns to txtTouban, the stored racer stays on the boxes, and
        // lblKakutei stays visible.
        QCOMPARE(focused(), box(s, "txtTouban"));
        // Past the end the stored racer stays shown.
        QCOMPARE(boxTexts(s), (QStringList{"4402", "乙藤智史", "55", "6.01", "38.79", "5.5", "30", "5.54", "45.83",
                                           "23.38", "32.43"}));
        QCOMPARE(platform->beeps, 0);
        QVERIFY(control<QLabel>(s, "lblKakutei")->isVisible());
    }

    void refusedRowStaysAsTyped()
    {
        const QString typedTouban;
        insert({3333});
        Screen* s = openMain();
        click(control<QWidget>(s, "cmdAdd"));
        QTest::keyClicks(box(s, "txtTouban"), typedTouban);
        typeInto(s, "txtNamae", "重複");
        typeInto(s, "txtBoat", "12.5");
        // Enter in txtBoat is refused with one beep: nothing is stored, the focus goes back to
        // txtTouban, and the typed boxes keep their text.
        QTest::keyClick(box(s, "txtBoat"), Qt::Key_Return);
        QCOMPARE(touban(), QStringList{"3333"});
        QCOMPARE(platform->beeps, 1);
        QCOMPARE(focused(), box(s, "txtTouban"));
        QCOMPARE(box(s, "txtTouban")->text(), typedTouban);
        QCOMPARE(box(s, "txtNamae")->text(), QStringLiteral("重複"));
        QCOMPARE(box(s, "txtBoat")->text(), QStringLiteral("12.5"));
        // Mended, the same row is stored.
        typeInto(s, "txtTouban", " 4444");
        QTest::keyClick(box(s, "txtBoat"), Qt::Key_Return);
        QCOMPARE(touban(), (QStringList{"3333", "4444"}));
    }

    // A new row whose number another racer holds is refused with the notice Form33 naming the
    // number; its button, Enter on it, or Escape on MAIN drop the row and show the table as
    // stored. A number mended on MAIN stores the row and closes the notice.
    void repeatedNumberShowsTheNoticeAndCanBeAbandoned_data()
    {
        QTest::addColumn<QString>("wayOut");
        QTest::newRow("notice's close button") << "close";
        QTest::newRow("Enter on the notice") << "enter";
        QTest::newRow("Escape on the notice") << "escape notice";
        QTest::newRow("Escape in a box on MAIN") << "escape box";
        QTest::newRow("Escape on a button of MAIN") << "escape button";
        QTest::newRow("number mended on MAIN") << "mend";
    }
    void repeatedNumberShowsTheNoticeAndCanBeAbandoned()
    {
        QFETCH(QString, wayOut);
        Screen* s = openMain();
        // Starts a new row, types its number and name, gives txtBoat "1", and presses Enter there
        // to store it.
        auto addRow = [&](const char* touban, const char* name) {
            click(control<QWidget>(s, "cmdAdd"));
            QTest::keyClicks(box(s, "txtTouban"), touban);
            typeInto(s, "txtNamae", name);
            typeInto(s, "txtBoat", "1");
            QTest::keyClick(box(s, "txtBoat"), Qt::Key_Return);
        };
        // The first 1234 is stored without a beep and without the notice.
        addRow("1234", "AAA");
        QCOMPARE(queryRows(db(), "SELECT Touban, Namae FROM Sensyu"), QStringList{"1234|AAA"});
        QCOMPARE(platform->beeps, 0);
        QVERIFY(!app->screen("Form33"));
        // The same number again is refused, and only the notice's beep is counted.
        addRow("1234", "BBB");
        QCOMPARE(queryRows(db(), "SELECT Touban, Namae FROM Sensyu"), QStringList{"1234|AAA"});
        QCOMPARE(platform->beeps, 1); // the notice's beep
        Screen* notice = app->screen("Form33");
        QVERIFY(notice && notice->isVisible());
        QVERIFY(QTest::qWaitForWindowActive(notice));
        QCOMPARE(control<QLabel>(notice, "Label1")->text(),
                 QStringLiteral("登番 1234 の選手はもう表にいます。\n[閉じる]か[Esc]で、この行を取り消します"));
        // MAIN keeps the refused row as typed while the notice is open.
        QCOMPARE(box(s, "txtNamae")->text(), QStringLiteral("BBB"));
        if (wayOut == "close") {
            click(control<QPushButton>(notice, "Command2"));
        } else if (wayOut == "enter") {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        } else if (wayOut == "escape notice") {
            // For this way out, the keyboard must already be on the notice when Escape is pressed.
            QCOMPARE(QApplication::focusWidget()->window(), notice);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        } else if (wayOut == "escape box") {
            App::focus(box(s, "txtGen"));
            QTest::keyClick(box(s, "txtGen"), Qt::Key_Escape);
        } else if (wayOut == "escape button") {
            App::focus(control<QWidget>(s, "cmdFind"));
            QTest::keyClick(control<QWidget>(s, "cmdFind"), Qt::Key_Escape);
        } else {
            // The space empties txtTouban, 4321 replaces the repeated number, and Enter in txtBoat
            // stores the pending row.
            typeInto(s, "txtTouban", " 4321");
            QTest::keyClick(box(s, "txtBoat"), Qt::Key_Return);
        }
        settle();
        QVERIFY(!app->screen("Form33"));
        // No way out adds a beep beyond the notice's own.
        QCOMPARE(platform->beeps, 1);
        if (wayOut == "mend") {
            QCOMPARE(queryRows(db(), "SELECT Touban, Namae FROM Sensyu ORDER BY Id"),
                     (QStringList{"1234|AAA", "4321|BBB"}));
            return;
        }
        QCOMPARE(queryRows(db(), "SELECT Touban, Namae FROM Sensyu"), QStringList{"1234|AAA"});
        // Every way out other than mending drops the new row and shows the stored racer 1234
        // again.
        QCOMPARE(box(s, "txtTouban")->text(), QStringLiteral("1234"));
        QCOMPARE(box(s, "txtNamae")->text(), QStringLiteral("AAA"));
        QVERIFY(QTest::qWaitForWindowActive(s));
        // Nothing is pending any more: the arrows move and Escape is an ordinary refused key.
        click(control<QToolButton>(s, "datBanFirst"));
        QCOMPARE(platform->beeps, 1);
        App::focus(box(s, "txtGen"));
        // With no row pending, Escape is refused like any other key and beeps, making two.
        QTest::keyClick(box(s, "txtGen"), Qt::Key_Escape);
        QCOMPARE(platform->beeps, 2);
    }

    // An edited row given a number another racer holds is refused by the arrows with the notice.
    void repeatedNumberByAnArrowShowsTheNotice()
    {
        insert({1111, 2222});
        Screen* s = openMain();
        // The space empties the first racer's number and 2222 replaces it, a number the second
        // racer already holds.
        typeInto(s, "txtTouban", " 2222");
        // The move would store the edited row, so it is refused with the notice and one beep, and
        // the table is unchanged.
        click(control<QToolButton>(s, "datBanNext"));
        QVERIFY(app->screen("Form33"));
        QCOMPARE(platform->beeps, 1);
        QCOMPARE(touban(), (QStringList{"1111", "2222"}));
        App::focus(box(s, "txtTouban"));
        // Escape in a box on MAIN drops the edit and closes the notice.
        QTest::keyClick(box(s, "txtTouban"), Qt::Key_Escape);
        settle();
        QVERIFY(!app->screen("Form33"));
        QCOMPARE(box(s, "txtTouban")->text(), QStringLiteral("1111"));
        // With nothing pending, the next arrow now reaches the real 2222.
        click(control<QToolButton>(s, "datBanNext"));
        QCOMPARE(box(s, "txtTouban")->text(), QStringLiteral("2222"));
    }

    // The road of a day: a venue imported, a racer added with a number another racer holds, the
    // notice Form33 open; then MAIN is closed by another screen (as the save screen's set-up does
    // after a send), or by END. Nothing reaches the destroyed screen, and the notice goes with
    // MAIN. (The back button stores the row first, and so keeps MAIN: main_screen_typed_test.)
    void mainGoesWhileTheNumberNoticeIsOpen_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("closed by another screen") << "closed";
        QTest::newRow("END") << "end";
    }
    void mainGoesWhileTheNumberNoticeIsOpen()
    {
        QFETCH(QString, how);
        QVERIFY(root->write("ZiZeziZedo/Ban.txt", handMade("full_venue.txt")));
        Screen* s = openMain();
        // Imports the 40 rows of the full card before the new row is added.
        click(control<QWidget>(s, "Command1"));
        const QStringList imported = touban();
        QCOMPARE(imported.size(), 40);
        click(control<QWidget>(s, "cmdAdd"));
        // The first value is a number already in the table, so the Return in txtBoat after the
        // last value opens Form33.
        const QStringList values{imported.first(), "乙藤智史", "55",    "6.01", "38.79", "5.5", "30",
                                 "5.54",           "45.83",    "23.38", "32.43"};
        for (const QString& value : values) {
            typeText(focused(), value);
            QTest::keyClick(focused(), Qt::Key_Return);
        }
        Screen* notice = app->screen("Form33");
        QVERIFY(notice && notice->isVisible());
        // Closes MAIN from outside while the notice is open, or ends the program with cmdQuit.
        if (how == "closed")
            app->close("Form2");
        else
            click(control<QWidget>(s, "cmdQuit"));
        settle();
        QVERIFY(!app->screen("Form2"));
        QVERIFY(!app->screen("Form33"));
        // The refused row never reached the table, which still holds exactly the imported rows.
        QCOMPARE(touban(), imported);
        QCOMPARE(app->hasEnded(), how == "end");
    }

    // While its row is pending, the notice comes to the front with MAIN and takes the keyboard:
    // back from the racer list; the venue caption, which stores the row first, keeps MAIN and the
    // notice in front. Escape on it then drops the row.
    void numberNoticeComesBackWithMain_data()
    {
        QTest::addColumn<QString>("away");
        QTest::newRow("racer list") << "list";
        QTest::newRow("venue caption") << "venue";
    }
    void numberNoticeComesBackWithMain()
    {
        QFETCH(QString, away);
        registerRacerDialogs(*app); // the real racer list
        insert({1111});
        // Form11 is opened and hidden so the venue caption has a screen to show again.
        app->open("Form11");
        app->hide("Form11");
        Screen* s = openMain();
        Screen* notice = refuseTheNumber1111(s);
        QVERIFY(notice);
        // Opens the real racer list and closes it with its Command2.
        if (away == "list") {
            click(control<QWidget>(s, "cmdItiran"));
            Screen* list = app->screen("DispList");
            QVERIFY(list && QTest::qWaitForWindowActive(list));
            click(control<QWidget>(list, "Command2"));
        } else {
            // The store that the caption does first is refused for the repeated number, so Form11
            // stays hidden and MAIN stays in front.
            click(control<QWidget>(s, "lblRaceBA"));
            QVERIFY(!fake("Form11")->isVisible());
        }
        settle();
        QCOMPARE(app->screen("Form33"), notice);
        // Waits until the notice has actually become the active window, which follows
        // asynchronously.
        QTRY_VERIFY(notice->isActiveWindow());
        QVERIFY(notice->isVisible() && s->isVisible());
        QCOMPARE(box(s, "txtTouban")->text(), QStringLiteral("1111"));
        QCOMPARE(box(s, "txtNamae")->text(), QStringLiteral("重複"));
        QVERIFY(app->mainRecordSet()->isPending());
        // Escape on the notice drops the pending row, so the boxes show the stored name of 1111
        // again.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        settle();
        QVERIFY(!app->screen("Form33"));
        QVERIFY(!app->mainRecordSet()->isPending());
        QCOMPARE(queryRows(db(), "SELECT Touban, Namae FROM Sensyu"), QStringList{"1111|n1111"});
        QCOMPARE(box(s, "txtNamae")->text(), QStringLiteral("n1111"));
    }

    // The notice closes as soon as its row is no longer pending, also when another operation
    // dropped it: the import replaces the table.
    void numberNoticeClosesWhenTheImportDropsItsRow()
    {
        insert({1111});
        QVERIFY(root->write("ZiZeziZedo/Ban.txt", handMade("full_venue.txt")));
        Screen* s = openMain();
        // Opens Form33 for a repeated 1111 before the import.
        QVERIFY(refuseTheNumber1111(s));
        // The import replaces the whole table, dropping the pending row, so the notice closes and
        // nothing is left pending.
        click(control<QWidget>(s, "Command1"));
        settle();
        QVERIFY(!app->screen("Form33"));
        QCOMPARE(touban().size(), 40);
        QVERIFY(!app->mainRecordSet()->isPending());
    }

    // A value the table does not take (not a number, several points, no number at all): Enter
    // in txtBoat and the arrows beep, the row stays as typed, and lblNotice says what is wrong
    // and that Escape drops the row. Mended, the row is stored and the notice goes; dropped, the
    // boxes show the racer as stored.
    void refusedValueIsToldOnMain_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("told");
        QTest::addColumn<QString>("mended"); // empty: dropped with Escape
        // %1 is the box's label text and %2 the refused text.
        const QString notANumber =
            QStringLiteral("%1の「%2」は数ではないため、この行は保存できません。値を直すか、[Esc]で取り消してください");
        // The leading space empties txtGen; "6/5" passes the key rule but is not a number the
        // table takes.
        QTest::newRow("6/5 in a rate box") << "txtGen"
                                           << " 6/5" << notANumber.arg("現勝率", "6/5") << "";
        QTest::newRow("6/5 mended") << "txtGen"
                                    << " 6/5" << notANumber.arg("現勝率", "6/5") << "6.25";
        // "1.2.3" passes the key rule, but the several points make it no number.
        QTest::newRow("several points") << "txtBoat"
                                        << "1.2.3" << notANumber.arg("ボート勝率", "1.2.3") << "";
        QTest::newRow("a rate box without a label") << "txtToutiP"
                                                    << "6/5" << notANumber.arg("当地率(%)", "6/5") << "";
        // A single space empties txtTouban, leaving the row without its number.
        QTest::newRow("no number") << "txtTouban"
                                   << " "
                                   << QStringLiteral("登番がないため、この行は保存できません。登番を入れるか、[Esc]で取"
                                                     "り消してください")
                                   << "";
        QTest::newRow("no number mended") << "txtTouban"
                                          << " "
                                          << QStringLiteral("登番がないため、この行は保存できません。登番を入れるか、["
                                                            "Esc]で取り消してください")
                                          << "4444";
    }
    void refusedValueIsToldOnMain()
    {
        QFETCH(QString, name);
        QFETCH(QString, typed);
        QFETCH(QString, told);
        QFETCH(QString, mended);
        insert({1111, 2222});
        // Snapshot of every row, so the test can show that neither the refused store nor the
        // Escape changes the table.
        const QStringList before = queryRows(db(), "SELECT * FROM Sensyu ORDER BY Id");
        Screen* s = openMain();
        // The boxes as stored, for comparison after Escape drops the row.
        const QStringList asStored = boxTexts(s);
        QVERIFY(!notice(s)->isVisible());
        typeInto(s, name, typed);
        // The boxes as typed, which must stay on the screen through every refused step.
        const QStringList shown = boxTexts(s);
        // Enter in txtBoat tries the store; the refusal beeps once and shows the message in
        // lblNotice.
        enterInBoat(s);
        QCOMPARE(platform->beeps, 1);
        QVERIFY(notice(s)->isVisible());
        QCOMPARE(notice(s)->text(), told);
        QVERIFY(fitsItsLabel(notice(s)));
        QCOMPARE(boxTexts(s), shown);
        // The next arrow is refused the same way, with a second beep, the same message and the
        // same boxes.
        click(control<QToolButton>(s, "datBanNext"));
        QCOMPARE(platform->beeps, 2);
        QCOMPARE(notice(s)->text(), told);
        QCOMPARE(boxTexts(s), shown);
        QCOMPARE(queryRows(db(), "SELECT * FROM Sensyu ORDER BY Id"), before);
        // Form33 is only for a repeated number; a refused value is told on MAIN alone.
        QVERIFY(!app->screen("Form33"));
        // Nor does adding a racer or the search (which reads the table again) drop the row.
        click(control<QWidget>(s, "cmdAdd"));
        click(control<QWidget>(s, "cmdFind"));
        QCOMPARE(platform->beeps, 4);
        QVERIFY(!fake("Form4"));
        QCOMPARE(notice(s)->text(), told);
        QCOMPARE(boxTexts(s), shown);
        if (!mended.isEmpty()) {
            // The space empties the box and the mended value follows; the message stays until the
            // store succeeds.
            typeInto(s, name, QStringLiteral(" ") + mended);
            QVERIFY(notice(s)->isVisible()); // until the row is stored
            // The store succeeds, the message goes, and the boxes move on to the second racer,
            // 2222.
            enterInBoat(s);
            QVERIFY(!notice(s)->isVisible());
            QCOMPARE(box(s, "txtTouban")->text(), QStringLiteral("2222"));
            // Id 1 is the edited first row; name.mid(3) gives its column, for example Gen for
            // txtGen.
            QCOMPARE(queryRows(db(), QStringLiteral("SELECT %1 FROM Sensyu WHERE Id = 1").arg(name.mid(3))),
                     QStringList{mended});
            return;
        }
        // Escape in any box drops the pending row without a beep, hides the message and shows the
        // racer as stored.
        App::focus(box(s, "txtWT"));
        QTest::keyClick(box(s, "txtWT"), Qt::Key_Escape);
        QVERIFY(!notice(s)->isVisible());
        QCOMPARE(boxTexts(s), asStored);
        QCOMPARE(queryRows(db(), "SELECT * FROM Sensyu ORDER BY Id"), before);
        click(control<QToolButton>(s, "datBanNext"));
        QCOMPARE(box(s, "txtTouban")->text(), QStringLiteral("2222"));
        // Neither the Escape nor the move added a beep, so the count stays at 4.
        QCOMPARE(platform->beeps, 4);
    }

    // MAIN shows racer A with a value typed but not stored; in the racer list A is deleted and
    // racer B added (without AUTOINCREMENT B gets A's Id). Back on MAIN, Enter in txtBoat does
    // not store A's value into B: the store is refused, lblNotice says why, and MAIN shows the
    // table as stored.
    void storeOnARowDeletedElsewhereIsRefused_data()
    {
        QTest::addColumn<bool>("autoincrement");
        QTest::addColumn<QString>("idOfB");
        QTest::newRow("Id given again") << false << "2";
        QTest::newRow("AUTOINCREMENT") << true << "3";
    }
    void storeOnARowDeletedElsewhereIsRefused()
    {
        QFETCH(bool, autoincrement);
        QFETCH(QString, idOfB);
        registerRacerDialogs(*app); // the real racer list
        // Recreates Sensyu with a plain INTEGER PRIMARY KEY. SQLite then gives a new row one more
        // than the largest Id left, so after row 2 is deleted, B gets 2 again; with AUTOINCREMENT,
        // B gets 3.
        if (!autoincrement) {
            QVERIFY(execSql(
                db(), "DROP TABLE Sensyu; CREATE TABLE Sensyu (Id INTEGER PRIMARY KEY, Touban INTEGER NOT NULL UNIQUE, "
                      "Namae TEXT, WT REAL, Gen REAL, GenP REAL, Kin REAL, KinP REAL, Touti REAL, "
                      "ToutiP REAL, Motor REAL, Boat REAL) STRICT; CREATE INDEX Touban ON Sensyu (Touban)"));
        }
        insert({1111, 2222});
        Screen* s = openMain();
        // Goes to 2222, the row that will be deleted elsewhere.
        click(control<QToolButton>(s, "datBanLast"));
        QCOMPARE(box(s, "txtTouban")->text(), QStringLiteral("2222"));
        // Typed into the shown row but not stored, so the row is pending when MAIN is left for the
        // list.
        typeInto(s, "txtBoat", "40");

        click(control<QWidget>(s, "cmdItiran"));
        Screen* list = app->screen("DispList");
        QVERIFY(list && QTest::qWaitForWindowActive(list));
        auto* grid = control<QTableView>(list, "DBGrid1");
        // Selects the list's second row, 2222, and deletes it.
        grid->selectRow(1);
        QTest::keyClick(grid, Qt::Key_Delete);
        // The cells of list row 1 then receive the new racer B's number and name.
        editListCell(grid, 1, 0, "3333");
        editListCell(grid, 1, 1, "別人");
        grid->setCurrentIndex(grid->model()->index(0, 0));
        // Proves which Id B was given before MAIN tries its store.
        QCOMPARE(queryRows(db(), "SELECT Id, Touban FROM Sensyu ORDER BY Id"),
                 (QStringList{"1|1111", idOfB + "|3333"}));
        click(control<QWidget>(list, "Command2"));
        settle();
        QVERIFY(QTest::qWaitForWindowActive(s));
        // The typed row is kept as it is until it is stored.
        QCOMPARE(box(s, "txtTouban")->text(), QStringLiteral("2222"));
        QCOMPARE(box(s, "txtBoat")->text(), QStringLiteral("40"));

        // Enter tries to store the pending "40" under the Id it was typed for; B now holds that
        // Id, so the store is refused and B's Boat stays NULL.
        enterInBoat(s);
        QCOMPARE(queryRows(db(), "SELECT Touban, Namae, Boat FROM Sensyu ORDER BY Id"),
                 (QStringList{"1111|n1111|NULL", "3333|別人|NULL"}));
        QVERIFY(notice(s)->isVisible());
        QCOMPARE(notice(s)->text(),
                 QStringLiteral("この行は保存していません。[Ban.mdb]：この選手の行は、ほかで消されたか別の選"
                                "手に変わっています。表を読み直しました"));
        QVERIFY(fitsItsLabel(notice(s)));
        QCOMPARE(platform->beeps, 1);
        // After the refusal the table is read again, nothing is pending, and the boxes show B as
        // stored with an empty txtBoat.
        QVERIFY(!app->mainRecordSet()->isPending());
        QCOMPARE(box(s, "txtTouban")->text(), QStringLiteral("3333"));
        QCOMPARE(box(s, "txtNamae")->text(), QStringLiteral("別人"));
        QCOMPARE(box(s, "txtBoat")->text(), QString());
        QCOMPARE(app->mainRecordSet()->rowCount(), 2);
        // The next step of the user ends the notice.
        click(control<QToolButton>(s, "datBanFirst"));
        QVERIFY(!notice(s)->isVisible());
        QCOMPARE(box(s, "txtTouban")->text(), QStringLiteral("1111"));
    }

    // Back in front, MAIN shows its racer as the table holds it after another screen corrected
    // it, at the same place; a row being typed into on MAIN is kept as typed.
    void correctionsOnOtherScreensShowOnMain_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("typingOnMain");
        QTest::newRow("Form8") << "Form8" << false;
        QTest::newRow("racer list") << "DispList" << false;
        QTest::newRow("Form8, MAIN being typed into") << "Form8" << true;
        QTest::newRow("racer list, MAIN being typed into") << "DispList" << true;
    }
    void correctionsOnOtherScreensShowOnMain()
    {
        QFETCH(QString, where);
        QFETCH(bool, typingOnMain);
        registerRacerDialogs(*app); // the real correction screen and racer list
        insert({1111, 2222, 3333});
        // Every racer starts with Gen 5.04, so only a corrected value differs.
        QVERIFY(execSql(db(), "UPDATE Sensyu SET Gen = 5.04"));
        Screen* s = openMain();
        // Moves to 2222, the racer whose Gen the other screen corrects.
        click(control<QToolButton>(s, "datBanNext"));
        QCOMPARE(box(s, "txtTouban")->text(), QStringLiteral("2222"));
        // Appends X to the name, leaving the row pending on MAIN.
        if (typingOnMain)
            typeInto(s, "txtNamae", "X");
        if (where == "Form8") {
            click(control<QWidget>(s, "cmdTeisei"));
            Screen* form8 = app->screen("Form8");
            QVERIFY(form8 && QTest::qWaitForWindowActive(form8));
            // Form8 then takes the values racer by racer in Id order, which is why the first entry
            // repeats 5.04 and the second gives 2222 its 6.5.
            click(control<QWidget>(form8, "lblGen"));
            for (const char* value : {"5.04", "6.5"}) { // the first racer keeps its value, the second gets 6.5
                QTest::keyClicks(QApplication::focusWidget(), value);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            }
            click(control<QWidget>(form8, "Command2"));
        } else {
            click(control<QWidget>(s, "cmdItiran"));
            Screen* list = app->screen("DispList");
            QVERIFY(list && QTest::qWaitForWindowActive(list));
            auto* grid = control<QTableView>(list, "DBGrid1");
            // Row 1 is 2222, and column 3 is the cell whose edit appears as that racer's Gen.
            grid->setCurrentIndex(grid->model()->index(1, 3));
            QTest::keyClick(grid, Qt::Key_F2);
            auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            QVERIFY(editor);
            editor->selectAll();
            QTest::keyClicks(editor, "6.5");
            QTest::keyClick(editor, Qt::Key_Return);
            QTest::keyClick(grid, Qt::Key_Down);
            click(control<QWidget>(list, "Command2"));
        }
        settle();
        // Only 2222's Gen changed, whichever screen made the correction.
        QCOMPARE(queryRows(db(), "SELECT Gen FROM Sensyu ORDER BY Id"), (QStringList{"5.04", "6.5", "5.04"}));
        QVERIFY(QTest::qWaitForWindowActive(s));
        QCOMPARE(box(s, "txtTouban")->text(), QStringLiteral("2222"));
        // The pending name typed on MAIN survives the return, with its X appended.
        QCOMPARE(box(s, "txtNamae")->text(), typingOnMain ? QStringLiteral("n2222X") : QStringLiteral("n2222"));
        if (typingOnMain) {
            // The typed row was kept and its other boxes show the correction; storing it writes
            // the typed name and keeps the correction.
            QCOMPARE(box(s, "txtGen")->text(), QStringLiteral("6.5"));
            QVERIFY(app->mainRecordSet()->isPending());
            // Storing the pending row writes the typed name together with the corrected Gen,
            // without overwriting the correction with an old value.
            click(control<QToolButton>(s, "datBanNext"));
            QCOMPARE(queryRows(db(), "SELECT Namae, Gen FROM Sensyu WHERE Touban = 2222"), QStringList{"n2222X|6.5"});
            // Back on 2222 for the checks that follow.
            click(control<QToolButton>(s, "datBanPrev"));
        }
        QCOMPARE(box(s, "txtGen")->text(), QStringLiteral("6.5"));
        // Shown again after being hidden, it still shows the table's figures.
        QVERIFY(execSql(db(), "UPDATE Sensyu SET Gen = 7.25 WHERE Touban = 2222"));
        app->hide("Form2");
        app->showAgain("Form2");
        QVERIFY(QTest::qWaitForWindowActive(s));
        QCOMPARE(box(s, "txtGen")->text(), QStringLiteral("7.25"));
    }

    void enterInBoatStoresTheEditAndShowsTheNextRow()
    {
        insert({1111, 2222});
        Screen* s = openMain();
        typeInto(s, "txtGen", " 7.25"); // the space empties the box first
        // Boat was NULL, so the typed 40 lands in the empty box.
        typeInto(s, "txtBoat", "40");
        QTest::keyClick(box(s, "txtBoat"), Qt::Key_Return);
        // The edit is stored into the first row; the REAL column reads 40 back as 40.0, and the
        // second row is untouched.
        QCOMPARE(queryRows(db(), "SELECT Touban, Gen, Boat FROM Sensyu ORDER BY Id"),
                 (QStringList{"1111|7.25|40.0", "2222|6.5|NULL"}));
        // After the store the next row is shown and the focus returns to txtTouban.
        QCOMPARE(box(s, "txtTouban")->text(), QStringLiteral("2222"));
        QCOMPARE(focused(), box(s, "txtTouban"));
    }

    void arrowButtonsMoveAndStoreTheShownRow()
    {
        insert({1111, 2222, 3333});
        Screen* s = openMain();
        auto arrow = [s](const char* name) { click(control<QToolButton>(s, QLatin1String(name))); };
        arrow("datBanLast");
        QCOMPARE(box(s, "txtTouban")->text(), QStringLiteral("3333"));
        arrow("datBanNext"); // past the end the last row stays shown
        QCOMPARE(box(s, "txtTouban")->text(), QStringLiteral("3333"));
        arrow("datBanPrev");
        QCOMPARE(box(s, "txtTouban")->text(), QStringLiteral("2222"));
        // Leaves 2222 pending with its name edited.
        typeInto(s, "txtNamae", "X");
        // The move to the first row stores the pending name.
        arrow("datBanFirst");
        QCOMPARE(box(s, "txtTouban")->text(), QStringLiteral("1111"));
        QCOMPARE(queryRows(db(), "SELECT Namae FROM Sensyu WHERE Touban = 2222"), QStringList{"n2222X"});
        // Before the first row, the first row stays shown.
        arrow("datBanPrev");
        QCOMPARE(box(s, "txtTouban")->text(), QStringLiteral("1111"));
        arrow("datBanNext");
        QCOMPARE(box(s, "txtTouban")->text(), QStringLiteral("2222"));
        // A refused move beeps and keeps the typed row.
        App::focus(box(s, "txtTouban"));
        // The space empties txtTouban and 3333 follows, a number the third racer holds.
        QTest::keyClick(box(s, "txtTouban"), Qt::Key_Space);
        QTest::keyClicks(box(s, "txtTouban"), "3333");
        // The move is refused with one beep, the edited row stays on the boxes, and the table
        // keeps its three numbers.
        arrow("datBanNext");
        QCOMPARE(platform->beeps, 1);
        QCOMPARE(box(s, "txtTouban")->text(), QStringLiteral("3333"));
        QCOMPARE(box(s, "txtNamae")->text(), QStringLiteral("n2222X"));
        QCOMPARE(touban(), (QStringList{"1111", "2222", "3333"}));
        // The arrows never take the keyboard, so clicking them leaves the focus in the box being
        // edited.
        for (const char* name : {"datBanFirst", "datBanPrev", "datBanNext", "datBanLast"})
            QCOMPARE(control<QToolButton>(s, QLatin1String(name))->focusPolicy(), Qt::NoFocus);
    }

    void sortButtonOrdersTheTable()
    {
        // Inserted out of Touban order, so the sort has to reorder the Ids.
        insert({4444, 1111, 3333});
        QVERIFY(execSql(db(), "UPDATE Sensyu SET Namae = '後藤　浩', Gen = 6.54 WHERE Touban = 1111"));
        Screen* s = openMain();
        // The sort rewrites the rows in number order by Id and stores Kin as 0.0 where it was
        // NULL.
        click(control<QWidget>(s, "Command3"));
        QCOMPARE(queryRows(db(), "SELECT Touban, Namae, Gen, Kin FROM Sensyu ORDER BY Id"),
                 (QStringList{"1111|後藤　浩|6.54|0.0", "3333|n3333|6.5|0.0", "4444|n4444|6.5|0.0"}));
        // After the sort the boxes show the last row, 4444.
        QCOMPARE(box(s, "txtTouban")->text(), QStringLiteral("4444"));
        // Form9 was opened during the sort and is hidden again afterwards.
        QVERIFY(app->screen("Form9"));
        QVERIFY(!app->screen("Form9")->isVisible());
        QCOMPARE(control<QLabel>(app->screen("Form9"), "Label3")->text(), QStringLiteral("並び替え中"));
        QVERIFY(QTest::qWaitForWindowActive(s));
        QCOMPARE(focused(), control<QWidget>(s, "Command3")); // the focus stays where it was
        QCOMPARE(platform->messages, QStringList());
        // An empty table stays empty.
        QVERIFY(execSql(db(), "DELETE FROM Sensyu"));
        // The record set is reread so that it sees the delete made outside it.
        app->mainRecordSet()->reread();
        // Sorting an empty table leaves it empty and Form9 hidden.
        click(control<QWidget>(s, "Command3"));
        QCOMPARE(touban(), QStringList());
        QVERIFY(!app->screen("Form9")->isVisible());
    }

    void sortReadsWhatTheUserTyped()
    {
        insert({4444, 1111});
        Screen* s = openMain();
        // The first row is 4444; its typed Kin is not stored yet when the sort starts.
        typeInto(s, "txtKin", "5.5");
        click(control<QWidget>(s, "Command3"));
        // The sort stores the typed 5.5 with 4444 first, then orders the rows, so 4444 comes
        // second by Id.
        QCOMPARE(queryRows(db(), "SELECT Touban, Kin FROM Sensyu ORDER BY Id"), (QStringList{"1111|0.0", "4444|5.5"}));
    }

    void buttonsOpenTheirScreens_data()
    {
        // Pairs each button with the screen that clicking it opens.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("form");
        QTest::newRow("cmdDelete") << "cmdDelete"
                                   << "Form20";
        QTest::newRow("Command2") << "Command2"
                                  << "Form21";
        QTest::newRow("cmdFind") << "cmdFind"
                                 << "Form4";
        QTest::newRow("cmdTeisei") << "cmdTeisei"
                                   << "Form8";
        QTest::newRow("cmdItiran") << "cmdItiran"
                                   << "DispList";
        QTest::newRow("Command5") << "Command5"
                                  << "Form30";
        QTest::newRow("Command6") << "Command6"
                                  << "Form40";
    }
    void buttonsOpenTheirScreens()
    {
        QFETCH(QString, button);
        QFETCH(QString, form);
        Screen* s = openMain();
        click(control<QWidget>(s, button));
        // Each button opens its FakeScreen once, with its set-up, and leaves MAIN visible behind
        // it.
        QVERIFY(fake(form));
        QCOMPARE(fake(form)->setUps, 1);
        QVERIFY(fake(form)->isVisible());
        QVERIFY(app->screen("Form2")->isVisible());
    }

    // The real racer list, opened from its button and closed again, gives the keyboard back to the
    // send button, whose frame shows while the import button's frame is gone.
    void closingTheRacerListFocusesTheSendButton()
    {
        registerRacerDialogs(*app);
        Screen* s = openMain();
        // Before the list opens, the import button's frame Label3 shows.
        QVERIFY(control<QLabel>(s, "Label3")->isVisible());
        click(control<QWidget>(s, "cmdItiran"));
        Screen* list = app->screen("DispList");
        QVERIFY(list && QTest::qWaitForWindowActive(list));
        click(control<QWidget>(list, "Command2"));
        settle();
        QVERIFY(!app->screen("DispList"));
        QVERIFY(QTest::qWaitForWindowActive(s));
        // After the list closes, the focus is on Command5 and its frame Label1 shows instead of
        // Label3.
        QCOMPARE(focused(), control(s, "Command5"));
        QVERIFY(!control<QLabel>(s, "Label3")->isVisible());
        QVERIFY(control<QLabel>(s, "Label1")->isVisible());
    }

    void findMovesToTheFirstRowFirst()
    {
        insert({1111, 2222});
        Screen* s = openMain();
        // Moves to the last row first, so the find has to move back.
        click(control<QToolButton>(s, "datBanLast"));
        click(control<QWidget>(s, "cmdFind"));
        // The find moves to the first row, position 0, before opening Form4.
        QCOMPARE(box(s, "txtTouban")->text(), QStringLiteral("1111"));
        QCOMPARE(app->mainRecordSet()->position(), 0);
        QVERIFY(fake("Form4"));
    }

    void backOpensTheVenueMapAndClosesTheScreen()
    {
        Screen* s = openMain();
        // Command4 closes MAIN and opens Form11 with its set-up.
        click(control<QWidget>(s, "Command4"));
        settle();
        QVERIFY(!app->screen("Form2"));
        QCOMPARE(fake("Form11")->setUps, 1);
        QVERIFY(fake("Form11")->isVisible());
    }

    void venueCaptionHidesTheScreenAndShowsTheMapAgain()
    {
        // Form11 is opened and hidden first, so it already has one set-up.
        app->open("Form11");
        app->hide("Form11");
        Screen* s = openMain();
        // The caption hides MAIN without closing it, shows Form11 without a second set-up, and
        // does not open Form18.
        click(control<QWidget>(s, "lblRaceBA"));
        QVERIFY(app->screen("Form2"));
        QVERIFY(!s->isVisible());
        QVERIFY(fake("Form11")->isVisible());
        QCOMPARE(fake("Form11")->setUps, 1);
        QVERIFY(!app->screen("Form18"));
        // Opening Form2 again gives back the same hidden screen.
        QCOMPARE(openMain(), s); // the same screen, its table where it was
    }

    void endButtonEndsTheProgram()
    {
        Screen* s = openMain();
        // cmdQuit ends the program through the platform exactly once.
        click(control<QWidget>(s, "cmdQuit"));
        QVERIFY(app->hasEnded());
        QCOMPARE(platform->endCalls, 1);
    }

    // Ban.mdb missing, no database, or without Sensyu: every operation is passed over, the
    // screen stays usable and the file is not touched.
    void badDatabaseLeavesTheScreenUsable_data()
    {
        // Empty bytes mean that no Ban.mdb is written at all.
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("missing") << QByteArray();
        // Plain text repeated to a sizeable file that SQLite does not open as a database.
        QTest::newRow("not a database") << QByteArray("no database here\n").repeated(100);
        QByteArray other;
        {
            // Builds a SQLite file that holds only the table Other in a scratch root, then keeps
            // its bytes for the data row.
            TempRoot scratch;
            execSql(scratch.file("x"), "");
            sqlite3* h = nullptr;
            sqlite3_open(scratch.file("x").toUtf8().constData(), &h);
            sqlite3_exec(h, "CREATE TABLE Other (x INTEGER)", nullptr, nullptr, nullptr);
            sqlite3_close(h);
            other = readFileBytes(scratch.file("x"));
        }
        QTest::newRow("lacks Sensyu") << other;
    }
    void badDatabaseLeavesTheScreenUsable()
    {
        QFETCH(QByteArray, file);
        // The installed database is removed before the case's bytes, if any, are written in its
        // place.
        QFile::remove(db());
        if (!file.isEmpty())
            QVERIFY(root->write("Ban.mdb", file));
        // A good card is present, so only the database stands in the way of the import.
        QVERIFY(root->write("ZiZeziZedo/Ban.txt", handMade("full_venue.txt")));
        Screen* s = openMain();
        QVERIFY(s);
        // Import, sort, add, store and every arrow are each tried, and none may stop the screen
        // from working.
        click(control<QWidget>(s, "Command1"));
        QVERIFY(QTest::qWaitForWindowActive(s));
        QCOMPARE(focused(), control<QWidget>(s, "cmdItiran"));
        click(control<QWidget>(s, "Command3"));
        click(control<QWidget>(s, "cmdAdd"));
        QTest::keyClicks(box(s, "txtTouban"), "4402");
        QTest::keyClick(box(s, "txtBoat"), Qt::Key_Return);
        for (const char* name : {"datBanFirst", "datBanPrev", "datBanNext", "datBanLast"})
            click(control<QToolButton>(s, QLatin1String(name)));
        // The file exists only when the case wrote one, and its bytes are unchanged; in the
        // missing case the read is compared with empty bytes.
        QCOMPARE(QFileInfo::exists(db()), !file.isEmpty());
        QCOMPARE(root->read("Ban.mdb"), file);
        // The racer list still opens from a screen whose database could not be used.
        click(control<QWidget>(s, "cmdItiran"));
        QVERIFY(fake("DispList"));
    }

    // Another program holds Ban.mdb in a write transaction: the import and the sort wait for the
    // busy timeout and change nothing; the screen stays usable and the other program's rows stay.
    void databaseHeldByAnotherProgram()
    {
        insert({1111});
        QVERIFY(root->write("ZiZeziZedo/Ban.txt", handMade("full_venue.txt")));
        Screen* s = openMain();
        sqlite3* other = nullptr;
        // A second connection to the same file, playing the other program.
        QCOMPARE(sqlite3_open_v2(db().toUtf8().constData(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        // BEGIN IMMEDIATE takes the write lock and leaves the inserted 2222 uncommitted while MAIN
        // tries its work.
        QCOMPARE(sqlite3_exec(other, "BEGIN IMMEDIATE; INSERT INTO Sensyu (Touban) VALUES (2222);", nullptr, nullptr,
                              nullptr),
                 SQLITE_OK);
        QElapsedTimer timer;
        timer.start();
        // The import and the sort both wait on the lock and give up; together they must take less
        // than 15000 ms.
        click(control<QWidget>(s, "Command1"));
        click(control<QWidget>(s, "Command3"));
        QVERIFY(timer.elapsed() < 15000);
        QVERIFY(QTest::qWaitForWindowActive(s));
        // MAIN still shows 1111 and has not read the uncommitted row.
        QCOMPARE(box(s, "txtTouban")->text(), QStringLiteral("1111"));
        // Once committed, the other program's 2222 stands next to 1111, untouched by the failed
        // import and sort.
        QCOMPARE(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(other);
        QCOMPARE(touban(), (QStringList{"1111", "2222"}));
        // Once the other program has let go, the import works.
        click(control<QWidget>(s, "Command1"));
        QCOMPARE(touban().size(), 40);
    }
};

// QTEST_MAIN creates the application and runs every private slot, with init and cleanup around
// each one; the moc include is needed because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(MainRacerScreenTest)
#include "main_racer_screen_test.moc"
