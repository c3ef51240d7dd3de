// Screens closed with their window's own close control, on the roads of a race day through the
// real screens: where that leaves nothing the user can act on, the program ends as END ends it;
// where a screen that leads on is left, the program goes on.

#include "app/all_screens.h"
#include "app/app.h"
#include "common/screens/screen.h"
#include "common/screens/widgets.h"
#include "support/test_support.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QWindow>
#include <QtTest>

namespace {

// Closes a screen as its frame's close control does: the window system's close request reaches
// the screen's window, which closes the widget with a spontaneous close event. (QWindow::close()
// would close it as the program does.)
void closeByFrame(Screen* s)
{
    QVERIFY(s && s->windowHandle());
    QCloseEvent request;
    QCoreApplication::sendEvent(s->windowHandle(), &request);
    settle();
}

// The program on a fresh data root with every screen registered, as it starts.
struct Run {
    TempRoot root;
    TestPlatform platform;
    App app{root.path(), platform};
    Run() { registerAllScreens(app); }

    Screen* screen(const char* name) const { return app.screen(QString::fromLatin1(name)); }
    bool shown(const char* name) const
    {
        Screen* s = screen(name);
        return s && s->isVisible();
    }

    // From the start to the venue map; with the race card in the data folder or without it.
    Screen* toTheMap(bool withCard)
    {
        if (!root.installDatabase() || !app.open(QStringLiteral("Form1")))
            return nullptr;
        if (withCard &&
            !root.write(QStringLiteral("ZiZeziZedo/Ban.txt"), readFileBytes(TEST_DATA_DIR "/cards/race_day.txt")))
            return nullptr;
        click(control(screen("Kyodaku"), "Command1"));
        click(control(screen("Form5"), "Label2"));
        settle();
        return screen("Form11");
    }
    // On to MAIN for venue 12, closing the missing-card notice first where it is open.
    Screen* toMain()
    {
        if (Screen* dir = screen("Form18"))
            click(control(dir, "Command1"));
        click(control(screen("Form11"), "Label12"));
        settle();
        return screen("Form2");
    }
    // MAIN's send opens the rate-format screen, which disables the start-up backdrop; its back
    // button returns to MAIN.
    void throughTheRateFormatAndBack()
    {
        click(control(screen("Form2"), "Command5"));
        QVERIFY(shown("Form30"));
        QVERIFY(!screen("Form1")->isEnabled());
        click(control(screen("Form30"), "Command3"));
        settle();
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
};

} // namespace

class FrameCloseTest : public QObject {
    Q_OBJECT

private slots:
    // After the send the save screen is the only screen left over the disabled backdrop.
    void theSaveScreenClosedByItsFrameEndsTheProgram()
    {
        Run run;
        QVERIFY(run.toTheMap(true));
        Screen* main = run.toMain();
        QVERIFY(main && QTest::qWaitForWindowActive(main));
        click(control(main, "Command5"));
        click(control(run.screen("Form30"), "Label1"));
        click(control(run.screen("Form30"), "Command1"));
        settle();
        Screen* preview = run.screen("DispList11");
        QVERIFY(preview && QTest::qWaitForWindowActive(preview));
        click(control(preview, "Label2"));
        click(control(preview, "Label14"));
        settle();
        Screen* save = run.screen("Form12");
        QVERIFY(save && save->isVisible());
        QVERIFY(!run.screen("Form2"));
        QCOMPARE(run.platform.endCalls, 0);

        closeByFrame(save);
        QVERIFY(run.app.hasEnded());
        QCOMPARE(run.platform.endCalls, 1);
        QVERIFY(!run.screen("Form1"));
    }

