/*
 * Tests the day save against a temporary data root. dayFolderPath decides which day names become a
 * folder under the venue folder. saveDay copies the live day files there, beside a Hozon.sum mark
 * that checkDayMark tests against them. Each test builds a fresh TempRoot, fills it where it needs
 * live files, runs saveDay and compares listings or dayFiles snapshots taken before and after. The
 * failing cases check that the earlier day stays byte for byte and that no Hozon.rec work record
 * is left behind. They also check that undoInterruptedSave rebuilds a day from a record left in
 * the middle of a swap.
 */
#include "archive/day_mark.h"
#include "archive/save_day.h"
#include "archive/work_record.h"
#include "archive_support.h"
#include "support/test_support.h"
#include "support/tmpfs.h"

#include <QProcess>
#include <QtTest>

namespace {
// A data root holding the three files of a day and the venue folder of venue 01.
void fillRoot(const TempRoot& root)
{
    QVERIFY(root.installDatabase());
    QVERIFY(root.write("Ban10.csv", "4001,A\r\n"));
    // Every byte here is 0x01, and tests that save twice rewrite it with 0x02, so the two
    // generations of the file always differ.
    QVERIFY(root.write("Nouriyoku.Text", QByteArray(448 * 20, '\x01')));
    // The venue folder is made here because saveDay never makes a missing one;
    // missingVenueFolderIsNotMade relies on that.
    QVERIFY(QDir().mkpath(root.file(kVenue)));
}

// Every entry of a day folder with its bytes.
QHash<QString, QByteArray> dayFiles(const TempRoot& root, const QString& day)
{
    // Maps each entry name to its bytes, so comparing two snapshots catches an added, removed or
    // changed file alike.
    QHash<QString, QByteArray> files;
    for (const QString& name : folderEntries(root.file(day)))
        files.insert(name, root.read(day + u'/' + name));
    return files;
}

} // namespace

