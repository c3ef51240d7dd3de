/*
 * Tests the usage text and the screen Form40 that shows it. The text checks cover its line count,
 * its CRLF line ends, its line width, the order of its sections and the phrases it must hold. The
 * screen checks cover layout, colours and focus order, and what Enter, the close button, END and
 * the window frame each do. They also check that edits typed into the box do not outlive the
 * screen. Each screen test builds a UsageRun, opens Form40 through its app, and reaches the text
 * box through UsageRun::text.
 */
#include "app/app.h"
#include "common/screens/widgets.h"
#include "nav_fakes.h"
#include "navigation/screens/register_navigation.h"
#include "navigation/usage_text.h"
#include "support/test_support.h"

#include <QScrollBar>
#include <QtTest>

namespace {
// The text ends with CRLF, so split leaves one empty element after the last line end. For a
// 71-line text split gives 72 pieces, and removeLast brings the list back to 71 real lines.
QStringList usageLines()
{
    QStringList lines = usageText().split(QStringLiteral("\r\n"));
    lines.removeLast(); // after the last line end
    return lines;
}

// A program with one screen open, from which the usage text is opened.
struct UsageRun : NavRun {
    // Puts the race card file into the data folder before any screen opens, so every run starts
    // with the card present.
    UsageRun() { root.write("ZiZeziZedo/Ban.txt", "FINALB\r\n"); }
    // Looks the box up again on each call, so after a close and a reopen it finds the new screen's
    // box, not the deleted one.
    MultiLineBox* text() const { return control<MultiLineBox>(app.screen("Form40"), "Text1"); }
};
} // namespace

class UsageTextTest : public QObject {
    Q_OBJECT
private slots:
    // CRLF, LF and CR each count 71, so every line end is a full CRLF pair and no bare CR or LF
    // hides in the text. The width loop prints any line longer than 50 characters.
    void theTextHasSeventyOneLinesEndedByCrLf()
    {
        const QString text = usageText();
        QCOMPARE(text.count(QStringLiteral("\r\n")), 71);
        QCOMPARE(text.count(QLatin1Char('\n')), 71);
        QCOMPARE(text.count(QLatin1Char('\r')), 71);
        QVERIFY(text.endsWith(QStringLiteral("\r\n")));
        QCOMPARE(usageLines().size(), 71);
        for (const QString& line : usageLines())
            QVERIFY2(line.size() <= 50, qPrintable(line));
    }

    // The bracketed and bare counts are equal, so every mention of either name sits inside
    // brackets.
    void theTextNamesBothPrograms()
    {
        const QString text = usageText();
        QCOMPARE(text.count(QStringLiteral("[Velmira]")), 5);
        QCOMPARE(text.count(QStringLiteral("[Corvaline]")), 2);
        QCOMPARE(text.count(QStringLiteral("Velmira")), 5);
        QCOMPARE(text.count(QStringLiteral("Corvaline")), 2);
    }

    // The headings are matched on trimmed lines, so leading spaces used for centring do not
    // matter.
    void theSectionsComeInOrderBetweenDashes()
    {
        const QStringList headings{
            QStringLiteral("このプログラムを使用するための初期設定"),
            QStringLiteral("プログラム[Corvaline]の仕組み(A)"),
            QStringLiteral("使用方法"),
            QStringLiteral("プログラム[Corvaline]の仕組み（Ｂ）"),
            QStringLiteral("他のプログラムでの[データベース＝Ban.mdb]の利用方法"),
        };
        const QStringList lines = usageLines();
        // Each search starts at the previous heading's line, so a heading found earlier in the
        // text counts as out of order.
        qsizetype last = 0;
        for (const QString& heading : headings) {
            qsizetype at = -1;
            for (qsizetype i = last; i < lines.size(); ++i) {
                if (lines[i].trimmed() == heading) {
                    at = i;
                    break;
                }
            }
            QVERIFY2(at > last, qPrintable(heading));
            // A line of dashes divides the sections.
            QVERIFY2(lines[at - 1].startsWith(QStringLiteral("-----")), qPrintable(heading));
            last = at;
        }
    }

