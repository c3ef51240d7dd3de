// MAIN and its dialogs while another program holds Ban.mdb: a read that fails is told and the
// rows read last stay shown, a refused deletion is told on Form32, and the dialogs go with MAIN.

#include "main_screen_fixture.h"

#include "common/paths.h"
#include "support/held_database.h"
#include "support/real_cards.h"

#include <QToolButton>
#include <QtTest>

class MainScreenHeldFileTest : public QObject {
    Q_OBJECT
    std::unique_ptr<MainScreenRig> rig;
    Screen* main = nullptr;

    QLabel* notice() const { return control<QLabel>(main, "lblNotice"); }
    RecordSet& rows() const { return *rig->app.mainRecordSet(); }
    QString shown() const { return boxOf(main, "txtTouban")->text(); }
    int stored() const { return queryRows(rig->db(), "SELECT Touban FROM Sensyu").size(); }
    void openOn(const QList<int>& racers)
    {
        QVERIFY(rig->insert(racers));
        rig->app.open("Form11");
        rig->app.hide("Form11");
        main = rig->openMain();
        QVERIFY(main);
    }
    // A confirmation opened from its button on MAIN, answered YES.
    Screen* confirm(const char* button, const QString& form)
    {
        click(control<QWidget>(main, QLatin1String(button)));
        Screen* dialog = rig->app.screen(form);
        if (!dialog || !QTest::qWaitForWindowActive(dialog))
            return nullptr;
        click(control<QWidget>(dialog, "Command1"));
        return dialog;
    }
    // The correction screen opened from MAIN and closed again: MAIN is back in front.
    void backFromCorrection()
    {
        click(control<QWidget>(main, "cmdTeisei"));
        Screen* form8 = rig->standIn("Form8");
        QVERIFY(form8 && QTest::qWaitForWindowActive(form8));
        rig->app.close("Form8");
        QVERIFY(QTest::qWaitForWindowActive(main));
    }
    QString tableUnchangedText() const
    {
        Screen* told = rig->app.screen("Form32");
        return told && told->isVisible() ? control<QLabel>(told, "Label1")->text() : QString();
    }

private slots:
    void init() { rig = std::make_unique<MainScreenRig>(); }
    void cleanup()
    {
        rig.reset();
        settle();
    }

    // Back from the correction screen while the file cannot be read: MAIN keeps the rows it read
    // and its racer, and tells why on lblNotice; once the file can be read again it reads the
    // table and the notice goes.
    void backFromCorrectionUnderAnExclusiveLockKeepsTheRows()
    {
        openOn({1111, 2222, 3333});
        click(control<QToolButton>(main, "datBanNext"));
        QCOMPARE(shown(), QStringLiteral("2222"));
        auto other = std::make_unique<HeldDatabase>(rig->db(), "BEGIN EXCLUSIVE");
        QVERIFY(other->held());
        QVERIFY(other->exec("INSERT INTO Sensyu (Touban, Namae) VALUES (4444, 'n4444')"));
        backFromCorrection();
        QTRY_VERIFY(notice()->isVisible());
        QCOMPARE(notice()->text(),
                 QStringLiteral("[Ban.mdb]を読めないため、表を読み直せませんでした（%1）：ほかのプログラムが"
                                "使っています。前に読んだ表を表示しています")
                     .arg(Paths::shown(rig->db())));
        const QRect room = notice()->contentsRect();
        const QRect need = QFontMetrics(notice()->font())
                               .boundingRect(room, int(notice()->alignment()) | Qt::TextWordWrap, notice()->text());
        QVERIFY(need.width() <= room.width() && need.height() <= room.height());
        QCOMPARE(rig->platform.beeps, 1);
        QCOMPARE(rows().rowCount(), 3);
        QCOMPARE(shown(), QStringLiteral("2222"));
        QCOMPARE(boxOf(main, "txtNamae")->text(), QStringLiteral("n2222"));
        // Moving on among the rows held keeps the notice: they are still the rows read before.
        click(control<QToolButton>(main, "datBanNext"));
        QCOMPARE(shown(), QStringLiteral("3333"));
        QVERIFY(notice()->isVisible());
        // Back in front again while the file is still held: the notice stays, told once.
        backFromCorrection();
        QVERIFY(notice()->isVisible());
        QCOMPARE(rig->platform.beeps, 1);
        QCOMPARE(shown(), QStringLiteral("3333"));

        QVERIFY(other->release(true));
        other.reset();
        backFromCorrection();
        QTRY_COMPARE(rows().rowCount(), 4);
        QVERIFY(!notice()->isVisible());
        QCOMPARE(shown(), QStringLiteral("3333"));
    }

