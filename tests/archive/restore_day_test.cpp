#include "archive/day_mark.h"
#include "archive/restore_day.h"
#include "archive/save_day.h"
#include "archive_support.h"
#include "archive_support_outside.h"
#include "common/file_ops.h"
#include "support/dead_writer.h"
#include "support/test_support.h"
#include "support/tmpfs.h"

#include <QProcess>
#include <QtTest>

#include <sqlite3.h>
#include <sys/stat.h>

namespace {
// A data root with today's files, and a saved day whose files differ from them.
void fillRoot(const TempRoot& root)
{
    QVERIFY(root.installDatabase());
    QVERIFY(execSql(root.file("Ban.mdb"), "INSERT INTO Sensyu (Touban, Namae) VALUES (4001, 'today')"));
    QVERIFY(root.write("Nouriyoku.Text", QByteArray(448 * 20, 't')));
    QVERIFY(root.write("Ban10.csv", "today csv"));
    QVERIFY(root.write("Taijiyuu.Text", "today taijiyuu"));
    QVERIFY(root.write("Touban.Text", "today touban"));
    QVERIFY(root.installDatabase(kDay + "/Ban.mdb"));
    QVERIFY(execSql(root.file(kDay + "/Ban.mdb"), "INSERT INTO Sensyu (Touban, Namae) VALUES (3001, 'saved')"));
    QVERIFY(root.write(kDay + "/Nouriyoku.Text", QByteArray(448 * 20, 's')));
    QVERIFY(root.write(kDay + "/Ban10.csv", "saved csv"));
}

bool execSqlCreating(const QString& path, const QString& sql)
{
    sqlite3* db = nullptr;
    const bool ok = sqlite3_open(path.toUtf8().constData(), &db) == SQLITE_OK &&
                    sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

QStringList racers(const TempRoot& root, const QString& db = QStringLiteral("Ban.mdb"))
{
    return queryRows(root.file(db), "SELECT Touban, Namae FROM Sensyu ORDER BY Id");
}

// A second connection, as another program holds the file.
struct OtherConnection {
    sqlite3* db = nullptr;
    explicit OtherConnection(const QString& path)
    {
        sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    }
    ~OtherConnection() { sqlite3_close(db); }
    int exec(const char* sql) const { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }
};

bool chattr(const QString& flag, const QString& path)
{
    return QProcess::execute(QStringLiteral("chattr"), {flag, path}) == 0;
}

} // namespace

class RestoreDayTest : public QObject {
    Q_OBJECT
private slots:
    void restoresTheDayAndKeepsTheCsv()
    {
        TempRoot root;
        fillRoot(root);
        QVERIFY(root.write(kDay + "/Touban.Text", "saved touban"));
        int pauses = 0;
        QCOMPARE(restoreDay(Paths(root.path()), root.file(kDay), [&] { ++pauses; }), RestoreOutcome::Restored);
        QCOMPARE(fileContent(root.file("Ban.mdb")), fileContent(root.file(kDay + "/Ban.mdb")));
        QCOMPARE(queryRows(root.file("Ban.mdb"), "SELECT Touban, Namae FROM Sensyu"), QStringList{"3001|saved"});
        QCOMPARE(root.read("Nouriyoku.Text"), root.read(kDay + "/Nouriyoku.Text"));
        QCOMPARE(root.read("Ban10.csv"), QByteArray("today csv"));
        QCOMPARE(root.read("Touban.Text"), QByteArray("saved touban"));
        QCOMPARE(root.read("Taijiyuu.Text"), QByteArray("today taijiyuu"));
        QVERIFY(pauses >= 4);
        // No temporary file is left behind.
        QCOMPARE(QDir(root.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                 QStringList({"Ban.mdb", "Ban10.csv", "Nouriyoku.Text", "Taijiyuu.Text", "Touban.Text"}));
    }

    // A live Taijiyuu.Text or Touban.Text that cannot be replaced (a folder stands there, or it is
    // immutable) is passed over: the restore succeeds, that file stays as it was, the other is
    // brought in, and no work file is left.
    void aFurtherFileThatCannotBeReplacedIsPassedOver_data()
    {
        QTest::addColumn<QString>("blocked");
        QTest::addColumn<QString>("how");
        QTest::newRow("Taijiyuu.Text, a folder") << "Taijiyuu.Text"
                                                 << "folder";
        QTest::newRow("Touban.Text, immutable") << "Touban.Text"
                                                << "immutable";
    }
    void aFurtherFileThatCannotBeReplacedIsPassedOver()
    {
        QFETCH(QString, blocked);
        QFETCH(QString, how);
        TempRoot root;
        fillRoot(root);
        QVERIFY(root.write(kDay + "/Taijiyuu.Text", "saved taijiyuu"));
        QVERIFY(root.write(kDay + "/Touban.Text", "saved touban"));
        if (how == "folder") {
            QVERIFY(QFile::remove(root.file(blocked)));
            QVERIFY(root.write(blocked + "/inside.txt", "mine"));
        } else if (!chattr("+i", root.file(blocked))) {
            QSKIP("chattr +i is not allowed here");
        }
        auto unlock = qScopeGuard([&] {
            if (how == "immutable")
                chattr("-i", root.file(blocked));
        });
        const QMap<QString, QByteArray> before = treePicture(root.path());
        QCOMPARE(restoreDay(Paths(root.path()), root.file(kDay)), RestoreOutcome::Restored);
        QCOMPARE(racers(root), QStringList{"3001|saved"});
        const QString other =
            blocked == "Touban.Text" ? QStringLiteral("Taijiyuu.Text") : QStringLiteral("Touban.Text");
        QCOMPARE(root.read(other), root.read(kDay + u'/' + other));
        QMap<QString, QByteArray> now = treePicture(root.path());
        for (const QString& name : now.keys())
            if (name == blocked || name.startsWith(blocked + u'/'))
                QCOMPARE(now.value(name), before.value(name));
        for (const QString& name : now.keys())
            QVERIFY2(!name.contains("-undo") && !name.contains("-restoring") && !name.startsWith("Modosu.rec"),
                     qPrintable(name));
    }

    void createsMissingTargets()
    {
        TempRoot root;
        fillRoot(root);
        QVERIFY(QFile::remove(root.file("Ban.mdb")));
        QVERIFY(QFile::remove(root.file("Nouriyoku.Text")));
        QVERIFY(root.write(kDay + "/Taijiyuu.Text", "saved taijiyuu"));
        QCOMPARE(restoreDay(Paths(root.path()), root.file(kDay)), RestoreOutcome::Restored);
        QCOMPARE(root.read("Ban.mdb"), root.read(kDay + "/Ban.mdb"));
        QCOMPARE(root.read("Nouriyoku.Text"), root.read(kDay + "/Nouriyoku.Text"));
        QCOMPARE(root.read("Taijiyuu.Text"), QByteArray("saved taijiyuu"));
    }

    void noDayFolderTouchesNothing_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("remove");
        QTest::newRow("data folder") << QStringLiteral("ZiZeziZedo") << QString();
        QTest::newRow("venue folder") << QStringLiteral("ZiZeziZedo/Kiryu(01)") << QString();
        QTest::newRow("only Ban.mdb") << kDay << "Nouriyoku.Text";
        QTest::newRow("only Nouriyoku.Text") << kDay << "Ban.mdb";
        QTest::newRow("missing folder") << QStringLiteral("ZiZeziZedo/Kiryu(01)/レース99.99.99") << QString();
        QTest::newRow("empty path") << QStringLiteral("<empty>") << QString();
        QTest::newRow("relative path") << QStringLiteral("<relative>") << QString();
    }
    void noDayFolderTouchesNothing()
    {
        QFETCH(QString, source);
        QFETCH(QString, remove);
        TempRoot root;
        fillRoot(root);
        if (!remove.isEmpty())
            QVERIFY(QFile::remove(root.file(kDay + u'/' + remove)));
        const QHash<QString, QByteArray> before = rootFiles(root);
        QString path = root.file(source);
        if (source == "<empty>")
            path.clear();
        else if (source == "<relative>")
            path = kDay;
        QCOMPARE(restoreDay(Paths(root.path()), path), RestoreOutcome::NotADayFolder);
        QCOMPARE(rootFiles(root), before);
    }

