/*
 * Tests the correction screen Form8 against the Sensyu racer table in a test database. init seeds
 * three racers in Id order and opens the screen; cleanup drops the rig and lets deferred work
 * finish. A label click chooses one field and shows two boxes: an entry box, and a box holding the
 * stored value. Enter checks the typed value, stores its first four characters into the current
 * racer and moves to the next racer. A refusal or a failure shows lblNotice instead and keeps the
 * racer. Other tests cover the navigation arrows, the identity boxes, inserted text, rows changed
 * elsewhere, and locks held by other connections.
 */
#include "racer_list_fixture.h"
#include "support/held_database.h"
#include "support/insert_text.h"
#include "support/notice_room.h"

#include <QtTest>

#include <optional>

class CorrectionScreenTest : public QObject {
    Q_OBJECT
    std::unique_ptr<RacerScreensRig> rig;
    // These point into rig and are set again by init for each test; they dangle once cleanup
    // resets rig.
    TestPlatform* platform = nullptr;
    App* app = nullptr;
    Screen* form = nullptr;

    QString db() const { return rig->db(); }
    QString column(const QString& field) const
    {
        // Values come in Id order, which is the seeding order, joined by commas. Storing 6.50 into
        // the first racer gives "6.5,4.27,5.11".
        return queryRows(db(), "SELECT " + field + " FROM Sensyu ORDER BY Id").join(u',');
    }
    TextBox* box(const QString& name) const { return control<TextBox>(form, name); }
    ClickableLabel* label(const QString& name) const { return control<ClickableLabel>(form, name); }
    QString shownTouban() const { return box("txtTouban")->text(); }
    // The notice that says why Enter stored nothing; empty while it is hidden.
    QString notice() const
    {
        auto* l = control<QLabel>(form, "lblNotice");
        // Returns the text only while the label is visible, so text left in a hidden notice reads
        // as no notice.
        return l && l->isVisible() ? l->text() : QString();
    }

    void openForm()
    {
        form = app->open("Form8");
        QVERIFY(form);
        // Waits for activation so focus checks see the screen's own focus widget.
        QVERIFY(QTest::qWaitForWindowActive(form));
    }

    void chooseField(const QString& labelName)
    {
        click(label(labelName));
        // Waits for the screen to be active again after the click, before the caller checks focus.
        QVERIFY(QTest::qWaitForWindowActive(form));
    }

private slots:
    void init()
    {
        rig = std::make_unique<RacerScreensRig>();
        platform = &rig->platform;
        app = &rig->app;
        // The nine values fill WT, Gen, GenP, Kin, KinP, Touti, ToutiP, Motor and Boat in that
        // order; for example 4.23 is this racer's Gen and 52 its WT.
        QVERIFY(insertRacer(db(), 3361, "岡部　浩", {"52", "4.23", "22", "0", "0", "4.22", "16.6", "32.5", "35.2"}));
        QVERIFY(insertRacer(db(), 3459, "中野和裕", {"54", "4.27", "20", "0", "0", "4.3", "19.5", "28.8", "56.2"}));
        QVERIFY(insertRacer(db(), 3497, "後藤　浩", {"52", "5.11", "35.7", "0", "0", "5.75", "50", "38", "22.8"}));
        openForm();
    }
    void cleanup()
    {
        rig.reset();
        settle();
    }

    // With no field chosen, every entry and stored-value box is hidden, every label is light green
    // on blue, lbl1 is hidden and Command1 has the focus.
    void opensOnTheFirstRacerWithNoFieldChosen()
    {
        QCOMPARE(form->windowTitle(), QStringLiteral("訂正"));
        QCOMPARE(backgroundOf(form), colours::orange);
        QCOMPARE(shownTouban(), QStringLiteral("3361"));
        QCOMPARE(box("txtNamae")->text(), QStringLiteral("岡部　浩"));
        QCOMPARE(control<QWidget>(form, "datBanCaption")->property("text").toString(), QStringLiteral("　登番"));
        for (const char* field : {"WT", "Gen", "GenP", "Kin", "KinP", "Touti", "ToutiP", "Motor", "Boat"}) {
            QVERIFY(!box(QStringLiteral("txt%1").arg(field))->isVisible());
            // "txt%11" puts the field name before a literal 1, giving txtWT1, txtGen1 and so on:
            // the stored-value boxes.
            QVERIFY(!box(QStringLiteral("txt%11").arg(field))->isVisible());
            QCOMPARE(backgroundOf(label(QStringLiteral("lbl%1").arg(field))), colours::lightGreen);
            QCOMPARE(textColourOf(label(QStringLiteral("lbl%1").arg(field))), colours::blue);
        }
        QVERIFY(!control<QLabel>(form, "lbl1")->isVisible());
        QVERIFY(control<QLabel>(form, "lblTeisei")->isVisible());
        QCOMPARE(QApplication::focusWidget(), control<QPushButton>(form, "Command1"));
    }

