#include "common/file_ops.h"
#include "navigation/first_run.h"
#include "support/dead_writer.h"
#include "support/test_support.h"

#include <QtTest>

#include <unistd.h>

namespace {
// A database file with one racer, to tell files apart.
QByteArray databaseWithRacer(const TempRoot& root, const QString& relative, int touban)
{
    if (!root.installDatabase(relative) ||
        !execSql(root.file(relative), QStringLiteral("INSERT INTO Sensyu (Touban) VALUES (%1)").arg(touban)))
        return {};
    return root.read(relative);
}

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}
} // namespace

class FirstRunTest : public QObject {
    Q_OBJECT
private slots:
    void firstStartMakesTheFolderAndMovesTheWaitingDatabase()
    {
        TempRoot root;
        const QByteArray waiting = databaseWithRacer(root, "Corvaline/Ban.mdb", 4001);
        QVERIFY(!waiting.isEmpty());
        const FirstRunOutcome outcome = prepareDataRoot(Paths(root.path()));
        QVERIFY(outcome.dataFolderReady && outcome.databaseMoved && outcome.waitingRemoved);
        QVERIFY(QFileInfo(root.file("ZiZeziZedo")).isDir());
        QCOMPARE(root.read("Ban.mdb"), waiting);
        QVERIFY(QFileInfo(root.file("Corvaline")).isDir());
        QCOMPARE(entries(root.file("Corvaline")), QStringList());
        // Nothing but the folders and the moved database is left in the root.
        QCOMPARE(entries(root.path()), QStringList({"Ban.mdb", "Corvaline", "ZiZeziZedo"}));
        QCOMPARE(queryRows(root.file("Ban.mdb"), "SELECT Touban FROM Sensyu"), QStringList({"4001"}));
    }

    void secondStartLeavesTheDatabaseAlone()
    {
        TempRoot root;
        QVERIFY(!databaseWithRacer(root, "Corvaline/Ban.mdb", 4001).isEmpty());
        prepareDataRoot(Paths(root.path()));
        QVERIFY(execSql(root.file("Ban.mdb"), "INSERT INTO Sensyu (Touban) VALUES (4002)"));
        QVERIFY(root.write("ZiZeziZedo/Tu(09)/keep.txt", "day"));
        const QByteArray lastRun = root.read("Ban.mdb");

        const FirstRunOutcome outcome = prepareDataRoot(Paths(root.path()));
        QVERIFY(outcome.dataFolderReady);
        QVERIFY(!outcome.databaseMoved);
        QCOMPARE(root.read("Ban.mdb"), lastRun);
        QCOMPARE(root.read("ZiZeziZedo/Tu(09)/keep.txt"), QByteArray("day"));
    }

    void aDatabasePlacedAgainReplacesTheCurrentOne()
    {
        TempRoot root;
        QVERIFY(!databaseWithRacer(root, "Ban.mdb", 4001).isEmpty());
        QVERIFY(root.write("Ban.mdb-journal", "left by a crash"));
        const QByteArray placed = databaseWithRacer(root, "Corvaline/Ban.mdb", 5005);
        QVERIFY(!placed.isEmpty());
        QVERIFY(prepareDataRoot(Paths(root.path())).waitingRemoved);
        QCOMPARE(root.read("Ban.mdb"), placed);
        QVERIFY(!root.exists("Corvaline/Ban.mdb"));
        // The journal of the replaced file would otherwise be played back into the new one.
        QVERIFY(!root.exists("Ban.mdb-journal"));
        QCOMPARE(queryRows(root.file("Ban.mdb"), "SELECT Touban FROM Sensyu"), QStringList({"5005"}));
    }

