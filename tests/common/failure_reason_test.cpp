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
        QTest::newRow("busy snapshot") << SQLITE_BUSY_SNAPSHOT << FailureReason::InUse;
        QTest::newRow("locked") << SQLITE_LOCKED << FailureReason::InUse;
        QTest::newRow("read-only") << SQLITE_READONLY << FailureReason::NoPermission;
        QTest::newRow("read-only rollback") << SQLITE_READONLY_ROLLBACK << FailureReason::NoPermission;
        QTest::newRow("full") << SQLITE_FULL << FailureReason::DiskFull;
        QTest::newRow("not a database") << SQLITE_NOTADB << FailureReason::NotADatabase;
        QTest::newRow("corrupt") << SQLITE_CORRUPT << FailureReason::NotADatabase;
        QTest::newRow("cannot open") << SQLITE_CANTOPEN << FailureReason::Missing;
        QTest::newRow("i/o error") << SQLITE_IOERR_WRITE << FailureReason::Other;
    }
    void fromSqlite()
    {
        QFETCH(int, code);
        QFETCH(FailureReason, reason);
        QCOMPARE(reasonFromSqlite(code), reason);
    }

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
        QCOMPARE(reasonFromFile(failed, error), reason);
        QFile fine(dir.filePath(QStringLiteral("x")));
        QVERIFY(fine.open(QIODevice::WriteOnly));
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
        QVERIFY(!folder.open(QIODevice::WriteOnly));
        QCOMPARE(reasonFromFile(folder), FailureReason::Other); // EISDIR
    }

    void wordsForEveryReason()
    {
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
        QCOMPARE(reasonText(FailureReason::Other), QStringLiteral("読み書きできませんでした"));
    }
};

QTEST_GUILESS_MAIN(FailureReasonTest)
#include "failure_reason_test.moc"
