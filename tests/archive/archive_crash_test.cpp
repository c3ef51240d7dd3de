// The restore and the save under a process that is killed: the test runs itself as a child that
// restores (or saves) again and again, and kills it with SIGKILL at random points. After each kill
// the start-up runs as it would at the next start; then Ban.mdb and Nouriyoku.Text must be one
// saved day's pair, and the day folder one save's files. A pause injected between the copy into
// Ban.mdb and the replacement of Nouriyoku.Text catches the restore in that window every time.

#include "app/all_screens.h"
#include "app/app.h"
#include "archive/day_mark.h"
#include "archive/restore_day.h"
#include "archive/save_day.h"
#include "archive_support.h"
#include "navigation/first_run.h"
#include "support/test_support.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

#include <cstdio>

namespace {

const char* const kChildRoot = "CORVALINE_ARCHIVE_CHILD_ROOT";
const QString kDayA = QStringLiteral("ZiZeziZedo/Kiryu(01)/A");
const QString kDayB = QStringLiteral("ZiZeziZedo/Kiryu(01)/B");

QStringList racers(const QString& db)
{
    return queryRows(db, QStringLiteral("SELECT Touban, Namae FROM Sensyu ORDER BY Id"));
}

// Two saved days whose files tell them apart, and the data root holding day A.
bool prepareDays(const TempRoot& root)
{
    return root.installDatabase(kDayA + "/Ban.mdb") &&
           execSql(root.file(kDayA + "/Ban.mdb"), "INSERT INTO Sensyu (Touban, Namae) VALUES (1001, 'A')") &&
           root.write(kDayA + "/Nouriyoku.Text", QByteArray(8960, 'a')) && root.installDatabase(kDayB + "/Ban.mdb") &&
           execSql(root.file(kDayB + "/Ban.mdb"),
                   "INSERT INTO Sensyu (Touban, Namae) VALUES (2001, 'B'), (2002, 'B')") &&
           root.write(kDayB + "/Nouriyoku.Text", QByteArray(8960, 'b')) && root.installDatabase() &&
           restoreDay(Paths(root.path()), root.file(kDayA)) == RestoreOutcome::Restored;
}

// Which day the data root holds: "A", "B", or what is wrong.
QString heldDay(const TempRoot& root)
{
    const QStringList rows = racers(root.file("Ban.mdb"));
    const QByteArray ability = root.read("Nouriyoku.Text");
    const QString integrity = queryRows(root.file("Ban.mdb"), "PRAGMA integrity_check").join(u',');
    if (integrity != QStringLiteral("ok"))
        return QStringLiteral("damaged Ban.mdb: ") + integrity;
    if (rows == QStringList{"1001|A"} && ability == QByteArray(8960, 'a'))
        return QStringLiteral("A");
    if (rows == QStringList({"2001|B", "2002|B"}) && ability == QByteArray(8960, 'b'))
        return QStringLiteral("B");
    return QStringLiteral("mixed: %1 / %2").arg(rows.join(u','), QString::fromLatin1(ability.left(1)));
}

// Nothing of a restore's or a save's work is left in the data root.
QStringList leftovers(const TempRoot& root)
{
    QStringList left;
    for (const QString& name : folderEntries(root.path()))
        if (name.endsWith("-undo") || name.endsWith("-restoring") || name.endsWith(".rec") || name.contains(".~"))
            left << name;
    return left;
}

QProcess* startChild(const QString& slot, const TempRoot& root)
{
    auto* child = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChildRoot), root.path());
    child->setProcessEnvironment(env);
    child->start(QCoreApplication::applicationFilePath(), {slot});
    return child;
}

// Waits until the child has written the line (its test header comes first).
bool waitForLine(QProcess& child, const QByteArray& line)
{
    QByteArray said;
    while (!said.contains(line + '\n') && child.state() == QProcess::Running && child.waitForReadyRead(10000))
        said += child.readAll();
    return said.contains(line + '\n');
}

void say(const char* line)
{
    std::fputs(line, stdout);
    std::fputs("\n", stdout);
    std::fflush(stdout);
}

// One generation of the data root for the save: every file tells the generation.
void fillRootGeneration(const QString& root, int generation)
{
    const QByteArray g = QByteArray::number(generation);
    execSql(root + "/Ban.mdb", "UPDATE Sensyu SET Namae = '" + g + "'");
    QFile csv(root + "/Ban10.csv");
    if (csv.open(QIODevice::WriteOnly))
        csv.write("gen " + g + "\r\n");
    csv.close();
    QFile ability(root + "/Nouriyoku.Text");
    if (ability.open(QIODevice::WriteOnly))
        ability.write(QByteArray(8960, char('0' + generation)));
}