    void failingReplacementLeavesTheCurrentDay()
    {
        TempRoot root;
        fillRoot(root);
        // Nouriyoku.Text cannot be replaced (a folder stands in its place) after Ban.mdb could be:
        // Ban.mdb must be put back.
        QVERIFY(QFile::remove(root.file("Nouriyoku.Text")));
        QVERIFY(QDir().mkpath(root.file("Nouriyoku.Text/inside")));
        const QHash<QString, QByteArray> before = rootFiles(root);
        QCOMPARE(restoreDay(Paths(root.path()), root.file(kDay)), RestoreOutcome::CopyFailed);
        QCOMPARE(rootFiles(root), before);
        QCOMPARE(queryRows(root.file("Ban.mdb"), "SELECT Touban, Namae FROM Sensyu"), QStringList{"4001|today"});
    }

    // Ban.mdb is brought in, then Nouriyoku.Text cannot be replaced (a folder is put in its place
    // at the pause between the two): the live Ban.mdb is put back from the undo copy, as it was
    // (a database by its table, a damaged file byte for byte, a missing one missing again), and no
    // work file is left.
    void aLiveDatabaseIsPutBackWhenTheAbilityFileFails_data()
    {
        QTest::addColumn<QString>("live");
        QTest::newRow("sound database") << "sound";
        QTest::newRow("damaged file") << "damaged";
        QTest::newRow("no database") << "absent";
    }
    void aLiveDatabaseIsPutBackWhenTheAbilityFileFails()
    {
        QFETCH(QString, live);
        TempRoot root;
        fillRoot(root);
        QVERIFY(execSql(root.file("Ban.mdb"), "INSERT INTO Sensyu (Touban, Namae) VALUES (4002, 'also today')"));
        if (live == "damaged")
            QVERIFY(root.write("Ban.mdb", QByteArray("SQLite format 3") + QByteArray(5000, '\x07')));
        if (live == "absent")
            QVERIFY(QFile::remove(root.file("Ban.mdb")));
        const QByteArray before = live == "sound" ? fileContent(root.file("Ban.mdb")) : root.read("Ban.mdb");
        int pauses = 0;
        bool broughtIn = false;
        FailureReason why = FailureReason::None;
        const RestoreOutcome outcome = restoreDay(
            Paths(root.path()), root.file(kDay),
            [&] {
                if (++pauses != 2)
                    return;
                broughtIn = racers(root) == QStringList{"3001|saved"};
                QVERIFY(QFile::remove(root.file("Nouriyoku.Text")));
                QVERIFY(QDir().mkpath(root.file("Nouriyoku.Text/inside")));
            },
            &why);
        QVERIFY(broughtIn);
        QCOMPARE(outcome, RestoreOutcome::CopyFailed);
        QVERIFY(why != FailureReason::None);
        if (live == "sound") {
            QCOMPARE(fileContent(root.file("Ban.mdb")), before);
            QCOMPARE(racers(root), QStringList({"4001|today", "4002|also today"}));
        } else if (live == "damaged") {
            QCOMPARE(root.read("Ban.mdb"), before);
        } else {
            QVERIFY(!root.exists("Ban.mdb"));
        }
        const QStringList left{"Ban10.csv", "Taijiyuu.Text", "Touban.Text"};
        QCOMPARE(QDir(root.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                 live == "absent" ? left : QStringList{"Ban.mdb"} + left);
    }

    void nativeSeparatorsAreTaken()
    {
        TempRoot root;
        fillRoot(root);
        QCOMPARE(restoreDay(Paths(root.path()), QDir::toNativeSeparators(root.file(kDay)) + QDir::separator()),
                 RestoreOutcome::Restored);
        QCOMPARE(root.read("Nouriyoku.Text"), root.read(kDay + "/Nouriyoku.Text"));
    }

    // The data root given as the day folder, also under another program's write lock: told at
    // once as the data itself (a wait for the lock would say "in use"), nothing touched.
    void theDataRootIsNotRestoredOntoItself_data()
    {
        QTest::addColumn<QString>("given");
        QTest::newRow("as shown") << QStringLiteral("shown");
        QTest::newRow("with a trailing separator") << QStringLiteral("slash");
        QTest::newRow("through a link") << QStringLiteral("link");
    }
    void theDataRootIsNotRestoredOntoItself()
    {
        QFETCH(QString, given);
        TempRoot root;
        fillRoot(root);
        OtherConnection other(root.file("Ban.mdb"));
        QCOMPARE(other.exec("BEGIN IMMEDIATE; INSERT INTO Sensyu (Touban) VALUES (4999)"), SQLITE_OK);
        QString path = QDir::toNativeSeparators(root.path());
        if (given == "slash")
            path += QDir::separator();
        if (given == "link") {
            path = root.file("../link");
            QVERIFY(QFile::link(root.path(), path));
        }
        const QHash<QString, QByteArray> before = rootFiles(root);
        FailureReason why = FailureReason::Other;
        QCOMPARE(restoreDay(Paths(root.path()), path, {}, &why), RestoreOutcome::TheDataItself);
        QCOMPARE(why, FailureReason::None);
        QCOMPARE(rootFiles(root), before);
        QCOMPARE(other.exec("COMMIT"), SQLITE_OK);
    }

    // A day saved while another program had the live file in WAL mode: the save writes a file of
    // rollback-journal mode; a day folder that an older save left in WAL mode restores from a
    // read-only folder, and neither the live file nor the day folder is left in WAL mode.
    void aWalDayRestoresAndLeavesNoWal_data()
    {
        QTest::addColumn<bool>("savedByThisProgram");
        QTest::newRow("saved now") << true;
        QTest::newRow("saved in WAL mode before") << false;
    }
    void aWalDayRestoresAndLeavesNoWal()
    {
        QFETCH(bool, savedByThisProgram);
        TempRoot root;
        fillRoot(root);
        const QString day = kVenue + "/wal";
        // The day folder is a file system of its own, so that it can be made read-only for root too.
        Tmpfs fs(root.file(day), "8m");
        if (!fs.mounted())
            QSKIP("mounting a tmpfs is not allowed here");
        QVERIFY(root.installDatabase(day + "/Ban.mdb"));
        QVERIFY(execSql(root.file(day + "/Ban.mdb"),
                        "PRAGMA journal_mode = WAL; INSERT INTO Sensyu (Touban, Namae) VALUES (5001, 'wal')"));
        QCOMPARE(root.read(day + "/Ban.mdb").at(18), char(2));
        QVERIFY(root.write(day + "/Nouriyoku.Text", QByteArray(8960, 'w')));
        if (savedByThisProgram) {
            // The day's files go through the data root and a save, with the live file in WAL mode.
            const Paths paths(root.path());
            QCOMPARE(restoreDay(paths, root.file(day)), RestoreOutcome::Restored);
            QVERIFY(execSql(root.file("Ban.mdb"), "PRAGMA journal_mode = WAL"));
            for (const QString& name : folderEntries(root.file(day)))
                QVERIFY(QFile::remove(root.file(day + u'/' + name)));
            QVERIFY(saveDay(paths, "01", "wal").ok());
            QCOMPARE(root.read(day + "/Ban.mdb").mid(18, 2), QByteArray("\x01\x01"));
            QVERIFY(execSql(root.file("Ban.mdb"), "PRAGMA journal_mode = DELETE"));
            QVERIFY(execSql(root.file("Ban.mdb"), "DELETE FROM Sensyu"));
        }
        QVERIFY(fs.makeReadOnly());
        const QStringList dayBefore = folderEntries(root.file(day));
        QCOMPARE(restoreDay(Paths(root.path()), root.file(day)), RestoreOutcome::Restored);
        QCOMPARE(racers(root), QStringList{"5001|wal"});
        QCOMPARE(root.read("Ban.mdb").mid(18, 2), QByteArray("\x01\x01"));
        QCOMPARE(folderEntries(root.file(day)), dayBefore);
        QVERIFY(!root.exists("Ban.mdb-wal") && !root.exists("Ban.mdb-shm"));
    }

    // No live Ban.mdb, but a stale WAL of another database beside where it goes: the side files
    // go, and the restored file reads as the saved day.
    void staleSideFilesOfAMissingDatabaseGo()
    {
        TempRoot root;
        fillRoot(root);
        // A real WAL of another table, left behind by a program that died.
        QVERIFY(root.installDatabase("other.mdb"));
        QProcess shell;
        shell.start("sqlite3", {root.file("other.mdb")});
        if (!shell.waitForStarted(5000))
            QSKIP("the sqlite3 shell is not installed");
        shell.write(
            "PRAGMA journal_mode = WAL;\nDROP TABLE Sensyu;\nCREATE TABLE Sensyu (x);\nINSERT INTO Sensyu VALUES (1);\n"
            ".shell sleep 30\n");
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(root.file("other.mdb-wal")).size() > 0, 10000);
        QVERIFY(QFile::copy(root.file("other.mdb-wal"), root.file("Ban.mdb-wal")));
        QVERIFY(QFile::copy(root.file("other.mdb-shm"), root.file("Ban.mdb-shm")));
        shell.kill();
        shell.waitForFinished(5000);
        QVERIFY(QFile::remove(root.file("Ban.mdb")));
        QVERIFY(root.write("Ban.mdb-journal", "stale"));
        QCOMPARE(restoreDay(Paths(root.path()), root.file(kDay)), RestoreOutcome::Restored);
        QVERIFY(!root.exists("Ban.mdb-wal") && !root.exists("Ban.mdb-shm") && !root.exists("Ban.mdb-journal"));
        QCOMPARE(racers(root), QStringList{"3001|saved"});
        QCOMPARE(queryRows(root.file("Ban.mdb"), "PRAGMA integrity_check"), QStringList{"ok"});
    }

