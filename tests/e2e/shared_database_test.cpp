// Ban.mdb held by another program through the screens: a second SQLite connection (or a sqlite3
// shell) holds a write lock, spills an open transaction into the file, or dies in the middle of
// one, while the restore, the save, the import and the sort run. Every file must be its old or
// its new self afterwards, and every failure must be told.

#include "app/all_screens.h"
#include "app/app.h"
#include "common/screens/screen.h"
#include "db/record_set.h"
#include "support/test_support.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTableView>
#include <QThread>
#include <QtTest>

#include <sqlite3.h>

#include <atomic>
#include <memory>
#include <thread>
#include <utility>

namespace {

constexpr int kShortWaitMs = 200;
const QString kDay = QStringLiteral("ZiZeziZedo/Kiryu(01)/レース24.05.20");
const QStringList kOld{QStringLiteral("4001|今日一"), QStringLiteral("4002|今日二")};
const QStringList kSaved{QStringLiteral("3001|保存一")};

// A second connection to the file, as another program would hold it.
class OtherProgram {
public:
    explicit OtherProgram(const QString& path)
    {
        sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
    }
    ~OtherProgram() { sqlite3_close(m_db); }
    int exec(const char* sql) { return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr); }
    QStringList rows(const char* sql)
    {
        QStringList out;
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr) != SQLITE_OK)
            return {QStringLiteral("<bad query>")};
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            QStringList cells;
            for (int c = 0; c < sqlite3_column_count(stmt); ++c)
                cells << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)));
            out << cells.join(u'|');
        }
        sqlite3_finalize(stmt);
        return out;
    }

private:
    sqlite3* m_db = nullptr;
};

QStringList racers(const QString& db)
{
    return queryRows(db, QStringLiteral("SELECT Touban, Namae FROM Sensyu ORDER BY Id"));
}
QString integrity(const QString& db)
{
    return queryRows(db, QStringLiteral("PRAGMA integrity_check")).join(u'\n');
}

// The data root of a race day with two racers, the card of venue 01, and a saved day of one racer.
bool prepareRoot(const TempRoot& root)
{
    const QByteArray card = readFileBytes(QStringLiteral(TEST_DATA_DIR "/cards/full_venue.txt"));
    return root.installDatabase() &&
           execSql(root.file("Ban.mdb"),
                   QStringLiteral("INSERT INTO Sensyu (Touban, Namae) VALUES (4001, '今日一'), (4002, '今日二')")) &&
           root.installDatabase(kDay + QStringLiteral("/Ban.mdb")) &&
           execSql(root.file(kDay + QStringLiteral("/Ban.mdb")),
                   QStringLiteral("INSERT INTO Sensyu (Touban, Namae) VALUES (3001, '保存一')")) &&
           root.write(QStringLiteral("Nouriyoku.Text"), QByteArray(8960, 'o')) &&
           root.write(kDay + QStringLiteral("/Nouriyoku.Text"), QByteArray(8960, 's')) &&
           root.write(QStringLiteral("Ban10.csv"), "4001\r\n\r\n") &&
           root.write(QStringLiteral("ZiZeziZedo/Ban.txt"), card);
}

// A transaction of many large rows, more than the page cache holds, so its pages are written into
// the file before it commits.
const char* const kSpill = "PRAGMA cache_size = 10; BEGIN IMMEDIATE; "
                           "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 3000) "
                           "INSERT INTO Sensyu (Touban, Namae) SELECT 10000 + x, hex(randomblob(500)) FROM n;";

// Makes Ban.mdb unreadable in one of the ways a race day meets: another program holds it with an
// exclusive lock (which it keeps after a write), or the file is missing, is no database or lacks
// Sensyu. The program that holds the lock is handed back.
bool makeUnreadable(const TempRoot& root, const QString& how, OtherProgram*& holder)
{
    const QString db = root.file("Ban.mdb");
    if (how == QStringLiteral("locked")) {
        holder = new OtherProgram(db);
        return holder->exec("PRAGMA locking_mode = EXCLUSIVE; "
                            "INSERT INTO Sensyu (Touban, Namae) VALUES (4999, '他');") == SQLITE_OK;
    }
    if (how == QStringLiteral("missing"))
        return QFile::remove(db);
    if (how == QStringLiteral("no Sensyu"))
        return execSql(db, QStringLiteral("DROP TABLE Sensyu"));
    return QFile::remove(db) && root.write("Ban.mdb", QByteArray(4096, '\x33'));
}

// The ways a table cannot be read, with the reason the racer list gives and the save's text.
void unreadableTables()
{
    QTest::addColumn<QString>("held");
    QTest::addColumn<QString>("why");
    QTest::addColumn<QString>("saveText");
    // The save stops when the CSV cannot be made, before the day folder is touched, and tells why.
    const auto stopped = [](const QString& why) {
        return QStringLiteral("保存できませんでした\n[CSV]ファイルを作れません\n[Ban.mdb]：%1\n"
                              "ここをクリックすると、もう一度保存できます")
            .arg(why);
    };
    for (const auto& [held, why] :
         {std::pair{"locked", "ほかのプログラムが使っています"}, std::pair{"missing", "ファイルがありません"},
          std::pair{"no Sensyu", "[Sensyu]の表がありません"},
          std::pair{"not a database", "データベースではありません"}}) {
        const QString reason = QString::fromUtf8(why);
        QTest::newRow(held) << QString::fromUtf8(held) << reason << stopped(reason);
    }
}

} // namespace

class SharedDatabaseTest : public QObject {
    Q_OBJECT
    TestPlatform platform;

    Screen* openRestore(App& app, const TempRoot& root)
    {
        registerAllScreens(app);
        Screen* s = app.open(QStringLiteral("Form55"));
        if (s)
            control<QLineEdit>(s, QStringLiteral("Text1"))->setText(QDir::toNativeSeparators(root.file(kDay)));
        return s;
    }

    Screen* walkToMain(App& app)
    {
        registerAllScreens(app);
        app.state.venueCode = QStringLiteral("01");
        Screen* main = app.open(QStringLiteral("Form2"));
        return main && QTest::qWaitForWindowActive(main) ? main : nullptr;
    }

