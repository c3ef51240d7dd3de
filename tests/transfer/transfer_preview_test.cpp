/*
 * Drives the transfer preview screen end to end: the upper grid shows the ability file
 * Nouriyoku.Text, the lower grid and the DBGrid11 racer table show the Sensyu rows of the
 * database, and labels copy, adjust, send or rewrite those values. Each test builds a fresh
 * TransferRun, sets the rate format in run.app.state, seeds the file and the database with fillDay
 * or addRacer, and only then opens DispList11 through openPreview. The screen reads the file and
 * the database when it opens, so seeding has to come first. Most checks then read grid cells as
 * text, the written file's bytes, beep counts, save-screen openings, and which screens are still
 * open.
 */
#include "racers/screens/register_racers.h"
#include "support/held_database.h"
#include "support/notice_room.h"
#include "transfer/screens/text_grid.h"
#include "transfer_fixture.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QtTest>

#include <optional>

namespace {

// The sent notice expected on Label16, with runs of full-width spaces (U+3000) padding the two
// sentences, 8 after the first and 6 after the second.
const QString kSentText = QStringLiteral("データは[Velmira] プログラム側に送られました。") + QString(8, QChar(0x3000)) +
                          QStringLiteral("当日の番組に存在しない選手のデータは更新されないので注意！！！") +
                          QString(6, QChar(0x3000));

// The upper grid holds the file's rows and the lower grid holds the Sensyu rows; both are looked
// up by the names the screen gives them.
TextGrid* upperGrid(QWidget* s)
{
    return control<TextGrid>(s, "GridList");
}
TextGrid* lowerGrid(QWidget* s)
{
    return control<TextGrid>(s, "GridList2");
}

// The texts of a grid row, columns 1 to 6.
QStringList rowTexts(TextGrid* grid, int row)
{
    QStringList texts;
    // Column 0 holds the row labels, so only the six value columns are collected.
    for (int column = 1; column <= 6; ++column)
        texts << grid->cellText(row, column);
    return texts;
}

// Opens the preview screen as the rate format's "次へ(&N)" does and waits for its focus chain.
QWidget* openPreview(TransferRun& run)
{
    // The screen can fail to open, to become active, or to hand focus to the racer table.
    // Returning null in any of these cases makes each caller's QVERIFY(s) fail, instead of letting
    // the test go on against a half-ready screen.
    Screen* s = run.app.open("DispList11");
    if (!s || !QTest::qWaitForWindowActive(s))
        return nullptr;
    QWidget* racers = control(s, "DBGrid11");
    if (!QTest::qWaitFor([&] { return QApplication::focusWidget() == racers; }))
        return nullptr;
    return s;
}

// Two racers in the file, three in Sensyu (4001 and 4003 in both).
bool fillDay(TransferRun& run)
{
    // The file's racer 4999 is not in Sensyu, and Sensyu's 4002 is not in the file. 4003's boat
    // value is stored as NULL, and several tests rely on that to check the "-" display and the
    // zero that is written.
    return run.root.write("Nouriyoku.Text", abilityFileWith({{1, 1, 4001},
                                                             {1, 2, 5},
                                                             {1, 3, 5},
                                                             {1, 4, 5},
                                                             {1, 5, 30},
                                                             {1, 6, 33.3f},
                                                             {2, 1, 4999},
                                                             {2, 5, 7},
                                                             {3, 1, 4003},
                                                             {3, 5, 38.5f}})) &&
           addRacer(run.database(), 4001, "38.5") && addRacer(run.database(), 4002, "40", 5) &&
           addRacer(run.database(), 4003, "NULL", 7);
}

// That day's preview in a rate format, as the rate-format screen opens it.
QWidget* openDay(TransferRun& run, int rateFormat)
{
    // The rate format has to be set before the screen opens, because the lower grid is filled for
    // that format during opening.
    run.app.state.rateFormat = rateFormat;
    return fillDay(run) ? openPreview(run) : nullptr;
}

} // namespace