    // The other program lets go without changing the file (its transaction rolled back, or
    // committed with nothing written): MAIN, brought back as a user does, finds the file readable
    // and holding the rows it shows, so the red notice that it shows the rows read before goes.
    void noticeGoesOnceTheFileIsReadAgain_data()
    {
        QTest::addColumn<bool>("commit");
        QTest::addColumn<QString>("how");
        for (const bool commit : {false, true}) {
            for (const QString how : {"correction screen", "venue caption", "racer list", "search"})
                QTest::newRow(qPrintable((commit ? "committed, " : "rolled back, ") + how)) << commit << how;
        }
    }
    void noticeGoesOnceTheFileIsReadAgain()
    {
        QFETCH(bool, commit);
        QFETCH(QString, how);
        openOn({1111, 2222, 3333});
        click(control<QToolButton>(main, "datBanNext"));
        auto other = std::make_unique<HeldDatabase>(rig->db(), "BEGIN EXCLUSIVE");
        QVERIFY(other->held());
        backFromCorrection();
        QTRY_VERIFY(notice()->isVisible());
        QVERIFY(notice()->text().endsWith(QStringLiteral("前に読んだ表を表示しています")));
        QCOMPARE(rig->platform.beeps, 1);

        QVERIFY(other->release(commit));
        other.reset();
        if (how == "correction screen") {
            backFromCorrection();
        } else if (how == "search") {
            click(control<QWidget>(main, "cmdFind"));
            Screen* search = rig->app.screen("Form4");
            QVERIFY(search && QTest::qWaitForWindowActive(search));
            QTest::keyClicks(QApplication::focusWidget(), "2222");
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        } else if (how == "racer list") {
            click(control<QWidget>(main, "cmdItiran"));
            Screen* list = rig->app.screen("DispList");
            QVERIFY(list && QTest::qWaitForWindowActive(list));
            click(control<QWidget>(list, "Command2"));
            QVERIFY(QTest::qWaitForWindowActive(main));
        } else {
            click(control<QWidget>(main, "lblRaceBA"));
            QVERIFY(!main->isVisible());
            main = rig->openMain(); // the venue clicked on the map
        }
        settle();
        QVERIFY(!notice()->isVisible());
        QCOMPARE(rows().rowCount(), 3);
        if (how != "venue caption") // opened again, MAIN shows the row it stood on or its first
            QCOMPARE(shown(), QStringLiteral("2222"));
        QCOMPARE(rig->platform.beeps, 1);
        // Held again, the failed read is told again.
        other = std::make_unique<HeldDatabase>(rig->db(), "BEGIN EXCLUSIVE");
        QVERIFY(other->held());
        backFromCorrection();
        QTRY_VERIFY(notice()->isVisible());
        QCOMPARE(rig->platform.beeps, 2);
    }

    // MAIN opened while another program holds the file waits for it once, not again when it is
    // shown and activated, tells once why it shows no racer, and reads the table on its next return.
    void openedUnderAnExclusiveLockWaitsOnce()
    {
        QVERIFY(rig->insert({1111, 2222}));
        rig->app.open("Form11");
        rig->app.hide("Form11");
        auto other = std::make_unique<HeldDatabase>(rig->db(), "BEGIN EXCLUSIVE");
        QVERIFY(other->held());
        main = rig->openMain();
        QVERIFY(main);
        settle();
        QCOMPARE(rows().lockWaits(), 1);
        QCOMPARE(rows().rowCount(), 0);
        QCOMPARE(notice()->text(),
                 QStringLiteral("[Ban.mdb]を読めないため、選手を表示できません（%1）：ほかのプログラムが"
                                "使っています")
                     .arg(Paths::shown(rig->db())));
        QCOMPARE(rig->platform.beeps, 1);
        other.reset();
        backFromCorrection();
        QTRY_COMPARE(rows().rowCount(), 2);
        QVERIFY(!notice()->isVisible());
    }

