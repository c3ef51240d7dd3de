// What is typed into MAIN's bound boxes and not yet stored is stored before MAIN goes by its own
// roads (戻る, the venue caption) and before another screen reads the table from it (送る, the
// search, a screen that calls App::storeTyped); where the table refuses the row, MAIN stays and
// tells why. END ends without storing.

#include "main_screen_fixture.h"
#include "support/held_database.h"

#include <QtTest>

namespace {
const QString kNotANumber =
    QStringLiteral("近勝率の「1..5」は数ではないため、この行は保存できません。値を直すか、[Esc]で取り消してください");
const QString kTaken =
    QStringLiteral("登番 2222 の選手はもう表にいます。この行は保存できません。登番を直すか、[Esc]で取り消してください");
const QString kNoNumber =
    QStringLiteral("登番がないため、この行は保存できません。登番を入れるか、[Esc]で取り消してください");
} // namespace

class MainScreenTypedTest : public QObject {
    Q_OBJECT
    std::unique_ptr<MainScreenRig> rig;
    Screen* main = nullptr;

    QLabel* notice() const { return control<QLabel>(main, "lblNotice"); }
    // Opens MAIN on the racers 1111 and 2222, with the venue map loaded behind it.
    void openOnTwoRacers()
    {
        QVERIFY(rig->insert({1111, 2222}));
        rig->app.open("Form11");
        rig->app.hide("Form11");
        main = rig->openMain();
        QVERIFY(main);
        QCOMPARE(boxOf(main, "txtTouban")->text(), QStringLiteral("1111"));
    }
    // A row the table refuses, typed as the user does.
    void typeRefused(const QString& refusal)
    {
        if (refusal == "not a number") {
            typeInto(main, "txtKin", "1..5");
        } else if (refusal == "number taken") {
            typeInto(main, "txtTouban", " 2222"); // the blank empties the box first
            QCOMPARE(boxOf(main, "txtTouban")->text(), QStringLiteral("2222"));
        } else {
            click(control<QWidget>(main, "cmdAdd"));
            typeInto(main, "txtNamae", "abc");
        }
        QVERIFY(rig->app.mainRecordSet()->isPending());
    }
    // Whether MAIN went by the road: the map shown, or the rate-format screen opened.
    bool wentBy(const QString& road) const
    {
        if (road == "Command5")
            return rig->standIn("Form30") && rig->standIn("Form30")->isVisible();
        return rig->standIn("Form11")->isVisible();
    }

private slots:
    void init() { rig = std::make_unique<MainScreenRig>(); }
    void cleanup()
    {
        rig.reset();
        settle();
    }

    void typedFigureIsStoredBeforeMainGoes_data()
    {
        QTest::addColumn<QString>("road");
        QTest::newRow("戻る") << "Command4";
        QTest::newRow("venue caption") << "lblRaceBA";
        QTest::newRow("送る") << "Command5";
    }
    void typedFigureIsStoredBeforeMainGoes()
    {
        QFETCH(QString, road);
        openOnTwoRacers();
        // What the rate-format screen's set-up finds in the file.
        QStringList atSetUp;
        rig->app.registerScreen("Form30", [&atSetUp, this](App& a) {
            auto* s = new StandInScreen(a, "Form30");
            s->onSetUp = [&atSetUp, this] { atSetUp = rig->kin(); };
            return s;
        });
        typeInto(main, "txtKin", "7.2");
        QCOMPARE(rig->kin(), (QStringList{"1111|NULL", "2222|NULL"}));
        click(control<QWidget>(main, road));
        settle();
        QCOMPARE(rig->kin(), (QStringList{"1111|7.2", "2222|NULL"}));
        QVERIFY(wentBy(road));
        QCOMPARE(rig->platform.beeps, 0);
        if (road == "Command5") {
            QCOMPARE(atSetUp, (QStringList{"1111|7.2", "2222|NULL"}));
            QVERIFY(main->isVisible());
        } else if (road == "Command4") {
            QVERIFY(!rig->app.screen("Form2"));
        } else {
            QVERIFY(!main->isVisible());
        }
    }

