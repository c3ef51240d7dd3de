// What the next start does with a restore that a crash stopped: a file that the record names,
// changed by another program meanwhile, leaves every file as it is and the record set aside, and
// what that record names is kept by every later start and restore; a restore stopped before its
// last two files is finished with them.

#include "archive/restore_day.h"
#include "archive/work_record.h"
#include "archive_support.h"
#include "archive_support_outside.h"
#include "navigation/first_run.h"
#include "support/test_support.h"

#include <QProcess>
#include <QtTest>

#include <stdexcept>

namespace {

// Stands for a kill: leaves restoreDay where it is.
struct Stopped : std::runtime_error {
    Stopped() : std::runtime_error("stopped") {}
};

// The pauses of a restore, counted from 1: before the undo copies, after Ban.mdb, after
// Nouriyoku.Text, after Taijiyuu.Text, after Touban.Text.
void restoreStoppedAt(const TempRoot& root, int pause)
{
    int pauses = 0;
    try {
        restoreDay(Paths(root.path()), root.file(kDay), [&] {
            if (++pauses == pause)
                throw Stopped();
        });
    } catch (const Stopped&) {
        return;
    }
    QFAIL("the restore did not reach its pause");
}

// Today's files (unless live is false) and a saved day of four files that differ from them.
void fillRoot(const TempRoot& root, bool live)
{
    if (live) {
        QVERIFY(root.installDatabase());
        QVERIFY(execSql(root.file("Ban.mdb"), "INSERT INTO Sensyu (Touban, Namae) VALUES (4001, 'today')"));
        QVERIFY(root.write("Nouriyoku.Text", QByteArray(448 * 20, 't')));
        QVERIFY(root.write("Taijiyuu.Text", "today taijiyuu"));
        QVERIFY(root.write("Touban.Text", "today touban"));
    }
    QVERIFY(root.write("ZiZeziZedo/Ban.txt", "card"));
    QVERIFY(root.installDatabase(kDay + "/Ban.mdb"));
    QVERIFY(execSql(root.file(kDay + "/Ban.mdb"), "INSERT INTO Sensyu (Touban, Namae) VALUES (3001, 'saved')"));
    QVERIFY(root.write(kDay + "/Nouriyoku.Text", QByteArray(448 * 20, 's')));
    QVERIFY(root.write(kDay + "/Taijiyuu.Text", "saved taijiyuu"));
    QVERIFY(root.write(kDay + "/Touban.Text", "saved touban"));
}

QStringList racers(const TempRoot& root)
{
    return queryRows(root.file("Ban.mdb"), "SELECT Touban, Namae FROM Sensyu ORDER BY Id");
}

// The work files of a restore left in the data root.
QStringList workFiles(const TempRoot& root)
{
    QStringList left;
    for (const QString& name : folderEntries(root.path()))
        if (name.startsWith("Modosu.rec") || name.contains("-undo") || name.contains("-restoring"))
            left << name;
    return left;
}

void flipLastByte(const QString& path)
{
    QByteArray bytes = readFileBytes(path);
    QVERIFY(!bytes.isEmpty());
    bytes[bytes.size() - 1] = char(bytes[bytes.size() - 1] ^ 1);
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
}

const QString kSetAside =
    QStringLiteral("途中で止まった[過去のデータ]の戻しの記録を確かめられなかったので、何も変えていま"
                   "せん（[Modosu.rec]は[Modosu.rec-unchecked]として残しました）");
const QString kUndone = QStringLiteral("前回途中で止まった[過去のデータ]の戻しを取り消し、元のデータに戻しました");
const QString kFinished = QStringLiteral("前回途中で止まった[過去のデータ]の戻しを最後まで済ませました");

} // namespace

