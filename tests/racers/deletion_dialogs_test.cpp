/*
 * Drives the two deletion dialogs over the Sensyu racer table in SQLite: Form20 deletes the racer
 * MAIN shows, Form21 empties the table. Each case builds a fresh RacerScreensRig in init, fills
 * the table with insertRacer and rereads MAIN's record set so it sees the rows, then opens a
 * dialog through App and answers YES or NO by key or click. Results are read back from the
 * database file with queryRows. Failures are checked on the Form32 notice registered in init,
 * together with the platform's beep counter.
 */
#include "racer_list_fixture.h"

#include "common/screens/notice.h"
#include "support/sensyu_shapes.h"

#include <QtTest>

class DeletionDialogsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<RacerScreensRig> rig;
    // These raw pointers point into the rig, which owns the platform, the app and the main screen;
    // init sets them again for each case.
    TestPlatform* platform = nullptr;
    App* app = nullptr;
    FakeMainScreen* main = nullptr;

    QString db() const { return rig->db(); }
    // The Touban of every stored row in insertion order, read straight from the file rather than
    // through MAIN.
    QStringList stored() const { return queryRows(db(), "SELECT Touban FROM Sensyu ORDER BY Id"); }

    // Returns null when App gives no screen or the window never becomes active, so keyboard cases
    // never send keys to the wrong window.
    Screen* openDialog(const QString& name)
    {
        Screen* s = app->open(name);
        if (s && !QTest::qWaitForWindowActive(s))
            return nullptr;
        return s;
    }

    // Racers get Touban 1001 up to 1000 plus rows; for 3 rows that is 1001, 1002 and 1003. The
    // reread is needed because MAIN read the table before these inserts.
    void startWith(int rows)
    {
        for (int i = 1; i <= rows; ++i)
            QVERIFY(insertRacer(db(), 1000 + i, QStringLiteral("選手%1").arg(i)));
        main->recordSet.reread();
    }