class TransferPreviewTest : public QObject {
    Q_OBJECT
private slots:
    // Both grids have 65 rows, a header plus 64 numbered rows labelled with leading spaces, and 7
    // columns. The upper grid shows the file; fields abilityFileWith was not given, and rows
    // beyond the file's racers, read "-". The lower grid shows the three Sensyu racers, with
    // 4003's NULL boat as "-". The racer table is read-only, and only the send label (Label14) is
    // visible at first.
    void openingFillsTheUpperGridFromTheFileAndTheLowerFromSensyu()
    {
        TransferRun run;
        run.app.state.venueCode = "01";
        QWidget* s = openDay(run, 1);
        QVERIFY(s);
        QCOMPARE(s->windowTitle(), QStringLiteral("選手データ1"));
        QCOMPARE(control<QLabel>(s, "lblRaceBA")->text(), QStringLiteral("桐生(01)"));
        for (TextGrid* grid : {upperGrid(s), lowerGrid(s)}) {
            QCOMPARE(grid->gridRows(), 65);
            QCOMPARE(grid->gridColumns(), 7);
            QCOMPARE(rowTexts(grid, 0), (QStringList{"登番", "現勝率", "近勝率", "当地率", "ボート", "総合力"}));
            QCOMPARE(grid->cellText(0, 0), QStringLiteral(" "));
            QCOMPARE(grid->cellText(9, 0), QStringLiteral("  9"));
            QCOMPARE(grid->cellText(64, 0), QStringLiteral("  64"));
            // Widths and heights go through twips and pixelsToTwips here but are compared in
            // twips. Comparing with the round-tripped value absorbs any rounding in the pixel
            // conversion.
            QCOMPARE(grid->columnWidthTwips(0), pixelsToTwips(twips(500)));
            QCOMPARE(grid->columnWidthTwips(3), pixelsToTwips(twips(900)));
            QCOMPARE(grid->rowHeightTwips(10), pixelsToTwips(twips(300)));
            QCOMPARE(grid->rowHeightTwips(0), pixelsToTwips(twips(300)));
        }
        QCOMPARE(rowTexts(upperGrid(s), 1), (QStringList{"4001", "5", "5", "5", "30", "33.3"}));
        QCOMPARE(rowTexts(upperGrid(s), 3), (QStringList{"4003", "-", "-", "-", "38.5", "-"}));
        QCOMPARE(rowTexts(upperGrid(s), 64), (QStringList{"-", "-", "-", "-", "-", "-"}));
        QCOMPARE(rowTexts(lowerGrid(s), 1), (QStringList{"4001", "6.5", "7", "5.8", "38.5", "-"}));
        QCOMPARE(rowTexts(lowerGrid(s), 3), (QStringList{"4003", "7", "7", "5.8", "-", "-"}));
        QCOMPARE(rowTexts(lowerGrid(s), 4), (QStringList{"-", "-", "-", "-", "-", "-"}));

        auto* racers = control<QTableView>(s, "DBGrid11");
        // The racer table lists every Sensyu row, including 4002, which the file lacks.
        QCOMPARE(racers->model()->rowCount(), 3);
        QCOMPARE(racers->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Namae"));
        QCOMPARE(racers->columnWidth(0), twips(900));
        QCOMPARE(racers->columnWidth(1), twips(1460));
        QCOMPARE(racers->editTriggers(), QAbstractItemView::NoEditTriggers);
        QVERIFY(!control(s, "Label16")->isVisible());
        QVERIFY(!control(s, "Label17")->isVisible());
        QVERIFY(control(s, "Label14")->isVisible());
    }

    void theLowerGridTakesTheFormatsFields_data()
    {
        QTest::addColumn<int>("rateFormat");
        QTest::addColumn<QStringList>("rates");
        QTest::newRow("3") << 3 << QStringList{"6.5", "42", "43"};
        QTest::newRow("4") << 4 << QStringList{"41", "42", "43"};
    }

    void theLowerGridTakesTheFormatsFields()
    {
        QFETCH(int, rateFormat);
        QFETCH(QStringList, rates);
        TransferRun run;
        run.app.state.rateFormat = rateFormat;
        QVERIFY(addRacer(run.database(), 4001, "38.5"));
        QWidget* s = openPreview(run);
        QVERIFY(s);
        QCOMPARE(rowTexts(lowerGrid(s), 1).mid(1, 3), rates);
    }

    // With 70 racers the lower grid stops at its 64th row, which shows 3064, while the racer table
    // still lists all 70.
    void theLowerGridHoldsTheFirst64Racers()
    {
        TransferRun run;
        run.app.state.rateFormat = 1;
        for (int i = 1; i <= 70; ++i)
            QVERIFY(addRacer(run.database(), 3000 + i, QString::number(i)));
        QWidget* s = openPreview(run);
        QVERIFY(s);
        QCOMPARE(lowerGrid(s)->cellText(64, 1), QStringLiteral("3064"));
        QCOMPARE(control<QTableView>(s, "DBGrid11")->model()->rowCount(), 70);
    }

    // From the main screen's button to the written file and the save screen.
    void theRoadFromTheMainScreenToASend()
    {
        TransferRun run;
        QVERIFY(fillDay(run));
        // The path runs through the real buttons: Command5 on Form2 opens the rate-format screen
        // Form30, Label1 picks a format there, and Command1 opens the preview.
        Screen* main = run.app.open("Form2");
        click(control<QPushButton>(main, "Command5"));
        Screen* rateFormat = run.app.screen("Form30");
        QVERIFY(rateFormat);
        click(control(rateFormat, "Label1"));
        click(control(rateFormat, "Command1"));
        QWidget* s = run.app.screen("DispList11");
        QVERIFY(s);
        QVERIFY(QTest::qWaitForWindowActive(s));
        QTRY_COMPARE(QApplication::focusWidget(), control(s, "DBGrid11"));
        // The upper grid's row 2 is the file's racer 4999, so the file, not Sensyu, fills the
        // upper grid.
        QCOMPARE(upperGrid(s)->cellText(2, 1), QStringLiteral("4999"));

        click(control(s, "Label2")); // every row from the lower table, scored
        QCOMPARE(rowTexts(upperGrid(s), 1), (QStringList{"4001", "6.5", "7", "5.8", "38.5", "37.9"}));
        QCOMPARE(upperGrid(s)->cellText(4, 6), QStringLiteral("18"));
        click(control(s, "Label19")); // boat rate 35 for every racer in both tables
        // Only the boat column and the total change; the total drops from 37.9 to 37.6 with the
        // boat at 35.
        QCOMPARE(rowTexts(upperGrid(s), 1).mid(4), (QStringList{"35", "37.6"}));
        click(control(s, "Label8")); // and the card's boat rates back
        QCOMPARE(rowTexts(upperGrid(s), 1).mid(4), (QStringList{"38.5", "37.9"}));

        // One beep and one save-screen opening for the send. With saveScreenClosesOthers left as
        // it is, both the preview and the main screen are gone afterwards, which is why other
        // tests set it to false to inspect the preview after a send.
        const int beeps = run.platform.beeps;
        click(control(s, "Label14"));
        QCOMPARE(run.platform.beeps, beeps + 1);
        QCOMPARE(run.saveScreenOpenings, 1);
        QVERIFY(!run.app.screen("DispList11"));
        QVERIFY(!run.app.screen("Form2"));

        const QByteArray file = run.root.read("Nouriyoku.Text");
        QCOMPARE(file.size(), 8960);
        QCOMPARE(valueAt(file, 1, 1), singleBytes(4001));
        // Fields 2 and 5 are checked against fixed raw bytes rather than through singleBytes.
        QCOMPARE(valueAt(file, 1, 2), QByteArray::fromHex("0000D040"));
        QCOMPARE(valueAt(file, 1, 5), QByteArray::fromHex("00001A42"));
        QCOMPARE(valueAt(file, 1, 6), singleBytes(37.9f));
        // Racer 4002, present only in Sensyu, is checked at a fixed byte offset rather than
        // through valueAt. The send writes the lower table's racers, not the file's old rows.
        QCOMPARE(file.mid(140, 4), singleBytes(4002));
        QCOMPARE(valueAt(file, 2, 6), singleBytes(36.8f)); // 5, 7, 5.8, 40
        // Racer 4003's NULL boat value is written as zero.
        QCOMPARE(valueAt(file, 3, 5), singleBytes(0));     // Boat without value
        QCOMPARE(valueAt(file, 64, 6), singleBytes(18));
        QCOMPARE(valueAt(file, 64, 1), singleBytes(0));
    }

    void aSendShowsTheSentNoticeUntilABoxShowsTheSendBoxAgain()
    {
        TransferRun run;
        run.saveScreenClosesOthers = false;
        // Format 2 is used here, and saveScreenClosesOthers is false so the preview stays open to
        // be inspected after the send.
        QWidget* s = openDay(run, 2);
        QVERIFY(s);
        click(control(s, "Label14"));
        QVERIFY(control(s, "Label17")->isVisible());
        QVERIFY(!control(s, "Label14")->isVisible());
        auto* sent = control<QLabel>(s, "Label16");
        QVERIFY(sent->isVisible());
        QCOMPARE(sent->text(), kSentText);
        // The sent notice takes the send label's place, and Label17 appears while Label14 is
        // hidden.
        QCOMPARE(sent->geometry().topLeft(), control(s, "Label14")->geometry().topLeft());

        // Label9 copies without scoring, so the total column keeps "-" and the sent notice stays.
        click(control(s, "Label9")); // the plain copy leaves them as they are
        QVERIFY(sent->isVisible());
        QCOMPARE(upperGrid(s)->cellText(1, 6), QStringLiteral("-"));
        // Label5 fills the upper grid with the scored current rates and turns the screen back to
        // unsent: the send label returns and the sent notice hides.
        click(control(s, "Label5"));
        QVERIFY(control(s, "Label14")->isVisible());
        QVERIFY(!sent->isVisible());
        QCOMPARE(upperGrid(s)->cellText(1, 6), QStringLiteral("38.5")); // 6.5, 7, 43 %, 38.5 in format 2
    }

    void anAdjustmentIsDroppedWhenTheUpperGridIsFocusedAgain()
    {
        TransferRun run;
        QWidget* s = openDay(run, 1);
        QVERIFY(s);
        // Label7's adjustment sets column 4 to 5.8 for racer 4001 but leaves 4999's total at "-",
        // because 4999 has no Sensyu row to score from.
        click(control(s, "Label7"));
        QCOMPARE(upperGrid(s)->cellText(1, 4), QStringLiteral("5.8"));
        QCOMPARE(upperGrid(s)->cellText(2, 6), QStringLiteral("-")); // 4999 is not on today's card
        // A click on the upper grid reads the file again, which drops the unsent adjustment and
        // restores the file's 5 and 33.3. Focus then goes back to the racer table.
        click(upperGrid(s)->viewport());
        QCOMPARE(upperGrid(s)->cellText(1, 4), QStringLiteral("5"));
        QCOMPARE(upperGrid(s)->cellText(1, 6), QStringLiteral("33.3"));
        QCOMPARE(QApplication::focusWidget(), control(s, "DBGrid11"));
    }

    // MAIN stays open under the preview: a racer corrected there shows in the racer grid, at the
    // grid's own place, and in the lower table once the preview is back in front; an adjustment
    // not yet sent stays in the upper table, and the focus stays where it was.
    void aCorrectionOnMainShowsWhenThePreviewIsBackInFront()
    {
        TransferRun run;
        // registerRacerScreens swaps in the real racer screen for Form2, so the edit below reaches
        // the Sensyu table through that screen's own fields.
        registerRacerScreens(run.app); // the real main racer screen
        run.app.state.venueCode = "01";
        QVERIFY(fillDay(run));
        Screen* main = run.app.open("Form2");
        QVERIFY(main && QTest::qWaitForWindowActive(main));
        run.app.state.rateFormat = 1;
        QWidget* s = openPreview(run);
        QVERIFY(s);
        click(control(s, "Label5")); // the card's current rates into the upper table, not sent
        QCOMPARE(upperGrid(s)->cellText(1, 2), QStringLiteral("6.5"));
        auto* racers = control<QTableView>(s, "DBGrid11");
        // Row 1 is 4002 and column 3 is its Gen value. The current index is set here so the test
        // can check later that it survives the refresh.
        racers->setCurrentIndex(racers->model()->index(1, 3)); // Gen of 4002
        QCOMPARE(racers->model()->index(1, 3).data().toString(), QStringLiteral("5"));

        main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main));
        click(control(main, "datBanNext"));
        QCOMPARE(control<QLineEdit>(main, "txtTouban")->text(), QStringLiteral("4002"));
        auto* gen = control<QLineEdit>(main, "txtGen");
        App::focus(gen);
        QTest::keyClicks(gen, " 7.25"); // the blank empties the box first
        click(control(main, "datBanNext"));
        QCOMPARE(queryRows(run.database(), "SELECT Gen FROM Sensyu WHERE Touban = 4002"), QStringList{"7.25"});