    // MAIN closed while the notice of a refused number is open: the notice only tells about
    // MAIN's row. The backdrop still ends the run on a double-click until the rate-format screen
    // has disabled it; after that nothing is left to act on.
    void mainWithItsNoticeClosedByItsFrame_data()
    {
        QTest::addColumn<bool>("backdropDisabled");
        QTest::newRow("backdrop enabled") << false;
        QTest::newRow("backdrop disabled by the rate format") << true;
    }
    void mainWithItsNoticeClosedByItsFrame()
    {
        QFETCH(bool, backdropDisabled);
        Run run;
        QVERIFY(run.toTheMap(false));
        Screen* main = run.toMain();
        QVERIFY(main && QTest::qWaitForWindowActive(main));
        if (backdropDisabled)
            run.throughTheRateFormatAndBack();
        run.addRacer(QStringLiteral("1111"), QStringLiteral("先人"));
        QVERIFY(!run.screen("Form33"));
        run.addRacer(QStringLiteral("1111"), QStringLiteral("重複"));
        QVERIFY(run.shown("Form33"));
        QCOMPARE(run.platform.endCalls, 0);

        closeByFrame(main);
        QCOMPARE(run.app.hasEnded(), backdropDisabled);
        QCOMPARE(run.platform.endCalls, backdropDisabled ? 1 : 0);
        if (!backdropDisabled) {
            Screen* backdrop = run.screen("Form1");
            QVERIFY(backdrop->isVisible() && backdrop->isEnabled());
            QTest::mouseDClick(backdrop->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                               QPoint(twips(3000), twips(600)));
            QVERIFY(run.app.hasEnded());
        }
    }

    // The map closed while the missing-card notice lies over it: the notice's own button leads
    // nowhere once the map is gone.
    void theMapWithTheMissingCardNoticeClosedByItsFrame_data()
    {
        QTest::addColumn<bool>("backdropDisabled");
        QTest::newRow("backdrop enabled") << false;
        QTest::newRow("backdrop disabled by the rate format") << true;
    }
    void theMapWithTheMissingCardNoticeClosedByItsFrame()
    {
        QFETCH(bool, backdropDisabled);
        Run run;
        Screen* map = run.toTheMap(false);
        QVERIFY(map && map->isVisible());
        if (backdropDisabled) {
            QVERIFY(run.toMain());
            run.throughTheRateFormatAndBack();
            click(control(run.screen("Form2"), "Command4"));
            settle();
            QVERIFY(map->isVisible());
        }
        QVERIFY(run.shown("Form18"));

        closeByFrame(map);
        QCOMPARE(run.app.hasEnded(), backdropDisabled);
        QCOMPARE(run.platform.endCalls, backdropDisabled ? 1 : 0);
        if (!backdropDisabled)
            QVERIFY(run.shown("Form1") && run.screen("Form1")->isEnabled());
    }

    // A screen closed by its frame that leaves a screen leading on ends nothing; nor does a screen
    // that the program itself closes, though it leaves nothing to act on (the program's own roads
    // open the next screen themselves).
    void aCloseThatLeavesAWayOnEndsNothing_data()
    {
        QTest::addColumn<QString>("closed");
        QTest::addColumn<bool>("byFrame");
        QTest::addColumn<bool>("wayOnLeft");
        QTest::newRow("the usage text over the map, by its frame") << "Form40" << true << true;
        QTest::newRow("the rate format over MAIN, by its frame") << "Form30" << true << true;
        QTest::newRow("the map, by the program") << "Form11" << false << false;
    }
    void aCloseThatLeavesAWayOnEndsNothing()
    {
        QFETCH(QString, closed);
        QFETCH(bool, byFrame);
        QFETCH(bool, wayOnLeft);
        Run run;
        QVERIFY(run.toTheMap(false));
        if (closed == QStringLiteral("Form40")) {
            click(control(run.screen("Form18"), "Command1"));
            click(control(run.screen("Form11"), "Command2"));
        } else if (closed == QStringLiteral("Form30")) {
            QVERIFY(run.toMain());
            click(control(run.screen("Form2"), "Command5"));
            QVERIFY(!run.screen("Form1")->isEnabled());
        } else {
            click(control(run.screen("Form18"), "Command1"));
            run.screen("Form1")->setEnabled(false);
        }
        Screen* s = run.app.screen(closed);
        QVERIFY(s && s->isVisible());
        if (byFrame) {
            closeByFrame(s);
        } else {
            s->close();
            settle();
        }
        QVERIFY(!run.app.hasEnded());
        QCOMPARE(run.platform.endCalls, 0);
        QCOMPARE(run.app.offersAWayOn(), wayOnLeft);
        QVERIFY(!run.shown(qPrintable(closed)));
    }
};

QTEST_MAIN(FrameCloseTest)
#include "frame_close_test.moc"