class RestoreRecoveryTest : public QObject {
    Q_OBJECT
private slots:
    // A restore stopped after Ban.mdb went in; then another program changes one file that the
    // record names. A change to what the record proves sets the record aside with every file as
    // it is; a changed saved day is no longer the day asked for, and the restore is undone.
    void aFileTheRecordNamesChangedByAnotherProgram_data()
    {
        QTest::addColumn<bool>("live");       // today's files there before the restore
        QTest::addColumn<QString>("changed"); // what the other program changes
        QTest::addColumn<bool>("setAside");   // else undone
        QTest::addColumn<bool>("held");       // the set-aside record names undo copies
        QTest::newRow("Ban.mdb-undo") << true << "Ban.mdb-undo" << true << true;
        QTest::newRow("Nouriyoku.Text-undo") << true << "Nouriyoku.Text-undo" << true << true;
        QTest::newRow("Taijiyuu.Text-undo") << true << "Taijiyuu.Text-undo" << true << true;
        QTest::newRow("Touban.Text-undo") << true << "Touban.Text-undo" << true << true;
        QTest::newRow("a proof in Modosu.rec") << true << "Modosu.rec" << true << true;
        QTest::newRow("Ban.mdb, absent before") << false << "Ban.mdb" << true << false;
        QTest::newRow("Nouriyoku.Text, absent before") << false << "Nouriyoku.Text" << true << false;
        QTest::newRow("Taijiyuu.Text, absent before") << false << "Taijiyuu.Text" << true << false;
        QTest::newRow("Touban.Text, absent before") << false << "Touban.Text" << true << false;
        QTest::newRow("the saved Ban.mdb") << true << "<day>/Ban.mdb" << false << false;
        QTest::newRow("the saved Nouriyoku.Text") << true << "<day>/Nouriyoku.Text" << false << false;
    }
    void aFileTheRecordNamesChangedByAnotherProgram()
    {
        QFETCH(bool, live);
        QFETCH(QString, changed);
        QFETCH(bool, setAside);
        QFETCH(bool, held);
        TempRoot root;
        fillRoot(root, live);
        const Paths paths(root.path());
        const QMap<QString, QByteArray> beforeRestore = treePicture(root.path());
        restoreStoppedAt(root, 2);
        QCOMPARE(racers(root), QStringList{"3001|saved"});
        QVERIFY(root.exists("Modosu.rec"));

        if (changed == "Modosu.rec") {
            QByteArray text = root.read(changed);
            const qsizetype at = text.indexOf("Nouriyoku.Text-undo=") + int(qstrlen("Nouriyoku.Text-undo=")) + 10;
            text[at] = text[at] == 'a' ? 'b' : 'a';
            QVERIFY(root.write(changed, text));
        } else if (changed == "Ban.mdb") {
            QVERIFY(QFile::remove(root.file("Ban.mdb")));
            QVERIFY(root.installDatabase("Ban.mdb"));
            QVERIFY(execSql(root.file("Ban.mdb"), "INSERT INTO Sensyu (Touban, Namae) VALUES (5001, 'another')"));
        } else if (changed == "Nouriyoku.Text" || changed == "Taijiyuu.Text" || changed == "Touban.Text") {
            QVERIFY(root.write(changed, "another program's"));
        } else if (changed == "<day>/Ban.mdb") {
            QVERIFY(execSql(root.file(kDay + "/Ban.mdb"), "INSERT INTO Sensyu (Touban, Namae) VALUES (3002, 'later')"));
        } else {
            flipLastByte(root.file(QString(changed).replace("<day>", kDay)));
        }
        const QMap<QString, QByteArray> beforeStart = treePicture(root.path());

        const FirstRunOutcome outcome = prepareDataRoot(paths);
        if (!setAside) {
            QCOMPARE(outcome.restore, RestoreRecovery::Undone);
            QCOMPARE(recoveryNotice(outcome), kUndone);
            // Today's files as they were (Ban.mdb by its rows: a backup writes its own header), the
            // day as the other program left it, no work file.
            const QString dayFile = QString(changed).replace("<day>", kDay);
            QMap<QString, QByteArray> expected = beforeRestore;
            expected[dayFile] = beforeStart[dayFile];
            QMap<QString, QByteArray> now = treePicture(root.path());
            now.remove("Ban.mdb");
            expected.remove("Ban.mdb");
            QCOMPARE(now, expected);
            QCOMPARE(racers(root), QStringList{"4001|today"});
            return;
        }
        QCOMPARE(outcome.restore, RestoreRecovery::Unchecked);
        QCOMPARE(recoveryNotice(outcome), kSetAside);
        QMap<QString, QByteArray> expected = beforeStart;
        expected.insert("Modosu.rec-unchecked", expected.take("Modosu.rec"));
        QCOMPARE(treePicture(root.path()), expected);

        // The next start removes nothing that the set-aside record names, and says nothing more.
        QCOMPARE(recoveryNotice(prepareDataRoot(paths)), QString());
        QCOMPARE(treePicture(root.path()), expected);
        if (!held)
            return;
        // A restore, which would need the names of those copies, says so and changes nothing.
        QString concerned;
        QCOMPARE(restoreDay(paths, root.file(kDay), {}, nullptr, &concerned), RestoreOutcome::HeldAside);
        QCOMPARE(concerned, QStringLiteral("Modosu.rec-unchecked"));
        QCOMPARE(treePicture(root.path()), expected);
        QCOMPARE(recoveryNotice(prepareDataRoot(paths)), QString());
        QCOMPARE(treePicture(root.path()), expected);
    }

