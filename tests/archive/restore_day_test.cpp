#include "archive/restore_day.h"
#include "archive_support.h"
#include "support/test_support.h"

#include <QtTest>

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

    void nativeSeparatorsAreTaken()
    {
        TempRoot root;
        fillRoot(root);
        QCOMPARE(restoreDay(Paths(root.path()), QDir::toNativeSeparators(root.file(kDay)) + QDir::separator()),
                 RestoreOutcome::Restored);
        QCOMPARE(root.read("Nouriyoku.Text"), root.read(kDay + "/Nouriyoku.Text"));
    }
};

QTEST_GUILESS_MAIN(RestoreDayTest)
#include "restore_day_test.moc"
