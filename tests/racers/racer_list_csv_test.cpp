/*
 * Checks the racer list's CSV button. Each test stores racers in the database, opens the list,
 * presses the button, then compares the bytes of Ban10.csv, the text in Text1, the notice label
 * and the application's csvMade count against what is expected. init gives every test a fresh
 * RacerScreensRig, so the data root, database and application start empty. The list reads the
 * table when it opens, so rows must be inserted before openList. The file is code page 932 with
 * CRLF line ends and one extra CRLF after the last row; Text1 shows the same rows with LF ends and
 * no blank line.
 */
#include "common/screens/csv_builder.h"
#include "racer_list_fixture.h"
#include "support/real_cards.h"


#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QtTest>

class RacerListCsvTest : public QObject {
    Q_OBJECT
    std::unique_ptr<RacerScreensRig> rig;
    // These point into the rig. init sets them for each test and cleanup leaves them dangling.
    // list is set only by openList.
    TestPlatform* platform = nullptr;
    App* app = nullptr;
    Screen* list = nullptr;

    QString db() const { return rig->db(); }
    // The file is read raw from the data root, so every comparison is byte for byte in code page
    // 932.
    QByteArray csv() const { return rig->root.read("Ban10.csv"); }
    QString text1() const { return control<QPlainTextEdit>(list, "Text1")->toPlainText(); }
    QLabel* notice() const { return control<QLabel>(list, "lblNotice"); }
    // A string Cp932 cannot encode becomes a placeholder text rather than an empty array, so it
    // cannot match an empty file by accident.
    static QByteArray cp932(const QString& text) { return Cp932::encode(text).value_or("<unencodable>"); }

    void openList()
    {
        // Waiting until the window is active matters because the tests then send keys and clicks
        // that go to the focused widget.
        list = app->open("DispList");
        QVERIFY(list);
        QVERIFY(QTest::qWaitForWindowActive(list));
    }
    void pressCsvButton() { click(control<QPushButton>(list, "Command3")); }

private slots:
    void init()
    {
        // QtTest calls init before each test function, so every test gets its own data root,
        // database and application.
        rig = std::make_unique<RacerScreensRig>();
        platform = &rig->platform;
        app = &rig->app;
    }
    void cleanup()
    {
        // Dropping the rig here means no screen or file carries over into the next test.
        rig.reset();
        settle();
    }

    void theRealCardsRacersAreWrittenByteForByte()
    {
        SKIP_WITHOUT_REAL_CARD("B240520.TXT");
        // cardRacers keeps one entry per registration number in ascending order, so venue 23 of
        // this card gives 42 rows.
        const QList<QStringList> racers = cardRacers(realCardPath("B240520.TXT"), "23");
        QCOMPARE(racers.size(), 42);
        QVERIFY(insertRacers(db(), racers));
        openList();
        QCOMPARE(control<QPushButton>(list, "Command3")->text(), QStringLiteral("[CSV]ファイル作成"));
        pressCsvButton();
        const QByteArray expected = readFileBytes(QStringLiteral(TEST_DATA_DIR "/racers/Ban10_B240520_venue23.csv"));
        QVERIFY(!expected.isEmpty());
        QCOMPARE(csv(), expected);
        // One press that writes the file counts as one CSV made.
        QCOMPARE(app->state.csvMade, 1);
        // Text1 holds the file's text without its final CRLF and with LF ends. For example,
        // "1,...\r\n\r\n" becomes "1,...\n".
        QCOMPARE(text1(), Cp932::decode(expected).chopped(2).replace("\r\n", "\n"));
        QVERIFY(!notice()->isVisible());
    }

    // The made-up card's venue 12: names with 髙 and ①, figures of every width.
    void aHandMadeCardsRacersAreWrittenByteForByte()
    {
        const QList<QStringList> racers = cardRacers(handMadeCardPath("race_day.txt"), "12");
        QCOMPARE(racers.size(), 44);
        QVERIFY(insertRacers(db(), racers));
        openList();
        pressCsvButton();
        const QByteArray expected = readFileBytes(QStringLiteral(TEST_DATA_DIR "/racers/Ban10_race_day_venue12.csv"));
        // This guards that the expected file holds both double-byte sequences, so the byte
        // comparison below really covers them.
        QVERIFY(expected.contains("\xFB\xFC") && expected.contains("\x87\x40"));
        QCOMPARE(csv(), expected);
        QCOMPARE(app->state.csvMade, 1);
        QCOMPARE(text1(), Cp932::decode(expected).chopped(2).replace("\r\n", "\n"));
        QVERIFY(!notice()->isVisible());
    }