    // Delete-all refused: Form32 tells it, and MAIN keeps showing the rows, the last one current,
    // rather than empty boxes.
    void refusedDeleteAllKeepsTheRowsShown_data()
    {
        QTest::addColumn<QByteArray>("hold");
        QTest::newRow("write lock") << QByteArray("BEGIN IMMEDIATE");
        QTest::newRow("exclusive lock") << QByteArray("BEGIN EXCLUSIVE");
    }
    void refusedDeleteAllKeepsTheRowsShown()
    {
        QFETCH(QByteArray, hold);
        QList<int> racers;
        for (int i = 1; i <= 45; ++i)
            racers << 1000 + i;
        openOn(racers);
        HeldDatabase other(rig->db(), hold.constData());
        QVERIFY(other.held());
        const int beeps = rig->platform.beeps;
        Screen* dialog = confirm("Command2", "Form21");
        QVERIFY(dialog);
        QVERIFY(!dialog->isVisible());
        QCOMPARE(
            tableUnchangedText(),
            QStringLiteral(
                "全部削除できませんでした。選手の表は変わっていません。[Ban.mdb]：ほかのプログラムが使っています"));
        QCOMPARE(rig->platform.beeps, beeps + 1);
        QCOMPARE(rows().rowCount(), 45);
        QCOMPARE(shown(), QStringLiteral("1045"));
        QCOMPARE(boxOf(main, "txtNamae")->text(), QStringLiteral("n1045"));
        other.release();
        QCOMPARE(stored(), 45);
    }

    // The import or the sort refused while another program holds the file: Form32 tells it, and
    // MAIN keeps showing the rows it read, the last one current, rather than empty boxes.
    void refusedImportOrSortKeepsTheRowsShown_data()
    {
        QTest::addColumn<QByteArray>("button");
        QTest::addColumn<QByteArray>("hold");
        QTest::addColumn<QString>("told");
        const QString held = QStringLiteral("[Ban.mdb]：ほかのプログラムが使っています");
        for (const char* hold : {"BEGIN IMMEDIATE", "BEGIN EXCLUSIVE"}) {
            QTest::newRow(qPrintable(QStringLiteral("import, %1").arg(hold)))
                << QByteArray("Command1") << QByteArray(hold) << held;
            QTest::newRow(qPrintable(QStringLiteral("sort, %1").arg(hold)))
                << QByteArray("Command3") << QByteArray(hold) << held;
        }
    }
    void refusedImportOrSortKeepsTheRowsShown()
    {
        QFETCH(QByteArray, button);
        QFETCH(QByteArray, hold);
        QFETCH(QString, told);
        QVERIFY(rig->root.write("ZiZeziZedo/Ban.txt", readFileBytes(handMadeCardPath("full_venue.txt"))));
        openOn({3333, 1111, 2222});
        HeldDatabase other(rig->db(), hold.constData());
        QVERIFY(other.held());
        click(control<QWidget>(main, QLatin1String(button)));
        QTRY_VERIFY(tableUnchangedText().endsWith(told));
        QCOMPARE(rows().rowCount(), 3);
        QCOMPARE(shown(), QStringLiteral("2222"));
        QCOMPARE(boxOf(main, "txtNamae")->text(), QStringLiteral("n2222"));
        other.release();
        QCOMPARE(queryRows(rig->db(), "SELECT Touban FROM Sensyu ORDER BY Id"), QStringList({"3333", "1111", "2222"}));
    }

