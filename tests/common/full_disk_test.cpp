// Writing files on a full disk: the write reports the failure and the file keeps its bytes.

#include "common/file_ops.h"
#include "common/text_file.h"
#include "support/test_support.h"
#include "support/tmpfs.h"

#include <QtTest>

class FullDiskTest : public QObject {
    Q_OBJECT

private slots:
    // The four rows cross the two writers, a CP932 text write and a copy, with a target that
    // already exists or does not.
    void writesFailAndKeepTheFile_data()
    {
        QTest::addColumn<bool>("copy");
        QTest::addColumn<bool>("targetExists");
        QTest::newRow("text file over an old one") << false << true;
        QTest::newRow("new text file") << false << false;
        QTest::newRow("copy over an old file") << true << true;
        QTest::newRow("copy to a new file") << true << false;
    }
    void writesFailAndKeepTheFile()
    {
        QFETCH(bool, copy);
        QFETCH(bool, targetExists);
        QTemporaryDir dir;
        const QString where = dir.path() + QStringLiteral("/fs");
        // A tmpfs of size 1m gives a small file system that fill() can use up; where mounting is
        // not allowed, the test is skipped instead of failed.
        Tmpfs fs(where, QStringLiteral("1m"));
        if (!fs.mounted())
            QSKIP("mounting a tmpfs is not allowed here");
        // The source lies outside the tmpfs, so the full disk only blocks the write to the target.
        const QString source = dir.path() + QStringLiteral("/source");
        QFile s(source);
        QVERIFY(s.open(QIODevice::WriteOnly) && s.write(QByteArray(3000, 'n')) == 3000);
        s.close();
        const QString target = where + QStringLiteral("/target");
        const QByteArray old("old bytes\r\n");
        if (targetExists) {
            QFile t(target);
            QVERIFY(t.open(QIODevice::WriteOnly) && t.write(old) == old.size());
        }
        // The target is made before the disk is filled, so the old file is already complete.
        QVERIFY(fs.fill());

        if (copy)
            QVERIFY(!copyFileReplacing(source, target));
        else
            QCOMPARE(writeCp932File(target, QString(3000, u'n')), WriteResult::Failed);
        // A failed write leaves no file where none was, and the old bytes where one was.
        QCOMPARE(QFileInfo::exists(target), targetExists);
        if (targetExists)
            QCOMPARE(readFileBytes(target), old);
        QCOMPARE(QDir(where).entryList(QDir::Files).size(), targetExists ? 2 : 1); // no temporary file left
    }
};

QTEST_GUILESS_MAIN(FullDiskTest)
#include "full_disk_test.moc"