    // The table refuses the row: MAIN stays, lblNotice tells why with a beep, the file keeps what
    // it held and the boxes what was typed. Escape drops the row, and the road then goes.
    void refusedRowKeepsMainAndTells_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("told");
        const QStringList roads{"Command4", "lblRaceBA", "Command5"};
        for (const QString& road : roads) {
            const QByteArray r = road.toUtf8();
            QTest::newRow((r + ", not a number").constData()) << road << "not a number" << kNotANumber;
            QTest::newRow((r + ", number taken").constData()) << road << "number taken" << kTaken;
            QTest::newRow((r + ", new row without a number").constData()) << road << "no number" << kNoNumber;
        }
    }
    void refusedRowKeepsMainAndTells()
    {
        QFETCH(QString, road);
        QFETCH(QString, refusal);
        QFETCH(QString, told);
        openOnTwoRacers();
        const QStringList before = queryRows(rig->db(), "SELECT * FROM Sensyu ORDER BY Id");
        typeRefused(refusal);
        const QStringList typed = {boxOf(main, "txtTouban")->text(), boxOf(main, "txtNamae")->text(),
                                   boxOf(main, "txtKin")->text()};
        const int beeps = rig->platform.beeps;
        click(control<QWidget>(main, road));
        settle();
        QVERIFY(rig->app.screen("Form2") && main->isVisible());
        QVERIFY(!wentBy(road));
        QVERIFY(!rig->app.screen("Form33"));
        QVERIFY(notice()->isVisible());
        QCOMPARE(notice()->text(), told);
        QCOMPARE(rig->platform.beeps, beeps + 1);
        QCOMPARE(queryRows(rig->db(), "SELECT * FROM Sensyu ORDER BY Id"), before);
        QCOMPARE((QStringList{boxOf(main, "txtTouban")->text(), boxOf(main, "txtNamae")->text(),
                              boxOf(main, "txtKin")->text()}),
                 typed);
        QTest::keyClick(main, Qt::Key_Escape);
        QVERIFY(!rig->app.mainRecordSet()->isPending());
        QVERIFY(!notice()->isVisible());
        click(control<QWidget>(main, road));
        settle();
        QVERIFY(wentBy(road));
        QCOMPARE(queryRows(rig->db(), "SELECT * FROM Sensyu ORDER BY Id"), before);
    }

    // The notice Form33 of a number another racer holds is open: 戻る keeps MAIN and the notice,
    // and the row; once the notice drops the row, 戻る goes.
    void backWhileTheNumberNoticeIsOpenKeepsMain()
    {
        openOnTwoRacers();
        click(control<QWidget>(main, "cmdAdd"));
        QTest::keyClicks(boxOf(main, "txtTouban"), "1111");
        typeInto(main, "txtBoat", "12.5");
        QTest::keyClick(boxOf(main, "txtBoat"), Qt::Key_Return);
        Screen* taken = rig->app.screen("Form33");
        QVERIFY(taken && taken->isVisible());
        const QStringList before = rig->kin();
        click(control<QWidget>(main, "Command4"));
        settle();
        QVERIFY(rig->app.screen("Form2") && main->isVisible());
        QCOMPARE(rig->app.screen("Form33"), taken);
        QVERIFY(taken->isVisible());
        QVERIFY(!rig->standIn("Form11")->isVisible());
        QCOMPARE(boxOf(main, "txtTouban")->text(), QStringLiteral("1111"));
        QCOMPARE(boxOf(main, "txtBoat")->text(), QStringLiteral("12.5"));
        rig->app.close("Form33"); // as its button does: the row is dropped
        settle();
        QVERIFY(!rig->app.mainRecordSet()->isPending());
        click(control<QWidget>(main, "Command4"));
        settle();
        QVERIFY(!rig->app.screen("Form2"));
        QCOMPARE(rig->kin(), before);
    }

    // Another program holds a write lock: the store is refused and told, MAIN stays with the row;
    // once the lock is gone 戻る stores it and goes.
    void backUnderAWriteLockKeepsTheRowUntilStored()
    {
        openOnTwoRacers();
        typeInto(main, "txtKin", "7.2");
        {
            HeldDatabase other(rig->db(), "BEGIN IMMEDIATE");
            QVERIFY(other.held());
            click(control<QWidget>(main, "Command4"));
            settle();
        }
        QVERIFY(rig->app.screen("Form2") && main->isVisible());
        QCOMPARE(notice()->text(),
                 QStringLiteral("この行を保存できませんでした。[Ban.mdb]：ほかのプログラムが使っています。"
                                "ボート[ENTER]か[三角マーク]でもう一度保存するか、[Esc]で取り消してください"));
        QCOMPARE(rig->platform.beeps, 1);
        QCOMPARE(rig->kin(), (QStringList{"1111|NULL", "2222|NULL"}));
        QCOMPARE(boxOf(main, "txtKin")->text(), QStringLiteral("7.2"));
        click(control<QWidget>(main, "Command4"));
        settle();
        QVERIFY(!rig->app.screen("Form2"));
        QCOMPARE(rig->kin(), (QStringList{"1111|7.2", "2222|NULL"}));
    }

    void endEndsAtOnceWithoutStoring()
    {
        openOnTwoRacers();
        typeInto(main, "txtKin", "7.2");
        click(control<QWidget>(main, "cmdQuit"));
        QVERIFY(rig->app.hasEnded());
        QCOMPARE(rig->platform.endCalls, 1);
        QCOMPARE(rig->kin(), (QStringList{"1111|NULL", "2222|NULL"}));
    }

    // 追加 alone opens a blank row that holds nothing to keep: 戻る drops it without a word.
    void aBlankNewRowIsDroppedWhenMainGoes()
    {
        openOnTwoRacers();
        click(control<QWidget>(main, "cmdAdd"));
        QVERIFY(rig->app.mainRecordSet()->isPending());
        click(control<QWidget>(main, "Command4"));
        settle();
        QVERIFY(!rig->app.screen("Form2"));
        QCOMPARE(rig->platform.beeps, 0);
        QCOMPARE(rig->kin(), (QStringList{"1111|NULL", "2222|NULL"}));
    }

    // As the preview's 戻る, the save screen's set-up and the not-held notice call it.
    void storeTypedThroughTheApp_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("stored");
        QTest::newRow("a figure") << "7.2" << true;
        QTest::newRow("not a number") << "1..5" << false;
    }
    void storeTypedThroughTheApp()
    {
        QFETCH(QString, typed);
        QFETCH(bool, stored);
        openOnTwoRacers();
        QVERIFY(rig->app.storeTyped("Form2")); // nothing typed
        typeInto(main, "txtKin", typed);
        QCOMPARE(rig->app.storeTyped("Form2"), stored);
        QCOMPARE(rig->kin(), (QStringList{stored ? "1111|7.2" : "1111|NULL", "2222|NULL"}));
        QCOMPARE(notice()->isVisible(), !stored);
        QCOMPARE(rig->platform.beeps, stored ? 0 : 1);
        if (!stored)
            QCOMPARE(notice()->text(), kNotANumber);
        QCOMPARE(boxOf(main, "txtKin")->text(), typed);
    }

    // A row typed on MAIN while the search is open is stored before Enter reads the table; a
    // refused one is told on MAIN, stays as typed, and nothing is sought.
    void searchStoresWhatWasTypedOnMainFirst_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("stored");
        QTest::newRow("a figure") << "7.2" << true;
        QTest::newRow("not a number") << "1..5" << false;
    }
    void searchStoresWhatWasTypedOnMainFirst()
    {
        QFETCH(QString, typed);
        QFETCH(bool, stored);
        openOnTwoRacers();
        click(control<QWidget>(main, "cmdFind"));
        Screen* search = rig->app.screen("Form4");
        QVERIFY(search && search->isVisible());
        typeInto(main, "txtKin", typed);
        TextBox* searchBox = control<TextBox>(search, "txtTou");
        App::focus(searchBox);
        QTest::keyClicks(searchBox, "2222");
        QVERIFY(rig->app.mainRecordSet()->isPending()); // the keys did not move MAIN off its row
        QTest::keyClick(searchBox, Qt::Key_Return);
        settle();
        QVERIFY(!search->isVisible());
        QVERIFY(rig->platform.messages.isEmpty());
        QCOMPARE(rig->kin(), (QStringList{stored ? "1111|7.2" : "1111|NULL", "2222|NULL"}));
        QCOMPARE(boxOf(main, "txtTouban")->text(), stored ? QStringLiteral("2222") : QStringLiteral("1111"));
        QCOMPARE(notice()->isVisible(), !stored);
        if (!stored) {
            QCOMPARE(notice()->text(), kNotANumber);
            QCOMPARE(boxOf(main, "txtKin")->text(), typed);
        }
    }
};

QTEST_MAIN(MainScreenTypedTest)
#include "main_screen_typed_test.moc"