private slots:
    void init()
    {
        rig = std::make_unique<RacerScreensRig>();
        platform = &rig->platform;
        app = &rig->app;
        // Form32 is registered as a plain Notice so failure cases can look it up by name; when no
        // such screen exists afterwards, no failure was reported.
        app->registerScreen(QStringLiteral("Form32"),
                            [](App& a) { return new Notice(a, QStringLiteral("Form32"), QString()); });
        main = rig->openMain();
        QVERIFY(main);
    }
    void cleanup()
    {
        // Destroying the rig and then settling lets pending events and deletions run before the
        // next case starts.
        rig.reset();
        settle();
    }

    // Both dialogs share one layout and differ only in Label5's text and background.
    void bothShareTheLayout_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("label5");
        QTest::addColumn<QColor>("label5Background");
        QTest::newRow("Form20") << "Form20"
                                << "　表示データをひとつ削除します" << colours::darkOrange;
        QTest::newRow("Form21") << "Form21"
                                << "全てをクリアー" << colours::red;
    }
    void bothShareTheLayout()
    {
        QFETCH(QString, form);
        QFETCH(QString, label5);
        QFETCH(QColor, label5Background);
        Screen* s = openDialog(form);
        QVERIFY(s);
        QCOMPARE(backgroundOf(s), colours::blue);
        QCOMPARE(control<QLabel>(s, "Label3")->text(), QStringLiteral("データ をクリア は YESをクリック"));
        QCOMPARE(textColourOf(control<QLabel>(s, "Label3")), colours::red);
        QCOMPARE(control<QLabel>(s, "Label4")->text(), QStringLiteral("中止は NOをクリック"));
        QCOMPARE(control<QLabel>(s, "Label5")->text(), label5);
        QCOMPARE(backgroundOf(control<QLabel>(s, "Label5")), label5Background);
        QCOMPARE(textColourOf(control<QLabel>(s, "Label5")), colours::yellow);
        QCOMPARE(backgroundOf(control<QLabel>(s, "Label1")), colours::red);
        QCOMPARE(backgroundOf(control<QLabel>(s, "Label2")), colours::green);
        QCOMPARE(control<QPushButton>(s, "Command1")->text(), QStringLiteral("YES(&Y)"));
        QCOMPARE(control<QPushButton>(s, "Command2")->text(), QStringLiteral("NO(&N)"));
        // YES starts with the focus, which is what lets a bare Return confirm at once.
        QCOMPARE(QApplication::focusWidget(), control<QPushButton>(s, "Command1"));
    }

    void form21HasNoTitleBarAndNoTaskBarEntry()
    {
        Screen* s = openDialog("Form21");
        QVERIFY(s->windowFlags() & Qt::FramelessWindowHint);
        // Masking the window type isolates Qt::Tool, which keeps Form21 off the task bar; Form20
        // instead keeps a title and drops the maximize and minimize buttons.
        QCOMPARE(s->windowFlags() & Qt::WindowType_Mask, Qt::Tool);
        Screen* one = openDialog("Form20");
        QCOMPARE(one->windowTitle(), QStringLiteral("ひとつ削除"));
        QVERIFY(!(one->windowFlags() & (Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint)));
    }

    void enterRightAfterOpeningDeletesTheShownRacer()
    {
        startWith(3);
        // Index 1 is the second racer, 1002, so 1001 and 1003 remain.
        main->recordSet.moveTo(1);
        Screen* s = openDialog("Form20");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(stored(), (QStringList{"1001", "1003"}));
        QCOMPARE(main->shownTouban(), QStringLiteral("1001")); // main shows its first racer
        QVERIFY(!s->isVisible());
        QVERIFY(app->screen("Form20")); // hidden, not closed
    }

    void noKeepsEveryRowAndOpeningAgainShowsTheSameDialog()
    {
        startWith(2);
        Screen* s = openDialog("Form20");
        click(control<QPushButton>(s, "Command2"));
        QVERIFY(!s->isVisible());
        QCOMPARE(stored(), (QStringList{"1001", "1002"}));
        // Opening again returns the same instance rather than building a new dialog.
        QCOMPARE(openDialog("Form20"), s);
        QVERIFY(s->isVisible());
    }

    void deletingTheOnlyRowLeavesMainWithoutARow()
    {
        startWith(1);
        Screen* s = openDialog("Form20");
        click(control<QPushButton>(s, "Command1"));
        QCOMPARE(stored(), QStringList());
        // With no rows left MAIN has no current row and shows an empty Touban.
        QVERIFY(!main->recordSet.hasCurrent());
        QCOMPARE(main->shownTouban(), QString());
    }

    void deletingWhenMainShowsNoRowDeletesNothing()
    {
        startWith(2);
        // Moving past the last row leaves MAIN without a current row; YES must then delete nothing
        // and still hide the dialog.
        main->recordSet.moveLast();
        main->recordSet.moveNext(); // past the last row
        Screen* s = openDialog("Form20");
        click(control<QPushButton>(s, "Command1"));
        QCOMPARE(stored(), (QStringList{"1001", "1002"}));
        QVERIFY(!s->isVisible());
    }

    void deletingANewRowBeingTypedOnMainStoresNothing()
    {
        startWith(1);
        // The new row exists only in MAIN's record set: YES drops it, nothing reaches the file,
        // and MAIN returns to the stored racer 1001.
        main->recordSet.addNew();
        main->recordSet.setField(u"Touban", "2222");
        Screen* s = openDialog("Form20");
        click(control<QPushButton>(s, "Command1"));
        QCOMPARE(stored(), QStringList{"1001"});
        QCOMPARE(main->shownTouban(), QStringLiteral("1001"));
    }

    void yesOnForm21EmptiesTheTable_data()
    {
        QTest::addColumn<int>("rows");
        // Zero rows checks that YES on an already empty table still succeeds and leaves MAIN at
        // end of file.
        QTest::newRow("64 rows") << 64;
        QTest::newRow("empty table") << 0;
    }
    void yesOnForm21EmptiesTheTable()
    {
        QFETCH(int, rows);
        startWith(rows);
        Screen* s = openDialog("Form21");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(stored(), QStringList());
        QVERIFY(main->recordSet.isEof());
        QVERIFY(!s->isVisible());
    }

    void noOnForm21KeepsTheTable()
    {
        startWith(3);
        Screen* s = openDialog("Form21");
        click(control<QPushButton>(s, "Command2"));
        QCOMPARE(stored().size(), 3);
        QVERIFY(!s->isVisible());
    }

    // YES empties the file's table, also of the racers another program stored after MAIN read it.
    void yesOnForm21DeletesWhatAnotherProgramAddedToo()
    {
        startWith(3);
        // Inserted without a reread, so MAIN never held this row; the delete must act on the file
        // itself.
        QVERIFY(insertRacer(db(), 4999, QStringLiteral("他")));
        Screen* s = openDialog("Form21");
        click(control<QPushButton>(s, "Command1"));
        QCOMPARE(stored(), QStringList());
        QVERIFY(main->recordSet.isEof());
        // No Form32 screen exists, so no failure was reported.
        QVERIFY(!app->screen("Form32"));
    }

    // Another program holds a write lock: YES deletes no row, hides the dialog and tells why on
    // Form32, with its beep; MAIN shows the table as it is.
    void yesOnForm21UnderALockDeletesNothingAndTells()
    {
        startWith(46);
        sqlite3* other = nullptr;
        // A second connection opened with BEGIN IMMEDIATE takes the write lock before the dialog
        // opens, so the delete meets it.
        QCOMPARE(sqlite3_open_v2(db().toUtf8().constData(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        QCOMPARE(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        Screen* s = openDialog("Form21");
        // The count is taken just before the click so only a beep caused by YES makes it grow.
        const int beeps = platform->beeps;
        click(control<QPushButton>(s, "Command1"));
        // The lock is released only after the click, and the connection closed, so stored() can
        // then read the untouched file.
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        QVERIFY(!s->isVisible());
        QCOMPARE(stored().size(), 46);
        Screen* notice = app->screen("Form32");
        QVERIFY(notice && notice->isVisible());
        QCOMPARE(
            control<QLabel>(notice, "Label1")->text(),
            QStringLiteral(
                "全部削除できませんでした。選手の表は変わっていません。[Ban.mdb]：ほかのプログラムが使っています"));
        QVERIFY(platform->beeps > beeps);
        // MAIN still holds all 46 rows and a current one, as if no delete had been tried.
        QCOMPARE(main->recordSet.rowCount(), 46);
        QVERIFY(main->recordSet.hasCurrent());
    }

    // YES on a table that the import and the sort refuse (of another shape, or one that refuses a
    // delete) deletes nothing: Form32 tells why, with its beep, and the 45 racers stay.
    void yesOnForm21RefusesWhatTheImportAndTheSortRefuse_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("why");
        // Every refused shape expects the same reason; refusing tables join only when they refuse
        // a delete, each with its own reported text inside the parentheses.
        for (const auto& [name, script] : sensyu_shapes::refused())
            QTest::newRow(name) << script << QStringLiteral("[Sensyu]の表の形が違います");
        for (const sensyu_shapes::Refusing& t : sensyu_shapes::refusingRows()) {
            if (t.deleteAll)
                QTest::newRow(t.name) << t.script << "[Sensyu]の表が変更を受け付けません（" + t.said + "）";
        }
    }
    void yesOnForm21RefusesWhatTheImportAndTheSortRefuse()
    {
        QFETCH(QString, script);
        QFETCH(QString, why);
        QVERIFY(execSql(db(), script));
        // The snapshot holds whole rows, so a change to any column is caught; each script must
        // leave exactly 45 racers.
        const QStringList before = queryRows(db(), "SELECT * FROM Sensyu ORDER BY Touban");
        QCOMPARE(before.size(), 45);
        // MAIN rereads because the script rebuilt the table after MAIN had read it.
        main->recordSet.reread();
        Screen* s = openDialog("Form21");
        QVERIFY(s);
        const int beeps = platform->beeps;
        click(control<QPushButton>(s, "Command1"));
        QVERIFY(!s->isVisible());
        QCOMPARE(queryRows(db(), "SELECT * FROM Sensyu ORDER BY Touban"), before);
        Screen* notice = app->screen("Form32");
        QVERIFY(notice && notice->isVisible());
        QCOMPARE(control<QLabel>(notice, "Label1")->text(),
                 "全部削除できませんでした。選手の表は変わっていません。[Ban.mdb]：" + why);
        QVERIFY(platform->beeps > beeps);
        QCOMPARE(main->recordSet.rowCount(), 45);
    }

    // The tables that refuse only the import's or the sort's rows are emptied as ever.
    void yesOnForm21EmptiesATableThatRefusesOnlyNewRows_data()
    {
        QTest::addColumn<QString>("script");
        // Only the refusing tables whose delete goes through are used here, the complement of the
        // previous data set.
        for (const sensyu_shapes::Refusing& t : sensyu_shapes::refusingRows()) {
            if (!t.deleteAll)
                QTest::newRow(t.name) << t.script;
        }
    }
    void yesOnForm21EmptiesATableThatRefusesOnlyNewRows()
    {
        QFETCH(QString, script);
        QVERIFY(execSql(db(), script));
        main->recordSet.reread();
        Screen* s = openDialog("Form21");
        QVERIFY(s);
        click(control<QPushButton>(s, "Command1"));
        QCOMPARE(stored(), QStringList());
        // Emptying such a table reports nothing, so no Form32 screen is ever created.
        QVERIFY(!app->screen("Form32"));
    }
};

QTEST_MAIN(DeletionDialogsTest)
#include "deletion_dialogs_test.moc"
