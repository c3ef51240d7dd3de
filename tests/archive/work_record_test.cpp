// What the start-up does with a record of a save or a restore (Hozon.rec, Modosu.rec) that this
// program did not write as it stands, and with the program's own work names taken by links: a
// record that does not prove itself changes nothing and is told as unchecked; a link under a work
// name is replaced as a link, never written or read through.

#include "archive/restore_day.h"
#include "archive/save_day.h"
#include "archive/work_record.h"
#include "archive_support.h"
#include "archive_support_outside.h"
#include "common/file_ops.h"
#include "navigation/first_run.h"
#include "support/test_support.h"

#include <QRandomGenerator>
#include <QtTest>

#include <stdexcept>

namespace {

const QString kGoodDay = kVenue + QStringLiteral("/good");

QString unchecked(const QString& work, const QString& name)
{
    return QStringLiteral("途中で止まった%1の記録を確かめられなかったので、何も変えていません（[%2]は[%2-unchecked]"
                          "として残しました）")
        .arg(work, name);
}
const QString kSave = QStringLiteral("保存");
const QString kRestore = QStringLiteral("[過去のデータ]の戻し");

// A data root with the live files of today and one good day saved by this program.
void fillRoot(const TempRoot& root)
{
    QVERIFY(root.installDatabase());
    QVERIFY(execSql(root.file("Ban.mdb"), "INSERT INTO Sensyu (Touban, Namae) VALUES (4001, 'today')"));
    QVERIFY(root.write("Ban10.csv", "4001,today\r\n"));
    QVERIFY(root.write("Nouriyoku.Text", QByteArray(8960, 't')));
    QVERIFY(root.write("ZiZeziZedo/Ban.txt", "card"));
    QVERIFY(QDir().mkpath(root.file(kVenue)));
    QVERIFY(saveDay(Paths(root.path()), "01", "good").ok());
}

// The record a save of the four files of folder would write had it moved them aside: each proof
// holds for the files found there, so that only the folder's place can stop it.
WorkRecord recordProvingTheFilesOf(const QString& folder, const QString& named)
{
    WorkRecord record{{"folder", named}, {"made", "0"}};
    const auto proof = [&](const QString& name) { return fileProof(readFileBytes(folder + u'/' + name)); };
    record.insert("Hozon.sum", "1");
    record.insert("Hozon.sum-saving", proof("Hozon.sum"));
    record.insert("Hozon.sum-replaced", proof("Hozon.sum-replaced"));
    record.insert("Ban.mdb", "1");
    record.insert("Ban.mdb-saving", proof("Ban.mdb-saving"));
    record.insert("Ban.mdb-replaced", proof("Ban.mdb"));
    for (const char* name : {"Ban10.csv", "Nouriyoku.Text"}) {
        record.insert(name, "0");
        record.insert(QString::fromLatin1(name) + "-saving", proof(name));
    }
    return record;
}

QByteArray randomBytes(int size)
{
    QRandomGenerator random(5);
    QByteArray bytes(size, '\0');
    for (char& b : bytes)
        b = char(random.bounded(256));
    return bytes;
}

// Stands for a kill: leaves saveDay where it is.
struct Stopped : std::runtime_error {
    Stopped() : std::runtime_error("stopped") {}
};

} // namespace

