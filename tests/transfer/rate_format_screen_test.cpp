#include "transfer_fixture.h"

#include <QtTest>

namespace {

QWidget* openRateFormatFromMain(TransferRun& run)
{
    // Opening through Form2's button follows the program's own path; a null return lets a test
    // fail at QVERIFY instead of crashing if the window never becomes active.
    Screen* main = run.app.open("Form2");
    click(control<QPushButton>(main, "Command5"));
    Screen* s = run.app.screen("Form30");
    if (s && QTest::qWaitForWindowActive(s))
        return s;
    return nullptr;
}

} // namespace

class RateFormatScreenTest : public QObject {
    Q_OBJECT
private slots:
    void captionsAreExact_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        // Compared as whole strings, so full-width letters, ideographic spaces and runs of ASCII
        // spaces must match character for character.
        QTest::newRow("Label6") << "Label6"
                                << "プログラム(Velmira)に送るデータを下記の四つから選んでください";
        QTest::newRow("Label7") << "Label7"
                                << "ＢＯＸをクリックしてください";
        QTest::newRow("Label9") << "Label9"
                                << "番組表の[登番・体重]に加え・下記のデータ";
        QTest::newRow("box 1") << "Label1"
                               << QStringLiteral(
                                      "現勝率  Ｏ.ＯＯ  近勝率  Ｏ.ＯＯ  当地\u3000\u3000 Ｏ.ＯＯボート\u3000 ＯＯ％");
        QTest::newRow("box 2") << "Label2"
                               << QStringLiteral("現勝率  Ｏ.ＯＯ 近勝率  Ｏ.ＯＯ  当地     ＯＯ％ボート\u3000 ＯＯ％");
        QTest::newRow("box 3") << "Label3"
                               << QStringLiteral("現勝率  Ｏ.ＯＯ  近勝率  ＯＯ％当地     ＯＯ％ボート\u3000 ＯＯ％");
        QTest::newRow("box 4") << "Label4"
                               << QStringLiteral("現勝率  ＯＯ％ 近勝率  ＯＯ％ 当地     ＯＯ％ボート\u3000 ＯＯ％");
    }

    void captionsAreExact()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        TransferRun run;
        Screen* s = run.app.open("Form30");
        QCOMPARE(control<QLabel>(s, name)->text(), text);
        QCOMPARE(s->windowTitle(), QStringLiteral("選択"));
    }

    void openingShowsNoChoiceAndEndInItsRedFrame()
    {
        TransferRun run;
        // Form1 is opened first only so the test can see that opening the rate format leaves it
        // disabled.
        Screen* startUp = run.app.open("Form1");
        QWidget* s = openRateFormatFromMain(run);
        QVERIFY(s);
        QCOMPARE(backgroundOf(s), colours::olive);
        for (const char* box : {"Label1", "Label2", "Label3", "Label4"})
            QCOMPARE(backgroundOf(control(s, box)), colours::lightCyan);
        QVERIFY(!control(s, "Command1")->isVisible());
        QVERIFY(!control(s, "Label5")->isVisible());
        QCOMPARE(QApplication::focusWidget(), control(s, "Command2"));
        QCOMPARE(backgroundOf(control(s, "Label8")), colours::red);
        QVERIFY(!startUp->isEnabled());
        QCOMPARE(run.app.state.rateFormat, 0);
    }

    void choosingABoxMarksItAndLeadsToNext()
    {
        TransferRun run;
        QWidget* s = openRateFormatFromMain(run);
        QVERIFY(s);
        // A later click replaces the earlier choice: Label3 sets 3, then Label1 sets 1 and only
        // Label1 turns red.
        click(control(s, "Label3"));
        QCOMPARE(run.app.state.rateFormat, 3);
        click(control(s, "Label1"));
        QCOMPARE(run.app.state.rateFormat, 1);
        QCOMPARE(backgroundOf(control(s, "Label1")), colours::red);
        for (const char* box : {"Label2", "Label3", "Label4"})
            QCOMPARE(backgroundOf(control(s, box)), colours::lightCyan);
        QVERIFY(control(s, "Command1")->isVisible());
        QVERIFY(control(s, "Label5")->isVisible());
        QCOMPARE(QApplication::focusWidget(), control(s, "Command1"));
        // The red frame follows focus: Label5 beside Command1 lights up and Label8 returns to
        // olive.
        QCOMPARE(backgroundOf(control(s, "Label5")), colours::red);
        QCOMPARE(backgroundOf(control(s, "Label8")), colours::olive);
    }

    void tabMovesTheRedFrameToEndAndNoFurther()
    {
        TransferRun run;
        QWidget* s = openRateFormatFromMain(run);
        QVERIFY(s);
        click(control(s, "Label2"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), control(s, "Command2"));
        QCOMPARE(backgroundOf(control(s, "Label8")), colours::red);
        QCOMPARE(backgroundOf(control(s, "Label5")), colours::olive);
        // A second Tab reaches Command3, yet Label8 stays red; the frame goes no further.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), control(s, "Command3"));
        QCOMPARE(backgroundOf(control(s, "Label8")), colours::red);
    }

    void framesStandOutAroundTheirButtons()
    {
        TransferRun run;
        Screen* s = run.app.open("Form30");
        const QRect frame = control(s, "Label8")->geometry();
        const QRect button = control(s, "Command2")->geometry();
        // In twips the frame reaches 240 beyond the button left and right (4680 against 4920, 6495
        // against 6255) and 120 above and below (7080 against 7200, 7815 against 7695).
        QCOMPARE(frame, twipsRect(4680, 7080, 1815, 735));
        QCOMPARE(button, twipsRect(4920, 7200, 1335, 495));
        // The frame lies behind its button.
        QCOMPARE(s->childAt(button.center()), control(s, "Command2"));
    }

    void backKeepsTheChoiceAndTheNextOpeningIsFresh()
    {
        TransferRun run;
        Screen* startUp = run.app.open("Form1");
        QWidget* s = openRateFormatFromMain(run);
        QVERIFY(s);
        click(control(s, "Label2"));
        click(control(s, "Command3"));
        QVERIFY(!run.app.screen("Form30"));
        QVERIFY(run.app.screen("Form2")->isVisible());
        QCOMPARE(run.app.state.rateFormat, 2);
        // Checked again after settle() so that a later event cannot have re-enabled Form1.
        settle();
        QVERIFY(!startUp->isEnabled());

        s = openRateFormatFromMain(run);
        QVERIFY(s);
        // The reopened screen marks no box and hides Command1, though app.state still holds 2.
        QCOMPARE(backgroundOf(control(s, "Label2")), colours::lightCyan);
        QVERIFY(!control(s, "Command1")->isVisible());
        QCOMPARE(run.app.state.rateFormat, 2);
    }

    void nextOpensThePreviewAndClosesThisScreen()
    {
        TransferRun run;
        QWidget* s = openRateFormatFromMain(run);
        QVERIFY(s);
        click(control(s, "Label4"));
        // A chosen box puts focus on Command1, so Return presses it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(!run.app.screen("Form30"));
        QVERIFY(run.app.screen("DispList11"));
        QVERIFY(run.app.screen("Form2")); // the main screen stays open beneath
        QCOMPARE(run.app.state.rateFormat, 4);
    }

    void endEndsTheProgram()
    {
        TransferRun run;
        QWidget* s = openRateFormatFromMain(run);
        QVERIFY(s);
        // With nothing chosen focus is on Command2, so Return presses it; the platform's end call
        // must run exactly once.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(run.app.hasEnded());
        QCOMPARE(run.platform.endCalls, 1);
    }
};

QTEST_MAIN(RateFormatScreenTest)
#include "rate_format_screen_test.moc"