    // A saved day with a hot journal beside it (a program died writing it): the copy is rolled
    // back as SQLite rolls back the live file, and nothing is written into the day folder.
    void aHotJournalBesideTheSavedDayIsRolledBack()
    {
        TempRoot root;
        fillRoot(root);
        const QString saved = root.file(kDay + "/Ban.mdb");
        QProcess shell;
        shell.start("sqlite3", {saved});
        if (!shell.waitForStarted(5000))
            QSKIP("the sqlite3 shell is not installed");
        shell.write(
            "PRAGMA cache_size = 10;\nBEGIN;\nWITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n "
            "WHERE x < 3000) INSERT INTO Sensyu (Touban, Namae) SELECT 10000 + x, hex(randomblob(500)) FROM n;\n"
            ".shell sleep 30\n");
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(saved + "-journal") && QFileInfo(saved).size() > 100000, 20000);
        shell.kill();
        QVERIFY(shell.waitForFinished(5000));
        const QByteArray savedBytes = readFileBytes(saved);
        const QByteArray journal = readFileBytes(saved + "-journal");
        QCOMPARE(restoreDay(Paths(root.path()), root.file(kDay)), RestoreOutcome::Restored);
        QCOMPARE(racers(root), QStringList{"3001|saved"});
        QCOMPARE(queryRows(root.file("Ban.mdb"), "PRAGMA integrity_check"), QStringList{"ok"});
        QCOMPARE(readFileBytes(saved), savedBytes);
        QCOMPARE(readFileBytes(saved + "-journal"), journal);
    }