    QString noticeText(App& app, const char* form, const char* label = "Label1")
    {
        Screen* s = app.screen(QString::fromLatin1(form));
        return s && s->isVisible() ? control<QLabel>(s, QString::fromLatin1(label))->text() : QString();
    }

private slots:
    // Most locks below are waited out in vain: the record sets wait a short time, set through the
    // program's own setting.
    void initTestCase() { RecordSet::setBusyTimeout(kShortWaitMs); }
    void cleanupTestCase() { RecordSet::setBusyTimeout(RecordSet::kDefaultBusyTimeoutMs); }
    void init() { platform.date = QDate(2024, 5, 20); }

    // The other program is inside a write transaction: the restore waits, then shows Form17 with
    // the reason and replaces nothing; the other program's commit lands in the data root's file.
    // Once it has committed, the restore goes through and the other program sees the saved table.
    void restoreWhileAnotherWriterHolds()
    {
        TempRoot root;
        QVERIFY(prepareRoot(root));
        const QString db = root.file("Ban.mdb");
        OtherProgram other(db);
        QCOMPARE(other.exec("BEGIN IMMEDIATE; INSERT INTO Sensyu (Touban, Namae) VALUES (4999, '他');"), SQLITE_OK);
        App app(root.path(), platform);
        Screen* s = openRestore(app, root);
        QVERIFY(s);
        click(control(s, QStringLiteral("Label6")));
        QCOMPARE(noticeText(app, "Form17", "Label1"),
                 QStringLiteral("今の[Ban.mdb]をほかのプログラムが使っています。そのプログラムを閉じてから、もう一度"
                                "[BOX]をクリックしてください"));
        QVERIFY(!control(s, QStringLiteral("Label7"))->isVisible());
        QCOMPARE(root.read("Nouriyoku.Text"), QByteArray(8960, 'o'));
        QCOMPARE(other.exec("COMMIT"), SQLITE_OK);
        QCOMPARE(racers(db), kOld + QStringList{QStringLiteral("4999|他")});
        QCOMPARE(integrity(db), QStringLiteral("ok"));

        click(control(app.screen(QStringLiteral("Form17")), QStringLiteral("Command2")));
        click(control(s, QStringLiteral("Label6")));
        QVERIFY(control(s, QStringLiteral("Label7"))->isVisible());
        QCOMPARE(other.rows("SELECT Touban, Namae FROM Sensyu ORDER BY Id"), kSaved);
        QCOMPARE(root.read("Nouriyoku.Text"), QByteArray(8960, 's'));
        QCOMPARE(integrity(db), QStringLiteral("ok"));
        QVERIFY(!root.exists("Ban.mdb-journal"));
    }

    // A saved Ban.mdb that is not a database, or lacks Sensyu, is refused before anything is replaced.
    void unsoundSavedDayIsRefused_data()
    {
        QTest::addColumn<QByteArray>("saved");
        QTest::newRow("random bytes") << QByteArray(8192, '\x5a');
        QTest::newRow("zero bytes") << QByteArray();
    }
    void unsoundSavedDayIsRefused()
    {
        QFETCH(QByteArray, saved);
        TempRoot root;
        QVERIFY(prepareRoot(root));
        QVERIFY(QFile::remove(root.file(kDay + QStringLiteral("/Ban.mdb"))));
        QVERIFY(root.write(kDay + QStringLiteral("/Ban.mdb"), saved));
        const QByteArray before = readFileBytes(root.file("Ban.mdb"));
        App app(root.path(), platform);
        Screen* s = openRestore(app, root);
        click(control(s, QStringLiteral("Label6")));
        QCOMPARE(noticeText(app, "Form17", "lblReason"),
                 QStringLiteral("保存された[Ban.mdb]：データベースではありません"));
        QCOMPARE(readFileBytes(root.file("Ban.mdb")), before);
        QCOMPARE(root.read("Nouriyoku.Text"), QByteArray(8960, 'o'));
    }

    // The other program has spilled a large open transaction into the file: the save cannot read
    // the table for its CSV (nor a committed snapshot) within its wait and says so; after the
    // rollback the day holds no uncommitted row, and a second save archives the committed table.
    void saveDuringSpilledTransaction()
    {
        TempRoot root;
        QVERIFY(prepareRoot(root));
        const QString db = root.file("Ban.mdb");
        const qint64 size = QFileInfo(db).size();
        OtherProgram other(db);
        QCOMPARE(other.exec(kSpill), SQLITE_OK);
        QVERIFY(QFileInfo(db).size() > size); // pages were written into the file
        App app(root.path(), platform);
        registerAllScreens(app);
        app.state.venueCode = QStringLiteral("01");
        app.state.csvMade = 1;
        Screen* s = app.open(QStringLiteral("Form12"));
        QVERIFY(s);
        click(control(s, QStringLiteral("lblHozon")));
        const QString told = control<QLabel>(s, QStringLiteral("lblHozon3"))->text();
        QVERIFY2(control(s, QStringLiteral("lblHozon3"))->isVisible(), qPrintable(told));
        QCOMPARE(told,
                 QStringLiteral(
                     "保存できませんでした\n[CSV]ファイルを作れません\n[Ban.mdb]：ほかのプログラムが使っています\n"
                     "ここをクリックすると、もう一度保存できます"));
        QCOMPARE(other.exec("ROLLBACK"), SQLITE_OK);
        const QString saved = root.file(kDay + QStringLiteral("/Ban.mdb"));
        QCOMPARE(racers(saved), kSaved); // the day's earlier files stayed, all of them
        QCOMPARE(root.read(kDay + QStringLiteral("/Nouriyoku.Text")), QByteArray(8960, 's'));
        QCOMPARE(racers(db), kOld);
        QCOMPARE(integrity(db), QStringLiteral("ok"));
        QVERIFY(!QFileInfo::exists(saved + QStringLiteral("-saving")));
    }