class SaveDayTest : public QObject {
    Q_OBJECT
private slots:
    // Accepted names go into the path unchanged, even with blanks or a line break. Refused names
    // hold a separator, NUL or a leading slash, or are dots alone, even when blanks surround them.
    void dayFolderPath_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("default name") << QStringLiteral("レース00.01.11") << true;
        QTest::newRow("blanks at the ends") << QStringLiteral(" 開設記念３日目 ") << true;
        QTest::newRow("line break") << QStringLiteral("レース00.01.11\n") << true;
        QTest::newRow("dots inside") << QStringLiteral("..a..") << true;
        QTest::newRow("slash") << QStringLiteral("a/b") << false;
        QTest::newRow("backslash") << QStringLiteral("a\\b") << false;
        QTest::newRow("parent") << QStringLiteral("..") << false;
        QTest::newRow("parent and further") << QStringLiteral("../Hamanako(06)") << false;
        QTest::newRow("current") << QStringLiteral(".") << false;
        QTest::newRow("dots only") << QStringLiteral("...") << false;
        // Refused although blanks at the ends are accepted elsewhere: the dot check looks past the
        // blanks, while an accepted name keeps them in the returned path.
        QTest::newRow("dot and blanks") << QStringLiteral(" .. ") << false;
        QTest::newRow("absolute") << QStringLiteral("/tmp") << false;
        QTest::newRow("nul") << QString(QStringLiteral("a") + QChar(0) + QStringLiteral("b")) << false;
    }
    void dayFolderPath()
    {
        QFETCH(QString, name);
        QFETCH(bool, accepted);
        const auto folder = ::dayFolderPath(QStringLiteral("/data/ZiZeziZedo/Kiryu(01)"), name);
        QCOMPARE(folder.has_value(), accepted);
        // For an accepted name the result is the venue folder, a slash, and the name as given,
        // e.g. " 開設記念３日目 " with both blanks.
        if (accepted)
            QCOMPARE(*folder, QStringLiteral("/data/ZiZeziZedo/Kiryu(01)/") + name);
    }

    void emptyNameIsTheVenueFolder()
    {
        // An empty name yields the venue folder itself with no trailing slash, so the files land
        // beside the day folders.
        QCOMPARE(::dayFolderPath(QStringLiteral("/v"), QString()), std::optional<QString>(QStringLiteral("/v")));
    }

    void copiesTheThreeFilesIntoANewDayFolder()
    {
        TempRoot root;
        fillRoot(root);
        int pauses = 0;
        // The callback is called at each pause, and counting the calls checks how many steps the
        // save took.
        const SaveDayResult r = saveDay(Paths(root.path()), "01", QStringLiteral("レース00.01.11"), [&] { ++pauses; });
        QVERIFY(r.ok());
        const QString day = kVenue + QStringLiteral("/レース00.01.11/");
        // Four entries: the three copied files plus Hozon.sum, the mark written with them.
        QCOMPARE(folderEntries(root.file(day)), QStringList({"Ban.mdb", "Ban10.csv", "Hozon.sum", "Nouriyoku.Text"}));
        for (const QString& name : kDayFiles)
            QCOMPARE(fileContent(root.file(day + name)), fileContent(root.file(name)));
        QCOMPARE(pauses, 4); // before the folder and before each copy
        QCOMPARE(checkDayMark(root.file(day)), MarkCheck::Matches);
        // Hozon.rec is the work record of the save; a finished save leaves none in the data root.
        QVERIFY(!root.exists("Hozon.rec"));
    }

    void secondSaveReplacesAndKeepsOtherFiles()
    {
        TempRoot root;
        fillRoot(root);
        const QString day = kVenue + QStringLiteral("/day/");
        // A day folder that already exists, holding stale copies and memo.txt, which is not a day
        // file.
        QVERIFY(root.write(day + "Nouriyoku.Text", "old"));
        QVERIFY(root.write(day + "Ban10.csv", "old csv"));
        QVERIFY(root.write(day + "memo.txt", "mine"));
        int pauses = 0;
        QVERIFY(saveDay(Paths(root.path()), "01", "day", [&] { ++pauses; }).ok());
        QCOMPARE(pauses, 3); // the folder holds Nouriyoku.Text, so no folder is made
        QCOMPARE(root.read(day + "Nouriyoku.Text"), root.read("Nouriyoku.Text"));
        QCOMPARE(root.read(day + "Ban10.csv"), root.read("Ban10.csv"));
        // The save replaces only its own files, so anything else a user put in the day folder
        // survives.
        QCOMPARE(root.read(day + "memo.txt"), QByteArray("mine"));
    }

    void emptyNameSavesIntoTheVenueFolder()
    {
        TempRoot root;
        fillRoot(root);
        // The pause callback is optional; this call passes none.
        QVERIFY(saveDay(Paths(root.path()), "01", QString()).ok());
        for (const QString& name : kDayFiles)
            QCOMPARE(fileContent(root.file(kVenue + u'/' + name)), fileContent(root.file(name)));
    }

    void lineBreakNameIsAFolderOnThisFileSystem()
    {
        TempRoot root;
        fillRoot(root);
        const SaveDayResult r = saveDay(Paths(root.path()), "01", QStringLiteral("レース00.01.11\n"));
        QVERIFY(r.ok());
        // The line break stays part of the folder name, so the venue folder holds exactly one
        // entry named with it.
        QCOMPARE(folderEntries(root.file(kVenue)), QStringList{QStringLiteral("レース00.01.11\n")});
        QCOMPARE(fileContent(root.file(kVenue + QStringLiteral("/レース00.01.11\n/Ban.mdb"))),
                 fileContent(root.file("Ban.mdb")));
    }

    void refusedNameMakesAndCopiesNothing()
    {
        TempRoot root;
        fillRoot(root);
        const SaveDayResult r = saveDay(Paths(root.path()), "01", QStringLiteral("../Hamanako(06)"));
        QVERIFY(!r.ok());
        QVERIFY(r.nameRefused);
        QVERIFY(folderEntries(root.file(kVenue)).isEmpty());
        // The listing still holds only Kiryu(01), so following ".." did not make Hamanako(06)
        // either.
        QCOMPARE(folderEntries(root.file("ZiZeziZedo")), QStringList{"Kiryu(01)"});
    }

    void missingVenueFolderIsNotMade()
    {
        TempRoot root;
        fillRoot(root);
        QVERIFY(QDir(root.file(kVenue)).removeRecursively());
        const SaveDayResult r = saveDay(Paths(root.path()), "01", "day");
        QVERIFY(r.folderMissing);
        QVERIFY(!r.ok());
        // On a missing venue folder the save fails with folderMissing and makes no part of the
        // path.
        QVERIFY(!root.exists(kVenue));
    }

    void unknownVenueSavesNothing()
    {
        TempRoot root;
        fillRoot(root);
        // Venue "25" has no folder in this root, so the result is noVenue and the tree stays as it
        // was.
        const SaveDayResult r = saveDay(Paths(root.path()), "25", "day");
        QVERIFY(r.noVenue);
        QCOMPARE(folderEntries(root.file("ZiZeziZedo")), QStringList{"Kiryu(01)"});
    }

    // A copy that fails leaves the day folder as the earlier save left it, every file of it.
    void failedCopyLeavesTheOldDayWhole()
    {
        TempRoot root;
        fillRoot(root);
        QVERIFY(saveDay(Paths(root.path()), "01", "day").ok());
        const QString day = kVenue + "/day";
        const QHash<QString, QByteArray> before = dayFiles(root, day);
        // The database gains a row and Nouriyoku.Text turns to 0x02, so a partial second save
        // would show up as changed bytes in the day folder.
        QVERIFY(execSql(root.file("Ban.mdb"), "INSERT INTO Sensyu (Touban) VALUES (4100)"));
        QVERIFY(root.write("Nouriyoku.Text", QByteArray(448 * 20, '\x02')));
        QVERIFY(QFile::remove(root.file("Ban10.csv")));
        const SaveDayResult r = saveDay(Paths(root.path()), "01", "day");
        QVERIFY(!r.ok());
        // Only Ban10.csv fails, yet the changed Ban.mdb and Nouriyoku.Text are not saved either:
        // the save keeps all of the earlier day or none of it.
        QCOMPARE(r.failedFiles, QStringList{"Ban10.csv"});
        QCOMPARE(r.failedReasons, QList<FailureReason>{FailureReason::Missing});
        QCOMPARE(dayFiles(root, day), before);
        QCOMPARE(checkDayMark(root.file(day)), MarkCheck::Matches);
        QVERIFY(!root.exists("Hozon.rec"));
    }

    // A save that could copy nothing removes the day folder it made, never one that was there.
    void failedSaveRemovesOnlyTheEmptyFolderItMade_data()
    {
        QTest::addColumn<bool>("existed");
        QTest::newRow("made by the save") << false;
        QTest::newRow("there before") << true;
    }
    void failedSaveRemovesOnlyTheEmptyFolderItMade()
    {
        QFETCH(bool, existed);
        TempRoot root;
        QVERIFY(QDir().mkpath(root.file(kVenue)));
        if (existed)
            QVERIFY(QDir().mkpath(root.file(kVenue + "/day")));
        // This root was never filled, so each of the three day files fails with Missing.
        const SaveDayResult r = saveDay(Paths(root.path()), "01", "day"); // no file to copy
        QCOMPARE(r.failedFiles, QStringList(kDayFiles));
        QCOMPARE(r.failedReasons, QList<FailureReason>(3, FailureReason::Missing));
        // The folder is removed only when this save made it; one that existed before stays, even
        // empty.
        QCOMPARE(QFileInfo(root.file(kVenue + "/day")).isDir(), existed);
    }

    // A second save under a day name whose folder cannot take the new day (a full disk, an
    // immutable file, a read-only folder): the old day stays whole and the reason is the one of
    // the failing call.
    void aSecondSaveThatCannotBeWrittenKeepsTheOldDay_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<FailureReason>("reason");
        QTest::newRow("12 KB free") << "full" << FailureReason::DiskFull;
        QTest::newRow("Nouriyoku.Text immutable") << "immutable" << FailureReason::NoPermission;
        QTest::newRow("read-only folder") << "read-only" << FailureReason::NoPermission;
    }
    void aSecondSaveThatCannotBeWrittenKeepsTheOldDay()
    {
        QFETCH(QString, fault);
        QFETCH(FailureReason, reason);
        TempRoot root;
        fillRoot(root);
        const QString day = kVenue + "/day";
        // A 1 MB tmpfs mounted on the day folder path, so the day folder lives on it and its
        // faults can be staged there.
        Tmpfs fs(root.file(day), "1m");
        if (!fs.mounted())
            QSKIP("mounting a tmpfs is not allowed here");
        const Paths paths(root.path());
        QVERIFY(saveDay(paths, "01", "day").ok());
        const QHash<QString, QByteArray> before = dayFiles(root, day);
        QVERIFY(execSql(root.file("Ban.mdb"), "INSERT INTO Sensyu (Touban) VALUES (4100)"));
        QVERIFY(root.write("Nouriyoku.Text", QByteArray(448 * 20, '\x02')));
        // Clears the immutable flag at the end, whichever row ran, so TempRoot can delete the
        // file.
        auto undo = qScopeGuard([&] { QProcess::execute("chattr", {"-i", root.file(day + "/Nouriyoku.Text")}); });
        if (fault == "full") {
            // Fills the tmpfs, then swaps the filler for one of 1048576 − 12288 − 16384 = 1019904
            // bytes; a write that stopped part way still passes if some filler landed.
            QVERIFY(fs.fill());
            QVERIFY(QFile::remove(root.file(day + "/filler")));
            QVERIFY(root.write(day + "/filler", QByteArray(1024 * 1024 - 12 * 1024 - 4 * 4096, 'f')) ||
                    QFileInfo(root.file(day + "/filler")).size() > 0);
        } else if (fault == "immutable") {
            if (QProcess::execute("chattr", {"+i", root.file(day + "/Nouriyoku.Text")}) != 0)
                QSKIP("chattr +i is not allowed here");
        } else {
            QVERIFY(fs.makeReadOnly());
        }
        // Taken after the fault is staged, since a filler file may now sit in the folder beside
        // the saved day.
        const QHash<QString, QByteArray> kept = dayFiles(root, day);
        const SaveDayResult r = saveDay(paths, "01", "day");
        QVERIFY(!r.ok());
        QVERIFY(!r.failedReasons.isEmpty());
        QCOMPARE(r.failedReasons.first(), reason);
        QCOMPARE(dayFiles(root, day), kept);
        // Every entry of the first save must still hold its old bytes; kept may also hold the
        // filler.
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            QCOMPARE(kept.value(it.key()), it.value());
        QCOMPARE(checkDayMark(root.file(day)), MarkCheck::Matches);
        QVERIFY(!root.exists("Hozon.rec"));
    }

    // The folder cannot be made in a read-only venue folder: the reason is the one of the mkdir.
    void aFolderThatCannotBeMadeTellsWhy()
    {
        TempRoot root;
        fillRoot(root);
        // The tmpfs sits on the venue folder and is made read-only, so the mkdir of the day folder
        // fails with NoPermission.
        Tmpfs fs(root.file(kVenue), "1m");
        if (!fs.mounted())
            QSKIP("mounting a tmpfs is not allowed here");
        QVERIFY(fs.makeReadOnly());
        const SaveDayResult r = saveDay(Paths(root.path()), "01", "day");
        QVERIFY(r.folderMissing);
        QCOMPARE(r.folderReason, FailureReason::NoPermission);
        QVERIFY(!root.exists("Hozon.rec"));
    }

    // A save that a crash stopped in the middle of its swap is undone from its record.
    void anInterruptedSwapIsUndone()
    {
        TempRoot root;
        fillRoot(root);
        const Paths paths(root.path());
        QVERIFY(saveDay(paths, "01", "day").ok());
        const QString day = kVenue + "/day";
        const QHash<QString, QByteArray> before = dayFiles(root, day);
        // As the swap leaves it after the mark and Ban.mdb: the old ones aside, the new ones in,
        // under the record that proves both.
        WorkRecord record{{"folder", root.file(day)}, {"made", "0"}};
        for (const QString name : {"Hozon.sum", "Ban.mdb", "Ban10.csv", "Nouriyoku.Text"})
            record.insert(name, "1");
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            record.insert(it.key() + "-replaced", fileProof(it.value()));
            record.insert(it.key() + "-saving", fileProof("new"));
        }
        QVERIFY(writeWorkRecord(saveRecordPath(paths), record));
        // Hozon.sum and Ban.mdb are already swapped: the old file is moved aside and the new one
        // written. The other two files exist only as staged -saving copies.
        for (const char* name : {"Hozon.sum", "Ban.mdb"}) {
            QVERIFY(QFile::rename(root.file(day + '/' + name), root.file(day + '/' + name + "-replaced")));
            QVERIFY(root.write(day + '/' + name, "new"));
        }
        for (const char* name : {"Ban10.csv", "Nouriyoku.Text"})
            QVERIFY(root.write(day + '/' + name + "-saving", "new"));
        // The new mark is in place while Ban10.csv and Nouriyoku.Text are still old, so the mark
        // and the files disagree.
        QCOMPARE(checkDayMark(root.file(day)), MarkCheck::Mismatch);
        // The undo returns the folder it restored and removes the record, so a second call finds
        // nothing and returns nullopt.
        QCOMPARE(undoInterruptedSave(paths), std::optional<QString>(root.file(day)));
        QCOMPARE(dayFiles(root, day), before);
        QVERIFY(!root.exists("Hozon.rec"));
        QCOMPARE(undoInterruptedSave(paths), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(SaveDayTest)
#include "save_day_test.moc"