    // What a set-aside record holds: the undo copies of its proofs where they are plain files; a
    // record that does not read holds the plain files under the work names; links are never the
    // program's copies and go as before.
    void whatASetAsideRecordHolds_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QStringList>("files"); // work files standing there; "name>" a link
        QTest::addColumn<bool>("held");
        const QByteArray proofs =
            "ability=present\ndatabase=present\nBan.mdb-undo=1%20ab\nNouriyoku.Text-undo=2%20cd\n";
        QTest::newRow("proofs, copies there") << proofs << QStringList{"Ban.mdb-undo", "Nouriyoku.Text-undo"} << true;
        QTest::newRow("proofs, copies gone") << proofs << QStringList{} << false;
        QTest::newRow("proofs, links there") << proofs << QStringList{"Ban.mdb-undo>", "Nouriyoku.Text-undo>"} << false;
        QTest::newRow("proofs of the further files, copies there")
            << QByteArray("Taijiyuu.Text=present\nTaijiyuu.Text-undo=1%20ab\nTouban.Text=present\n"
                          "Touban.Text-undo=2%20cd\n")
            << QStringList{"Taijiyuu.Text-undo", "Touban.Text-undo"} << true;
        QTest::newRow("a proof of Touban.Text only, its copy there")
            << QByteArray("Touban.Text=present\nTouban.Text-undo=2%20cd\n") << QStringList{"Touban.Text-undo"} << true;
        QTest::newRow("no proofs, copies there")
            << QByteArray("ability=absent\ndatabase=absent\n") << QStringList{"Ban.mdb-undo"} << false;
        QTest::newRow("unreadable, a copy there") << QByteArray("\x01\x02") << QStringList{"Ban.mdb-restoring"} << true;
        QTest::newRow("unreadable, a copy of Taijiyuu.Text there")
            << QByteArray("\x01\x02") << QStringList{"Taijiyuu.Text-undo"} << true;
        QTest::newRow("unreadable, nothing there") << QByteArray("\x01\x02") << QStringList{} << false;
    }
    void whatASetAsideRecordHolds()
    {
        QFETCH(QByteArray, record);
        QFETCH(QStringList, files);
        QFETCH(bool, held);
        TempRoot root;
        fillRoot(root, true);
        const OutsideFolder outside(root);
        const Paths paths(root.path());
        QVERIFY(root.write("Modosu.rec-unchecked", record));
        for (const QString& file : files) {
            if (file.endsWith('>'))
                QVERIFY(QFile::link(outside.file("a.txt"), root.file(file.chopped(1))));
            else
                QVERIFY(root.write(file, "a copy of the user's " + file.toUtf8()));
        }
        const QMap<QString, QByteArray> before = treePicture(root.path());
        const QMap<QString, QByteArray> outsideBefore = treePicture(outside.path);
        QCOMPARE(recoveryNotice(prepareDataRoot(paths)), QString());
        QCOMPARE(treePicture(outside.path), outsideBefore);
        if (held) {
            QCOMPARE(treePicture(root.path()), before);
            QCOMPARE(restoreDay(paths, root.file(kDay)), RestoreOutcome::HeldAside);
            QCOMPARE(treePicture(root.path()), before);
        } else {
            QCOMPARE(restoreDay(paths, root.file(kDay)), RestoreOutcome::Restored);
            QCOMPARE(racers(root), QStringList{"3001|saved"});
            QCOMPARE(workFiles(root), QStringList{"Modosu.rec-unchecked"});
        }
    }

    // Stopped at a pause after the record is in place, and then the saved day changes: the next
    // start undoes the restore, and all four files are as they were before it (absent ones absent
    // again; Taijiyuu.Text and Touban.Text written back through their links, which stay, or what a
    // dangling link names removed), and the notice says so.
    void aRestoreStoppedWhoseDayChangedIsUndoneWithEveryFile_data()
    {
        QTest::addColumn<int>("pause");
        QTest::addColumn<bool>("live");
        QTest::addColumn<QString>("dayFile"); // the saved file changed after the crash
        QTest::addColumn<QString>("extras");  // "files", or links at them to files outside, or dangling
        QTest::newRow("after Ban.mdb") << 2 << true << "Ban.mdb"
                                       << "files";
        QTest::newRow("after Taijiyuu.Text") << 4 << true << "Ban.mdb"
                                             << "files";
        QTest::newRow("after Touban.Text") << 5 << true << "Ban.mdb"
                                           << "files";
        QTest::newRow("after Touban.Text, the day's Taijiyuu.Text changed") << 5 << true << "Taijiyuu.Text"
                                                                            << "files";
        QTest::newRow("after Touban.Text, the day's Touban.Text gone") << 5 << true << "-Touban.Text"
                                                                       << "files";
        QTest::newRow("into an empty data root, after Touban.Text") << 5 << false << "Ban.mdb"
                                                                    << "files";
        QTest::newRow("through links, after Touban.Text") << 5 << true << "Ban.mdb"
                                                          << "links";
        QTest::newRow("through dangling links, after Touban.Text") << 5 << true << "Ban.mdb"
                                                                   << "dangling";
    }
    void aRestoreStoppedWhoseDayChangedIsUndoneWithEveryFile()
    {
        QFETCH(int, pause);
        QFETCH(bool, live);
        QFETCH(QString, dayFile);
        QFETCH(QString, extras);
        TempRoot root;
        fillRoot(root, live);
        const OutsideFolder outside(root);
        if (extras != "files") {
            for (const QString& name : {QStringLiteral("Taijiyuu.Text"), QStringLiteral("Touban.Text")}) {
                QVERIFY(QFile::remove(root.file(name)));
                if (extras == "links")
                    outside.write(name, "outside " + name.toUtf8());
                QVERIFY(QFile::link(outside.file(name), root.file(name)));
            }
        }
        const QMap<QString, QByteArray> beforeRestore = treePicture(root.path());
        const QMap<QString, QByteArray> outsideBefore = treePicture(outside.path);
        restoreStoppedAt(root, pause);
        QVERIFY(root.exists("Modosu.rec"));
        if (pause == 5)
            QCOMPARE(readFileBytes(root.file("Touban.Text")), QByteArray("saved touban"));
        if (dayFile == "Ban.mdb")
            QVERIFY(execSql(root.file(kDay + "/Ban.mdb"), "INSERT INTO Sensyu (Touban, Namae) VALUES (3002, 'later')"));
        else if (dayFile.startsWith('-'))
            QVERIFY(QFile::remove(root.file(kDay + u'/' + dayFile.mid(1))));
        else
            flipLastByte(root.file(kDay + u'/' + dayFile));
        const QMap<QString, QByteArray> dayAfter = treePicture(root.file(kDay));

        const FirstRunOutcome outcome = prepareDataRoot(Paths(root.path()));
        QCOMPARE(outcome.restore, RestoreRecovery::Undone);
        QCOMPARE(recoveryNotice(outcome), kUndone);
        // Today's files as they were (Ban.mdb by its rows: a backup writes its own header), the
        // day as it was changed, what the links name as it was, no work file.
        QMap<QString, QByteArray> expected;
        for (auto it = beforeRestore.cbegin(); it != beforeRestore.cend(); ++it)
            if (!it.key().startsWith(kDay + u'/') && it.key() != "Ban.mdb")
                expected.insert(it.key(), it.value());
        for (auto it = dayAfter.cbegin(); it != dayAfter.cend(); ++it)
            expected.insert(kDay + u'/' + it.key(), it.value());
        QMap<QString, QByteArray> now = treePicture(root.path());
        QCOMPARE(now.take("Ban.mdb").isEmpty(), !live);
        QCOMPARE(now, expected);
        QCOMPARE(treePicture(outside.path), outsideBefore);
        if (live)
            QCOMPARE(racers(root), QStringList{"4001|today"});
        QCOMPARE(workFiles(root), QStringList());
    }

    // Stopped after Touban.Text went in, the day changed, and Touban.Text made immutable: the undo
    // cannot put it back, so it is not told as done; the record stays, and the next start, once the
    // file may be written again, undoes the restore whole.
    void anUndoOfAFurtherFileThatFailsIsToldAndTriedAgain()
    {
        TempRoot root;
        fillRoot(root, true);
        restoreStoppedAt(root, 5);
        QVERIFY(execSql(root.file(kDay + "/Ban.mdb"), "INSERT INTO Sensyu (Touban, Namae) VALUES (3002, 'later')"));
        if (QProcess::execute("chattr", {"+i", root.file("Touban.Text")}) != 0)
            QSKIP("chattr +i is not allowed here");
        auto unlock = qScopeGuard([&] { QProcess::execute("chattr", {"-i", root.file("Touban.Text")}); });
        const FirstRunOutcome failed = prepareDataRoot(Paths(root.path()));
        QCOMPARE(failed.restore, RestoreRecovery::Failed);
        QVERIFY(recoveryNotice(failed).contains("[Touban.Text]"));
        QVERIFY(root.exists("Modosu.rec") && root.exists("Touban.Text-undo"));
        QCOMPARE(root.read("Touban.Text"), QByteArray("saved touban"));
        QProcess::execute("chattr", {"-i", root.file("Touban.Text")});
        const FirstRunOutcome undone = prepareDataRoot(Paths(root.path()));
        QCOMPARE(undone.restore, RestoreRecovery::Undone);
        QCOMPARE(recoveryNotice(undone), kUndone);
        QCOMPARE(racers(root), QStringList{"4001|today"});
        QCOMPARE(root.read("Nouriyoku.Text"), QByteArray(448 * 20, 't'));
        QCOMPARE(root.read("Taijiyuu.Text"), QByteArray("today taijiyuu"));
        QCOMPARE(root.read("Touban.Text"), QByteArray("today touban"));
        QCOMPARE(workFiles(root), QStringList());
    }

    // Stopped at any pause after the record is in place, the next start finishes the restore
    // whole, Taijiyuu.Text and Touban.Text included, and the notice says so.
    void aRestoreStoppedBeforeItsEndIsFinishedWithEveryFile_data()
    {
        QTest::addColumn<int>("pause");
        QTest::addColumn<bool>("live");
        QTest::newRow("after Ban.mdb") << 2 << true;
        QTest::newRow("after Nouriyoku.Text") << 3 << true;
        QTest::newRow("after Taijiyuu.Text") << 4 << true;
        QTest::newRow("after Touban.Text") << 5 << true;
        QTest::newRow("into an empty data root, after Nouriyoku.Text") << 3 << false;
        QTest::newRow("into an empty data root, after Taijiyuu.Text") << 4 << false;
    }
    void aRestoreStoppedBeforeItsEndIsFinishedWithEveryFile()
    {
        QFETCH(int, pause);
        QFETCH(bool, live);
        TempRoot root;
        fillRoot(root, live);
        restoreStoppedAt(root, pause);
        QVERIFY(root.exists("Modosu.rec"));
        const FirstRunOutcome outcome = prepareDataRoot(Paths(root.path()));
        QCOMPARE(outcome.restore, RestoreRecovery::Finished);
        QCOMPARE(recoveryNotice(outcome), kFinished);
        QCOMPARE(racers(root), QStringList{"3001|saved"});
        QCOMPARE(root.read("Nouriyoku.Text"), QByteArray(448 * 20, 's'));
        QCOMPARE(root.read("Taijiyuu.Text"), QByteArray("saved taijiyuu"));
        QCOMPARE(root.read("Touban.Text"), QByteArray("saved touban"));
        QCOMPARE(workFiles(root), QStringList());
    }
};

QTEST_GUILESS_MAIN(RestoreRecoveryTest)
#include "restore_recovery_test.moc"