    void aLabelClickOpensItsFieldEditor()
    {
        chooseField("lblGen");
        QVERIFY(box("txtGen")->isVisible());
        QVERIFY(box("txtGen1")->isVisible());
        for (const char* field : {"WT", "GenP", "Kin", "KinP", "Touti", "ToutiP", "Motor", "Boat"}) {
            QVERIFY(!box(QStringLiteral("txt%1").arg(field))->isVisible());
            QVERIFY(!box(QStringLiteral("txt%11").arg(field))->isVisible());
            QCOMPARE(backgroundOf(label(QStringLiteral("lbl%1").arg(field))), colours::lightGreen);
        }
        // The chosen label alone turns QColor(192, 64, 0). Its entry box opens empty with the
        // focus, and its stored-value box shows the racer's current value.
        QCOMPARE(backgroundOf(label("lblGen")), QColor(192, 64, 0));
        QVERIFY(control<QLabel>(form, "lbl1")->isVisible());
        QCOMPARE(box("txtGen")->text(), QString());
        QCOMPARE(QApplication::focusWidget(), box("txtGen"));
        QCOMPARE(box("txtGen1")->text(), QStringLiteral("4.23"));
        QCOMPARE(textColourOf(box("txtGen1")), colours::navy);
        QCOMPARE(backgroundOf(box("txtGen1")), colours::lightGreen);
    }

    void enterStoresTheValueAndMovesToTheNextRacer()
    {
        chooseField("lblGen");
        QTest::keyClicks(box("txtGen"), "6.50");
        QTest::keyClick(box("txtGen"), Qt::Key_Return);
        QCOMPARE(column("Gen"), QStringLiteral("6.5,4.27,5.11"));
        QCOMPARE(shownTouban(), QStringLiteral("3459"));
        // After a store the entry box holds a single blank with the cursor at 0, so the next
        // typing goes in front of it.
        QCOMPARE(box("txtGen")->text(), QStringLiteral(" "));
        QCOMPARE(box("txtGen")->cursorPosition(), 0);
        QCOMPARE(box("txtGen1")->text(), QStringLiteral("4.27"));
        QCOMPARE(QApplication::focusWidget(), box("txtGen"));

        // What is typed next stands before the blank; four characters are stored without it.
        QTest::keyClicks(box("txtGen"), "45.2");
        QCOMPARE(box("txtGen")->text(), QStringLiteral("45.2 "));
        QTest::keyClick(box("txtGen"), Qt::Key_Return);
        QCOMPARE(column("Gen"), QStringLiteral("6.5,45.2,5.11"));
        // A shorter value is stored with the blank behind it.
        QTest::keyClicks(box("txtGen"), "7");
        QTest::keyClick(box("txtGen"), Qt::Key_Return);
        QCOMPARE(column("Gen"), QStringLiteral("6.5,45.2,7.0"));
    }

    // Only four characters are stored: "38.46" becomes 38.4, and the WT box takes no more than
    // three characters.
    void onlyTheFirstFourCharactersAreStored()
    {
        chooseField("lblKin");
        QTest::keyClicks(box("txtKin"), "38.46");
        QCOMPARE(box("txtKin")->text(), QStringLiteral("38.46"));
        QTest::keyClick(box("txtKin"), Qt::Key_Return);
        QCOMPARE(column("Kin"), QStringLiteral("38.4,0.0,0.0"));
        chooseField("lblWT");
        QTest::keyClicks(box("txtWT"), "5123");
        QCOMPARE(box("txtWT")->text(), QStringLiteral("512")); // at most three characters
    }

    // Traced: '6' passes, 'a' and '-' are dropped, Backspace leaves "6", '/' gives "6/", and Space
    // empties the box. No key beeps.
    void refusedKeysChangeNothingAndNeverBeep()
    {
        chooseField("lblGen");
        QTest::keyClicks(box("txtGen"), "6a-");
        QTest::keyClick(box("txtGen"), Qt::Key_Backspace);
        QTest::keyClicks(box("txtGen"), "/");
        QCOMPARE(box("txtGen")->text(), QStringLiteral("6/"));
        QTest::keyClick(box("txtGen"), Qt::Key_Space);
        QCOMPARE(box("txtGen")->text(), QString());
        QCOMPARE(platform->beeps, 0);
    }

