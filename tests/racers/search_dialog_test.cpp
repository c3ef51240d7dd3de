#include "common/paths.h"
#include "racer_list_fixture.h"
#include "support/held_database.h"
#include "support/insert_text.h"

#include <QtTest>

class SearchDialogTest : public QObject {
    Q_OBJECT
    std::unique_ptr<RacerScreensRig> rig;
    TestPlatform* platform = nullptr;
    App* app = nullptr;
    FakeMainScreen* main = nullptr;
    Screen* dialog = nullptr;
    TextBox* box = nullptr;

    QString db() const { return rig->db(); }

    void openSearch()
    {
        main->recordSet.moveFirst(); // as the main screen's search button does
        dialog = app->open("Form4");
        QVERIFY(dialog);
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        box = control<TextBox>(dialog, "txtTou");
        QVERIFY(box);
    }

private slots:
    void init()
    {
        rig = std::make_unique<RacerScreensRig>();
        platform = &rig->platform;
        app = &rig->app;
        QVERIFY(insertRacer(db(), 3361, "岡部　浩"));
        QVERIFY(insertRacer(db(), 4402, "乙藤智史"));
        QVERIFY(insertRacer(db(), 12, "十二"));
        main = rig->openMain();
        QVERIFY(main);
        openSearch();
    }
    void cleanup()
    {
        rig.reset();
        settle();
    }