    // The table held by another writer during the import and the sort: Form32 tells it, beeping,
    // and the table is unchanged; once the writer is gone the import works.
    void importAndSortWhileTableHeld()
    {
        TempRoot root;
        QVERIFY(prepareRoot(root));
        const QString db = root.file("Ban.mdb");
        App app(root.path(), platform);
        Screen* main = walkToMain(app);
        QVERIFY(main);
        {
            OtherProgram other(db);
            QCOMPARE(other.exec("BEGIN IMMEDIATE"), SQLITE_OK);
            const int beeps = platform.beeps;
            click(control(main, QStringLiteral("Command1")));
            settle();
            QCOMPARE(noticeText(app, "Form32"), QStringLiteral("番組表を取り込めませんでした。選手の表は変わっていませ"
                                                               "ん。[Ban.mdb]：ほかのプログラムが使っています"));
            QVERIFY(platform.beeps > beeps);
            QCOMPARE(control<QLineEdit>(main, QStringLiteral("txtTouban"))->text(), QStringLiteral("4002"));
            click(control(app.screen(QStringLiteral("Form32")), QStringLiteral("Command2")));
            QVERIFY(!app.screen(QStringLiteral("Form32")));

            click(control(main, QStringLiteral("Command3")));
            settle();
            QCOMPARE(
                noticeText(app, "Form32"),
                QStringLiteral(
                    "並べ替えできませんでした。選手の表は変わっていません。[Ban.mdb]：ほかのプログラムが使っています"));
            QCOMPARE(other.rows("SELECT Touban, Namae FROM Sensyu ORDER BY Id"), kOld);
            QCOMPARE(other.exec("ROLLBACK"), SQLITE_OK);
            click(control(app.screen(QStringLiteral("Form32")), QStringLiteral("Command2")));
        }
        click(control(main, QStringLiteral("Command1")));
        settle();
        QVERIFY(!app.screen(QStringLiteral("Form32")));
        QCOMPARE(racers(db).size(), 40);
        QCOMPARE(integrity(db), QStringLiteral("ok"));
    }