        s->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(s));
        // Activating the preview again refreshes both the racer table and the lower grid from
        // Sensyu. The current cell, the focus, and the unsent values in the upper grid (6.5 and
        // the file's 4999) stay as they were.
        QCOMPARE(racers->model()->index(1, 3).data().toString(), QStringLiteral("7.25"));
        QCOMPARE(racers->currentIndex(), racers->model()->index(1, 3));
        QCOMPARE(rowTexts(lowerGrid(s), 2), (QStringList{"4002", "7.25", "7", "5.8", "40", "-"}));
        QCOMPARE(rowTexts(lowerGrid(s), 1), (QStringList{"4001", "6.5", "7", "5.8", "38.5", "-"}));
        QCOMPARE(upperGrid(s)->cellText(1, 2), QStringLiteral("6.5"));
        QCOMPARE(upperGrid(s)->cellText(2, 1), QStringLiteral("4999")); // the file's row, not today's card
        QCOMPARE(QApplication::focusWidget(), racers);

        // A racer deleted meanwhile leaves the lower table with the rows that remain.
        QVERIFY(execSql(run.database(), "DELETE FROM Sensyu WHERE Touban = 4001"));
        // Switching to the main screen and back is what makes the preview read Sensyu again after
        // the direct delete.
        main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main));
        s->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(s));
        QCOMPARE(racers->model()->rowCount(), 2);
        // With 4001 gone, 4002 moves up to row 0 and the current index follows the racer rather
        // than the row number. The lower grid's row 3 is now empty because only two racers remain.
        QCOMPARE(racers->currentIndex(), racers->model()->index(0, 3)); // still on 4002
        QCOMPARE(rowTexts(lowerGrid(s), 1).first(), QStringLiteral("4002"));
        QCOMPARE(rowTexts(lowerGrid(s), 3), (QStringList{"-", "-", "-", "-", "-", "-"}));
    }

    void currentIntoRecentIsRefusedInFormat3()
    {
        TransferRun run;
        run.saveScreenClosesOthers = false;
        QWidget* s = openDay(run, 3);
        QVERIFY(s);
        // The send comes first, so the test can show that a refused copy still turns the screen
        // back to unsent: Label14 visible again and Label16 hidden.
        click(control(s, "Label14"));
        const QStringList before = rowTexts(upperGrid(s), 1);
        const int beeps = run.platform.beeps;
        click(control(s, "Label15"));
        Screen* notice = run.app.screen("Form16");
        QVERIFY(notice);
        QVERIFY(notice->isVisible());
        QCOMPARE(notice->windowTitle(), QStringLiteral("Form16"));
        const QString message = control<QLabel>(notice, "Label1")->text();
        QCOMPARE(message, QStringLiteral("\u3000[近勝率]が[連対率％]の設定になっているので、") +
                              QString(11, QChar(0x3000)) +
                              QStringLiteral("[連合会勝率]表示の[現勝率]を[近勝率％]に代用することはできません。"));
        // The length is pinned to 72 characters, so the full-width padding cannot drift without
        // failing the test.
        QCOMPARE(message.size(), 72);
        QCOMPARE(run.platform.beeps, beeps + 1);
        QCOMPARE(rowTexts(upperGrid(s), 1), before);
        QVERIFY(control(s, "Label14")->isVisible());
        QVERIFY(!control(s, "Label16")->isVisible());

        // Each refused click beeps again and reuses the one Form16 notice. The notice stays open
        // after the preview closes and goes only through its own Command2.
        click(control(s, "Label15"));
        QCOMPARE(run.platform.beeps, beeps + 2);
        run.app.close("DispList11"); // the notice outlives the preview
        QVERIFY(run.app.screen("Form16"));
        click(control(notice, "Command2"));
        QVERIFY(!run.app.screen("Form16"));
    }

    void currentIntoRecentCopiesInTheOtherFormats()
    {
        TransferRun run;
        QWidget* s = openDay(run, 4);
        QVERIFY(s);
        click(control(s, "Label15"));
        QVERIFY(!run.app.screen("Form16"));
        // In format 4 the lower grid's column 2 value, 41, goes into the upper column 3. The
        // file's 5, 5 and 30 stay, and the total is scored again to 27.4.
        QCOMPARE(rowTexts(upperGrid(s), 1).mid(1), (QStringList{"5", "41", "5", "30", "27.4"}));
    }

    void secondDayBoxRewritesTheFilesBoatRates()
    {
        TransferRun run;
        QWidget* s = openDay(run, 1);
        QVERIFY(s);
        const QByteArray before = run.root.read("Nouriyoku.Text");
        // Label3 writes the Sensyu boat values into the file's column 5 row by row, by position
        // and not by racer number. Row 3 is left out of the expected bytes, so 4003, with its NULL
        // boat, keeps the file's 38.5.
        click(control(s, "Label3"));
        QByteArray expected = before;
        expected.replace(offsetOf(1, 5), 4, singleBytes(38.5f));
        expected.replace(offsetOf(2, 5), 4, singleBytes(40)); // by position: 4002's boat into 4999's row
        QCOMPARE(run.root.read("Nouriyoku.Text"), expected);
        // The grid keeps showing the old 7 until a click on it reads the file again.
        QCOMPARE(upperGrid(s)->cellText(2, 5), QStringLiteral("7")); // shown when the grid is read again
        click(upperGrid(s)->viewport());
        QCOMPARE(upperGrid(s)->cellText(2, 5), QStringLiteral("40"));
    }

    void backReopensTheMainScreenAndCloses()
    {
        TransferRun run;
        QPointer<Screen> main = run.app.open("Form2");
        QWidget* s = openDay(run, 1);
        QVERIFY(s);
        click(control(s, "Label2"));
        // The copied table is kept so the check after 戻る can show that closing the preview leaves
        // run.app.state.abilityTable untouched.
        const AbilityRows adjusted = run.app.state.abilityTable;
        click(control(s, "Command2"));
        QVERIFY(!run.app.screen("DispList11"));
        // The main screen is opened again as a new instance: the first one is deleted once events
        // settle, and the new one has been set up exactly once.
        auto* reopened = dynamic_cast<FakeScreen*>(run.app.screen("Form2"));
        QVERIFY(reopened);
        settle();
        QVERIFY(main.isNull());
        QCOMPARE(reopened->setUps, 1);
        QVERIFY(run.app.state.abilityTable == adjusted);
    }

    // 戻る stores what was typed on the main screen first. Stored, the main screen opens afresh;
    // refused (the main screen says why), it is shown again as it was, with what was typed, and
    // only the preview closes.
    void backStoresWhatWasTypedOnTheMainScreenFirst_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::newRow("stored") << true;
        QTest::newRow("refused") << false;
    }
    void backStoresWhatWasTypedOnTheMainScreenFirst()
    {
        QFETCH(bool, stored);
        TransferRun run;
        QPointer<FakeMain> main = dynamic_cast<FakeMain*>(run.app.open("Form2"));
        QVERIFY(main);
        // storesTyped chooses whether FakeMain's store of the typed values succeeds, and that
        // decides whether the main screen is rebuilt or reused.
        main->storesTyped = stored;
        QWidget* s = openDay(run, 1);
        QVERIFY(s);
        main->hide(); // as the rate format's 次へ leaves it behind the preview
        click(control(s, "Command2"));
        QVERIFY(!run.app.screen("DispList11"));
        settle();
        auto* shown = dynamic_cast<FakeMain*>(run.app.screen("Form2"));
        QVERIFY(shown);
        QVERIFY(shown->isVisible());
        // A successful store deletes the old main screen. A refused store shows the same instance
        // again, active, after a single store call.
        QCOMPARE(main.isNull(), stored);
        QCOMPARE(shown->setUps, 1);
        if (!stored) {
            QCOMPARE(shown, main.data());
            QCOMPARE(main->storeCalls, 1);
            QVERIFY(QTest::qWaitForWindowActive(main));
        }
    }

    void endEndsTheProgram()
    {
        TransferRun run;
        // No file, no racers and no rate format are set up here; Command1 ends the program
        // regardless.
        QWidget* s = openPreview(run);
        QVERIFY(s);
        click(control(s, "Command1"));
        QVERIFY(run.app.hasEnded());
    }

    void aFileThatCannotBeWrittenIsNotReportedAsSent()
    {
        TransferRun run;
        run.app.state.rateFormat = 1;
        QVERIFY(addRacer(run.database(), 4001, "38.5"));
        // A directory with the file's name makes both the read when the screen opens and every
        // later write fail.
        QVERIFY(QDir().mkpath(run.abilityFile()));
        QWidget* s = openPreview(run);
        QVERIFY(s);
        // The read is told first; the upper grid is empty.
        QTRY_VERIFY(run.app.screen("Form31"));
        Screen* notice = run.app.screen("Form31");
        QVERIFY(control<QLabel>(notice, "Label1")->text().contains(QStringLiteral("読み込めませんでした")));
        QCOMPARE(upperGrid(s)->cellText(1, 1), QStringLiteral("-"));
        click(control(notice, "Command2"));
        QVERIFY(!run.app.screen("Form31"));

        // The scored copy gives the send something to write. The failed send then opens no save
        // screen, keeps the preview in its unsent state, and reports through Form31 that nothing
        // was sent.
        click(control(s, "Label2"));
        const int beeps = run.platform.beeps;
        click(control(s, "Label14"));
        QCOMPARE(run.saveScreenOpenings, 0);
        QVERIFY(run.app.screen("DispList11"));
        QVERIFY(control(s, "Label14")->isVisible());
        QVERIFY(!control(s, "Label16")->isVisible());
        QVERIFY(!control(s, "Label17")->isVisible());
        notice = run.app.screen("Form31");
        QVERIFY(notice);
        QVERIFY(notice->isVisible());
        const QString message = control<QLabel>(notice, "Label1")->text();
        QVERIFY(message.contains(QStringLiteral("送られていません")));
        QVERIFY(!message.contains(QStringLiteral("送られました")));
        QCOMPARE(run.platform.beeps, beeps + 2); // the send's beep and the notice's
        // The directory is still there, so the send replaced nothing when it failed.
        QVERIFY(QFileInfo(run.abilityFile()).isDir());

        // Once the file can be written, the same screen sends.
        QVERIFY(QDir(run.abilityFile()).removeRecursively());
        // The same screen, without reopening, sends once the directory is gone, and writes the
        // scored total 37.9 for row 1.
        click(control(s, "Label14"));
        QCOMPARE(run.saveScreenOpenings, 1);
        QCOMPARE(valueAt(run.root.read("Nouriyoku.Text"), 1, 6), singleBytes(37.9f));
    }

    void aBoatUpdateThatCannotReadTheFileIsTold()
    {
        TransferRun run;
        run.app.state.rateFormat = 1;
        QVERIFY(addRacer(run.database(), 4001, "38.5"));
        QWidget* s = openPreview(run);
        QVERIFY(s);
        // The file is read successfully at opening and swapped for a directory only afterwards, so
        // only the boat update's own read fails.
        QVERIFY(QFile::remove(run.abilityFile()));
        QVERIFY(QDir().mkpath(run.abilityFile()));
        click(control(s, "Label3"));
        Screen* notice = run.app.screen("Form31");
        QVERIFY(notice);
        QVERIFY(control<QLabel>(notice, "Label1")->text().contains(QStringLiteral("ボート勝率")));
    }

    // A pipe named as the file, or a link to one: the opening tells that the file could not be
    // read and shows no value from it, the boat update and the send refuse it, and nothing is
    // taken out of the pipe or put into it.
    void aPipeInThePlaceOfTheFileIsNotRead_data()
    {
        QTest::addColumn<bool>("link");
        QTest::newRow("pipe") << false;
        QTest::newRow("link to a pipe") << true;
    }
    void aPipeInThePlaceOfTheFileIsNotRead()
    {
        QFETCH(bool, link);
        TransferRun run;
        run.app.state.rateFormat = 1;
        QVERIFY(addRacer(run.database(), 4001, "38.5"));
        const QByteArray bytes = abilityFileWith({{1, 1, 4999}, {1, 5, 30}});
        // FilledPipe holds bytes at the pipe's path. When link is set the pipe lives elsewhere and
        // the file's name is a symbolic link to it.
        FilledPipe pipe(link ? run.root.file("pipe") : run.abilityFile(), bytes);
        QVERIFY(pipe.ready());
        if (link)
            QVERIFY(QFile::link(run.root.file("pipe"), run.abilityFile()));
        QWidget* s = openPreview(run);
        QVERIFY(s);
        QTRY_VERIFY(run.app.screen("Form31"));
        Screen* notice = run.app.screen("Form31");
        QCOMPARE(
            control<QLabel>(notice, "Label1")->text(),
            QStringLiteral("[Nouriyoku.Text]を読み込めませんでした：ファイルではありません。上の表はファイルのデータ"
                           "ではありません。同じ名前のファイルでないものを取り除いてから、上の表をクリックすると読み"
                           "直します。"));
        // No value from the pipe, such as its 4999, reaches the upper grid, while the lower grid
        // is still filled from Sensyu.
        QCOMPARE(upperGrid(s)->cellText(1, 1), QStringLiteral("-"));
        QCOMPARE(lowerGrid(s)->cellText(1, 1), QStringLiteral("4001"));
        click(control(notice, "Command2"));

        click(control(s, "Label3"));
        notice = run.app.screen("Form31");
        QVERIFY(notice);
        QCOMPARE(
            control<QLabel>(notice, "Label1")->text(),
            QStringLiteral("[Nouriyoku.Text]を読み込めなかったので、ボート勝率は更新していません：ファイルではあり"
                           "ません。同じ名前のファイルでないものを取り除いてから、もう一度[二日目以後は]をクリックして"
                           "ください。"));
        click(control(notice, "Command2"));

        click(control(s, "Label2"));
        click(control(s, "Label14"));
        QCOMPARE(run.saveScreenOpenings, 0);
        QVERIFY(!control(s, "Label16")->isVisible());
        notice = run.app.screen("Form31");
        QVERIFY(notice);
        QVERIFY(control<QLabel>(notice, "Label1")->text().contains(QStringLiteral("送られていません")));
        // Draining the pipe yields exactly what it was given, so no step read from it or wrote
        // into it. The link itself is also left in place.
        QCOMPARE(pipe.drain(), pipe.contents());
        QCOMPARE(QFileInfo(run.abilityFile()).isSymLink(), link);
    }

    // The file could not be read when the preview opened: the notice says why and how to read it
    // again, and once the file is mended a click on the upper table reads it.
    void aFileReadAgainByAClickOnTheUpperTable()
    {
        TransferRun run;
        run.app.state.rateFormat = 1;
        QVERIFY(addRacer(run.database(), 4001, "38.5"));
        QVERIFY(QDir().mkpath(run.abilityFile()));
        QWidget* s = openPreview(run);
        QVERIFY(s);
        QTRY_VERIFY(run.app.screen("Form31"));
        Screen* notice = run.app.screen("Form31");
        QCOMPARE(
            control<QLabel>(notice, "Label1")->text(),
            QStringLiteral("[Nouriyoku.Text]を読み込めませんでした：ファイルではありません。上の表はファイルのデータ"
                           "ではありません。同じ名前のファイルでないものを取り除いてから、上の表をクリックすると読み"
                           "直します。"));
        click(control(notice, "Command2"));
        // The notice closes asynchronously, so QTRY waits for it before the grid is checked.
        QTRY_VERIFY(!run.app.screen("Form31"));
        QCOMPARE(upperGrid(s)->cellText(1, 1), QStringLiteral("-"));

        QVERIFY(QDir(run.abilityFile()).removeRecursively());
        // With a real file back in place, the click reads it again, shows its 4999, and opens no
        // new notice.
        QVERIFY(run.root.write("Nouriyoku.Text", abilityFileWith({{1, 1, 4999}, {1, 5, 30}})));
        click(upperGrid(s)->viewport());
        QTRY_COMPARE(QApplication::focusWidget(), control(s, "DBGrid11"));
        QCOMPARE(upperGrid(s)->cellText(1, 1), QStringLiteral("4999"));
        settle();
        QVERIFY(!run.app.screen("Form31"));
    }

    // The racers cannot be read: the notice says why and how to try again, stands where it hides
    // no row of either table, and reads at its own size (a long path aside). Once the file can be
    // read, a click on the lower table reads it and the notice goes.
    void theRacersNotReadNoticeHidesNoRowAndSaysHowToTryAgain_data()
    {
        QTest::addColumn<QString>("held");
        QTest::addColumn<QString>("why");
        QTest::newRow("exclusive lock") << QStringLiteral("exclusive lock")
                                        << QStringLiteral("ほかのプログラムが使っています。そのプログラムを閉じてから");
        QTest::newRow("no Sensyu") << QStringLiteral("no Sensyu")
                                   << QStringLiteral("[Sensyu]の表がありません。[Ban.mdb]を直してから");
    }
    void theRacersNotReadNoticeHidesNoRowAndSaysHowToTryAgain()
    {
        QFETCH(QString, held);
        QFETCH(QString, why);
        TransferRun run;
        run.app.state.rateFormat = 1;
        QVERIFY(addRacer(run.database(), 4001, "38.5"));
        // HeldDatabase keeps a second connection holding BEGIN EXCLUSIVE on the database for as
        // long as it lives. The other case renames Sensyu so that the table is missing.
        std::optional<HeldDatabase> other;
        if (held == QStringLiteral("exclusive lock"))
            QVERIFY(other.emplace(run.database(), "BEGIN EXCLUSIVE").held());
        else
            QVERIFY(execSql(run.database(), "ALTER TABLE Sensyu RENAME TO Elsewhere"));
        QWidget* s = openPreview(run);
        QVERIFY(s);
        auto* notice = control<FitLabel>(s, "lblNotice");
        QVERIFY(notice);
        QVERIFY(notice->isVisible());
        // The notice names the database path in native separators and ends with the reason for the
        // case.
        QCOMPARE(notice->text(), QStringLiteral("[Ban.mdb]を読めないため、左下の表を作れませんでした。データは写せず、"
                                                "送れません（%1）：%2、左下の表をクリックしてください")
                                     .arg(QDir::toNativeSeparators(run.database()), why));
        // noticeRoomFault returns an empty string when the notice passes its check at size 12. Any
        // other text is the failure message shown by QVERIFY2.
        const QString fault = noticeRoomFault(notice, 12);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        QVERIFY(s->rect().contains(notice->geometry()));
        for (const char* grid : {"GridList", "GridList2"})
            QVERIFY2(!notice->geometry().intersects(control<QWidget>(s, grid)->geometry()), grid);
        for (const char* kept : {"Command1", "Command2", "Label14", "Label11", "Label12"})
            QVERIFY2(!notice->geometry().intersects(control<QWidget>(s, kept)->geometry()), kept);
        // With the racers unreadable the racer table stays empty.
        QCOMPARE(control<QTableView>(s, "DBGrid11")->model()->rowCount(), 0);

        // Resetting the optional destroys HeldDatabase and releases the lock; the rename case
        // restores the table instead. A click on the lower grid then reads Sensyu again, hides the
        // notice and fills both lower tables.
        other.reset();
        if (held == QStringLiteral("no Sensyu"))
            QVERIFY(execSql(run.database(), "ALTER TABLE Elsewhere RENAME TO Sensyu"));
        click(lowerGrid(s)->viewport());
        QTRY_COMPARE(QApplication::focusWidget(), control(s, "DBGrid11"));
        QVERIFY(!notice->isVisible());
        QCOMPARE(lowerGrid(s)->cellText(1, 1), QStringLiteral("4001"));
        QCOMPARE(control<QTableView>(s, "DBGrid11")->model()->rowCount(), 1);
    }
};

QTEST_MAIN(TransferPreviewTest)
#include "transfer_preview_test.moc"