    void theTextGivesTheFacts_data()
    {
        QTest::addColumn<QString>("phrase");
        // Each phrase serves as both the row name and the data. The literals are UTF-8 byte
        // strings, hence fromUtf8.
        for (const char* phrase : {"[C:\\Program Files]",
                                   "[番組]＝[bOOOOOO.lzh]",
                                   "[DownLoad]",
                                   "[bOOOOOO.txt]",
                                   "[Ban.txt]",
                                   "[Lhasa]",
                                   "[bOOOOOO]",
                                   "[C:\\Program Files\\ZiZeziZedo]",
                                   "[SendTo]",
                                   "[Access]",
                                   "[データベースを作る]",
                                   "[レース場]",
                                   "[MAIN]",
                                   "[MAIN2]",
                                   "前検日",
                                   "[過去のデータを見る]",
                                   "[レースOO.OO.OO]",
                                   "綜合能力",
                                   "連対率",
                                   "[OO.O]Ｘ２Ｘ０．１５",
                                   "①",
                                   "②",
                                   "③",
                                   "④",
                                   "⑤"})
            QTest::newRow(phrase) << QString::fromUtf8(phrase);
    }
    void theTextGivesTheFacts()
    {
        QFETCH(QString, phrase);
        QVERIFY2(usageText().contains(phrase), qPrintable(phrase));
    }