    // A Ban.mdb that is missing, of zero bytes, or without Sensyu: the import and the sort say why
    // and the file is left exactly as it was (never created, never made a database).
    void importWithoutTable_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("why");
        QTest::newRow("missing") << QByteArray() << false << QStringLiteral("ファイルがありません");
        QTest::newRow("zero bytes") << QByteArray() << true << QStringLiteral("[Sensyu]の表がありません");
        QTest::newRow("random bytes") << QByteArray(4096, '\x33') << true
                                      << QStringLiteral("データベースではありません");
    }
    void importWithoutTable()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, present);
        QFETCH(QString, why);
        TempRoot root;
        QVERIFY(prepareRoot(root));
        const QString db = root.file("Ban.mdb");
        QVERIFY(QFile::remove(db));
        if (present)
            QVERIFY(root.write("Ban.mdb", file));
        {
            App app(root.path(), platform);
            Screen* main = walkToMain(app);
            QVERIFY(main);
            click(control(main, QStringLiteral("Command1")));
            settle();
            QCOMPARE(noticeText(app, "Form32"),
                     QStringLiteral("番組表を取り込めませんでした。選手の表は変わっていません。[Ban.mdb]：") + why);
            click(control(app.screen(QStringLiteral("Form32")), QStringLiteral("Command2")));
            click(control(main, QStringLiteral("Command3")));
            settle();
            QCOMPARE(noticeText(app, "Form32"),
                     QStringLiteral("並べ替えできませんでした。選手の表は変わっていません。[Ban.mdb]：") + why);
            app.endProgram();
        }
        settle();
        QCOMPARE(QFileInfo::exists(db), present);
        if (present)
            QCOMPARE(readFileBytes(db), file);
        QVERIFY(!QFileInfo::exists(db + QStringLiteral("-journal")));
    }

    // A Ban.mdb that cannot be read is not an empty table: neither the racer list's CSV button
    // nor the save's build of the CSV replaces the old Ban10.csv, and both say so.
    void unreadableTableWritesNoCsvFromTheButton_data() { unreadableTables(); }
    void unreadableTableWritesNoCsvFromTheButton()
    {
        QFETCH(QString, held);
        QFETCH(QString, why);
        TempRoot root;
        QVERIFY(prepareRoot(root));
        const QByteArray oldCsv = root.read("Ban10.csv");
        OtherProgram* other = nullptr;
        QVERIFY(makeUnreadable(root, held, other));
        const std::unique_ptr<OtherProgram> holder(other);
        App app(root.path(), platform);
        registerAllScreens(app);
        Screen* list = app.open(QStringLiteral("DispList"));
        QVERIFY(list);
        QVERIFY(QTest::qWaitForWindowActive(list));
        click(control(list, QStringLiteral("Command3")));
        auto* notice = control<QLabel>(list, QStringLiteral("lblNotice"));
        QVERIFY(notice->isVisible());
        QCOMPARE(notice->text(), QStringLiteral("[Ban.mdb]を読めないため、[Ban10.csv]を作れませんでした（%1）：%2")
                                     .arg(QDir::toNativeSeparators(root.file("Ban.mdb")), why));
        QCOMPARE(root.read("Ban10.csv"), oldCsv);
        QCOMPARE(control<QPlainTextEdit>(list, QStringLiteral("Text1"))->toPlainText(), QString());
        QCOMPARE(app.state.csvMade, 0); // a build that wrote nothing is no CSV made
    }
    void unreadableTableWritesNoCsvFromTheSave_data() { unreadableTables(); }
    void unreadableTableWritesNoCsvFromTheSave()
    {
        QFETCH(QString, held);
        QFETCH(QString, saveText);
        TempRoot root;
        QVERIFY(prepareRoot(root));
        const QByteArray oldCsv = root.read("Ban10.csv");
        OtherProgram* other = nullptr;
        QVERIFY(makeUnreadable(root, held, other));
        const std::unique_ptr<OtherProgram> holder(other);
        App app(root.path(), platform);
        registerAllScreens(app);
        app.state.venueCode = QStringLiteral("01");
        Screen* s = app.open(QStringLiteral("Form12"));
        QVERIFY(s);
        click(control(s, QStringLiteral("lblHozon")));
        QVERIFY(!app.screen(QStringLiteral("DispList")));
        auto* failed = control<QLabel>(s, QStringLiteral("lblHozon3"));
        QVERIFY2(failed->isVisible(), qPrintable(failed->text()));
        QVERIFY(!control(s, QStringLiteral("lblHozon2"))->isVisible());
        QCOMPARE(failed->text(), saveText);
        QCOMPARE(root.read("Ban10.csv"), oldCsv);
        QCOMPARE(app.state.csvMade, 0);
    }

    // A table that was read and holds no racer still gives its CSV of one line end, through the
    // button and through the save alike.
    void anEmptyTableStillWritesItsCsv()
    {
        TempRoot root;
        QVERIFY(prepareRoot(root));
        QVERIFY(execSql(root.file("Ban.mdb"), QStringLiteral("DELETE FROM Sensyu")));
        {
            App app(root.path(), platform);
            registerAllScreens(app);
            Screen* list = app.open(QStringLiteral("DispList"));
            QVERIFY(list);
            click(control(list, QStringLiteral("Command3")));
            QVERIFY(!control(list, QStringLiteral("lblNotice"))->isVisible());
            QCOMPARE(root.read("Ban10.csv"), QByteArray("\r\n"));
        }
        settle();
        QVERIFY(root.write("Ban10.csv", "4001\r\n\r\n"));
        App app(root.path(), platform);
        registerAllScreens(app);
        app.state.venueCode = QStringLiteral("01");
        Screen* s = app.open(QStringLiteral("Form12"));
        QVERIFY(s);
        click(control(s, QStringLiteral("lblHozon")));
        QVERIFY2(control(s, QStringLiteral("lblHozon2"))->isVisible(),
                 qPrintable(control<QLabel>(s, QStringLiteral("lblHozon3"))->text()));
        QCOMPARE(root.read("Ban10.csv"), QByteArray("\r\n"));
        QCOMPARE(root.read(kDay + QStringLiteral("/Ban10.csv")), QByteArray("\r\n"));
    }

    // A sqlite3 shell dies by kill -9 in the middle of a large transaction that has reached the
    // file; its hot journal is left beside Ban.mdb. The restore that follows gives the whole saved
    // table, and no journal of the old file is played into it.
    void writerKilledThenRestore()
    {
        TempRoot root;
        QVERIFY(prepareRoot(root));
        const QString db = root.file("Ban.mdb");
        const qint64 size = QFileInfo(db).size();
        QProcess shell;
        shell.start(QStringLiteral("sqlite3"), {db});
        if (!shell.waitForStarted(5000))
            QSKIP("the sqlite3 shell is not installed");
        shell.write(QByteArray(kSpill) + "\n");
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(db).size() > size && QFileInfo::exists(db + QStringLiteral("-journal")),
                                 20000);
        shell.kill(); // SIGKILL
        QVERIFY(shell.waitForFinished(5000));
        QVERIFY(QFileInfo::exists(db + QStringLiteral("-journal")));

        App app(root.path(), platform);
        Screen* s = openRestore(app, root);
        click(control(s, QStringLiteral("Label6")));
        QVERIFY(control(s, QStringLiteral("Label7"))->isVisible());
        QCOMPARE(racers(db), kSaved);
        QCOMPARE(integrity(db), QStringLiteral("ok"));
        QCOMPARE(root.read("Nouriyoku.Text"), QByteArray(8960, 's'));
        QVERIFY(!QFileInfo::exists(db + QStringLiteral("-journal")));
    }

    // Another program holds Ban.mdb in a write transaction while a racer is corrected on MAIN:
    // Enter in txtBoat waits out the busy time and tells that the file is in use; the row stays
    // as typed and pending, and 戻る keeps MAIN open while the file stays held. Once the other
    // program lets go, Enter or 戻る store the row; Escape drops it.
    void editOnMainWhileAnotherProgramHolds_data()
    {
        QTest::addColumn<QString>("wayOut");
        QTest::newRow("stored by Enter") << QStringLiteral("enter");
        QTest::newRow("stored by the back button") << QStringLiteral("back");
        QTest::newRow("dropped with Escape") << QStringLiteral("escape");
    }
    void editOnMainWhileAnotherProgramHolds()
    {
        QFETCH(QString, wayOut);
        TempRoot root;
        QVERIFY(prepareRoot(root));
        const QString db = root.file("Ban.mdb");
        App app(root.path(), platform);
        Screen* main = walkToMain(app);
        QVERIFY(main);
        auto* gen = control<QLineEdit>(main, QStringLiteral("txtGen"));
        auto* boat = control<QLineEdit>(main, QStringLiteral("txtBoat"));
        auto* notice = control<QLabel>(main, QStringLiteral("lblNotice"));
        auto enterInBoat = [boat] {
            App::focus(boat);
            QTest::keyClick(boat, Qt::Key_Return);
        };
        const QString inUse =
            QStringLiteral("この行を保存できませんでした。[Ban.mdb]：ほかのプログラムが使っています。"
                           "ボート[ENTER]か[三角マーク]でもう一度保存するか、[Esc]で取り消してください");
        {
            OtherProgram other(db);
            QCOMPARE(other.exec("BEGIN IMMEDIATE"), SQLITE_OK);
            App::focus(gen);
            QTest::keyClicks(gen, "5.5");
            const int beeps = platform.beeps;
            enterInBoat();
            QVERIFY(notice->isVisible());
            QCOMPARE(notice->text(), inUse);
            const QRect room = notice->contentsRect();
            QVERIFY(room.contains(
                QFontMetrics(notice->font()).boundingRect(room, Qt::AlignCenter | Qt::TextWordWrap, inUse)));
            QVERIFY(platform.beeps > beeps);
            QCOMPARE(control<QLineEdit>(main, QStringLiteral("txtTouban"))->text(), QStringLiteral("4001"));
            QCOMPARE(gen->text(), QStringLiteral("5.5"));
            // Going back would lose the row: MAIN stays, still telling it.
            click(control(main, QStringLiteral("Command4")));
            settle();
            QCOMPARE(app.screen(QStringLiteral("Form2")), main);
            QVERIFY(main->isVisible());
            QVERIFY(!app.screen(QStringLiteral("Form11")));
            QCOMPARE(notice->text(), inUse);
            QCOMPARE(gen->text(), QStringLiteral("5.5"));
            if (wayOut == QStringLiteral("escape")) {
                App::focus(gen);
                QTest::keyClick(gen, Qt::Key_Escape);
                QVERIFY(!notice->isVisible());
                QCOMPARE(gen->text(), QString());
            }
            QCOMPARE(other.rows("SELECT Touban, quote(Gen) FROM Sensyu ORDER BY Id"),
                     (QStringList{QStringLiteral("4001|NULL"), QStringLiteral("4002|NULL")}));
            QCOMPARE(other.exec("ROLLBACK"), SQLITE_OK);
        }
        if (wayOut == QStringLiteral("enter")) {
            enterInBoat();
            QVERIFY(!notice->isVisible());
            QCOMPARE(control<QLineEdit>(main, QStringLiteral("txtTouban"))->text(), QStringLiteral("4002"));
        } else if (wayOut == QStringLiteral("back")) {
            click(control(main, QStringLiteral("Command4")));
            settle();
            QVERIFY(!app.screen(QStringLiteral("Form2")));
            QVERIFY(app.screen(QStringLiteral("Form11")));
        } else {
            enterInBoat(); // nothing pending: moves on and stores nothing
        }
        const QString gen4001 = wayOut == QStringLiteral("escape") ? QStringLiteral("NULL") : QStringLiteral("5.5");
        QCOMPARE(queryRows(db, QStringLiteral("SELECT Touban, quote(Gen) FROM Sensyu ORDER BY Id")),
                 (QStringList{QStringLiteral("4001|") + gen4001, QStringLiteral("4002|NULL")}));
        QCOMPARE(integrity(db), QStringLiteral("ok"));
    }

    // The data root typed as the day to restore while another program holds the write lock: the
    // notice says at once that this folder is the data itself, and nothing is waited for or touched.
    void restoreOfTheDataRootOntoItself()
    {
        TempRoot root;
        QVERIFY(prepareRoot(root));
        const QString db = root.file("Ban.mdb");
        OtherProgram other(db);
        QCOMPARE(other.exec("BEGIN IMMEDIATE; INSERT INTO Sensyu (Touban, Namae) VALUES (4999, '他');"), SQLITE_OK);
        const QByteArray before = readFileBytes(db);
        App app(root.path(), platform);
        Screen* s = openRestore(app, root);
        QVERIFY(s);
        control<QLineEdit>(s, QStringLiteral("Text1"))->setText(QDir::toNativeSeparators(root.path()));
        click(control(s, QStringLiteral("Label6")));
        QCOMPARE(noticeText(app, "Form17", "lblReason"),
                 QStringLiteral("このフォルダは今使っているデータそのものです"));
        QCOMPARE(readFileBytes(db), before);
        QCOMPARE(root.read("Nouriyoku.Text"), QByteArray(8960, 'o'));
        QCOMPARE(other.exec("COMMIT"), SQLITE_OK);
        QCOMPARE(racers(db), kOld + QStringList{QStringLiteral("4999|他")});
        QVERIFY(!root.exists("Modosu.rec"));
    }

    // Nouriyoku.Text cannot be replaced (immutable) and another program takes the write lock once
    // Ban.mdb holds the saved day: Form17 says what each file now holds; the next start, with the
    // lock gone, puts the old pair back and says so on the terms screen.
    void restoreWhoseUndoIsHeldByAnotherProgram()
    {
        TempRoot root;
        QVERIFY(prepareRoot(root));
        const QString db = root.file("Ban.mdb");
        const QString ability = root.file("Nouriyoku.Text");
        if (QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), ability}) != 0)
            QSKIP("chattr +i is not allowed here");
        auto unlock = qScopeGuard([&] {
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), ability});
        });
        // The other program takes its lock while the restore lets events run after Ban.mdb.
        struct LockingPlatform : TestPlatform {
            QString path;
            std::unique_ptr<OtherProgram> other;
            void letEventsRun() override
            {
                TestPlatform::letEventsRun();
                if (!other && racers(path) == kSaved) {
                    other = std::make_unique<OtherProgram>(path);
                    other->exec("BEGIN IMMEDIATE");
                }
            }
        } locking;
        locking.path = db;
        {
            App app(root.path(), locking);
            Screen* s = openRestore(app, root);
            QVERIFY(s);
            click(control(s, QStringLiteral("Label6")));
            QCOMPARE(noticeText(app, "Form17", "lblReason"),
                     QStringLiteral("[Ban.mdb]は戻した日、[Nouriyoku.Text]は今のままです：書き込む権限がありません"));
            QVERIFY(locking.other);
            QCOMPARE(locking.other->exec("ROLLBACK"), SQLITE_OK);
            QCOMPARE(racers(db), kSaved);
            QCOMPARE(root.read("Nouriyoku.Text"), QByteArray(8960, 'o'));
            app.endProgram();
        }
        settle();
        locking.other.reset();
        App next(root.path(), platform);
        registerAllScreens(next);
        QVERIFY(next.open(QStringLiteral("Form1")));
        QCOMPARE(noticeText(next, "Kyodaku", "lblRecovered"),
                 QStringLiteral("前回途中で止まった[過去のデータ]の戻しを取り消し、元のデータに戻しました"));
        QCOMPARE(racers(db), kOld);
        QCOMPARE(root.read("Nouriyoku.Text"), QByteArray(8960, 'o'));
        QCOMPARE(integrity(db), QStringLiteral("ok"));
        QVERIFY(!root.exists("Modosu.rec"));
        next.endProgram();
        settle();
    }

    // The racer table cannot be read when the transfer preview opens: another program's spilled
    // write or lock, or a file that is missing, no database or without Sensyu. The preview says so
    // over its lower table; no box copies from that table, and neither the send nor the boat
    // update touches the good Nouriyoku.Text. Once the other program is done, the lower table is
    // read again when it gets the focus, and the boxes work.
    void previewOfAnUnreadableTableSendsNothing_data()
    {
        QTest::addColumn<QString>("held");
        QTest::addColumn<QString>("why");
        QTest::newRow("spilled write") << QStringLiteral("spilled write")
                                       << QStringLiteral("ほかのプログラムが使っています");
        QTest::newRow("locked") << QStringLiteral("locked") << QStringLiteral("ほかのプログラムが使っています");
        QTest::newRow("missing") << QStringLiteral("missing") << QStringLiteral("ファイルがありません");
        QTest::newRow("no Sensyu") << QStringLiteral("no Sensyu") << QStringLiteral("[Sensyu]の表がありません");
        QTest::newRow("not a database") << QStringLiteral("not a database")
                                        << QStringLiteral("データベースではありません");
    }
    void previewOfAnUnreadableTableSendsNothing()
    {
        QFETCH(QString, held);
        QFETCH(QString, why);
        TempRoot root;
        QVERIFY(prepareRoot(root));
        const QString db = root.file("Ban.mdb");
        const QByteArray good = root.read("Nouriyoku.Text");
        OtherProgram* other = nullptr;
        if (held == QStringLiteral("spilled write")) {
            other = new OtherProgram(db);
            const qint64 size = QFileInfo(db).size();
            QCOMPARE(other->exec(kSpill), SQLITE_OK);
            QVERIFY(QFileInfo(db).size() > size); // pages were written into the file
        } else {
            QVERIFY(makeUnreadable(root, held, other));
        }
        std::unique_ptr<OtherProgram> holder(other);
        App app(root.path(), platform);
        registerAllScreens(app);
        app.state.rateFormat = 1;
        Screen* s = app.open(QStringLiteral("DispList11"));
        QVERIFY(s);
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), control(s, QStringLiteral("DBGrid11")), 30000);
        auto* notice = control<QLabel>(s, QStringLiteral("lblNotice"));
        QVERIFY(notice);
        QVERIFY(notice->isVisible());
        QCOMPARE(
            notice->text(),
            QStringLiteral("[Ban.mdb]を読めないため、左下の表を作れませんでした。データは写せず、送れません（%1）：%2。"
                           "%3、左下の表をクリックしてください")
                .arg(QDir::toNativeSeparators(db), why,
                     why == QStringLiteral("ほかのプログラムが使っています")
                         ? QStringLiteral("そのプログラムを閉じてから")
                         : QStringLiteral("[Ban.mdb]を直してから")));
        QCOMPARE(control<QTableView>(s, QStringLiteral("DBGrid11"))->model()->rowCount(), 0);
        QCOMPARE(app.state.cardTable[1][1], 0.f);
        const AbilityRows shown = app.state.abilityTable;
        QVERIFY(shown[1][1] != 0.f); // the file's own values above
        for (const char* box : {"Label2", "Label5", "Label6", "Label7", "Label8", "Label19", "Label9", "Label15"})
            click(control(s, QString::fromLatin1(box)));
        QVERIFY(app.state.abilityTable == shown);
        click(control(s, QStringLiteral("Label3")));
        click(control(s, QStringLiteral("Label14")));
        QVERIFY(!app.screen(QStringLiteral("Form12")));
        QVERIFY(control(s, QStringLiteral("Label14"))->isVisible());
        QVERIFY(!control(s, QStringLiteral("Label16"))->isVisible());
        QVERIFY(!control(s, QStringLiteral("Label17"))->isVisible());
        QVERIFY(notice->isVisible());
        QCOMPARE(root.read("Nouriyoku.Text"), good);
        if (!holder)
            return;

        holder.reset(); // the other program ends: a spilled write is rolled back, a lock's write stays
        click(control<QTableView>(s, QStringLiteral("GridList2"))->viewport());
        QTRY_COMPARE(QApplication::focusWidget(), control(s, QStringLiteral("DBGrid11")));
        QVERIFY(!notice->isVisible());
        QCOMPARE(app.state.cardTable[2][1], 4002.f);
        click(control(s, QStringLiteral("Label2")));
        QCOMPARE(app.state.abilityTable[1][1], 4001.f);
        QCOMPARE(racers(db), held == QStringLiteral("locked") ? kOld + QStringList{QStringLiteral("4999|他")} : kOld);
    }

    // The racer list with a row the table refuses, the correction screen with a value typed and
    // the preview with its read notice go in every order in which the program and the tests end
    // them. Every screen is gone afterwards, and the refused row was never stored.
    void theRacerScreensGoInEveryOrder_data()
    {
        QTest::addColumn<QString>("how");
        for (const char* how : {"end of the run, shown", "end of the run, hidden", "end of the run, notice in front",
                                "end of the program", "closed from the front", "closed from the back"})
            QTest::newRow(how) << QString::fromLatin1(how);
    }
    void theRacerScreensGoInEveryOrder()
    {
        QFETCH(QString, how);
        TempRoot root;
        QVERIFY(prepareRoot(root));
        QVERIFY(QFile::remove(root.file("Nouriyoku.Text")));
        QVERIFY(QDir().mkpath(root.file("Nouriyoku.Text"))); // the preview cannot read it: Form31
        auto app = std::make_unique<App>(root.path(), platform);
        registerAllScreens(*app);
        app->state.rateFormat = 1;
        const QStringList names{QStringLiteral("DispList"), QStringLiteral("Form8"), QStringLiteral("DispList11")};
        QList<QPointer<Screen>> screens;
        for (const QString& name : names) {
            Screen* s = app->open(name);
            QVERIFY(s);
            QVERIFY(QTest::qWaitForWindowActive(s));
            screens << s;
        }
        QTRY_VERIFY(app->screen(QStringLiteral("Form31")));
        QPointer<Screen> notice = app->screen(QStringLiteral("Form31"));

        App::present(screens[0]);
        QVERIFY(QTest::qWaitForWindowActive(screens[0]));
        auto* grid = control<QTableView>(screens[0], QStringLiteral("DBGrid1"));
        QVERIFY(grid->model()->setData(grid->model()->index(0, 0), QStringLiteral("4002")));
        click(control(screens[0], QStringLiteral("datBanLast")));
        QVERIFY(control(screens[0], QStringLiteral("lblNotice"))->isVisible());
        App::present(screens[1]);
        QVERIFY(QTest::qWaitForWindowActive(screens[1]));
        click(control(screens[1], QStringLiteral("lblGen")));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("6."));
        if (how.endsWith(QStringLiteral("notice in front"))) {
            App::present(notice);
            QVERIFY(QTest::qWaitForWindowActive(notice));
        } else {
            click(control(notice, QStringLiteral("Command2")));
        }
        if (how.endsWith(QStringLiteral("hidden"))) {
            for (const QString& name : names)
                app->hide(name);
        }

        if (how.startsWith(QStringLiteral("end of the run"))) {
            app.reset();
        } else if (how == QStringLiteral("end of the program")) {
            app->endProgram();
        } else {
            const bool frontFirst = how.endsWith(QStringLiteral("front"));
            for (int i = 0; i < names.size(); ++i) {
                app->close(names[frontFirst ? names.size() - 1 - i : i]);
                settle();
            }
        }
        settle();
        for (const QPointer<Screen>& s : screens)
            QVERIFY(s.isNull());
        if (app) {
            for (const QString& name : names)
                QVERIFY(!app->screen(name));
        }
        QCOMPARE(racers(root.file("Ban.mdb")), kOld);
    }

    // Another program holds a write lock when the user clicks YES on Form21 (and, in one case, lets
    // it go while the deletion waits): the table is whole or empty, never partly deleted, and when
    // it is whole Form32 tells why. Once the lock is gone, YES empties the table.
    void deleteAllWhileTableHeld_data()
    {
        QTest::addColumn<int>("releaseAfterMs"); // 0: held until the notice shows
        QTest::newRow("held throughout") << 0;
        QTest::newRow("released while the deletion waits") << 300;
    }
    void deleteAllWhileTableHeld()
    {
        QFETCH(int, releaseAfterMs);
        // A lock let go while the deletion waits: the wait is long enough to see it go.
        if (releaseAfterMs > 0)
            RecordSet::setBusyTimeout(releaseAfterMs * 20);
        auto shortWait = qScopeGuard([] { RecordSet::setBusyTimeout(kShortWaitMs); });
        TempRoot root;
        QVERIFY(prepareRoot(root));
        const QString db = root.file("Ban.mdb");
        QVERIFY(
            execSql(db, QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 44) "
                                       "INSERT INTO Sensyu (Touban, Namae) SELECT 5000 + x, '他' || x FROM n")));
        const QStringList whole = racers(db);
        QCOMPARE(whole.size(), 46);
        App app(root.path(), platform);
        Screen* main = walkToMain(app);
        QVERIFY(main);
        click(control(main, QStringLiteral("Command2")));
        Screen* dialog = app.screen(QStringLiteral("Form21"));
        QVERIFY(dialog && dialog->isVisible());

        // The other program runs in a thread of its own, so that it can let the lock go while the
        // deletion runs on this one.
        std::atomic<bool> locked{false};
        std::atomic<bool> done{false};
        std::thread holder([&] {
            OtherProgram other(db);
            locked = other.exec("BEGIN IMMEDIATE") == SQLITE_OK;
            if (releaseAfterMs > 0)
                QThread::msleep(releaseAfterMs);
            else
                while (!done)
                    QThread::msleep(10);
            other.exec("ROLLBACK");
        });
        QTRY_VERIFY(locked);
        const int beeps = platform.beeps;
        const int waits = app.mainRecordSet()->lockWaits();
        click(control(dialog, QStringLiteral("Command1")));
        QCOMPARE(app.mainRecordSet()->lockWaits() - waits, 1);
        done = true;
        holder.join();
        const QString told = noticeText(app, "Form32");
        QVERIFY(!dialog->isVisible());
        const QStringList after = racers(db);
        QVERIFY2(after == whole || after.isEmpty(), qPrintable(QString::number(after.size())));
        if (releaseAfterMs == 0)
            QCOMPARE(after, whole);
        if (after == whole) {
            QCOMPARE(told, QStringLiteral("全部削除できませんでした。選手の表は変わっていません。[Ban.mdb]："
                                          "ほかのプログラムが使っています"));
            QVERIFY(platform.beeps > beeps);
            click(control(app.screen(QStringLiteral("Form32")), QStringLiteral("Command2")));
        } else {
            QCOMPARE(told, QString());
        }
        QCOMPARE(integrity(db), QStringLiteral("ok"));

        click(control(main, QStringLiteral("Command2")));
        click(control(dialog, QStringLiteral("Command1")));
        QVERIFY(!app.screen(QStringLiteral("Form32")));
        QCOMPARE(racers(db), QStringList());
        QVERIFY(!root.exists("Ban.mdb-journal"));
    }

    // Another program holds an exclusive lock, or a write that spilled into the file: the import
    // and the sort tell that the file is in use (never that it holds no table), and the table is
    // unchanged.
    void importAndSortUnderAnExclusiveHold_data()
    {
        QTest::addColumn<QByteArray>("hold");
        QTest::newRow("exclusive lock") << QByteArray("BEGIN EXCLUSIVE");
        QTest::newRow("spilled write") << QByteArray(kSpill);
    }
    void importAndSortUnderAnExclusiveHold()
    {
        QFETCH(QByteArray, hold);
        TempRoot root;
        QVERIFY(prepareRoot(root));
        const QString db = root.file("Ban.mdb");
        App app(root.path(), platform);
        Screen* main = walkToMain(app);
        QVERIFY(main);
        RecordSet* table = app.mainRecordSet();
        QVERIFY(table);
        OtherProgram other(db);
        QCOMPARE(other.exec(hold.constData()), SQLITE_OK);
        // Each refusal waits for the lock once, not once for the batch and again for what follows.
        int waits = table->lockWaits();
        click(control(main, QStringLiteral("Command1")));
        settle();
        QCOMPARE(noticeText(app, "Form32"), QStringLiteral("番組表を取り込めませんでした。選手の表は変わっていません。"
                                                           "[Ban.mdb]：ほかのプログラムが使っています"));
        QCOMPARE(table->lockWaits() - waits, 1);
        click(control(app.screen(QStringLiteral("Form32")), QStringLiteral("Command2")));
        waits = table->lockWaits();
        click(control(main, QStringLiteral("Command3")));
        settle();
        QCOMPARE(noticeText(app, "Form32"), QStringLiteral("並べ替えできませんでした。選手の表は変わっていません。"
                                                           "[Ban.mdb]：ほかのプログラムが使っています"));
        QCOMPARE(table->lockWaits() - waits, 1);
        QCOMPARE(other.exec("ROLLBACK"), SQLITE_OK);
        QCOMPARE(racers(db), kOld);
        QCOMPARE(integrity(db), QStringLiteral("ok"));
    }

    // A Sensyu with another program's column that every row must fill, or without the uniqueness
    // of Touban: the import and the sort are refused before anything changes, and say why.
    void importAndSortOnASensyuOfAnotherShape_data()
    {
        QTest::addColumn<QString>("schema");
        QTest::addColumn<QString>("rows");
        const QString fields = QStringLiteral("Namae TEXT, WT REAL, Gen REAL, GenP REAL, Kin REAL, KinP REAL, "
                                              "Touti REAL, ToutiP REAL, Motor REAL, Boat REAL");
        QTest::newRow("another program's NOT NULL column")
            << QStringLiteral("CREATE TABLE Sensyu (Id INTEGER PRIMARY KEY AUTOINCREMENT, Touban INTEGER NOT NULL "
                              "UNIQUE, %1, Owner TEXT NOT NULL)")
                   .arg(fields)
            << QStringLiteral("INSERT INTO Sensyu (Touban, Namae, Owner) VALUES (4002, '今日二', 'x'), "
                              "(4001, '今日一', 'y')");
        QTest::newRow("Touban not unique")
            << QStringLiteral("CREATE TABLE Sensyu (Id INTEGER PRIMARY KEY, Touban INTEGER NOT NULL, %1)").arg(fields)
            << QStringLiteral("INSERT INTO Sensyu (Touban, Namae) VALUES (4002, '今日二'), (4001, '今日一')");
        // Every store into it would fail: emptied, it would lose its 45 racers.
        QTest::newRow("without rowid")
            << QStringLiteral("CREATE TABLE Sensyu (Id INTEGER PRIMARY KEY, Touban INTEGER NOT NULL UNIQUE, %1) "
                              "WITHOUT ROWID")
                   .arg(fields)
            << QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 45) "
                              "INSERT INTO Sensyu (Id, Touban, Namae) SELECT x, 4100 - x, '他' || x FROM n");
    }
    void importAndSortOnASensyuOfAnotherShape()
    {
        QFETCH(QString, schema);
        QFETCH(QString, rows);
        TempRoot root;
        QVERIFY(prepareRoot(root));
        const QString db = root.file("Ban.mdb");
        QVERIFY(execSql(db, QStringLiteral("DROP TABLE Sensyu; ") + schema + u';' + rows));
        const QStringList before = queryRows(db, QStringLiteral("SELECT * FROM Sensyu ORDER BY Id"));
        App app(root.path(), platform);
        Screen* main = walkToMain(app);
        QVERIFY(main);
        click(control(main, QStringLiteral("Command1")));
        settle();
        QCOMPARE(noticeText(app, "Form32"), QStringLiteral("番組表を取り込めませんでした。選手の表は変わっていません。"
                                                           "[Ban.mdb]：[Sensyu]の表の形が違います"));
        click(control(app.screen(QStringLiteral("Form32")), QStringLiteral("Command2")));
        click(control(main, QStringLiteral("Command3")));
        settle();
        QCOMPARE(noticeText(app, "Form32"), QStringLiteral("並べ替えできませんでした。選手の表は変わっていません。"
                                                           "[Ban.mdb]：[Sensyu]の表の形が違います"));
        QCOMPARE(queryRows(db, QStringLiteral("SELECT * FROM Sensyu ORDER BY Id")), before);
    }

    // The data root takes no new file (immutable, which binds root too), so no journal can be made
    // beside Ban.mdb: the import, the sort and delete-all tell that the folder cannot be written,
    // never that the file is missing, and the table is unchanged.
    void aDataRootThatTakesNoFileIsTold()
    {
        TempRoot root;
        QVERIFY(prepareRoot(root));
        const QString db = root.file("Ban.mdb");
        App app(root.path(), platform);
        Screen* main = walkToMain(app);
        QVERIFY(main);
        if (QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), root.path()}) != 0)
            QSKIP("chattr +i is not allowed here");
        auto unlock = qScopeGuard([&] {
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), root.path()});
        });
        const QString why =
            QStringLiteral("選手の表は変わっていません。[Ban.mdb]：ファイルのあるフォルダに書き込めません");
        click(control(main, QStringLiteral("Command1")));
        settle();
        QCOMPARE(noticeText(app, "Form32"), QStringLiteral("番組表を取り込めませんでした。") + why);
        click(control(app.screen(QStringLiteral("Form32")), QStringLiteral("Command2")));
        click(control(main, QStringLiteral("Command3")));
        settle();
        QCOMPARE(noticeText(app, "Form32"), QStringLiteral("並べ替えできませんでした。") + why);
        click(control(app.screen(QStringLiteral("Form32")), QStringLiteral("Command2")));
        click(control(main, QStringLiteral("Command2")));
        click(control(app.screen(QStringLiteral("Form21")), QStringLiteral("Command1")));
        QCOMPARE(noticeText(app, "Form32"), QStringLiteral("全部削除できませんでした。") + why);
        QCOMPARE(racers(db), kOld);
        QVERIFY(!root.exists("Ban.mdb-journal"));
    }

    // Another program's own nullable column: the sort button moves its values with their rows.
    void sortKeepsAnotherProgramsColumn()
    {
        TempRoot root;
        QVERIFY(prepareRoot(root));
        const QString db = root.file("Ban.mdb");
        QVERIFY(execSql(db, QStringLiteral("ALTER TABLE Sensyu ADD COLUMN Memo TEXT; "
                                           "INSERT INTO Sensyu (Touban, Namae, Memo) VALUES (3999, '前', 'メモ'); "
                                           "UPDATE Sensyu SET Memo = 'm' || Touban WHERE Touban = 4002")));
        App app(root.path(), platform);
        Screen* main = walkToMain(app);
        QVERIFY(main);
        click(control(main, QStringLiteral("Command3")));
        settle();
        QVERIFY(!app.screen(QStringLiteral("Form32")));
        QCOMPARE(queryRows(db, QStringLiteral("SELECT Touban, Namae, Memo FROM Sensyu ORDER BY Id")),
                 (QStringList{"3999|前|メモ", "4001|今日一|NULL", "4002|今日二|m4002"}));
        QCOMPARE(control<QLineEdit>(main, QStringLiteral("txtTouban"))->text(), QStringLiteral("4002"));
    }
};

QTEST_MAIN(SharedDatabaseTest)
#include "shared_database_test.moc"