// Which generation the day folder holds, or what is wrong with it.
QString savedGeneration(const TempRoot& root, const QString& day)
{
    const QStringList rows = racers(root.file(day + "/Ban.mdb"));
    const QByteArray csv = root.read(day + "/Ban10.csv");
    const QByteArray ability = root.read(day + "/Nouriyoku.Text");
    if (rows.size() != 1 || ability.size() != 8960)
        return QStringLiteral("broken: %1").arg(rows.join(u','));
    const QString g = rows.first().section(u'|', 1);
    if (csv != "gen " + g.toLatin1() + "\r\n" || ability != QByteArray(8960, g.at(0).toLatin1()))
        return QStringLiteral("mixed: %1 / %2 / %3")
            .arg(g, QString::fromLatin1(csv.trimmed()), QString::fromLatin1(ability.left(1)));
    if (checkDayMark(root.file(day)) != MarkCheck::Matches)
        return QStringLiteral("mark does not match: ") + g;
    return g;
}

} // namespace

class ArchiveCrashTest : public QObject {
    Q_OBJECT
    TestPlatform platform;

    bool isChild() const { return qEnvironmentVariableIsSet(kChildRoot); }

private slots:
    // Run as the child only: restores day B and day A in turn until it is killed.
    void restoreLoop()
    {
        if (!isChild())
            QSKIP("runs only as the child of a kill test");
        const QString root = qEnvironmentVariable(kChildRoot);
        const Paths paths(root);
        // Told after the first whole restore, so that the kills fall among the restores.
        for (bool told = false;; told = true) {
            restoreDay(paths, root + u'/' + kDayB);
            if (!told)
                say("restoring");
            restoreDay(paths, root + u'/' + kDayA);
        }
    }

    // Run as the child only: restores day B and stops for good between Ban.mdb and Nouriyoku.Text.
    void restoreStoppedBetweenTheFiles()
    {
        if (!isChild())
            QSKIP("runs only as the child of a kill test");
        const QString root = qEnvironmentVariable(kChildRoot);
        int pauses = 0;
        restoreDay(Paths(root), root + u'/' + kDayB, [&pauses] {
            // The first pause comes before the first change, the second after the copy into Ban.mdb.
            if (++pauses == 2) {
                say("between");
                for (;;)
                    QTest::qSleep(1000);
            }
        });
        say("not stopped");
    }

    // Run as the child only: saves generations 1 and 2 of the data root in turn until it is killed.
    void saveLoop()
    {
        if (!isChild())
            QSKIP("runs only as the child of a kill test");
        const QString root = qEnvironmentVariable(kChildRoot);
        // Told after the first whole save, so that the kills fall among the swaps.
        for (int generation = 2, round = 0;; generation = 3 - generation, ++round) {
            fillRootGeneration(root, generation);
            saveDay(Paths(root), "01", "day");
            if (round == 0)
                say("saving");
        }
    }

    void killedRestoreIsFinishedOrUndoneAtTheNextStart()
    {
        if (isChild())
            QSKIP("the child runs its loop only");
        TempRoot root;
        QVERIFY(prepareDays(root));
        QCOMPARE(heldDay(root), QStringLiteral("A"));
        QRandomGenerator random(17);
        int recovered = 0;
        for (int round = 0; round < 60; ++round) {
            std::unique_ptr<QProcess> child(startChild("restoreLoop", root));
            QVERIFY(child->waitForStarted(5000));
            QVERIFY(waitForLine(*child, "restoring"));
            QTest::qSleep(int(random.bounded(1, 40)));
            child->kill(); // SIGKILL
            QVERIFY(child->waitForFinished(5000));
            const FirstRunOutcome outcome = prepareDataRoot(Paths(root.path()));
            if (outcome.restore != RestoreRecovery::Nothing)
                ++recovered;
            QVERIFY2(outcome.restore != RestoreRecovery::Failed, qPrintable(QString::number(round)));
            const QString held = heldDay(root);
            QVERIFY2(held == "A" || held == "B", qPrintable(QStringLiteral("round %1: %2").arg(round).arg(held)));
            QCOMPARE(leftovers(root), QStringList());
            QVERIFY(!root.exists("Ban.mdb-journal"));
        }
        qInfo("%d of 60 kills left a restore for the start-up to finish or undo", recovered);
    }