    // No live Ban.mdb, but the side files of another database beside where it goes (a real WAL of
    // another table, its index and a journal): they go before the waiting database is moved in,
    // which reads as itself.
    void staleSideFilesOfAMissingDatabaseGo_data()
    {
        QTest::addColumn<QStringList>("sides");
        QTest::newRow("-wal and -shm") << QStringList{"-wal", "-shm"};
        QTest::newRow("-wal, -shm and -journal") << QStringList{"-wal", "-shm", "-journal"};
        QTest::newRow("-journal") << QStringList{"-journal"};
    }
    void staleSideFilesOfAMissingDatabaseGo()
    {
        QFETCH(QStringList, sides);
        TempRoot root;
        QVERIFY(!databaseWithRacer(root, "other.mdb", 7007).isEmpty());
        sqlite3* other = nullptr;
        QCOMPARE(sqlite3_open(root.file("other.mdb").toUtf8().constData(), &other), SQLITE_OK);
        QCOMPARE(sqlite3_exec(other,
                              "PRAGMA journal_mode = WAL; DELETE FROM Sensyu; "
                              "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 300) "
                              "INSERT INTO Sensyu (Touban) SELECT 8000 + x FROM n",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
        // Copied while the connection is open, so the WAL still holds the rows.
        for (const QString& side : sides)
            QVERIFY(side == "-journal" ? root.write("Ban.mdb-journal", "stale")
                                       : QFile::copy(root.file("other.mdb" + side), root.file("Ban.mdb" + side)));
        sqlite3_close(other);
        QVERIFY(!databaseWithRacer(root, "Corvaline/Ban.mdb", 5005).isEmpty());
        QVERIFY(prepareDataRoot(Paths(root.path())).databaseMoved);
        for (const char* side : {"-wal", "-shm", "-journal"})
            QVERIFY2(!root.exists(QStringLiteral("Ban.mdb") + side), side);
        QCOMPARE(queryRows(root.file("Ban.mdb"), "SELECT Touban FROM Sensyu"), QStringList({"5005"}));
        QCOMPARE(queryRows(root.file("Ban.mdb"), "PRAGMA integrity_check"), QStringList({"ok"}));
    }

    void aMissingRootIsMadeWithTheDataFolder()
    {
        TempRoot root;
        const Paths paths(root.file("not/yet"));
        QVERIFY(prepareDataRoot(paths).dataFolderReady);
        QVERIFY(QFileInfo(paths.dataFolder()).isDir());
    }

    void aFolderThatCannotBeMadeIsPassedOver()
    {
        TempRoot root;
        // A file stands where the data folder must be made.
        QVERIFY(root.write("ZiZeziZedo", "not a folder"));
        const QByteArray waiting = databaseWithRacer(root, "Corvaline/Ban.mdb", 4001);
        const FirstRunOutcome outcome = prepareDataRoot(Paths(root.path()));
        QVERIFY(!outcome.dataFolderReady);
        QCOMPARE(root.read("ZiZeziZedo"), QByteArray("not a folder"));
        // The next step still runs.
        QVERIFY(outcome.databaseMoved);
        QCOMPARE(root.read("Ban.mdb"), waiting);
    }

    // The waiting database moved over a Ban.mdb in WAL mode whose writer died: the old file's
    // WAL, shared memory and journal go first, so the table is the waiting one's.
    void theWaitingDatabaseTakesNoneOfTheOldFilesSideFiles()
    {
        TempRoot root;
        const QByteArray waiting = databaseWithRacer(root, "Corvaline/Ban.mdb", 4001);
        QVERIFY(!databaseWithRacer(root, "old.mdb", 1).isEmpty());
        QVERIFY(leaveWalOfADeadWriter(root.file("old.mdb"), root.file("Ban.mdb"),
                                      "INSERT INTO Sensyu (Touban) VALUES (6001)"));
        QVERIFY(root.write("Ban.mdb-journal", "stale"));
        const FirstRunOutcome outcome = prepareDataRoot(Paths(root.path()));
        QVERIFY(outcome.databaseMoved);
        QCOMPARE(root.read("Ban.mdb"), waiting);
        for (const char* side : {"Ban.mdb-wal", "Ban.mdb-shm", "Ban.mdb-journal"})
            QVERIFY2(!root.exists(side), side);
        QCOMPARE(queryRows(root.file("Ban.mdb"), "SELECT Touban FROM Sensyu"), QStringList({"4001"}));
    }

    // A link at Ban.mdb whose target does not exist yet: the waiting database is put where it
    // leads, the link stays, and stale side files beside the link and its target go.
    void aDanglingLinkAtTheDatabaseIsFollowed()
    {
        TempRoot root;
        const QByteArray waiting = databaseWithRacer(root, "Corvaline/Ban.mdb", 4001);
        QVERIFY(QDir().mkpath(root.file("sibling")));
        QVERIFY(QFile::link(root.file("sibling/Ban.mdb"), root.file("Ban.mdb")));
        QVERIFY(root.write("Ban.mdb-journal", "stale"));
        QVERIFY(root.write("sibling/Ban.mdb-wal", "stale"));
        const FirstRunOutcome outcome = prepareDataRoot(Paths(root.path()));
        QVERIFY(outcome.databaseMoved && outcome.waitingRemoved);
        QCOMPARE(entryKind(root.file("Ban.mdb")), EntryKind::Link);
        QCOMPARE(root.read("sibling/Ban.mdb"), waiting);
        QVERIFY(!root.exists("Ban.mdb-journal") && !root.exists("sibling/Ban.mdb-wal"));
        QCOMPARE(queryRows(root.file("Ban.mdb"), "SELECT Touban FROM Sensyu"), QStringList({"4001"}));
    }

    void aCopyThatFailsKeepsBothFiles()
    {
        TempRoot root;
        const QByteArray waiting = databaseWithRacer(root, "Corvaline/Ban.mdb", 4001);
        // Ban.mdb cannot be replaced: a folder with the user's files stands there.
        QVERIFY(root.write("Ban.mdb/inside.txt", "keep"));
        const FirstRunOutcome outcome = prepareDataRoot(Paths(root.path()));
        QVERIFY(outcome.dataFolderReady);
        QVERIFY(!outcome.databaseMoved);
        QVERIFY(!outcome.waitingRemoved);
        QCOMPARE(root.read("Corvaline/Ban.mdb"), waiting);
        QCOMPARE(root.read("Ban.mdb/inside.txt"), QByteArray("keep"));
        // No temporary file of the failed copy is left behind.
        QCOMPARE(entries(root.path()), QStringList({"Ban.mdb", "Corvaline", "ZiZeziZedo"}));
    }

    void aWaitingDatabaseThatCannotBeReadIsPassedOver()
    {
        TempRoot root;
        const QByteArray current = databaseWithRacer(root, "Ban.mdb", 4001);
        // A folder of that name is no file to move.
        QVERIFY(QDir().mkpath(root.file("Corvaline/Ban.mdb")));
        const FirstRunOutcome outcome = prepareDataRoot(Paths(root.path()));
        QVERIFY(outcome.dataFolderReady);
        QVERIFY(!outcome.databaseMoved);
        QCOMPARE(root.read("Ban.mdb"), current);
        QVERIFY(QFileInfo(root.file("Corvaline/Ban.mdb")).isDir());
    }

    void aWaitingDatabaseThatCannotBeDeletedStillReplacesTheDatabase()
    {
        if (geteuid() == 0)
            QSKIP("folder permissions do not stop the super-user from deleting");
        TempRoot root;
        const QByteArray waiting = databaseWithRacer(root, "Corvaline/Ban.mdb", 4001);
        QVERIFY(QFile::setPermissions(root.file("Corvaline"), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        const FirstRunOutcome outcome = prepareDataRoot(Paths(root.path()));
        QFile::setPermissions(root.file("Corvaline"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QVERIFY(outcome.databaseMoved);
        QVERIFY(!outcome.waitingRemoved);
        QCOMPARE(root.read("Ban.mdb"), waiting);
        QCOMPARE(root.read("Corvaline/Ban.mdb"), waiting);
    }
};

QTEST_GUILESS_MAIN(FirstRunTest)
#include "first_run_test.moc"