    void anEmptyTableGivesExactlyOneLineEnd()
    {
        openList();
        // The earlier text is there to prove the build replaces Text1 rather than appending to it.
        control<QPlainTextEdit>(list, "Text1")->setPlainText("earlier");
        pressCsvButton();
        // With no rows, the file is only the closing blank line's CRLF and Text1 is empty.
        QCOMPARE(csv(), QByteArray("\r\n"));
        QCOMPARE(text1(), QString());
        QCOMPARE(app->state.csvMade, 1);
    }

    void namesAreWrittenUnchangedBetweenTheQuotes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("line");
        // Each expected line shows how a value is written: WT 55 is written as "55", and the two
        // NULL fields (Kin, KinP) become empty fields between commas.
        QTest::newRow("one row") << "乙藤智史" << "4402,\"乙藤智史\",55,6.01,38.7,,,5.54,45.8,23.3,32.4";
        QTest::newRow("comma") << "山,田" << "4402,\"山,田\",55,6.01,38.7,,,5.54,45.8,23.3,32.4";
        // A double quote in the name is not doubled, so the field reads as two quotes on each side
        // of the name.
        QTest::newRow("double quote") << "\"鈴木\"" << "4402,\"\"鈴木\"\",55,6.01,38.7,,,5.54,45.8,23.3,32.4";
        // The ASCII blanks at both ends are gone from the expected line, while the ideographic
        // space inside the name stays.
        QTest::newRow("blanks at the ends") << "  森　高一 " << "4402,\"森　高一\",55,6.01,38.7,,,5.54,45.8,23.3,32.4";
        QTest::newRow("empty name") << "" << "4402,\"\",55,6.01,38.7,,,5.54,45.8,23.3,32.4";
    }
    void namesAreWrittenUnchangedBetweenTheQuotes()
    {
        QFETCH(QString, name);
        QFETCH(QString, line);
        // The nine values follow insertRacer's column order: WT, Gen, GenP, Kin, KinP, Touti,
        // ToutiP, Motor, Boat.
        QVERIFY(insertRacer(db(), 4402, name, {"55", "6.01", "38.7", "NULL", "NULL", "5.54", "45.8", "23.3", "32.4"}));
        openList();
        pressCsvButton();
        // The file is the single data line, its CRLF, then the extra CRLF of the closing blank
        // line.
        QCOMPARE(csv(), cp932(line + "\r\n\r\n"));
    }

    void pressingTwiceReplacesTheFileAndTheText()
    {
        // With only a number and a name stored, each line ends in nine empty fields, that is nine
        // commas.
        QVERIFY(insertRacer(db(), 1, "一"));
        QVERIFY(insertRacer(db(), 2, "二"));
        openList();
        pressCsvButton();
        const QByteArray first = csv();
        pressCsvButton();
        // Equal bytes after a second press show the file is rewritten, not appended to.
        QCOMPARE(csv(), first);
        QCOMPARE(first, cp932("1,\"一\",,,,,,,,,\r\n2,\"二\",,,,,,,,,\r\n\r\n"));
        QCOMPARE(text1(), QStringLiteral("1,\"一\",,,,,,,,,\n2,\"二\",,,,,,,,,\n"));
    }

    void everyRowOfALongTableIsWritten()
    {
        QList<QStringList> rows;
        // Seventy rows check that the build reads the whole record set and does not stop at the
        // rows the grid shows.
        for (int i = 1; i <= 70; ++i)
            rows << QStringList{QString::number(i), QStringLiteral("選手")};
        QVERIFY(insertRacers(db(), rows));
        openList();
        pressCsvButton();
        const QList<QByteArray> lines = csv().split('\n');
        QCOMPARE(lines.size(), 72); // 70 lines, the empty line, and nothing after the last LF
        // Index 69 is the 70th row; splitting on LF leaves each CR at the end of its piece.
        QCOMPARE(lines[69], cp932("70,\"選手\",,,,,,,,,\r"));
        QCOMPARE(lines[70], QByteArray("\r"));
    }

    void whatTheGridShowsIsWrittenAndStored()
    {
        QVERIFY(insertRacer(db(), 1, "一", {"50"}));
        QVERIFY(insertRacer(db(), 2, "二", {"51"}));
        openList();
        auto* grid = control<QTableView>(list, "DBGrid1");
        // Column 2 is WT, so the second racer's WT goes from 50 to 48 while the editor is still
        // open.
        grid->setCurrentIndex(grid->model()->index(1, 2));
        QTest::keyClick(grid, Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, "48");
        pressCsvButton(); // the cell is still being edited
        // The open edit is taken into the file, written as "48".
        QCOMPARE(csv(), cp932("1,\"一\",50,,,,,,,,\r\n2,\"二\",48,,,,,,,,\r\n\r\n"));
        // The same value is also stored in the table, where REAL shows it as 48.0.
        QCOMPARE(queryRows(db(), "SELECT WT FROM Sensyu ORDER BY Id"), (QStringList{"50.0", "48.0"}));
        QCOMPARE(grid->currentIndex().row(), 1); // the grid stays on the user's row
    }

    void aNameCodePage932CannotHoldIsReportedAndWritesNothing()
    {
        // The old content lets the test see that a failed build leaves the file untouched.
        QVERIFY(rig->root.write("Ban10.csv", "old"));
        QVERIFY(insertRacer(db(), 1, "一"));
        // This name holds characters with no code page 932 bytes, so encoding fails on this row.
        QVERIFY(insertRacer(db(), 4321, "Ünal😀"));
        openList();
        pressCsvButton();
        QCOMPARE(csv(), QByteArray("old"));
        QVERIFY(notice()->isVisible());
        // The notice names the racer by registration number so the user can find the row.
        QVERIFY(notice()->text().contains("4321"));
        QCOMPARE(textColourOf(notice()), colours::yellow);
        QCOMPARE(backgroundOf(notice()), colours::red);
        QCOMPARE(app->state.csvMade, 0); // a build that wrote nothing is no CSV made
        // Text1 is filled before the encoding step, so it still shows the name the file could not
        // hold.
        QVERIFY(text1().contains("Ünal😀"));
    }

    void aFileThatCannotBeWrittenIsReported()
    {
        QVERIFY(QDir().mkpath(rig->root.file("Ban10.csv"))); // a folder stands in the file's place
        QVERIFY(insertRacer(db(), 1, "一"));
        openList();
        pressCsvButton();
        QVERIFY(notice()->isVisible());
        // The notice names the file that could not be written.
        QVERIFY(notice()->text().contains("Ban10.csv"));
        QCOMPARE(app->state.csvMade, 0);
        // Text1 is still filled even though the write failed.
        QCOMPARE(text1(), QStringLiteral("1,\"一\",,,,,,,,,\n"));
        // A later build that succeeds takes the notice away.
        QVERIFY(QDir(rig->root.file("Ban10.csv")).removeRecursively());
        pressCsvButton();
        QVERIFY(!notice()->isVisible());
        // Once the folder is gone, the same press writes the normal file.
        QCOMPARE(csv(), cp932("1,\"一\",,,,,,,,,\r\n\r\n"));
        QCOMPARE(app->state.csvMade, 1);
    }

    void theSaveBuildsThroughTheListWithoutTouchingCsvMade()
    {
        QVERIFY(insertRacer(db(), 7, "七"));
        openList();
        // The list screen also implements CsvBuilder, which lets the save path build the file
        // without the button.
        auto* builder = dynamic_cast<CsvBuilder*>(list);
        QVERIFY(builder);
        // buildCsvFile reports success through its bool and leaves the csvMade count alone.
        QVERIFY(builder->buildCsvFile());
        QCOMPARE(app->state.csvMade, 0);
        QCOMPARE(csv(), cp932("7,\"七\",,,,,,,,,\r\n\r\n"));
        QCOMPARE(text1(), QStringLiteral("7,\"七\",,,,,,,,,\n"));
        QVERIFY(QFile::remove(rig->root.file("Ban10.csv")));
        QVERIFY(QDir().mkpath(rig->root.file("Ban10.csv"))); // now a folder stands in the file's place
        // The same write failure as the button case shows up here as a false return.
        QVERIFY(!builder->buildCsvFile());
    }

    void aRowBeingEditedThatTheTableRefusesStopsTheBuild()
    {
        // The old content shows that a build stopped by the refused row writes nothing.
        QVERIFY(rig->root.write("Ban10.csv", "old"));
        QVERIFY(insertRacer(db(), 1, "一"));
        QVERIFY(insertRacer(db(), 2, "二"));
        openList();
        auto* grid = control<QTableView>(list, "DBGrid1");
        // Setting the data straight on the model makes row 1 pending with a registration number
        // the table refuses.
        grid->model()->setData(grid->model()->index(1, 0), "1"); // the number of the first racer
        pressCsvButton();
        // The file is not rewritten because the pending row could not be stored first.
        QCOMPARE(csv(), QByteArray("old"));
        QVERIFY(notice()->isVisible());
        QCOMPARE(grid->model()->index(1, 0).data().toString(), QStringLiteral("1")); // the edit is kept
    }
};

QTEST_MAIN(RacerListCsvTest)
#include "racer_list_csv_test.moc"
