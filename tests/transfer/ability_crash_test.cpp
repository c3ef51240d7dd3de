// The ability file under a writer that is killed: the test runs itself as a child that writes the
// file again and again, alternating two tables, and kills it with SIGKILL at many points. Each
// time the file must be one of the two whole files, byte for byte.

#include "transfer/ability_file.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

namespace {

AbilityRows table(float base)
{
    AbilityRows rows{};
    for (int row = 1; row <= kAbilityRows; ++row)
        for (int column = 1; column <= kAbilityColumns; ++column)
            rows[size_t(row)][size_t(column)] = base + float(row * 10 + column);
    return rows;
}

const char* const kWriterFile = "CORVALINE_ABILITY_WRITER_FILE";

} // namespace

class AbilityCrashTest : public QObject {
    Q_OBJECT
private slots:
    // Run as the child only: writes the two tables in turn until it is killed.
    void writerLoop()
    {
        const QString path = qEnvironmentVariable(kWriterFile);
        if (path.isEmpty())
            QSKIP("runs only as the child of killedWriterLeavesOldOrNewFile");
        const AbilityRows one = table(1), two = table(2);
        std::fputs("writing\n", stdout);
        std::fflush(stdout);
        for (;;) {
            writeAbilityFile(path, one);
            writeAbilityFile(path, two);
        }
    }

    void killedWriterLeavesOldOrNewFile()
    {
        if (qEnvironmentVariableIsSet(kWriterFile))
            QSKIP("the child runs writerLoop only");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Nouriyoku.Text"));
        // A file with padding and a tail of its own, which both tables keep.
        QByteArray start(9000, '\0');
        QRandomGenerator random(5);
        for (char& b : start)
            b = char(random.bounded(256));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(start) == start.size());
        f.close();
        QCOMPARE(writeAbilityFile(path, table(1)), AbilityFileResult::Done);
        const QByteArray one = [&] {
            QFile r(path);
            r.open(QIODevice::ReadOnly);
            return r.readAll();
        }();
        QCOMPARE(writeAbilityFile(path, table(2)), AbilityFileResult::Done);
        const QByteArray two = [&] {
            QFile r(path);
            r.open(QIODevice::ReadOnly);
            return r.readAll();
        }();
        QCOMPARE(one.size(), 9000);
        QVERIFY(one != two);

        for (int round = 0; round < 40; ++round) {
            QProcess child;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QString::fromLatin1(kWriterFile), path);
            child.setProcessEnvironment(env);
            child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("writerLoop")});
            QVERIFY(child.waitForStarted(5000));
            QVERIFY(child.waitForReadyRead(5000));
            QTest::qSleep(int(random.bounded(1, 30)));
            child.kill(); // SIGKILL
            QVERIFY(child.waitForFinished(5000));
            QFile r(path);
            QVERIFY(r.open(QIODevice::ReadOnly));
            const QByteArray now = r.readAll();
            QVERIFY2(now == one || now == two,
                     qPrintable(QStringLiteral("round %1: %2 bytes").arg(round).arg(now.size())));
        }
    }
};

QTEST_MAIN(AbilityCrashTest)
#include "ability_crash_test.moc"