    // A saved Sensyu of another shape is refused with that reason, before anything is touched.
    void aSavedTableOfAnotherShapeIsRefused_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<FailureReason>("reason");
        const QString fields =
            "Namae TEXT, WT REAL, Gen REAL, GenP REAL, Kin REAL, KinP REAL, Touti REAL, ToutiP REAL, "
            "Motor REAL, Boat REAL";
        QTest::newRow("no Id") << "CREATE TABLE Sensyu (Touban INTEGER NOT NULL UNIQUE, " + fields + ")"
                               << FailureReason::WrongShape;
        QTest::newRow("text columns")
            << "CREATE TABLE Sensyu (Id INTEGER PRIMARY KEY, Touban TEXT, Namae TEXT, WT TEXT)"
            << FailureReason::WrongShape;
        QTest::newRow("Touban not unique")
            << "CREATE TABLE Sensyu (Id INTEGER PRIMARY KEY, Touban INTEGER NOT NULL, " + fields + ")"
            << FailureReason::WrongShape;
        QTest::newRow("no Sensyu") << "CREATE TABLE Other (x)" << FailureReason::NoTable;
    }
    void aSavedTableOfAnotherShapeIsRefused()
    {
        QFETCH(QString, table);
        QFETCH(FailureReason, reason);
        TempRoot root;
        fillRoot(root);
        const QString saved = root.file(kDay + "/Ban.mdb");
        QVERIFY(QFile::remove(saved));
        QVERIFY(execSqlCreating(saved, table));
        const QHash<QString, QByteArray> before = rootFiles(root);
        FailureReason why = FailureReason::None;
        QCOMPARE(restoreDay(Paths(root.path()), root.file(kDay), {}, &why), RestoreOutcome::SavedNotSound);
        QCOMPARE(why, reason);
        QCOMPARE(rootFiles(root), before);
    }

    // A day folder whose files come from two saves (a file swapped by hand, or a save killed in
    // the middle) does not match its mark and is refused; one saved before the mark restores.
    void filesOfTwoSavesAreRefused_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<RestoreOutcome>("outcome");
        QTest::newRow("as saved") << "" << RestoreOutcome::Restored;
        QTest::newRow("Nouriyoku.Text of another day") << "Nouriyoku.Text" << RestoreOutcome::NotOneDay;
        QTest::newRow("Ban.mdb of another day") << "Ban.mdb" << RestoreOutcome::NotOneDay;
        QTest::newRow("Ban10.csv of another day") << "Ban10.csv" << RestoreOutcome::NotOneDay;
        QTest::newRow("no mark, older save") << "Hozon.sum" << RestoreOutcome::Restored;
    }
    void filesOfTwoSavesAreRefused()
    {
        QFETCH(QString, change);
        QFETCH(RestoreOutcome, outcome);
        TempRoot root;
        fillRoot(root);
        const Paths paths(root.path());
        QVERIFY(QDir().mkpath(root.file(kVenue)));
        QVERIFY(saveDay(paths, "01", "one").ok());
        const QString day = kVenue + "/one/";
        if (change == "Hozon.sum") {
            QVERIFY(QFile::remove(root.file(day + change)));
        } else if (change == "Ban.mdb") {
            QVERIFY(QFile::remove(root.file(day + change)));
            QVERIFY(QFile::copy(root.file(kDay + "/Ban.mdb"), root.file(day + change)));
        } else if (!change.isEmpty()) {
            QVERIFY(root.write(day + change, "another day"));
        }
        QVERIFY(root.write("Nouriyoku.Text", "now"));
        const QHash<QString, QByteArray> before = rootFiles(root);
        QCOMPARE(restoreDay(paths, root.file(day)), outcome);
        if (outcome != RestoreOutcome::Restored)
            QCOMPARE(rootFiles(root), before);
        else
            QCOMPARE(racers(root), QStringList{"4001|today"});
    }

    // Nouriyoku.Text cannot be replaced (it is immutable) and, once Ban.mdb holds the saved day,
    // another program takes the write lock: Ban.mdb cannot be put back. The outcome says so, the
    // record stays, and the next start undoes the pair once the lock is gone.
    void anUndoThatFailsIsToldAndMendedAtTheNextStart()
    {
        TempRoot root;
        fillRoot(root);
        if (!chattr("+i", root.file("Nouriyoku.Text")))
            QSKIP("chattr +i is not allowed here");
        auto unlock = qScopeGuard([&] { chattr("-i", root.file("Nouriyoku.Text")); });
        std::unique_ptr<OtherConnection> other;
        int pauses = 0;
        FailureReason why = FailureReason::None;
        const RestoreOutcome outcome = restoreDay(
            Paths(root.path()), root.file(kDay),
            [&] {
                if (++pauses == 2) {
                    other = std::make_unique<OtherConnection>(root.file("Ban.mdb"));
                    QCOMPARE(other->exec("BEGIN IMMEDIATE"), SQLITE_OK);
                }
            },
            &why);
        QCOMPARE(outcome, RestoreOutcome::UndoFailed);
        QCOMPARE(why, FailureReason::NoPermission);
        QCOMPARE(other->exec("ROLLBACK"), SQLITE_OK);
        QCOMPARE(racers(root), QStringList{"3001|saved"});
        QCOMPARE(root.read("Nouriyoku.Text"), QByteArray(448 * 20, 't'));
        QVERIFY(root.exists("Modosu.rec"));
        other.reset();
        QCOMPARE(recoverInterruptedRestore(Paths(root.path())), RestoreRecovery::Undone);
        QCOMPARE(racers(root), QStringList{"4001|today"});
        QCOMPARE(root.read("Nouriyoku.Text"), QByteArray(448 * 20, 't'));
        QVERIFY(!root.exists("Modosu.rec"));
        QVERIFY(!root.exists("Ban.mdb-undo"));
    }

    // A damaged live Ban.mdb (its header zeroed) with a valid WAL of its own beside it: the saved
    // day is renamed over it, and none of the old file's side files stays to be played into it.
    void aDamagedDatabaseIsReplacedWithoutItsSideFiles()
    {
        TempRoot root;
        fillRoot(root);
        QVERIFY(root.installDatabase("other.mdb"));
        QVERIFY(leaveWalOfADeadWriter(root.file("other.mdb"), root.file("Ban.mdb"),
                                      "INSERT INTO Sensyu (Touban, Namae) VALUES (6001, 'wal')"));
        QByteArray bytes = root.read("Ban.mdb");
        bytes.replace(0, 100, QByteArray(100, '\0'));
        QVERIFY(root.write("Ban.mdb", bytes));
        QVERIFY(root.write("Ban.mdb-journal", "stale"));
        QCOMPARE(restoreDay(Paths(root.path()), root.file(kDay)), RestoreOutcome::Restored);
        for (const char* side : {"Ban.mdb-wal", "Ban.mdb-shm", "Ban.mdb-journal"})
            QVERIFY2(!root.exists(side), side);
        QCOMPARE(racers(root), QStringList{"3001|saved"});
        QCOMPARE(queryRows(root.file("Ban.mdb"), "PRAGMA integrity_check"), QStringList{"ok"});
    }

    // A live Ban.mdb that is no plain file is refused at once, never opened (a pipe would be
    // waited on for ever), and nothing is written.
    void aLiveDatabaseThatIsNoFileIsRefusedAtOnce_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a pipe") << "fifo";
        QTest::newRow("a link to a pipe") << "link to fifo";
        QTest::newRow("a folder") << "folder";
        QTest::newRow("a loop of links") << "loop";
    }
    void aLiveDatabaseThatIsNoFileIsRefusedAtOnce()
    {
        QFETCH(QString, kind);
        TempRoot root;
        fillRoot(root);
        QVERIFY(QFile::remove(root.file("Ban.mdb")));
        if (kind == "fifo") {
            QCOMPARE(::mkfifo(QFile::encodeName(root.file("Ban.mdb")).constData(), 0600), 0);
        } else if (kind == "link to fifo") {
            QCOMPARE(::mkfifo(QFile::encodeName(root.file("pipe")).constData(), 0600), 0);
            QVERIFY(QFile::link(root.file("pipe"), root.file("Ban.mdb")));
        } else if (kind == "folder") {
            QVERIFY(root.write("Ban.mdb/inside.txt", "mine"));
        } else {
            QVERIFY(QFile::link(root.file("Ban2.mdb"), root.file("Ban.mdb")));
            QVERIFY(QFile::link(root.file("Ban.mdb"), root.file("Ban2.mdb")));
        }
        const QMap<QString, QByteArray> before = treePicture(root.path());
        QString concerned;
        QCOMPARE(restoreDay(Paths(root.path()), root.file(kDay), {}, nullptr, &concerned),
                 RestoreOutcome::LiveNotAFile);
        QCOMPARE(concerned, QStringLiteral("Ban.mdb"));
        QCOMPARE(treePicture(root.path()), before);
    }

    // Links at the live files whose targets do not exist yet (into the sibling program's folder):
    // followed, the targets made, the links kept; stale side files beside the link and its target
    // go. The next start finds nothing left to do.
    void danglingLinksAtTheLiveFilesAreFollowed_data()
    {
        QTest::addColumn<QString>("linked");
        QTest::newRow("Nouriyoku.Text") << "Nouriyoku.Text";
        QTest::newRow("Ban.mdb") << "Ban.mdb";
        QTest::newRow("both") << "both";
    }
    void danglingLinksAtTheLiveFilesAreFollowed()
    {
        QFETCH(QString, linked);
        TempRoot root;
        fillRoot(root);
        const OutsideFolder sibling(root);
        const QStringList names = linked == "both" ? QStringList{"Ban.mdb", "Nouriyoku.Text"} : QStringList{linked};
        for (const QString& name : names) {
            QVERIFY(QFile::remove(root.file(name)));
            QFile::remove(sibling.file(name));
            QVERIFY(QFile::link(sibling.file(name), root.file(name)));
        }
        if (names.contains("Ban.mdb")) {
            QVERIFY(root.write("Ban.mdb-journal", "stale"));
            sibling.write("Ban.mdb-wal", "stale");
        }
        const Paths paths(root.path());
        QCOMPARE(restoreDay(paths, root.file(kDay)), RestoreOutcome::Restored);
        for (const QString& name : names) {
            QCOMPARE(entryKind(root.file(name)), EntryKind::Link);
            QCOMPARE(QFile::symLinkTarget(root.file(name)), sibling.file(name));
            QCOMPARE(entryKind(sibling.file(name)), EntryKind::File);
        }
        QCOMPARE(root.read("Nouriyoku.Text"), QByteArray(448 * 20, 's'));
        QCOMPARE(racers(root), QStringList{"3001|saved"});
        QVERIFY(!root.exists("Ban.mdb-journal") && !QFileInfo::exists(sibling.file("Ban.mdb-wal")));
        QVERIFY(!root.exists("Modosu.rec") && !root.exists("Ban.mdb-restoring"));
        QCOMPARE(recoverInterruptedRestore(paths), RestoreRecovery::Nothing);
    }

    // Stopped after Ban.mdb went in through a dangling link: the next start takes what the link
    // now names for the file the restore brought in, and undoes or finishes the restore.
    void aRestoreThroughADanglingLinkIsUndoneAfterACrash()
    {
        TempRoot root;
        fillRoot(root);
        const OutsideFolder sibling(root);
        QVERIFY(QFile::remove(root.file("Ban.mdb")));
        QVERIFY(QFile::link(sibling.file("new.mdb"), root.file("Ban.mdb")));
        int pauses = 0;
        struct Stopped {};
        try {
            restoreDay(Paths(root.path()), root.file(kDay), [&] {
                if (++pauses == 2)
                    throw Stopped();
            });
            QFAIL("the restore did not stop");
        } catch (const Stopped&) {
        }
        QCOMPARE(racers(root), QStringList{"3001|saved"});
        QVERIFY(QDir(root.file(kDay)).removeRecursively());
        QCOMPARE(recoverInterruptedRestore(Paths(root.path())), RestoreRecovery::Undone);
        QCOMPARE(entryKind(root.file("Ban.mdb")), EntryKind::Link);
        QVERIFY(!QFileInfo::exists(sibling.file("new.mdb")));
        QCOMPARE(root.read("Nouriyoku.Text"), QByteArray(448 * 20, 't'));
    }

    // A dangling link at Ban.mdb into another file system: the rename cannot go there and nothing
    // is copied through the link in its place.
    void aDanglingLinkIntoAnotherFileSystemIsNeverCopiedThrough()
    {
        TempRoot root;
        fillRoot(root);
        const Tmpfs other(root.file("../elsewhere"), "4m");
        if (!other.mounted())
            QSKIP("no right to mount a tmpfs here");
        QVERIFY(QFile::remove(root.file("Ban.mdb")));
        QVERIFY(QFile::link(root.file("../elsewhere/Ban.mdb"), root.file("Ban.mdb")));
        const QMap<QString, QByteArray> before = treePicture(root.path());
        QCOMPARE(restoreDay(Paths(root.path()), root.file(kDay)), RestoreOutcome::CopyFailed);
        QVERIFY(!QFileInfo::exists(root.file("../elsewhere/Ban.mdb")));
        QCOMPARE(treePicture(root.path()), before);
    }

    // Whatever stands at Modosu.rec when a restore begins that is not a record of this program's
    // that checks is told, and the restore changes nothing (it neither renames it nor makes its
    // copies).
    void somethingElseAtTheRecordIsToldAndNothingChanges_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a link") << "link";
        QTest::newRow("a pipe") << "fifo";
        QTest::newRow("a folder") << "folder";
        QTest::newRow("an empty file") << "empty";
        QTest::newRow("a record whose proofs fail") << "unproven";
        QTest::newRow("an immutable empty file") << "immutable";
    }
    void somethingElseAtTheRecordIsToldAndNothingChanges()
    {
        QFETCH(QString, kind);
        TempRoot root;
        fillRoot(root);
        const OutsideFolder outside(root);
        const QString record = root.file("Modosu.rec");
        if (kind == "link") {
            QVERIFY(QFile::link(outside.file("a.txt"), record));
        } else if (kind == "fifo") {
            QCOMPARE(::mkfifo(QFile::encodeName(record).constData(), 0600), 0);
        } else if (kind == "folder") {
            QVERIFY(root.write("Modosu.rec/inside.txt", "mine"));
        } else if (kind == "unproven") {
            QVERIFY(root.write("Ban.mdb-undo", "not the copy"));
            QVERIFY(root.write("Modosu.rec", "ability=absent\ndatabase=present\nBan.mdb-undo=1%20" +
                                                 QByteArray(64, 'a') + "\nBan.mdb-in=1%20" + QByteArray(64, 'b') +
                                                 "\nNouriyoku.Text-in=1%20" + QByteArray(64, 'c') + "\n"));
        } else {
            QVERIFY(root.write("Modosu.rec", ""));
        }
        if (kind == "immutable" && !chattr("+i", record))
            QSKIP("chattr +i is not allowed here");
        auto unlock = qScopeGuard([&] {
            if (kind == "immutable")
                chattr("-i", record);
        });
        const QMap<QString, QByteArray> before = treePicture(root.path());
        QString concerned;
        QCOMPARE(restoreDay(Paths(root.path()), root.file(kDay), {}, nullptr, &concerned),
                 RestoreOutcome::RecordInTheWay);
        QCOMPARE(concerned, QStringLiteral("Modosu.rec"));
        QCOMPARE(treePicture(root.path()), before);
    }
};

QTEST_GUILESS_MAIN(RestoreDayTest)
#include "restore_day_test.moc"
