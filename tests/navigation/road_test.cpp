// The first road of the program, from the start to the main racer screen, and every way out.

#include "app/app.h"
#include "nav_fakes.h"
#include "navigation/screens/register_navigation.h"
#include "support/test_support.h"

#include <QtTest>

namespace {
// These are all the screens this road can show, so visibleScreens and the end test check each of
// them, including the notice and the main screen.
const QStringList kScreens{"Form1", "Kyodaku", "Form5", "Form11", "Form40", "Form18", "Form2", "Form55"};
using Run = NavRun;
} // namespace

class RoadTest : public QObject {
    Q_OBJECT
private slots:
    // Start-up moves Ban.mdb from Corvaline to the root and makes the ZiZeziZedo folder before the
    // terms are shown.
    void fromTheStartToTheMainRacerScreen()
    {
        Run run;
        QVERIFY(run.root.installDatabase("Corvaline/Ban.mdb"));
        QVERIFY(run.app.open("Form1"));
        QVERIFY(QFileInfo(run.root.file("ZiZeziZedo")).isDir());
        QVERIFY(run.root.exists("Ban.mdb"));
        QVERIFY(!run.root.exists("Corvaline/Ban.mdb"));

        QVERIFY(QTest::qWaitForWindowActive(run.app.screen("Kyodaku")));
        pressKey(Qt::Key_Return);
        Screen* menu = run.app.screen("Form5");
        QVERIFY(QTest::qWaitForWindowActive(menu));
        QCOMPARE(QApplication::focusWidget(), control(menu, "Command1"));

        // The usage text opens over the menu, and its Command2 closes it again with the menu still
        // in place.
        click(control(menu, "Command2"));
        QVERIFY(run.app.screen("Form40"));
        click(control(run.app.screen("Form40"), "Command2"));
        settle();

        // Label2 swaps the menu for the venue map. No Ban.txt exists here, and the missing-card
        // notice that opens brings exactly one beep.
        click(control(menu, "Label2"));
        settle();
        Screen* map = run.app.screen("Form11");
        QVERIFY(map && map->isVisible());
        QVERIFY(!run.app.screen("Form5"));
        // No race card yet: the notice opens over the map, which stays usable.
        QVERIFY(run.app.screen("Form18"));
        QCOMPARE(run.platform.beeps, 1);
        click(control(run.app.screen("Form18"), "Command1"));

        click(control(map, "Command2"));
        click(control(run.app.screen("Form40"), "Command2"));
        settle();

        // Label9 sets the venue code to "09" and makes the folder Tu(09). FakeMainScreen's setUp
        // then puts the caption for "09" into lblRaceBA, and only the backdrop and the main screen
        // stay shown.
        click(control(map, "Label9"));
        QCOMPARE(run.app.state.venueCode, QStringLiteral("09"));
        QVERIFY(QFileInfo(run.root.file("ZiZeziZedo/Tu(09)")).isDir());
        QCOMPARE(control<QLabel>(run.app.screen("Form2"), "lblRaceBA")->text(), QStringLiteral("津(09)"));
        settle();
        QCOMPARE(visibleScreens(run.app, kScreens), QStringList({"Form1", "Form2"}));
        QVERIFY(run.platform.messages.isEmpty());
        QCOMPARE(run.platform.endCalls, 0);
    }

    // Each row names a screen and its END button. Every one of them must read END(&X).
    void everyEndEndsTheProgram_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("button");
        QTest::newRow("terms") << "Kyodaku"
                               << "Command2";
        QTest::newRow("direction menu") << "Form5"
                                        << "Command1";
        QTest::newRow("venue map") << "Form11"
                                   << "Command1";
        QTest::newRow("usage text") << "Form40"
                                    << "Command1";
        QTest::newRow("missing-card notice") << "Form18"
                                             << "Command2";
    }
    void everyEndEndsTheProgram()
    {
        QFETCH(QString, screen);
        QFETCH(QString, button);
        Run run;
        run.app.open("Form1");
        // Form1 is opened first, so the backdrop is loaded when the named screen is opened
        // directly, skipping the road to it.
        run.app.open(screen);
        auto* end = control<QPushButton>(run.app.screen(screen), button);
        QVERIFY(end);
        QCOMPARE(end->text(), QStringLiteral("END(&X)"));
        click(end);
        // One click must end the run, call the platform's end exactly once and unload every screen
        // in kScreens, the backdrop included.
        QVERIFY(run.app.hasEnded());
        QCOMPARE(run.platform.endCalls, 1);
        for (const QString& name : kScreens)
            QVERIFY2(!run.app.screen(name), qPrintable(name));
        settle();
    }

    // After the terms are accepted, a double-click on bare background at (3000, 600) twips ends
    // the run and unloads the menu.
    void theBackdropDoubleClickEndsTheProgram()
    {
        Run run;
        Screen* form1 = run.app.open("Form1");
        click(control(run.app.screen("Kyodaku"), "Command1"));
        // The backdrop stays behind the menu; its bare background still ends the run.
        QTest::mouseDClick(form1->windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(twips(3000), twips(600)));
        QVERIFY(run.app.hasEnded());
        QCOMPARE(run.platform.endCalls, 1);
        QVERIFY(!run.app.screen("Form5"));
    }
};

QTEST_MAIN(RoadTest)
#include "road_test.moc"
