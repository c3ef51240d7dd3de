/*
 * Tests how low-level error codes map to the program's FailureReason values, and the message shown
 * for each reason. SQLite result codes, errno values (given directly and as std::error_code in the
 * generic and the system category) and a failed QFile with a given or the current errno each go
 * through their own converter, one row at a time. The last slot fixes the message of each listed
 * reason, and None gives an empty string.
 */
#include "common/failure_reason.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

#include <cerrno>

class FailureReasonTest : public QObject {
    Q_OBJECT
private slots:
    // SQLite's extended codes fall into their primary code's reason.
    void fromSqlite_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<FailureReason>("reason");
        QTest::newRow("ok") << SQLITE_OK << FailureReason::None;
        QTest::newRow("busy") << SQLITE_BUSY << FailureReason::InUse;
        // An extended code carries its primary in the low byte: SQLITE_BUSY_SNAPSHOT is 5 | (2 <<
        // 8) = 517, and 517 & 0xff = 5, which is SQLITE_BUSY, so it gives InUse like its primary.
        QTest::newRow("busy snapshot") << SQLITE_BUSY_SNAPSHOT << FailureReason::InUse;
        QTest::newRow("locked") << SQLITE_LOCKED << FailureReason::InUse;
        QTest::newRow("read-only") << SQLITE_READONLY << FailureReason::NoPermission;
        QTest::newRow("read-only rollback") << SQLITE_READONLY_ROLLBACK << FailureReason::NoPermission;
        QTest::newRow("not a database") << SQLITE_NOTADB << FailureReason::NotADatabase;
        QTest::newRow("corrupt") << SQLITE_CORRUPT << FailureReason::NotADatabase;
        // A file SQLite cannot open counts as Missing.
        QTest::newRow("cannot open") << SQLITE_CANTOPEN << FailureReason::Missing;
        QTest::newRow("i/o error") << SQLITE_IOERR << FailureReason::Other;
        // A unique-key violation keeps its primary SQLITE_CONSTRAINT and gives the generic Other.
        QTest::newRow("a refused row") << SQLITE_CONSTRAINT_UNIQUE << FailureReason::Other;
        // Extended codes that tell what the user can do about it.
        QTest::newRow("read-only folder") << SQLITE_READONLY_DIRECTORY << FailureReason::FolderNotWritable;
        // These extended codes override their primaries: by the rows above, SQLITE_READONLY alone
        // would give NoPermission and SQLITE_IOERR alone would give Other, but each of these gives
        // FolderNotWritable.
        QTest::newRow("no shared memory in the folder") << SQLITE_READONLY_CANTINIT << FailureReason::FolderNotWritable;
        QTest::newRow("no lock of the shared memory") << SQLITE_READONLY_CANTLOCK << FailureReason::FolderNotWritable;
        QTest::newRow("shared memory cannot be made") << SQLITE_IOERR_SHMOPEN << FailureReason::FolderNotWritable;
        QTest::newRow("journal cannot be removed") << SQLITE_IOERR_DELETE << FailureReason::FolderNotWritable;
        // A database moved or removed while open gives FileMoved rather than its primary's
        // NoPermission.
        QTest::newRow("read-only, moved away") << SQLITE_READONLY_DBMOVED << FailureReason::FileMoved;
        // SQLITE_READONLY_RECOVERY is not singled out and keeps its primary's NoPermission.
        QTest::newRow("read-only, recovery") << SQLITE_READONLY_RECOVERY << FailureReason::NoPermission;
        // The read, write, sync and truncate errors all fold into DeviceError instead of the Other
        // of SQLITE_IOERR.
        QTest::newRow("write failed") << SQLITE_IOERR_WRITE << FailureReason::DeviceError;
        QTest::newRow("read failed") << SQLITE_IOERR_READ << FailureReason::DeviceError;
        QTest::newRow("short read") << SQLITE_IOERR_SHORT_READ << FailureReason::DeviceError;
        QTest::newRow("sync failed") << SQLITE_IOERR_FSYNC << FailureReason::DeviceError;
        QTest::newRow("folder sync failed") << SQLITE_IOERR_DIR_FSYNC << FailureReason::DeviceError;
        QTest::newRow("truncate failed") << SQLITE_IOERR_TRUNCATE << FailureReason::DeviceError;
        QTest::newRow("file system corrupt") << SQLITE_IOERR_CORRUPTFS << FailureReason::DeviceError;
        QTest::newRow("i/o out of memory") << SQLITE_IOERR_NOMEM << FailureReason::OutOfMemory;
        QTest::newRow("out of memory") << SQLITE_NOMEM << FailureReason::OutOfMemory;
        QTest::newRow("full") << SQLITE_FULL << FailureReason::DiskFull;
        // SQLITE_CANTOPEN_ISDIR differs from its primary, which gives Missing: a folder where the
        // file should be counts as NotADatabase.
        QTest::newRow("a folder in the file's place") << SQLITE_CANTOPEN_ISDIR << FailureReason::NotADatabase;
        QTest::newRow("cannot open, full path") << SQLITE_CANTOPEN_FULLPATH << FailureReason::Missing;
        QTest::newRow("corrupt index") << SQLITE_CORRUPT_INDEX << FailureReason::NotADatabase;
        QTest::newRow("busy recovery") << SQLITE_BUSY_RECOVERY << FailureReason::InUse;
        // SQLITE_IOERR_LOCK is not singled out and keeps its primary's Other, unlike the device
        // errors above.
        QTest::newRow("lock failed by the system") << SQLITE_IOERR_LOCK << FailureReason::Other;
    }
    void fromSqlite()
    {
        QFETCH(int, code);
        QFETCH(FailureReason, reason);
        QCOMPARE(reasonFromSqlite(code), reason);
    }

    // Several errno values fold into one reason: ENOSPC and EDQUOT into DiskFull, EACCES, EPERM
    // and EROFS into NoPermission, and EBUSY, ETXTBSY and EAGAIN into InUse. Values with no reason
    // of their own, such as EIO, EISDIR and EEXIST, give Other, and 0 gives None.
    void fromErrno_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<FailureReason>("reason");
        QTest::newRow("none") << 0 << FailureReason::None;
        QTest::newRow("ENOSPC") << ENOSPC << FailureReason::DiskFull;
        QTest::newRow("EDQUOT") << EDQUOT << FailureReason::DiskFull;
        QTest::newRow("EACCES") << EACCES << FailureReason::NoPermission;
        QTest::newRow("EPERM") << EPERM << FailureReason::NoPermission;
        QTest::newRow("EROFS") << EROFS << FailureReason::NoPermission;
        QTest::newRow("EBUSY") << EBUSY << FailureReason::InUse;
        QTest::newRow("ETXTBSY") << ETXTBSY << FailureReason::InUse;
        QTest::newRow("EAGAIN") << EAGAIN << FailureReason::InUse;
        QTest::newRow("ENOENT") << ENOENT << FailureReason::Missing;
        QTest::newRow("ENOTDIR") << ENOTDIR << FailureReason::Missing;
        QTest::newRow("EIO") << EIO << FailureReason::Other;
        QTest::newRow("EISDIR") << EISDIR << FailureReason::Other;
        QTest::newRow("EEXIST") << EEXIST << FailureReason::Other;
    }
    void fromErrno()
    {
        QFETCH(int, error);
        QFETCH(FailureReason, reason);
        QCOMPARE(reasonFromErrno(error), reason);
        // The same through an error code of std::filesystem.
        QCOMPARE(reasonFromErrorCode(std::error_code(error, std::generic_category())), reason);
        // On POSIX systems std::system_category holds errno values, so the same integer must map
        // the same way in both categories.
        QCOMPARE(reasonFromErrorCode(std::error_code(error, std::system_category())), reason);
    }

    // A file device's failure is told by the errno of the call, never by Qt's words for it.
    void fromFile_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<FailureReason>("reason");
        QTest::newRow("missing") << ENOENT << FailureReason::Missing;
        QTest::newRow("refused") << EACCES << FailureReason::NoPermission;
        QTest::newRow("read-only file system") << EROFS << FailureReason::NoPermission;
        QTest::newRow("full") << ENOSPC << FailureReason::DiskFull;
        QTest::newRow("busy") << EBUSY << FailureReason::InUse;
        QTest::newRow("i/o") << EIO << FailureReason::Other;
        // A failed device with errno 0 gives Other, not None; None comes only from a device that
        // has not failed.
        QTest::newRow("errno lost") << 0 << FailureReason::Other;
    }
    void fromFile()
    {
        QFETCH(int, error);
        QFETCH(FailureReason, reason);
        QTemporaryDir dir;
        // A device that failed to open: Qt's text says "No such file or directory".
        QFile failed(dir.filePath(QStringLiteral("no/such/file")));
        QVERIFY(!failed.open(QIODevice::ReadOnly));
        QCOMPARE(failed.error(), QFileDevice::OpenError);
        // The errno is passed in explicitly, so the row's value decides the reason instead of the
        // ENOENT that the real open set.
        QCOMPARE(reasonFromFile(failed, error), reason);
        QFile fine(dir.filePath(QStringLiteral("x")));
        QVERIFY(fine.open(QIODevice::WriteOnly));
        // A device with no error gives None, whatever errno is passed.
        QCOMPARE(reasonFromFile(fine, error), FailureReason::None);
    }

    // The default errno is the one where the reason is taken, right after the failing call.
    void fromARealFailure()
    {
        QTemporaryDir dir;
        QFile missing(dir.filePath(QStringLiteral("no/such/file")));
        QVERIFY(!missing.open(QIODevice::ReadOnly));
        QCOMPARE(reasonFromFile(missing), FailureReason::Missing);
        QFile folder(dir.path());
        // Opening the folder itself for writing fails with EISDIR, which maps to Other.
        QVERIFY(!folder.open(QIODevice::WriteOnly));
        QCOMPARE(reasonFromFile(folder), FailureReason::Other); // EISDIR
    }

    void wordsForEveryReason()
    {
        // None gives an empty string; each other reason listed here has its own fixed message.
        QCOMPARE(reasonText(FailureReason::None), QString());
        QCOMPARE(reasonText(FailureReason::DiskFull), QStringLiteral("ディスクがいっぱいです"));
        QCOMPARE(reasonText(FailureReason::NoPermission), QStringLiteral("書き込む権限がありません"));
        QCOMPARE(reasonText(FailureReason::InUse), QStringLiteral("ほかのプログラムが使っています"));
        QCOMPARE(reasonText(FailureReason::NotADatabase), QStringLiteral("データベースではありません"));
        QCOMPARE(reasonText(FailureReason::Missing), QStringLiteral("ファイルがありません"));
        QCOMPARE(reasonText(FailureReason::NoTable), QStringLiteral("[Sensyu]の表がありません"));
        QCOMPARE(reasonText(FailureReason::WrongShape), QStringLiteral("[Sensyu]の表の形が違います"));
        QCOMPARE(reasonText(FailureReason::RowGone),
                 QStringLiteral("この選手の行は、ほかで消されたか別の選手に変わっています"));
        QCOMPARE(reasonText(FailureReason::FolderNotWritable),
                 QStringLiteral("ファイルのあるフォルダに書き込めません"));
        QCOMPARE(reasonText(FailureReason::DeviceError), QStringLiteral("ディスクの読み書きに失敗しました"));
        QCOMPARE(reasonText(FailureReason::FileMoved),
                 QStringLiteral("開いている間にファイルが移されたか消されました"));
        QCOMPARE(reasonText(FailureReason::OutOfMemory), QStringLiteral("メモリが足りません"));
        QCOMPARE(reasonText(FailureReason::Other), QStringLiteral("読み書きできませんでした"));
    }
};

QTEST_GUILESS_MAIN(FailureReasonTest)
#include "failure_reason_test.moc"