    // Killed between the two files: Ban.mdb holds day B, Nouriyoku.Text still day A. The next start
    // finishes the restore where the saved day is still there, and undoes it where it is gone, and
    // the terms screen says which.
    void killBetweenTheFilesIsToldAtTheNextStart_data()
    {
        QTest::addColumn<bool>("dayStillThere");
        QTest::addColumn<QString>("held");
        QTest::addColumn<QString>("told");
        QTest::newRow("saved day still there")
            << true << "B" << QStringLiteral("前回途中で止まった[過去のデータ]の戻しを最後まで済ませました");
        QTest::newRow("saved day gone")
            << false << "A"
            << QStringLiteral("前回途中で止まった[過去のデータ]の戻しを取り消し、元のデータに戻しました");
    }
    void killBetweenTheFilesIsToldAtTheNextStart()
    {
        if (isChild())
            QSKIP("the child runs its loop only");
        QFETCH(bool, dayStillThere);
        QFETCH(QString, held);
        QFETCH(QString, told);
        for (int round = 0; round < 5; ++round) {
            TempRoot root;
            QVERIFY(prepareDays(root));
            std::unique_ptr<QProcess> child(startChild("restoreStoppedBetweenTheFiles", root));
            QVERIFY(child->waitForStarted(5000));
            auto stop = qScopeGuard([&child] {
                child->kill();
                child->waitForFinished(5000);
            });
            QVERIFY(waitForLine(*child, "between"));
            child->kill();
            QVERIFY(child->waitForFinished(5000));
            stop.dismiss();
            // The mixed pair is on disk, with the record of the restore beside it.
            QCOMPARE(racers(root.file("Ban.mdb")), QStringList({"2001|B", "2002|B"}));
            QCOMPARE(root.read("Nouriyoku.Text"), QByteArray(8960, 'a'));
            QVERIFY(root.exists("Modosu.rec"));
            if (!dayStillThere)
                QVERIFY(QDir(root.file(kDayB)).removeRecursively());

            App app(root.path(), platform);
            registerAllScreens(app);
            QVERIFY(app.open("Form1"));
            Screen* terms = app.screen("Kyodaku");
            QVERIFY(terms && terms->isVisible());
            auto* notice = control<QLabel>(terms, "lblRecovered");
            QVERIFY(notice && notice->isVisible());
            QCOMPARE(notice->text(), told);
            QCOMPARE(heldDay(root), held);
            QCOMPARE(leftovers(root), QStringList());
            app.endProgram();
            settle();
        }
    }

    void killedSaveLeavesTheOldDayOrTheNew()
    {
        if (isChild())
            QSKIP("the child runs its loop only");
        TempRoot root;
        QVERIFY(root.installDatabase());
        QVERIFY(execSql(root.file("Ban.mdb"), "INSERT INTO Sensyu (Touban, Namae) VALUES (4001, '0')"));
        QVERIFY(QDir().mkpath(root.file(kVenue)));
        fillRootGeneration(root.path(), 1);
        QVERIFY(saveDay(Paths(root.path()), "01", "day").ok());
        const QString day = kVenue + "/day";
        QCOMPARE(savedGeneration(root, day), QStringLiteral("1"));
        QRandomGenerator random(23);
        QSet<QString> seen;
        int undone = 0;
        for (int round = 0; round < 60; ++round) {
            std::unique_ptr<QProcess> child(startChild("saveLoop", root));
            QVERIFY(child->waitForStarted(5000));
            QVERIFY(waitForLine(*child, "saving"));
            QTest::qSleep(int(random.bounded(1, 40)));
            child->kill();
            QVERIFY(child->waitForFinished(5000));
            if (prepareDataRoot(Paths(root.path())).saveUndone)
                ++undone;
            const QString generation = savedGeneration(root, day);
            QVERIFY2(generation == "1" || generation == "2",
                     qPrintable(QStringLiteral("round %1: %2").arg(round).arg(generation)));
            seen << generation;
            QCOMPARE(leftovers(root), QStringList());
            // Only the day's own files: no staged or replaced file is left beside them.
            QCOMPARE(folderEntries(root.file(day)),
                     QStringList({"Ban.mdb", "Ban10.csv", "Hozon.sum", "Nouriyoku.Text"}));
        }
        qInfo("%d of 60 kills left a save for the start-up to undo; generations seen: %d", undone, int(seen.size()));
    }
};

QTEST_MAIN(ArchiveCrashTest)
#include "archive_crash_test.moc"
