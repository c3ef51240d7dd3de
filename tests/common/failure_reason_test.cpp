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

    void fromErrno()
    {
        QCOMPARE(reasonFromErrno(ENOSPC), FailureReason::DiskFull);
        QCOMPARE(reasonFromErrno(EACCES), FailureReason::NoPermission);
        QCOMPARE(reasonFromErrno(EROFS), FailureReason::NoPermission);
        QCOMPARE(reasonFromErrno(EBUSY), FailureReason::InUse);
        QCOMPARE(reasonFromErrno(ENOENT), FailureReason::Missing);
        QCOMPARE(reasonFromErrno(EIO), FailureReason::Other);
    }

    // A file device's failure is read back from the system's text in its error string.
    void fromFile()
    {
        QTemporaryDir dir;
        QFile missing(dir.filePath(QStringLiteral("no/such/file")));
        QVERIFY(!missing.open(QIODevice::ReadOnly));
        QCOMPARE(reasonFromFile(missing), FailureReason::Missing);
        QFile fine(dir.filePath(QStringLiteral("x")));
        QVERIFY(fine.open(QIODevice::WriteOnly));
        QCOMPARE(reasonFromFile(fine), FailureReason::None);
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
        QCOMPARE(reasonText(FailureReason::Other), QStringLiteral("読み書きできませんでした"));
    }
};

QTEST_GUILESS_MAIN(FailureReasonTest)
#include "failure_reason_test.moc"