    // Each refused value leaves the racer and the typed text in place and shows a notice quoting
    // the value, or a no-value notice for an empty box.
    void aRefusedValueLeavesTheRacerAsStored_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("slash") << "6/5";
        QTest::newRow("lone point") << ".";
        QTest::newRow("two points") << "1..2";
        QTest::newRow("empty box") << "";
    }
    void aRefusedValueLeavesTheRacerAsStored()
    {
        QFETCH(QString, typed);
        chooseField("lblGen");
        QTest::keyClicks(box("txtGen"), typed);
        QTest::keyClick(box("txtGen"), Qt::Key_Return);
        QCOMPARE(column("Gen"), QStringLiteral("4.23,4.27,5.11"));
        QCOMPARE(shownTouban(), QStringLiteral("3361")); // the racer stays, to be corrected
        QCOMPARE(box("txtGen")->text(), typed);
        QCOMPARE(notice(),
                 typed.isEmpty()
                     ? QStringLiteral("値がありません。保存していません")
                     : QStringLiteral("「%1」は保存できません。直してから[ENTER]を押してください").arg(typed));
        QCOMPARE(platform->beeps, 0);
        // The refused edit is gone: moving on stores nothing.
        click(control<QWidget>(form, "datBanNext"));
        QCOMPARE(shownTouban(), QStringLiteral("3459"));
        QCOMPARE(notice(), QString());
        QCOMPARE(column("Gen"), QStringLiteral("4.23,4.27,5.11"));
    }

    // The second Enter lands on the blank left by the first store. It stores nothing and does not
    // move on: the racer stays 3459.
    void enterOnTheBlankLeftByAStoreStoresNothing()
    {
        chooseField("lblMotor");
        QTest::keyClicks(box("txtMotor"), "40");
        QTest::keyClick(box("txtMotor"), Qt::Key_Return);
        QTest::keyClick(box("txtMotor"), Qt::Key_Return);
        QCOMPARE(column("Motor"), QStringLiteral("40.0,28.8,38.0"));
        QCOMPARE(shownTouban(), QStringLiteral("3459"));
    }

    // The third Enter stores into the last racer, 3497, and stays there. A further value is
    // refused with a notice until an arrow chooses a racer again, after which 44 replaces 33.
    void theLastRacerStaysCurrentAndTakesNoSecondValue()
    {
        chooseField("lblBoat");
        for (const char* value : {"11", "22", "33"}) {
            QTest::keyClicks(box("txtBoat"), value);
            QTest::keyClick(box("txtBoat"), Qt::Key_Return);
        }
        QCOMPARE(column("Boat"), QStringLiteral("11.0,22.0,33.0"));
        QCOMPARE(shownTouban(), QStringLiteral("3497"));
        QCOMPARE(box("txtBoat1")->text(), QStringLiteral("33"));
        QCOMPARE(notice(), QString());
        QTest::keyClicks(box("txtBoat"), "44");
        QTest::keyClick(box("txtBoat"), Qt::Key_Return);
        QCOMPARE(column("Boat"), QStringLiteral("11.0,22.0,33.0"));
        QCOMPARE(notice(), QStringLiteral("最後の選手は保存済みです。[三角マーク]で選手を選んでください"));
        // Moving with the arrows lets the user correct a racer again.
        click(control<QWidget>(form, "datBanLast"));
        QCOMPARE(QApplication::focusWidget(), box("txtBoat")); // the arrows take no focus
        QCOMPARE(notice(), QString());
        QCOMPARE(box("txtBoat")->text(), QString());
        QCOMPARE(box("txtBoat1")->text(), QStringLiteral("33"));
        QTest::keyClicks(box("txtBoat"), "44");
        QTest::keyClick(box("txtBoat"), Qt::Key_Return);
        QCOMPARE(column("Boat"), QStringLiteral("11.0,22.0,44.0"));
    }

    // After an arrow the box being typed into is emptied, as when it gets the focus: what was
    // typed for the racer left is gone, and Enter stores only what is typed afterwards.
    void theArrowsEmptyTheBoxBeingTypedInto()
    {
        chooseField("lblToutiP");
        QTest::keyClicks(box("txtToutiP"), "99");
        click(control<QWidget>(form, "datBanNext"));
        QCOMPARE(shownTouban(), QStringLiteral("3459"));
        QCOMPARE(box("txtToutiP")->text(), QString());
        QCOMPARE(box("txtToutiP1")->text(), QStringLiteral("19.5"));
        QCOMPARE(column("ToutiP"), QStringLiteral("16.6,19.5,50.0")); // typed without Enter: lost
        click(control<QWidget>(form, "datBanPrev"));
        QCOMPARE(shownTouban(), QStringLiteral("3361"));
        QTest::keyClick(box("txtToutiP"), Qt::Key_Return); // nothing typed: nothing stored, the racer stays
        QCOMPARE(column("ToutiP"), QStringLiteral("16.6,19.5,50.0"));
        QCOMPARE(shownTouban(), QStringLiteral("3361"));
        QCOMPARE(notice(), QStringLiteral("値がありません。保存していません"));
        QTest::keyClicks(box("txtToutiP"), "25");
        QTest::keyClick(box("txtToutiP"), Qt::Key_Return);
        QCOMPARE(column("ToutiP"), QStringLiteral("25.0,19.5,50.0"));
        QCOMPARE(shownTouban(), QStringLiteral("3459"));
        click(control<QWidget>(form, "datBanFirst"));
        QCOMPARE(shownTouban(), QStringLiteral("3361"));
    }

    // The number box shown again after an arrow holds none of the old racer's digits, so a click
    // into it and five digits store the first four typed.
    void aNumberTypedAfterAnArrowHoldsNoOldDigits()
    {
        // A click into the number box empties it, and the next arrow leaves it empty with the
        // focus. Typing 55555 then stores 5555 into 3459 and moves on to 3497.
        click(box("txtTouban"));
        QCOMPARE(shownTouban(), QString());
        click(control<QWidget>(form, "datBanNext"));
        QCOMPARE(QApplication::focusWidget(), box("txtTouban"));
        QCOMPARE(shownTouban(), QString());
        QCOMPARE(box("txtNamae")->text(), QStringLiteral("中野和裕"));
        click(box("txtTouban"));
        QTest::keyClicks(box("txtTouban"), "55555");
        QTest::keyClick(box("txtTouban"), Qt::Key_Return);
        QCOMPARE(column("Touban"), QStringLiteral("3361,5555,3497"));
        QCOMPARE(box("txtNamae")->text(), QStringLiteral("後藤　浩"));
    }

    // Pasted, dropped and composed text reaches a box only as far as the key rule lets each
    // character through, silently; Ctrl+V pastes nothing and the context menu offers no paste.
    void insertedTextFollowsTheKeyRule_data()
    {
        QTest::addColumn<int>("way");
        QTest::addColumn<QString>("shown");
        // "岡本慎" holds no digit, so every way shows an empty box.
        QTest::newRow("Shift+Insert") << int(InsertWay::ShiftInsert) << "";
        QTest::newRow("drop") << int(InsertWay::Drop) << "";
        QTest::newRow("input method") << int(InsertWay::InputMethod) << "";
        QTest::newRow("Ctrl+V") << int(InsertWay::CtrlV) << "";
        QTest::newRow("context menu") << int(InsertWay::ContextMenu) << "";
    }
    void insertedTextFollowsTheKeyRule()
    {
        QFETCH(int, way);
        QFETCH(QString, shown);
        chooseField("lblWT");
        TextBox* wt = box("txtWT");
        QCOMPARE(wt->text(), QString());
        const bool offered = insertText(wt, InsertWay(way), QStringLiteral("岡本慎"));
        // insertText reports whether the way was offered at all; only the context menu offers no
        // paste.
        QCOMPARE(offered, InsertWay(way) != InsertWay::ContextMenu);
        QCOMPARE(wt->text(), shown);
        // What the rule lets through is typed: digits pass, the rest is dropped.
        insertText(wt, InsertWay(way), QStringLiteral("5岡5"));
        // Ctrl+V and the context menu insert nothing, so the second insert leaves the box empty;
        // the other three let the two digits of "5岡5" through, giving "55".
        const QString typed = InsertWay(way) == InsertWay::CtrlV || InsertWay(way) == InsertWay::ContextMenu
                                  ? QString()
                                  : QStringLiteral("55");
        QCOMPARE(wt->text(), typed);
        QCOMPARE(platform->beeps, 0);
        QTest::keyClicks(wt, "2");
        QTest::keyClick(wt, Qt::Key_Return);
        // Traced: "55" plus the typed '2' is stored as WT 552.0 for the first racer; with nothing
        // inserted only 2.0 is stored.
        QCOMPARE(column("WT"), (typed + u'2') + QStringLiteral(".0,54.0,52.0"));
        QCOMPARE(shownTouban(), QStringLiteral("3459"));
    }

    // Back in front, the screen shows the current racer as the table holds it after another
    // screen changed it; what the user typed or the blank left by a store stay.
    void backInFrontItShowsWhatAnotherScreenStored()
    {
        // Form2 is opened first so that focus can move to it and back, which brings the correction
        // screen back in front.
        QVERIFY(rig->openMain());
        App::present(form);
        chooseField("lblGen");
        QTest::keyClicks(box("txtGen"), "6.");
        QVERIFY(execSql(db(), "UPDATE Sensyu SET Gen = 9.99, Namae = '岡部' WHERE Touban = 3361"));
        App::focus(control<QWidget>(app->screen("Form2"), "Command1"));
        QVERIFY(QTest::qWaitForWindowActive(app->screen("Form2")));
        App::present(form);
        QVERIFY(QTest::qWaitForWindowActive(form));
        QCOMPARE(shownTouban(), QStringLiteral("3361"));
        QCOMPARE(box("txtNamae")->text(), QStringLiteral("岡部"));
        // The stored-value box and the name show the update made behind the screen's back, while
        // the typed "6." stays. Adding '5' then stores 6.5 over 9.99.
        QCOMPARE(box("txtGen1")->text(), QStringLiteral("9.99"));
        QCOMPARE(box("txtGen")->text(), QStringLiteral("6."));
        QTest::keyClicks(box("txtGen"), "5");
        QTest::keyClick(box("txtGen"), Qt::Key_Return);
        QCOMPARE(column("Gen"), QStringLiteral("6.5,4.27,5.11"));
        QCOMPARE(box("txtGen")->text(), QStringLiteral(" "));
        QVERIFY(execSql(db(), "UPDATE Sensyu SET Gen = 1.11 WHERE Touban = 3459"));
        App::focus(control<QWidget>(app->screen("Form2"), "Command1"));
        QVERIFY(QTest::qWaitForWindowActive(app->screen("Form2")));
        App::present(form);
        QVERIFY(QTest::qWaitForWindowActive(form));
        QCOMPARE(box("txtGen1")->text(), QStringLiteral("1.11"));
        // The blank left by the store also survives a return to the front, with the cursor still
        // at 0.
        QCOMPARE(box("txtGen")->text(), QStringLiteral(" "));
        QCOMPARE(box("txtGen")->cursorPosition(), 0);
    }

    // A second click on the chosen label leaves a single blank in its box. A different label hides
    // the first box and resets its colour, and its own box opens empty.
    void clickingTheChosenLabelAgainKeepsTheBlank()
    {
        chooseField("lblGen");
        chooseField("lblGen");
        QCOMPARE(box("txtGen")->text(), QStringLiteral(" "));
        chooseField("lblKin");
        QCOMPARE(box("txtKin")->text(), QString());
        QVERIFY(!box("txtGen")->isVisible());
        QCOMPARE(backgroundOf(label("lblGen")), colours::lightGreen);
        QCOMPARE(backgroundOf(label("lblKin")), QColor(192, 64, 0));
    }

    // From txtKinP, Tab reaches only the two buttons, the two identity boxes and the chosen entry
    // box, then comes back; hidden boxes and stored-value boxes are skipped.
    void focusOrderSkipsTheHiddenBoxes()
    {
        chooseField("lblKinP");
        QStringList order;
        for (int i = 0; i < 5; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            order << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(order, (QStringList{"Command1", "Command2", "txtTouban", "txtNamae", "txtKinP"}));
    }

    // Focusing txtTouban empties only that box. The arrow stores no number, since Touban is
    // unchanged, and focusing txtGen afterwards clears the 5.5 typed before.
    void focusingAnIdentityBoxEmptiesOnlyWhatItShows()
    {
        chooseField("lblGen");
        QTest::keyClicks(box("txtGen"), "5.5");
        click(box("txtTouban"));
        QCOMPARE(box("txtTouban")->text(), QString());
        click(control<QWidget>(form, "datBanNext"));
        QCOMPARE(column("Touban"), QStringLiteral("3361,3459,3497"));
        click(box("txtGen"));
        QCOMPARE(box("txtGen")->text(), QString()); // the unconfirmed value is lost
    }

    void enterInTheNumberBoxStoresANewNumber()
    {
        click(box("txtTouban"));
        QTest::keyClicks(box("txtTouban"), "4000");
        QTest::keyClick(box("txtTouban"), Qt::Key_Return);
        QCOMPARE(column("Touban"), QStringLiteral("4000,3459,3497"));
        QCOMPARE(box("txtTouban")->text(), QStringLiteral(" "));
        QCOMPARE(box("txtNamae")->text(), QStringLiteral("中野和裕"));
        // A number another racer holds is refused; the racer keeps its own.
        QTest::keyClick(box("txtTouban"), Qt::Key_Space);
        QTest::keyClicks(box("txtTouban"), "3497");
        QTest::keyClick(box("txtTouban"), Qt::Key_Return);
        QCOMPARE(column("Touban"), QStringLiteral("4000,3459,3497"));
        QCOMPARE(notice(), QStringLiteral("登番 3497 の選手はもう表にいます。保存していません"));
        QCOMPARE(box("txtNamae")->text(), QStringLiteral("中野和裕"));
    }

    // The name box drops letters but keeps digits, '/' and '.': "12ab/.345" shows "12/.345", and
    // its first four characters, "12/.", are stored.
    void enterInTheNameBoxStoresItsFirstFourCharacters()
    {
        click(box("txtNamae"));
        QTest::keyClicks(box("txtNamae"), "12ab/.345");
        QCOMPARE(box("txtNamae")->text(), QStringLiteral("12/.345"));
        QTest::keyClick(box("txtNamae"), Qt::Key_Return);
        QCOMPARE(queryRows(db(), "SELECT Namae FROM Sensyu WHERE Touban = 3361"), QStringList{"12/."});
    }

    // With no rows the screen opens with empty boxes and stays open. Enter stores nothing and says
    // there is no racer.
    void anEmptyTableOpensWithEmptyBoxesAndStoresNothing()
    {
        app->close("Form8");
        settle();
        QVERIFY(execSql(db(), "DELETE FROM Sensyu"));
        openForm();
        QCOMPARE(shownTouban(), QString());
        chooseField("lblGen");
        QTest::keyClicks(box("txtGen"), "6.5");
        QTest::keyClick(box("txtGen"), Qt::Key_Return);
        QCOMPARE(column("Gen"), QString());
        QVERIFY(form->isVisible());
        QCOMPARE(notice(), QStringLiteral("選手がいません。保存していません"));
    }

    // Opening Form8 again while it is open returns the same screen, rereads the table from the
    // first racer, and keeps the chosen field and its colour.
    void openingAgainRereadsAndKeepsTheChosenField()
    {
        chooseField("lblGen");
        click(control<QWidget>(form, "datBanLast"));
        QVERIFY(execSql(db(), "UPDATE Sensyu SET Gen = 9.99 WHERE Touban = 3361"));
        QCOMPARE(app->open("Form8"), form);
        QCOMPARE(shownTouban(), QStringLiteral("3361"));
        QCOMPARE(box("txtGen1")->text(), QStringLiteral("9.99"));
        QVERIFY(box("txtGen")->isVisible());
        QCOMPARE(backgroundOf(label("lblGen")), QColor(192, 64, 0));
    }

    // Command2 closes the screen, so the next opening has no field chosen; Command1 ends the
    // program.
    void backClosesTheScreenAndTheNextOpeningStartsAfresh()
    {
        chooseField("lblGen");
        click(control<QPushButton>(form, "Command2"));
        QVERIFY(!app->screen("Form8"));
        settle();
        openForm();
        QVERIFY(!box("txtGen")->isVisible());
        QCOMPARE(backgroundOf(label("lblGen")), colours::lightGreen);
        click(control<QPushButton>(form, "Command1"));
        QVERIFY(app->hasEnded());
    }

    // The racer shown was deleted by another data control, or deleted and a new racer stored under
    // its Id (a table of reusable Ids), after the screen read it. Enter stores nothing, into no
    // racer; the notice says why, and the screen shows the table as stored with the box empty.
    void aRacerGoneFromTheFileTakesNoValue_data()
    {
        // In the first row 3459 is deleted, leaving Gens 4.23 and 5.11, and the screen moves on to
        // 3497. In the second row Ids are reusable, and racer 5000 takes 3497's Id with no Gen,
        // which reads back as NULL.
        QTest::addColumn<bool>("reusableIds");
        QTest::addColumn<int>("shown");    // the racer corrected, which goes
        QTest::addColumn<QString>("then"); // the racer shown after the refusal
        QTest::addColumn<QString>("gens");
        QTest::newRow("deleted, before the last") << false << 3459 << "3497"
                                                  << "4.23,5.11";
        QTest::newRow("another racer under its Id") << true << 3497 << "5000"
                                                    << "4.23,4.27,NULL";
    }
    void aRacerGoneFromTheFileTakesNoValue()
    {
        QFETCH(bool, reusableIds);
        QFETCH(int, shown);
        QFETCH(QString, then);
        QFETCH(QString, gens);
        if (reusableIds) {
            app->close("Form8");
            settle();
            QVERIFY(makeIdsReusable(db()));
            openForm();
        }
        chooseField("lblGen");
        // Steps through the racers until the one to remove is shown, and stops as soon as a check
        // has failed.
        while (shownTouban() != QString::number(shown) && !QTest::currentTestFailed())
            click(control<QWidget>(form, "datBanNext"));
        const QStringList idBefore =
            queryRows(db(), QStringLiteral("SELECT Id FROM Sensyu WHERE Touban = %1").arg(shown));
        if (reusableIds) {
            QVERIFY(replaceRacer(db(), shown, 5000, QStringLiteral("新人")));
            QCOMPARE(queryRows(db(), "SELECT Id FROM Sensyu WHERE Touban = 5000"), idBefore); // the Id is B's now
        } else {
            QVERIFY(execSql(db(), QStringLiteral("DELETE FROM Sensyu WHERE Touban = %1").arg(shown)));
        }
        QTest::keyClicks(box("txtGen"), "6.5");
        QTest::keyClick(box("txtGen"), Qt::Key_Return);
        QCOMPARE(notice(),
                 QStringLiteral("この選手の行は、ほかで消されたか別の選手に変わっています。保存していません"));
        QCOMPARE(queryRows(db(), "SELECT ifnull(Gen, 'NULL') FROM Sensyu ORDER BY Id").join(u','), gens);
        QCOMPARE(shownTouban(), then);
        QCOMPARE(box("txtGen")->text(), QString());
        // When the reused Id's new racer has no Gen, the stored-value box shows empty.
        QCOMPARE(box("txtGen1")->text(), reusableIds ? QString() : QStringLiteral("5.11"));
        QCOMPARE(QApplication::focusWidget(), box("txtGen"));
        // The racer now shown takes what is typed for it.
        QTest::keyClicks(box("txtGen"), "7");
        QTest::keyClick(box("txtGen"), Qt::Key_Return);
        QCOMPARE(notice(), QString());
        QCOMPARE(queryRows(db(), QStringLiteral("SELECT Gen FROM Sensyu WHERE Touban = %1").arg(then)),
                 QStringList{"7.0"});
    }

    // Another program holds a write lock: Enter tells that the file is in use, the racer stays
    // with the typed value in the box, and Enter stores it once the lock is gone.
    void aValueStoppedByAnotherProgramsLockIsToldAsInUse()
    {
        chooseField("lblWT");
        QTest::keyClicks(box("txtWT"), "50");
        {
            // The lock lives only in this block; at its end another program's hold is gone and the
            // same Enter stores 50.
            WriteLock lock(db());
            QVERIFY(lock.held());
            QTest::keyClick(box("txtWT"), Qt::Key_Return);
            QCOMPARE(notice(), QStringLiteral("[Ban.mdb]：ほかのプログラムが使っています。保存していません"));
            QCOMPARE(shownTouban(), QStringLiteral("3361"));
            QCOMPARE(box("txtWT")->text(), QStringLiteral("50"));
            // The stored-value box still shows 52, because the refused store changed nothing.
            QCOMPARE(box("txtWT1")->text(), QStringLiteral("52"));
        }
        QCOMPARE(column("WT"), QStringLiteral("52.0,54.0,52.0"));
        QTest::keyClick(box("txtWT"), Qt::Key_Return);
        QCOMPARE(notice(), QString());
        QCOMPARE(column("WT"), QStringLiteral("50.0,54.0,52.0"));
        QCOMPARE(shownTouban(), QStringLiteral("3459"));
    }

    // Another program holds the file so that it cannot be read as the screen opens: the screen
    // says so with the reason and the way on, which names the label to click, since END holds the
    // focus and Enter there would end the program; Enter in the box stores nothing and says why
    // (never that there is no racer), and once the file is free Enter reads the table and shows
    // the first racer before anything is stored into it.
    void aTableThatCannotBeReadIsToldNeverAsNoRacer()
    {
        app->close("Form8");
        settle();
        // %1 is what could not be done, %2 the database path with native separators, and %3 the
        // way on; the opening and Enter cases fill it differently.
        const QString unread = QStringLiteral("[Ban.mdb]を読めないため、%1（%2）：ほかのプログラムが使っています。"
                                              "そのプログラムを閉じてから、%3");
        // An exclusive transaction on another connection stops the screen from reading the table
        // while it opens.
        HeldDatabase other(db(), "BEGIN EXCLUSIVE");
        QVERIFY(other.held());
        openForm();
        QCOMPARE(notice(),
                 unread.arg(QStringLiteral("選手を表示できません"), QDir::toNativeSeparators(db()),
                            QStringLiteral("訂正したいデータの[ＢＯＸ]をクリックして[ENTER]を押してください")));
        QCOMPARE(QApplication::focusWidget(), control<QWidget>(form, "Command1"));
        QCOMPARE(shownTouban(), QString());
        chooseField("lblGen");
        QTest::keyClicks(box("txtGen"), "6.6");
        QTest::keyClick(box("txtGen"), Qt::Key_Return);
        QCOMPARE(notice(), unread.arg(QStringLiteral("保存していません"), QDir::toNativeSeparators(db()),
                                      QStringLiteral("もう一度[ENTER]を押してください")));
        QCOMPARE(box("txtGen")->text(), QStringLiteral("6.6"));

        other.release();
        // Once the table is free, the first Enter only reads it and shows the first racer, keeping
        // "6.6" unstored; the second Enter stores it and moves on.
        QTest::keyClick(box("txtGen"), Qt::Key_Return);
        QCOMPARE(notice(),
                 QStringLiteral("選手を読み込みました。保存していません。値を確かめてから[ENTER]を押してください"));
        QCOMPARE(shownTouban(), QStringLiteral("3361"));
        QCOMPARE(box("txtGen1")->text(), QStringLiteral("4.23"));
        QCOMPARE(box("txtGen")->text(), QStringLiteral("6.6"));
        QCOMPARE(column("Gen"), QStringLiteral("4.23,4.27,5.11"));
        QTest::keyClick(box("txtGen"), Qt::Key_Return);
        QCOMPARE(notice(), QString());
        QCOMPARE(column("Gen"), QStringLiteral("6.6,4.27,5.11"));
        QCOMPARE(shownTouban(), QStringLiteral("3459"));
    }

    // The racers shown stay when the table cannot be read on coming back in front, and the
    // notice says that they are the ones read before; a later read that succeeds takes it away.
    void backInFrontUnderALockItKeepsTheRacersReadBefore()
    {
        QVERIFY(rig->openMain());
        App::present(form);
        QVERIFY(QTest::qWaitForWindowActive(form));
        QTest::mouseClick(control<QWidget>(form, "datBanNext"), Qt::LeftButton);
        QCOMPARE(shownTouban(), QStringLiteral("3459"));
        // Moves the focus to Form2 and presents the correction screen again, waiting for each to
        // become active, which makes the screen reread the table.
        auto comeBack = [this] {
            App::focus(control<QWidget>(app->screen("Form2"), "Command1"));
            QVERIFY(QTest::qWaitForWindowActive(app->screen("Form2")));
            App::present(form);
            QVERIFY(QTest::qWaitForWindowActive(form));
        };
        {
            HeldDatabase other(db(), "BEGIN EXCLUSIVE");
            QVERIFY(other.held());
            comeBack();
            QCOMPARE(notice(), QStringLiteral("[Ban.mdb]を読めないため、読み直せませんでした。前に読んだ選手を表示して"
                                              "います（%1）：ほかのプログラムが使っています")
                                   .arg(QDir::toNativeSeparators(db())));
            QCOMPARE(shownTouban(), QStringLiteral("3459"));
            QCOMPARE(box("txtNamae")->text(), QStringLiteral("中野和裕"));
        }
        // The lock ends with its block; this update then shows on the next return, and the
        // successful reread clears the notice.
        QVERIFY(execSql(db(), "UPDATE Sensyu SET Namae = '中野' WHERE Touban = 3459"));
        comeBack();
        QCOMPARE(notice(), QString());
        QCOMPARE(shownTouban(), QStringLiteral("3459"));
        QCOMPARE(box("txtNamae")->text(), QStringLiteral("中野"));
    }

    // The notice has the room to be read at its own size, a path in it aside, in a place where it
    // hides no control.
    void theNoticeIsReadAtItsOwnSize_data()
    {
        QTest::addColumn<bool>("held");
        QTest::newRow("the table cannot be read") << true;
        QTest::newRow("the last racer has its value") << false;
    }
    void theNoticeIsReadAtItsOwnSize()
    {
        QFETCH(bool, held);
        app->close("Form8");
        settle();
        // optional keeps the exclusive hold alive for the whole test when held is true, and holds
        // nothing otherwise.
        std::optional<HeldDatabase> other;
        if (held)
            QVERIFY(other.emplace(db(), "BEGIN EXCLUSIVE").held());
        openForm();
        if (!held) {
            QTest::mouseClick(control<QWidget>(form, "datBanLast"), Qt::LeftButton);
            chooseField("lblGen");
            QTest::keyClicks(box("txtGen"), "6.6");
            QTest::keyClick(box("txtGen"), Qt::Key_Return);
            // The first Enter stores into the last racer; the second is refused with the
            // already-stored notice.
            QTest::keyClick(box("txtGen"), Qt::Key_Return);
            QCOMPARE(notice(), QStringLiteral("最後の選手は保存済みです。[三角マーク]で選手を選んでください"));
        }
        auto* label = control<FitLabel>(form, "lblNotice");
        QVERIFY(label->isVisible());
        // noticeRoomFault returns an empty string when the notice fits; otherwise its text is
        // printed with the failure.
        const QString fault = noticeRoomFault(label, 12);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        // Only the notice without a path is required to keep the 12-point size.
        if (!held)
            QCOMPARE(label->font().pointSizeF(), 12.0);
        QVERIFY(form->rect().contains(label->geometry()));
        // The notice must lie inside the screen and overlap none of these controls.
        for (const char* name : {"Command1", "Command2", "lbl1", "lblMotor", "lblBoat", "txtGen", "txtGen1"})
            QVERIFY2(!label->geometry().intersects(control<QWidget>(form, name)->geometry()), name);
    }
};

QTEST_MAIN(CorrectionScreenTest)
#include "correction_screen_test.moc"