    void theScreenAsDesigned()
    {
        UsageRun run;
        Screen* usage = run.app.open("Form40");
        QVERIFY(usage->isMaximisedScreen());
        QCOMPARE(usage->windowTitle(), QStringLiteral("説明"));
        QCOMPARE(backgroundOf(usage), colours::cyan);
        MultiLineBox* text = run.text();
        // Sizes are in twips, turned into pixels by twipsRect; the same helper builds both sides
        // of the compare.
        QCOMPARE(text->geometry(), twipsRect(0, 0, 10455, 7455));
        QCOMPARE(textColourOf(text), colours::blue);
        QCOMPARE(backgroundOf(text), colours::lightYellow);
        QCOMPARE(text->font().pointSizeF(), 18.0);
        QCOMPARE(text->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QVERIFY(!text->isReadOnly());
        // The box holds plain text with LF line ends, so the expected text has its CRLF pairs
        // replaced before the compare.
        QCOMPARE(text->text(), QString(usageText()).replace("\r\n", "\n"));
        QCOMPARE(text->document()->blockCount(), 72); // 71 lines and the empty one after the last end
        auto* label = control<QLabel>(usage, "Label1");
        QVERIFY(
            label->text().startsWith(QStringLiteral(" 上の文字を全て反転・ドラッグして、右クリックで[コピー]して、")));
        QVERIFY(label->text().endsWith(QStringLiteral("理解が早まると思います。")));
        QCOMPARE(label->geometry(), twipsRect(120, 7560, 9975, 615));
        QCOMPARE(textColourOf(label), colours::yellow);
        QCOMPARE(backgroundOf(label), colours::darkRed);
        QCOMPARE(control<QPushButton>(usage, "Command2")->text(), QStringLiteral("閉じる(&C)"));
        QCOMPARE(control(usage, "Command2")->geometry(), twipsRect(10560, 6480, 1335, 495));
        QCOMPARE(control<QPushButton>(usage, "Command1")->text(), QStringLiteral("END(&X)"));
        QCOMPARE(control(usage, "Command1")->geometry(), twipsRect(10560, 7200, 1335, 495));
    }

    // Focus starts on Command2. Tab then cycles Command2, the text box, Command1, and back to
    // Command2, without reaching the label.
    void tabRunsFromTheTextToEndToClose()
    {
        UsageRun run;
        Screen* usage = run.app.open("Form40");
        QVERIFY(QTest::qWaitForWindowActive(usage));
        QCOMPARE(QApplication::focusWidget(), control(usage, "Command2"));
        pressKey(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), run.text());
        pressKey(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), control(usage, "Command1"));
        pressKey(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), control(usage, "Command2"));
    }

    // Opened from each of its three screens, it closes on Enter and leaves that screen as it was.
    void enterClosesItOverItsOpener_data()
    {
        QTest::addColumn<QString>("opener");
        QTest::newRow("direction menu") << "Form5";
        QTest::newRow("venue map") << "Form11";
        QTest::newRow("main racer screen") << "Form2";
    }
    // Checks that Enter closes only the usage screen. The program does not end, and the opener
    // becomes active again with focus back on the button that led here.
    void enterClosesItOverItsOpener()
    {
        QFETCH(QString, opener);
        UsageRun run;
        Screen* below = run.app.open(opener);
        QVERIFY(QTest::qWaitForWindowActive(below));
        // On Form2 that button is Command1; on the other openers it is Command2.
        QWidget* button = opener == "Form2" ? control(below, "Command1") : control(below, "Command2");
        if (opener == "Form2")
            run.app.open("Form40"); // its own button comes with the main racer screen
        else
            click(button);
        Screen* usage = run.app.screen("Form40");
        QVERIFY(usage && usage->isVisible());
        QVERIFY(QTest::qWaitForWindowActive(usage));
        QVERIFY(below->isVisible());
        pressKey(Qt::Key_Return);
        QVERIFY(!run.app.screen("Form40"));
        QVERIFY(!run.app.hasEnded());
        QVERIFY(below->isVisible());
        QVERIFY(QTest::qWaitForWindowActive(below));
        QCOMPARE(QApplication::activeWindow(), below);
        QCOMPARE(below->focusWidget(), button);
    }

    // Text typed into the box survives a second open while the screen is still open, because open
    // returns the same screen. After a close, a new open shows the original text again.
    void typedTextIsLostWithTheScreen()
    {
        UsageRun run;
        run.app.open("Form40");
        MultiLineBox* text = run.text();
        App::focus(text);
        text->moveCursor(QTextCursor::Start);
        QTest::keyClicks(text, "memo");
        QVERIFY(text->text().startsWith("memo"));
        // Opening it again while it is open keeps the change and puts the focus on close.
        QCOMPARE(run.app.open("Form40"), run.app.screen("Form40"));
        QVERIFY(run.text()->text().startsWith("memo"));
        QVERIFY(QTest::qWaitForWindowActive(run.app.screen("Form40")));
        QCOMPARE(QApplication::focusWidget(), control(run.app.screen("Form40"), "Command2"));
        click(control(run.app.screen("Form40"), "Command2"));
        // Lets the closed screen go before the next open, so that open builds the screen anew with
        // the original text.
        settle();
        run.app.open("Form40");
        QCOMPARE(run.text()->text(), QString(usageText()).replace("\r\n", "\n"));
    }

    void closingThroughTheFrameLosesTheTextToo()
    {
        UsageRun run;
        QPointer<Screen> usage = run.app.open("Form40");
        run.text()->setPlainText("changed");
        // close() returns false because the close is refused; the close button's handler then runs
        // from the event loop.
        QVERIFY(!usage->close()); // refused: its 閉じる runs instead, from the event loop
        // Gives the event loop time to run the queued close before the screen's absence is
        // checked.
        QTest::qWait(20);
        QVERIFY(!run.app.screen("Form40"));
        settle();
        QVERIFY(usage.isNull());
        run.app.open("Form40");
        // Only the start of the text is checked, which is enough to show that "changed" is gone.
        QVERIFY(run.text()->text().startsWith(QStringLiteral("本システムは")));
    }

    // END on the usage screen ends the whole program. The platform end is called once, and the
    // screen underneath (Form5) is gone too.
    void endEndsTheProgram()
    {
        UsageRun run;
        run.app.open("Form5");
        run.app.open("Form40");
        click(control(run.app.screen("Form40"), "Command1"));
        QVERIFY(run.app.hasEnded());
        QCOMPARE(run.platform.endCalls, 1);
        QVERIFY(!run.app.screen("Form5"));
    }
};

QTEST_MAIN(UsageTextTest)
#include "usage_text_test.moc"