class WorkRecordTest : public QObject {
    Q_OBJECT
private slots:
    // The one reader of set-aside records: every name setRecordAside gives is found, no other; a
    // plain file that is not of the record's form is listed, as not read, only when asked for
    // every file; what is no plain file never is.
    void setAsideRecordsAreReadUnderTheNamesTheyAreGiven_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content"); // "<link>" a link to a record, "<folder>" a folder
        QTest::addColumn<int>("listed");         // 0 never, 1 as a record, 2 only for every file
        const QByteArray record = "ability=absent\n";
        QTest::newRow("-unchecked") << "Modosu.rec-unchecked" << record << 1;
        QTest::newRow("-unchecked2") << "Modosu.rec-unchecked2" << record << 1;
        QTest::newRow("-unchecked99") << "Modosu.rec-unchecked99" << record << 1;
        QTest::newRow("-unchecked1, never given") << "Modosu.rec-unchecked1" << record << 0;
        QTest::newRow("-unchecked02") << "Modosu.rec-unchecked02" << record << 0;
        QTest::newRow("-unchecked100") << "Modosu.rec-unchecked100" << record << 0;
        QTest::newRow("another record's") << "Hozon.rec-unchecked" << record << 0;
        QTest::newRow("not of the form") << "Modosu.rec-unchecked3" << QByteArray("\x01\x02") << 2;
        QTest::newRow("a link") << "Modosu.rec-unchecked" << QByteArray("<link>") << 0;
        QTest::newRow("a folder") << "Modosu.rec-unchecked" << QByteArray("<folder>") << 0;
    }
    void setAsideRecordsAreReadUnderTheNamesTheyAreGiven()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(int, listed);
        TempRoot root;
        if (content == "<link>") {
            QVERIFY(root.write("elsewhere", "ability=absent\n"));
            QVERIFY(QFile::link(root.file("elsewhere"), root.file(name)));
        } else if (content == "<folder>") {
            QVERIFY(root.write(name + "/inside", "ability=absent\n"));
        } else {
            QVERIFY(root.write(name, content));
        }
        const QString path = restoreRecordPath(Paths(root.path()));
        const QList<SetAsideRecord> records = setAsideRecords(path);
        const QList<SetAsideRecord> files = setAsideRecords(path, SetAsideScope::EveryFile);
        QCOMPARE(records.size(), listed == 1 ? 1 : 0);
        QCOMPARE(files.size(), listed == 0 ? 0 : 1);
        if (listed == 0)
            return;
        QCOMPARE(files.first().name, name);
        QCOMPARE(files.first().read, listed == 1);
        const WorkRecord expected = listed == 1 ? WorkRecord{{"ability", "absent"}} : WorkRecord{};
        QCOMPARE(files.first().record, expected);
    }

    // Records set aside one after another are all found again, in the order of their names.
    void everyRecordSetAsideIsFoundAgain()
    {
        TempRoot root;
        const QString path = restoreRecordPath(Paths(root.path()));
        QStringList given;
        for (int n = 0; n < 12; ++n) {
            QVERIFY(root.write("Modosu.rec", "n=" + QByteArray::number(n) + "\n"));
            given << setRecordAside(path).setAsideAs;
        }
        QCOMPARE(given.first(), QStringLiteral("Modosu.rec-unchecked"));
        QCOMPARE(given.last(), QStringLiteral("Modosu.rec-unchecked12"));
        QStringList found;
        for (const SetAsideRecord& aside : setAsideRecords(path))
            found << aside.name;
        given.sort();
        QCOMPARE(found, given);
    }

    // Each record below, found at the start, leaves every file in the data root and outside it
    // byte for byte (the record itself only renamed), and the terms screen's notice says so.
    void aRecordThatProvesNothingChangesNothing_data()
    {
        QTest::addColumn<QString>("name");    // the record's name in the data root
        QTest::addColumn<QString>("kind");    // what stands under that name
        QTest::addColumn<QByteArray>("text"); // its bytes, %V the outside folder, %R the data root
        QTest::addColumn<QString>("notice");
        const QString save = unchecked(kSave, "Hozon.rec");
        const QString restore = unchecked(kRestore, "Modosu.rec");
        QTest::newRow("save: folder outside") << "Hozon.rec"
                                              << "file" << QByteArray("folder=%V\nmade=0\n") << save;
        QTest::newRow("save: folder outside, done") << "Hozon.rec"
                                                    << "file" << QByteArray("folder=%V\nmade=0\ndone=1\n") << save;
        QTest::newRow("save: folder outside, made") << "Hozon.rec"
                                                    << "file" << QByteArray("folder=%V\nmade=1\n") << save;
        QTest::newRow("save: folder outside, every proof holding") << "Hozon.rec"
                                                                   << "proofs of V" << QByteArray() << save;
        QTest::newRow("save: a day folder that is a link to outside, every proof holding")
            << "Hozon.rec"
            << "proofs through a link" << QByteArray() << save;
        QTest::newRow("save: the data root") << "Hozon.rec"
                                             << "file" << QByteArray("folder=%R\nmade=0\n") << save;
        QTest::newRow("save: the data folder, every proof holding")
            << "Hozon.rec"
            << "proofs of the data folder" << QByteArray() << save;
        QTest::newRow("save: the good day, made, none there before")
            << "Hozon.rec"
            << "file"
            << QByteArray("folder=%R/" + kGoodDay.toUtf8() +
                          "\nmade=1\nHozon.sum=0\nBan.mdb=0\nBan10.csv=0\nNouriyoku.Text=0\n")
            << save;
        QTest::newRow("save: the good day, made, proofs of other files") << "Hozon.rec"
                                                                         << "new-day proofs" << QByteArray() << save;
        QTest::newRow("save: no folder") << "Hozon.rec"
                                         << "file" << QByteArray("made=0\n") << save;
        QTest::newRow("save: a link") << "Hozon.rec"
                                      << "link" << QByteArray() << save;
        QTest::newRow("save: a pipe") << "Hozon.rec"
                                      << "fifo" << QByteArray() << save;
        QTest::newRow("save: a folder") << "Hozon.rec"
                                        << "folder" << QByteArray() << save;
        QTest::newRow("save: empty") << "Hozon.rec"
                                     << "file" << QByteArray() << save;
        QTest::newRow("save: binary") << "Hozon.rec"
                                      << "file" << randomBytes(300) << save;
        QTest::newRow("save: huge") << "Hozon.rec"
                                    << "file" << QByteArray("folder=%V\nmade=0\n") + QByteArray(70 * 1024, '\n')
                                    << save;
        QTest::newRow("restore: both absent") << "Modosu.rec"
                                              << "file" << QByteArray("ability=absent\ndatabase=absent\n") << restore;
        QTest::newRow("restore: undo copies that are links")
            << "Modosu.rec"
            << "undo links" << QByteArray("ability=present\ndatabase=damaged\n") << restore;
        QTest::newRow("restore: undo copies that are links, proven") << "Modosu.rec"
                                                                     << "proven undo links" << QByteArray() << restore;
        QTest::newRow("restore: a link") << "Modosu.rec"
                                         << "link" << QByteArray() << restore;
        QTest::newRow("restore: a pipe") << "Modosu.rec"
                                         << "fifo" << QByteArray() << restore;
        QTest::newRow("restore: a folder") << "Modosu.rec"
                                           << "folder" << QByteArray() << restore;
        QTest::newRow("restore: huge") << "Modosu.rec"
                                       << "file" << QByteArray(100 * 1024, 'x') << restore;
        QTest::newRow("restore: binary") << "Modosu.rec"
                                         << "file" << randomBytes(64) << restore;
        QTest::newRow("no record, a user's file named like a temporary one")
            << ""
            << "temporaries" << QByteArray() << QString();
    }
    void aRecordThatProvesNothingChangesNothing()
    {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(QByteArray, text);
        QFETCH(QString, notice);
        TempRoot root;
        fillRoot(root);
        const OutsideFolder outside(root);
        const Paths paths(root.path());
        const QString record = root.file(name);
        text.replace("%V", outside.path.toUtf8()).replace("%R", root.path().toUtf8());
        QStringList gone; // the program's own temporary files, which go
        if (kind == "file") {
            QVERIFY(root.write(name, text));
        } else if (kind == "link") {
            QVERIFY(QFile::link(outside.file("a.txt"), record));
        } else if (kind == "fifo") {
            QCOMPARE(::mkfifo(QFile::encodeName(record).constData(), 0600), 0);
        } else if (kind == "folder") {
            QVERIFY(root.write(name + "/inside.txt", "mine"));
        } else if (kind == "proofs of V") {
            QVERIFY(writeWorkRecord(record, recordProvingTheFilesOf(outside.path, outside.path)));
        } else if (kind == "proofs through a link") {
            QVERIFY(QFile::link(outside.path, root.file(kVenue + "/linked")));
            QVERIFY(writeWorkRecord(record, recordProvingTheFilesOf(outside.path, root.file(kVenue + "/linked"))));
        } else if (kind == "proofs of the data folder") {
            for (const char* file :
                 {"Ban.mdb", "Ban10.csv", "Nouriyoku.Text", "Hozon.sum", "Hozon.sum-replaced", "Ban.mdb-saving"})
                QVERIFY(root.write(QStringLiteral("ZiZeziZedo/") + file, QByteArray("mine ") + file));
            QVERIFY(writeWorkRecord(record, recordProvingTheFilesOf(paths.dataFolder(), paths.dataFolder())));
        } else if (kind == "new-day proofs") {
            WorkRecord r{{"folder", root.file(kGoodDay)}, {"made", "1"}};
            for (const char* file : {"Hozon.sum", "Ban.mdb", "Ban10.csv", "Nouriyoku.Text"}) {
                r.insert(file, "0");
                r.insert(QString::fromLatin1(file) + "-saving", fileProof("new"));
            }
            QVERIFY(writeWorkRecord(record, r));
        } else if (kind == "undo links" || kind == "proven undo links") {
            QVERIFY(QFile::link(outside.file("Ban.mdb"), root.file("Ban.mdb-undo")));
            QVERIFY(QFile::link(outside.file("Nouriyoku.Text"), root.file("Nouriyoku.Text-undo")));
            if (kind == "undo links") {
                QVERIFY(root.write(name, text));
            } else {
                const QByteArray day = readFileBytes(root.file(kGoodDay + "/Nouriyoku.Text"));
                QVERIFY(writeWorkRecord(
                    record, {{"source", outside.path},
                             {"database", "damaged"},
                             {"ability", "present"},
                             {"Ban.mdb-undo", fileProof(readFileBytes(outside.file("Ban.mdb")))},
                             {"Nouriyoku.Text-undo", fileProof(readFileBytes(outside.file("Nouriyoku.Text")))},
                             {"Ban.mdb-in", fileProof("x")},
                             {"Nouriyoku.Text-in", fileProof(day)}}));
            }
        } else if (kind == "temporaries") {
            QVERIFY(root.write("notes.~abc", "the user's notes"));
            QVERIFY(root.write("Ban10.csv.~zz", "not hex"));
            QVERIFY(root.write("Ban10.csv.~1f2e", "a temporary of the program's"));
            QVERIFY(QFile::link(outside.file("a.txt"), root.file("Nouriyoku.Text.~9c")));
            QVERIFY(root.write("Ban.mdb.~ab/inside.txt", "a folder stays"));
            QVERIFY(root.write("Touban.Text-undo.~7a", "a temporary of an undo copy"));
            QVERIFY(root.write("Taijiyuu.Text-undo.~e0", "a temporary of an undo copy"));
            QVERIFY(root.write("Touban.Text-undo.~7az", "not the program's form"));
            gone << "Ban10.csv.~1f2e"
                 << "Nouriyoku.Text.~9c"
                 << "Touban.Text-undo.~7a"
                 << "Taijiyuu.Text-undo.~e0";
        }
        const QMap<QString, QByteArray> rootBefore = treePicture(root.path());
        const QMap<QString, QByteArray> outsideBefore = treePicture(outside.path);

        const FirstRunOutcome outcome = prepareDataRoot(paths);
        QCOMPARE(recoveryNotice(outcome), notice);
        QVERIFY(!outcome.saveUndone);
        QVERIFY(outcome.restore == RestoreRecovery::Nothing || outcome.restore == RestoreRecovery::Unchecked);
        QCOMPARE(treePicture(outside.path), outsideBefore);
        // The data root as it was, but the record set aside under its new name.
        QMap<QString, QByteArray> expected;
        for (auto it = rootBefore.cbegin(); it != rootBefore.cend(); ++it) {
            QString entry = it.key();
            if (!name.isEmpty() && (entry == name || entry.startsWith(name + u'/')))
                entry.replace(0, name.size(), name + "-unchecked");
            if (!gone.contains(entry))
                expected.insert(entry, it.value());
        }
        QCOMPARE(treePicture(root.path()), expected);
        // A second start finds nothing more to tell, and the good day restores.
        QCOMPARE(recoveryNotice(prepareDataRoot(paths)), QString());
        QCOMPARE(treePicture(outside.path), outsideBefore);
        QCOMPARE(restoreDay(paths, root.file(kGoodDay)), RestoreOutcome::Restored);
    }

    // The program's own work names taken by links before a save or a restore: the work goes as it
    // would, each link is replaced as a link, and what the links name stays byte for byte.
    void linksUnderWorkNamesAreNeverFollowed_data()
    {
        QTest::addColumn<QString>("work");
        QTest::addColumn<QStringList>("links"); // in the data root; <day>/ for the good day
        QTest::newRow("save: the record") << "save" << QStringList{"Hozon.rec"};
        QTest::newRow("save: staged files")
            << "save" << QStringList{"<day>/Ban10.csv-saving", "<day>/Nouriyoku.Text-saving"};
        QTest::newRow("save: staged mark and database, moved-aside files")
            << "save"
            << QStringList{"<day>/Hozon.sum-saving", "<day>/Ban.mdb-saving", "<day>/Ban.mdb-replaced",
                           "<day>/Nouriyoku.Text-replaced"};
        QTest::newRow("save: temporaries of staged files")
            << "save" << QStringList{"<day>/Ban10.csv-saving.~1", "<day>/Ban.mdb-saving.~2"};
        QTest::newRow("restore: undo copies") << "restore" << QStringList{"Nouriyoku.Text-undo", "Ban.mdb-undo"};
        QTest::newRow("restore: the working copy and its journal")
            << "restore" << QStringList{"Ban.mdb-restoring", "Ban.mdb-restoring-journal"};
        QTest::newRow("restore: the record") << "restore" << QStringList{"Modosu.rec"};
    }
    void linksUnderWorkNamesAreNeverFollowed()
    {
        QFETCH(QString, work);
        QFETCH(QStringList, links);
        TempRoot root;
        fillRoot(root);
        const OutsideFolder outside(root);
        const Paths paths(root.path());
        QVERIFY(root.write("Nouriyoku.Text", QByteArray(8960, 'n'))); // today differs from the day
        for (qsizetype i = 0; i < links.size(); ++i) {
            links[i].replace("<day>", kGoodDay);
            QVERIFY(QFile::link(outside.file(i % 2 ? "b.txt" : "a.txt"), root.file(links[i])));
        }
        const QMap<QString, QByteArray> outsideBefore = treePicture(outside.path);
        if (work == "save") {
            QVERIFY(saveDay(paths, "01", "good").ok());
            for (const QString& name : kDayFiles)
                QCOMPARE(fileContent(root.file(kGoodDay + u'/' + name)), fileContent(root.file(name)));
            QCOMPARE(folderEntries(root.file(kGoodDay)),
                     QStringList({"Ban.mdb", "Ban10.csv", "Hozon.sum", "Nouriyoku.Text"}));
        } else {
            if (links.contains("Modosu.rec")) {
                // No record of this program's: the restore tells it and leaves it; gone, it runs.
                QCOMPARE(restoreDay(paths, root.file(kGoodDay)), RestoreOutcome::RecordInTheWay);
                QCOMPARE(entryKind(root.file("Modosu.rec")), EntryKind::Link);
                QVERIFY(QFile::remove(root.file("Modosu.rec")));
            }
            QCOMPARE(restoreDay(paths, root.file(kGoodDay)), RestoreOutcome::Restored);
            QCOMPARE(root.read("Nouriyoku.Text"), root.read(kGoodDay + "/Nouriyoku.Text"));
        }
        QCOMPARE(treePicture(outside.path), outsideBefore);
        for (const QString& link : links) {
            const EntryKind left = entryKind(root.file(link));
            // Replaced as a link and then removed, or (a record taken for another's) set aside.
            QVERIFY2(left == EntryKind::None || link == "Modosu.rec", qPrintable(link));
        }
        QCOMPARE(recoveryNotice(prepareDataRoot(paths)), QString());
        QCOMPARE(treePicture(outside.path), outsideBefore);
    }

    // The live files that a user may link on purpose (into the sibling program's folder) are
    // written through the link, which stays.
    void liveFilesAreWrittenThroughTheirLinks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("Nouriyoku.Text") << "Nouriyoku.Text";
        QTest::newRow("Touban.Text") << "Touban.Text";
    }
    void liveFilesAreWrittenThroughTheirLinks()
    {
        QFETCH(QString, name);
        TempRoot root;
        fillRoot(root);
        const OutsideFolder outside(root);
        QVERIFY(root.write(kGoodDay + "/Touban.Text", "saved touban"));
        QVERIFY(QFile::remove(root.file(name)) || !root.exists(name));
        outside.write(name, "linked");
        QVERIFY(QFile::link(outside.file(name), root.file(name)));
        QCOMPARE(restoreDay(Paths(root.path()), root.file(kGoodDay)), RestoreOutcome::Restored);
        QCOMPARE(entryKind(root.file(name)), EntryKind::Link);
        QCOMPARE(readFileBytes(outside.file(name)), root.read(kGoodDay + u'/' + name));
    }

    // A save stopped (as by a kill) once its record is written: before the new day's folder is
    // made, or just after. The next start takes back the empty folder the record names, leaves a
    // folder that holds something, and leaves no record.
    void aSaveStoppedAroundTheNewFolderIsTakenBack_data()
    {
        QTest::addColumn<QString>("left");
        QTest::addColumn<bool>("folderStays");
        QTest::addColumn<QString>("notice");
        QTest::newRow("no folder yet") << "nothing" << false << QString();
        QTest::newRow("the empty folder")
            << "empty" << false << QStringLiteral("前回途中で止まった保存を取り消し、[new]を前のままに戻しました");
        QTest::newRow("a folder holding a file of another's")
            << "file" << true << QStringLiteral("前回途中で止まった保存を取り消し、[new]を前のままに戻しました");
    }
    void aSaveStoppedAroundTheNewFolderIsTakenBack()
    {
        QFETCH(QString, left);
        QFETCH(bool, folderStays);
        QFETCH(QString, notice);
        TempRoot root;
        fillRoot(root);
        const Paths paths(root.path());
        int pauses = 0;
        bool stopped = false;
        try {
            // The fourth pause comes after the three reads and the record, before the folder.
            saveDay(paths, "01", "new", [&] {
                if (++pauses == 4)
                    throw Stopped();
            });
        } catch (const Stopped&) {
            stopped = true;
        }
        QVERIFY(stopped);
        QVERIFY(root.exists("Hozon.rec"));
        QVERIFY(!root.exists(kVenue + "/new"));
        if (left != "nothing")
            QVERIFY(QDir().mkdir(root.file(kVenue + "/new")));
        if (left == "file")
            QVERIFY(root.write(kVenue + "/new/mine.txt", "mine"));
        const FirstRunOutcome outcome = prepareDataRoot(paths);
        QCOMPARE(recoveryNotice(outcome), notice);
        QCOMPARE(QFileInfo(root.file(kVenue + "/new")).isDir(), folderStays);
        QVERIFY(!root.exists("Hozon.rec"));
        QCOMPARE(folderEntries(root.file(kVenue)), folderStays ? QStringList({"good", "new"}) : QStringList{"good"});
    }
};

QTEST_GUILESS_MAIN(WorkRecordTest)
#include "work_record_test.moc"