    void opensWithThePromptAndTheFocusInTheBox()
    {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("検索"));
        QCOMPARE(control<QLabel>(dialog, "Label1")->text(), QStringLiteral("登番を入力して下さい"));
        QCOMPARE(backgroundOf(dialog), colours::blue);
        QCOMPARE(backgroundOf(box), colours::lightCyan);
        QCOMPARE(QApplication::focusWidget(), box);
        QCOMPARE(control<QPushButton>(dialog, "Command1")->text(), QStringLiteral("END(&X)"));
    }

    void aFoundRacerIsShownOnMainWithoutAMessage()
    {
        QTest::keyClicks(box, "4402");
        QCOMPARE(app->state.searchTouban, 4402.0f);
        QTest::keyClick(box, Qt::Key_Return);
        QVERIFY(platform->messages.isEmpty());
        QVERIFY(!dialog->isVisible());
        QCOMPARE(main->shownTouban(), QStringLiteral("4402"));
        QCOMPARE(box->text(), QStringLiteral("4402")); // Enter never types a line break
    }

    void noMatchShowsTheMessageAndMainShowsItsFirstRacer_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("a number nobody has") << "9999";
        QTest::newRow("a decimal part") << "12.5";
        QTest::newRow("an empty box seeks 0") << "";
    }
    void noMatchShowsTheMessageAndMainShowsItsFirstRacer()
    {
        QFETCH(QString, typed);
        main->recordSet.moveLast();
        QTest::keyClicks(box, typed);
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(platform->messages, QStringList{"Lunoreth|一致する選手が、見つかりません。"});
        QVERIFY(!dialog->isVisible());
        QCOMPARE(main->shownTouban(), QStringLiteral("3361"));
    }

    void aFifthDigitAboveTheLimitEmptiesTheBox()
    {
        QTest::keyClicks(box, "1234");
        QCOMPARE(app->state.searchTouban, 1234.0f);
        QTest::keyClicks(box, "5");
        QCOMPARE(box->text(), QString());
        QCOMPARE(app->state.searchTouban, 0.0f);
        QTest::keyClicks(box, "00012"); // leading zeros stay within the limit
        QCOMPARE(box->text(), QStringLiteral("00012"));
        QCOMPARE(app->state.searchTouban, 12.0f);
        box->clear();
        QTest::keyClicks(box, "9999.5");
        QCOMPARE(box->text(), QString());
    }

    void aSlashIsTypedAndTheNumberStopsBeforeIt()
    {
        QTest::keyClicks(box, "1/2");
        QCOMPARE(box->text(), QStringLiteral("1/2"));
        QCOMPARE(app->state.searchTouban, 1.0f);
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(platform->messages.size(), 1); // no racer 1
    }

    void refusedKeysChangeNothingSilentlyButMoveMainToItsFirstRacer()
    {
        QTest::keyClicks(box, "44");
        main->recordSet.moveLast();
        QCOMPARE(main->shownTouban(), QStringLiteral("12"));
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, "a-");
        QCOMPARE(box->text(), QStringLiteral("44"));
        QCOMPARE(platform->beeps, 0);
        QCOMPARE(main->shownTouban(), QStringLiteral("3361"));
    }

    // Pasted, dropped and composed text reaches the box only as far as the key rule lets each
    // character through, silently; Ctrl+V is a control character and pastes nothing, and the
    // context menu offers no paste. The search then finds what the box shows.
    void insertedTextFollowsTheKeyRule_data()
    {
        QTest::addColumn<int>("way");
        QTest::addColumn<QString>("shown");
        QTest::newRow("Shift+Insert") << int(InsertWay::ShiftInsert) << "1";
        QTest::newRow("drop") << int(InsertWay::Drop) << "1";
        QTest::newRow("input method") << int(InsertWay::InputMethod) << "1";
        QTest::newRow("Ctrl+V") << int(InsertWay::CtrlV) << "";
        QTest::newRow("context menu") << int(InsertWay::ContextMenu) << "";
    }
    void insertedTextFollowsTheKeyRule()
    {
        QFETCH(int, way);
        QFETCH(QString, shown);
        QVERIFY(insertRacer(db(), 1, "一"));
        QTest::keyClicks(box, "12");
        QTest::keyClick(box, Qt::Key_Space);
        const bool offered = insertText(box, InsertWay(way), QStringLiteral("1岡本慎治"));
        QCOMPARE(offered, InsertWay(way) != InsertWay::ContextMenu);
        QCOMPARE(box->text(), shown);
        QCOMPARE(app->state.searchTouban, float(shown.toInt()));
        QCOMPARE(platform->beeps, 0);
        QVERIFY(dialog->isVisible()); // no line break reached the box
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(platform->messages.size(), shown.isEmpty() ? 1 : 0);
        if (!shown.isEmpty())
            QCOMPARE(main->shownTouban(), QStringLiteral("1"));
    }

    // Enter reads the table again, so it finds a racer another program stored meanwhile.
    void enterRereadsTheTable()
    {
        QVERIFY(insertRacer(db(), 5000, "後から")); // written by another program
        QTest::keyClicks(box, "5000");
        QTest::keyClick(box, Qt::Key_Return);
        QVERIFY(platform->messages.isEmpty());
        QCOMPARE(main->shownTouban(), QStringLiteral("5000"));
    }

    // A key typed into the box never reads the file: a racer stored meanwhile is not among the
    // rows held until Enter, and keys typed while another program holds the file exclusively
    // leave MAIN's rows as they were read, its first racer shown.
    void keysDoNotReadTheFile()
    {
        QVERIFY(insertRacer(db(), 5000, "後から"));
        main->recordSet.moveLast();
        QTest::keyClicks(box, "50");
        QCOMPARE(main->recordSet.rowCount(), 3);
        QCOMPARE(main->shownTouban(), QStringLiteral("3361"));
        {
            HeldDatabase other(db(), "BEGIN EXCLUSIVE");
            QVERIFY(other.held());
            QTest::keyClicks(box, "0a");
            QTest::keyClick(box, Qt::Key_Space);
            QTest::keyClicks(box, "50");
            QTest::keyClick(box, Qt::Key_Backspace);
            QTest::keyClicks(box, "00");
            QCOMPARE(main->recordSet.rowCount(), 3);
            QVERIFY(main->recordSet.rowsRead());
            QCOMPARE(main->shownTouban(), QStringLiteral("3361"));
        }
        QCOMPARE(box->text(), QStringLiteral("5000"));
        QTest::keyClick(box, Qt::Key_Return);
        QVERIFY(platform->messages.isEmpty());
        QCOMPARE(main->shownTouban(), QStringLiteral("5000"));
    }

    // Another program holds the file. Under a write lock the table is read and the racer found;
    // when it cannot be read at all, Enter tells that the file could not be read and why, never
    // that no racer matched, and MAIN keeps the rows it read last.
    void enterWhileAnotherProgramHoldsTheFile_data()
    {
        QTest::addColumn<QByteArray>("hold");
        QTest::addColumn<bool>("read");
        QTest::newRow("write lock") << QByteArray("BEGIN IMMEDIATE") << true;
        QTest::newRow("exclusive lock") << QByteArray("BEGIN EXCLUSIVE") << false;
    }
    void enterWhileAnotherProgramHoldsTheFile()
    {
        QFETCH(QByteArray, hold);
        QFETCH(bool, read);
        QVERIFY(insertRacer(db(), 3081, "三〇八一"));
        main->recordSet.reread();
        main->recordSet.moveLast();
        HeldDatabase other(db(), hold.constData());
        QVERIFY(other.held());
        QTest::keyClicks(box, "3081");
        QTest::keyClick(box, Qt::Key_Return);
        QVERIFY(!dialog->isVisible());
        QCOMPARE(main->recordSet.rowCount(), 4);
        if (read) {
            QVERIFY(platform->messages.isEmpty());
            QCOMPARE(main->shownTouban(), QStringLiteral("3081"));
            return;
        }
        QCOMPARE(platform->messages,
                 QStringList{QStringLiteral("Lunoreth|[Ban.mdb]を読めないため、選手を探せませんでした（%1）："
                                            "ほかのプログラムが使っています")
                                 .arg(Paths::shown(db()))});
        QCOMPARE(main->shownTouban(), QStringLiteral("3361"));
        // Once the other program lets go, the same search finds the racer.
        other.release();
        openSearch();
        QTest::keyClicks(box, "3081");
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(platform->messages.size(), 1);
        QCOMPARE(main->shownTouban(), QStringLiteral("3081"));
    }

    void aBlankEmptiesTheBox()
    {
        QTest::keyClicks(box, "123");
        QTest::keyClick(box, Qt::Key_Space);
        QCOMPARE(box->text(), QString());
        QCOMPARE(app->state.searchTouban, 0.0f);
    }

    void openingAgainEmptiesTheBoxAndKeepsTheDialog()
    {
        QTest::keyClicks(box, "12");
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(main->shownTouban(), QStringLiteral("12"));
        QCOMPARE(app->state.searchTouban, 12.0f); // kept after hiding
        Screen* first = dialog;
        openSearch();
        QCOMPARE(dialog, first);
        QVERIFY(dialog->isVisible());
        QCOMPARE(box->text(), QString());
        QCOMPARE(app->state.searchTouban, 0.0f);
    }

    void anEmptyTableShowsTheMessage()
    {
        QVERIFY(execSql(db(), "DELETE FROM Sensyu"));
        QTest::keyClicks(box, "3361");
        QCOMPARE(box->text(), QStringLiteral("3361"));
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(platform->messages.size(), 1);
        QVERIFY(!main->recordSet.hasCurrent());
    }

    void endEndsTheProgram()
    {
        click(control<QPushButton>(dialog, "Command1"));
        QVERIFY(app->hasEnded());
        QCOMPARE(platform->endCalls, 1);
    }
};

QTEST_MAIN(SearchDialogTest)
#include "search_dialog_test.moc"