    // The deletion of the shown racer refused: Form32 tells it with a beep, the dialog hides, and
    // the racer stays in the file and on MAIN.
    void refusedDeletionOfOneRacerIsTold_data()
    {
        QTest::addColumn<QByteArray>("hold");
        QTest::newRow("write lock") << QByteArray("BEGIN IMMEDIATE");
        QTest::newRow("exclusive lock") << QByteArray("BEGIN EXCLUSIVE");
    }
    void refusedDeletionOfOneRacerIsTold()
    {
        QFETCH(QByteArray, hold);
        openOn({1111, 2222, 3333});
        click(control<QToolButton>(main, "datBanNext"));
        HeldDatabase other(rig->db(), hold.constData());
        QVERIFY(other.held());
        const int beeps = rig->platform.beeps;
        Screen* dialog = confirm("cmdDelete", "Form20");
        QVERIFY(dialog);
        QVERIFY(!dialog->isVisible());
        QCOMPARE(
            tableUnchangedText(),
            QStringLiteral("この選手を削除できませんでした。選手の表は変わっていません。[Ban.mdb]：ほかのプログラムが"
                           "使っています"));
        QCOMPARE(rig->platform.beeps, beeps + 1);
        QCOMPARE(rows().rowCount(), 3);
        QCOMPARE(shown(), QStringLiteral("2222"));
        other.release();
        QCOMPARE(stored(), 3);
        // With the file free again the same YES deletes the racer, and MAIN shows its first one.
        QVERIFY(confirm("cmdDelete", "Form20"));
        QCOMPARE(queryRows(rig->db(), "SELECT Touban FROM Sensyu ORDER BY Id"), (QStringList{"1111", "3333"}));
        QCOMPARE(shown(), QStringLiteral("1111"));
    }

    // A dialog of MAIN goes with MAIN: by 戻る, closed by another screen (the save screen's
    // set-up), or hidden by the venue caption. Opened again with MAIN, it works on the new MAIN.
    void dialogsGoWithMain_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("how");
        const QList<std::pair<QString, QString>> dialogs{
            {"Form4", "cmdFind"}, {"Form20", "cmdDelete"}, {"Form21", "Command2"}};
        for (const auto& [dialog, button] : dialogs) {
            for (const QString how : {"戻る", "closed", "venue caption"})
                QTest::newRow(qPrintable(dialog + u' ' + how)) << dialog << button << how;
        }
    }
    void dialogsGoWithMain()
    {
        QFETCH(QString, dialog);
        QFETCH(QString, button);
        QFETCH(QString, how);
        openOn({1111, 2222});
        click(control<QWidget>(main, button));
        QVERIFY(rig->app.screen(dialog) && rig->app.screen(dialog)->isVisible());
        if (how == "戻る")
            click(control<QWidget>(main, "Command4"));
        else if (how == "closed")
            rig->app.close("Form2");
        else
            click(control<QWidget>(main, "lblRaceBA"));
        settle();
        QVERIFY(!rig->app.screen(dialog));
        QCOMPARE(rig->standIn("Form11")->isVisible(), how != "closed");
        QCOMPARE(stored(), 2);
        main = rig->openMain();
        click(control<QWidget>(main, button));
        Screen* again = rig->app.screen(dialog);
        QVERIFY(again && QTest::qWaitForWindowActive(again));
        if (dialog == "Form4") {
            QTest::keyClicks(QApplication::focusWidget(), "2222");
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QCOMPARE(shown(), QStringLiteral("2222"));
        } else {
            click(control<QWidget>(again, "Command1"));
            QCOMPARE(stored(), dialog == "Form20" ? 1 : 0);
        }
        QVERIFY(!again->isVisible());
    }

    // A confirmation answered after MAIN is gone deletes nothing and closes.
    void aConfirmationWithoutMainClosesAndDeletesNothing_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::newRow("Form20") << "Form20";
        QTest::newRow("Form21") << "Form21";
    }
    void aConfirmationWithoutMainClosesAndDeletesNothing()
    {
        QFETCH(QString, dialog);
        QVERIFY(rig->insert({1111}));
        Screen* s = rig->app.open(dialog);
        QVERIFY(s && QTest::qWaitForWindowActive(s));
        QVERIFY(!rig->app.mainRecordSet());
        click(control<QWidget>(s, "Command1"));
        settle();
        QVERIFY(!rig->app.screen(dialog));
        QCOMPARE(stored(), 1);
        QCOMPARE(rig->platform.beeps, 0);
    }
};

QTEST_MAIN(MainScreenHeldFileTest)
#include "main_screen_held_file_test.moc"
