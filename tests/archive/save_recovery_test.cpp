// The save against what its recovery checks: a day or venue folder whose links lead out of the
// data folder's tree, work names already taken, a save stopped (as by a kill) at each of its steps
// and then met by another program's change or by a folder that cannot be changed. Each ends with
// every file as it was or as the notice says, and nothing a record still names removed.

#include "app/all_screens.h"
#include "app/app.h"
#include "archive/day_mark.h"
#include "archive/restore_day.h"
#include "archive/save_day.h"
#include "archive/work_record.h"
#include "archive_support.h"
#include "archive_support_outside.h"
#include "common/file_ops.h"
#include "navigation/first_run.h"
#include "support/test_support.h"

#include <QProcess>
#include <QtTest>

#include <stdexcept>

namespace {

const QString kDayName = QStringLiteral("day");
const QString kSavedDay = kVenue + QStringLiteral("/day");

const QString kSetAside =
    QStringLiteral("途中で止まった保存の記録を確かめられなかったので、何も変えていません（[Hozon.rec]は"
                   "[Hozon.rec-unchecked]として残しました）");
const QString kUndone = QStringLiteral("前回途中で止まった保存を取り消し、[day]を前のままに戻しました");

// Stands for a kill: leaves saveDay where it is.
struct Stopped : std::runtime_error {
    Stopped() : std::runtime_error("stopped") {}
};

// The live files of one generation: every file tells it.
void fillRoot(const TempRoot& root, char generation)
{
    if (!root.exists("Ban.mdb"))
        QVERIFY(root.installDatabase());
    QVERIFY(execSql(root.file("Ban.mdb"), QStringLiteral("DELETE FROM Sensyu; INSERT INTO Sensyu (Touban, Namae) "
                                                         "VALUES (4001, '%1')")
                                              .arg(generation)));
    QVERIFY(root.write("Ban10.csv", QByteArray("4001,") + generation + "\r\n"));
    QVERIFY(root.write("Nouriyoku.Text", QByteArray(8960, generation)));
    QVERIFY(QDir().mkpath(root.file(kVenue)));
}

// Runs the save of the live files into the day, stopped right after the step.
bool saveStoppedAfter(const Paths& paths, const QString& step, const QString& dayName = kDayName)
{
    try {
        saveDay(paths, "01", dayName, {}, [&step](const QString& reached) {
            if (reached == step)
                throw Stopped();
        });
    } catch (const Stopped&) {
        return true;
    }
    return false;
}

bool chattr(const QString& flag, const QString& path)
{
    return QProcess::execute(QStringLiteral("chattr"), {flag, path}) == 0;
}

// A file's bytes with its first byte changed, as another program might leave it.
bool changeOneByte(const QString& path)
{
    QByteArray bytes = readFileBytes(path);
    if (bytes.isEmpty())
        return false;
    bytes[0] = char(bytes[0] ^ 1);
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

class SaveRecoveryTest : public QObject {
    Q_OBJECT
    TestPlatform platform;

private slots:
    // A day or venue folder that, links resolved, is not a folder inside the data folder: the save
    // refuses it, names it, and writes nothing anywhere. A link that stays inside is followed.
    void aSaveGoesOnlyIntoTheDataTree_data()
    {
        QTest::addColumn<QString>("linked"); // day or venue
        QTest::addColumn<QString>("target"); // root, data, outside, another venue, nowhere
        QTest::newRow("day folder a link to the data root") << "day"
                                                            << "root";
        QTest::newRow("day folder a link to the data folder") << "day"
                                                              << "data";
        QTest::newRow("day folder a link outside") << "day"
                                                   << "outside";
        QTest::newRow("day folder a dangling link") << "day"
                                                    << "nowhere";
        QTest::newRow("venue folder a link to the data root") << "venue"
                                                              << "root";
        QTest::newRow("venue folder a link outside") << "venue"
                                                     << "outside";
        QTest::newRow("venue folder a link to another venue's folder") << "venue"
                                                                       << "another venue";
    }
    void aSaveGoesOnlyIntoTheDataTree()
    {
        QFETCH(QString, linked);
        QFETCH(QString, target);
        TempRoot root;
        fillRoot(root, '1');
        const OutsideFolder outside(root);
        const Paths paths(root.path());
        QVERIFY(QDir().mkpath(root.file("ZiZeziZedo/Hamanako(06)")));
        const QString targetPath = target == "root"      ? root.path()
                                   : target == "data"    ? paths.dataFolder()
                                   : target == "outside" ? outside.path
                                   : target == "nowhere" ? root.file("gone")
                                                         : root.file("ZiZeziZedo/Hamanako(06)");
        const QString link = linked == "day" ? root.file(kSavedDay) : root.file(kVenue);
        if (linked == "venue")
            QVERIFY(QDir(link).removeRecursively());
        QVERIFY(QFile::link(targetPath, link));
        const QMap<QString, QByteArray> rootBefore = treePicture(root.path());
        const QMap<QString, QByteArray> outsideBefore = treePicture(outside.path);

        const SaveDayResult r = saveDay(paths, "01", kDayName);
        if (target == "another venue") {
            QVERIFY(r.ok());
            QCOMPARE(checkDayMark(root.file("ZiZeziZedo/Hamanako(06)/day")), MarkCheck::Matches);
            QVERIFY(!root.exists("Hozon.rec"));
            return;
        }
        QVERIFY(!r.ok());
        QCOMPARE(r.refusedFolder, link);
        QCOMPARE(treePicture(root.path()), rootBefore);
        QCOMPARE(treePicture(outside.path), outsideBefore);
    }

    // What stands under a name the save works with: the save clears its own leftovers (a link, a
    // stale staged file or temporary) and saves; anything that may be another's, or that it
    // cannot remove, stops it with every entry as it was, and once that is gone the save works.
    void workNamesTakenBeforeTheSave_data()
    {
        QTest::addColumn<QString>("entry"); // in the day folder, or Hozon.rec in the data root
        QTest::addColumn<QString>("kind");  // folder, pipe, file, immutable, link
        QTest::addColumn<SaveDayResult::Blocker>("blocker");
        using B = SaveDayResult::Blocker;
        QTest::newRow("a folder at Nouriyoku.Text-replaced") << "Nouriyoku.Text-replaced"
                                                             << "folder" << B::Foreign;
        QTest::newRow("a folder at Ban.mdb-replaced") << "Ban.mdb-replaced"
                                                      << "folder" << B::Foreign;
        QTest::newRow("a folder at Ban10.csv-saving") << "Ban10.csv-saving"
                                                      << "folder" << B::Foreign;
        QTest::newRow("a pipe at Hozon.sum-saving") << "Hozon.sum-saving"
                                                    << "pipe" << B::Foreign;
        QTest::newRow("a file at Ban.mdb-replaced") << "Ban.mdb-replaced"
                                                    << "file" << B::Foreign;
        QTest::newRow("an immutable empty file at Nouriyoku.Text-replaced") << "Nouriyoku.Text-replaced"
                                                                            << "immutable" << B::Foreign;
        QTest::newRow("an immutable empty file at Nouriyoku.Text-saving") << "Nouriyoku.Text-saving"
                                                                          << "immutable" << B::Stuck;
        QTest::newRow("an immutable temporary") << "Ban10.csv-saving.~1a"
                                                << "immutable" << B::Stuck;
        QTest::newRow("a record of an earlier save") << "Hozon.rec"
                                                     << "file" << B::Pending;
        QTest::newRow("a stale staged file") << "Ban.mdb-saving"
                                             << "file" << B::None;
        QTest::newRow("a stale temporary") << "Hozon.sum-saving.~9"
                                           << "file" << B::None;
        QTest::newRow("a link at Ban10.csv-replaced") << "Ban10.csv-replaced"
                                                      << "link" << B::None;
    }
    void workNamesTakenBeforeTheSave()
    {
        QFETCH(QString, entry);
        QFETCH(QString, kind);
        QFETCH(SaveDayResult::Blocker, blocker);
        TempRoot root;
        fillRoot(root, '1');
        const OutsideFolder outside(root);
        const Paths paths(root.path());
        QVERIFY(saveDay(paths, "01", kDayName).ok());
        fillRoot(root, '2');
        const QString path = entry == "Hozon.rec" ? root.file(entry) : root.file(kSavedDay + u'/' + entry);
        if (kind == "folder")
            QVERIFY(QDir().mkdir(path));
        else if (kind == "pipe")
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else if (kind == "link")
            QVERIFY(QFile::link(outside.file("a.txt"), path));
        else if (entry == "Hozon.rec")
            QVERIFY(root.write(entry, "folder=" + root.file(kSavedDay).toUtf8() + "\nmade=0\n"));
        else
            QVERIFY(root.write(kSavedDay + u'/' + entry, kind == "file" ? "stale" : ""));
        const auto mutableAgain = [&] { chattr("-i", path); };
        const auto atTheEnd = qScopeGuard(mutableAgain);
        if (kind == "immutable" && !chattr("+i", path))
            QSKIP("chattr +i is not allowed here");
        const QMap<QString, QByteArray> before = treePicture(root.path());
        const QMap<QString, QByteArray> outsideBefore = treePicture(outside.path);

        const SaveDayResult r = saveDay(paths, "01", kDayName);
        QCOMPARE(r.blocker, blocker);
        QCOMPARE(treePicture(outside.path), outsideBefore);
        if (blocker == SaveDayResult::Blocker::None) {
            QVERIFY(r.ok());
            QCOMPARE(entryKind(path), EntryKind::None);
            QCOMPARE(root.read(kSavedDay + "/Nouriyoku.Text"), QByteArray(8960, '2'));
            QCOMPARE(checkDayMark(root.file(kSavedDay)), MarkCheck::Matches);
            return;
        }
        QVERIFY(!r.ok());
        QCOMPARE(r.blockingEntry, path);
        if (blocker == SaveDayResult::Blocker::Stuck)
            QCOMPARE(r.blockingReason, FailureReason::NoPermission);
        QCOMPARE(treePicture(root.path()), before);

        // Once it is gone, the same save goes through.
        mutableAgain();
        QVERIFY(kind == "folder" ? QDir().rmdir(path) : QFile::remove(path));
        QVERIFY(saveDay(paths, "01", kDayName).ok());
        QCOMPARE(root.read(kSavedDay + "/Nouriyoku.Text"), QByteArray(8960, '2'));
        QCOMPARE(folderEntries(root.file(kSavedDay)),
                 QStringList({"Ban.mdb", "Ban10.csv", "Hozon.sum", "Nouriyoku.Text"}));
    }

    // Every file that a save's record names, changed by another program between the kill and the
    // next start: the start changes nothing, sets the record aside and says so; a second start and
    // a later save into that day leave every file of it as it is.
    void aChangedFileSetsTheRecordAsideAndIsKept_data()
    {
        QTest::addColumn<bool>("overADay");  // the save goes over a saved day, or makes a new one
        QTest::addColumn<QString>("step");   // where the save was stopped
        QTest::addColumn<QString>("file");   // the file changed afterwards
        QTest::addColumn<QString>("change"); // one byte, or a link to a copy of the same bytes
        const QList<std::pair<bool, QString>> stops{
            {true, "staged"}, {true, "swapped Ban.mdb"}, {false, "swapped Ban.mdb"}, {true, "done"}};
        for (const auto& [overADay, step] : stops) {
            QStringList files;
            if (step == "staged")
                files = QStringList{"Hozon.sum-saving", "Ban.mdb-saving", "Ban10.csv-saving", "Nouriyoku.Text-saving"};
            else if (step == "done")
                files = QStringList{"Hozon.sum-replaced", "Ban.mdb-replaced", "Ban10.csv-replaced",
                                    "Nouriyoku.Text-replaced"};
            else if (overADay)
                files = QStringList{"Hozon.sum",        "Hozon.sum-replaced", "Ban.mdb",
                                    "Ban.mdb-replaced", "Ban10.csv-saving",   "Nouriyoku.Text-saving"};
            else
                files = QStringList{"Hozon.sum", "Ban.mdb", "Ban10.csv-saving", "Nouriyoku.Text-saving"};
            for (const QString& file : files)
                for (const char* change : {"byte", "link"}) {
                    const QString row = QStringLiteral("%1, stopped after %2: %3, %4")
                                            .arg(overADay ? "over a day" : "a new day", step, file, change);
                    QTest::newRow(qPrintable(row)) << overADay << step << file << QString::fromLatin1(change);
                }
        }
    }
    void aChangedFileSetsTheRecordAsideAndIsKept()
    {
        QFETCH(bool, overADay);
        QFETCH(QString, step);
        QFETCH(QString, file);
        QFETCH(QString, change);
        TempRoot root;
        fillRoot(root, '1');
        const OutsideFolder outside(root);
        const Paths paths(root.path());
        if (overADay)
            QVERIFY(saveDay(paths, "01", kDayName).ok());
        fillRoot(root, '2');
        QVERIFY(saveStoppedAfter(paths, step));
        QVERIFY(root.exists("Hozon.rec"));
        const QString path = root.file(kSavedDay + u'/' + file);
        QCOMPARE(entryKind(path), EntryKind::File);
        if (change == "byte") {
            QVERIFY(changeOneByte(path));
        } else {
            outside.write("copy", readFileBytes(path));
            QVERIFY(QFile::remove(path));
            QVERIFY(QFile::link(outside.file("copy"), path));
        }
        const QMap<QString, QByteArray> day = treePicture(root.file(kSavedDay));
        const QMap<QString, QByteArray> outsideBefore = treePicture(outside.path);
        const QByteArray record = root.read("Hozon.rec");

        const FirstRunOutcome first = prepareDataRoot(paths);
        QCOMPARE(recoveryNotice(first), kSetAside);
        QCOMPARE(treePicture(root.file(kSavedDay)), day);
        QVERIFY(!root.exists("Hozon.rec"));
        QCOMPARE(root.read("Hozon.rec-unchecked"), record);

        QCOMPARE(recoveryNotice(prepareDataRoot(paths)), QString());
        const SaveDayResult later = saveDay(paths, "01", kDayName);
        QVERIFY(!later.ok());
        if (change == "link" && !file.contains(u'-')) {
            // A link under a day file's name stops the save before it looks at its work names.
            QCOMPARE(later.failedFiles, QStringList{file});
        } else {
            QCOMPARE(later.blocker, SaveDayResult::Blocker::SetAside);
            QCOMPARE(later.blockingRecord, QStringLiteral("Hozon.rec-unchecked"));
        }
        QCOMPARE(treePicture(root.file(kSavedDay)), day);
        QCOMPARE(treePicture(outside.path), outsideBefore);
        QVERIFY(!root.exists("Hozon.rec"));
    }

    // A record read whole: one key twice (even with the same value) is no record of this
    // program's, though every proof holds.
    void aRecordWithAKeyTwiceIsSetAside()
    {
        TempRoot root;
        fillRoot(root, '1');
        const Paths paths(root.path());
        QVERIFY(saveDay(paths, "01", kDayName).ok());
        fillRoot(root, '2');
        QVERIFY(saveStoppedAfter(paths, "swapped Ban.mdb"));
        QFile record(saveRecordPath(paths));
        QVERIFY(record.open(QIODevice::Append));
        QVERIFY(record.write("made=0\n") == 7);
        record.close();
        const QMap<QString, QByteArray> day = treePicture(root.file(kSavedDay));
        QCOMPARE(recoveryNotice(prepareDataRoot(paths)), kSetAside);
        QCOMPARE(treePicture(root.file(kSavedDay)), day);
    }

    // A Hozon.rec whose day folder is not there is checked whole too: one that is not of the
    // save's form is set aside, where a whole one (a save stopped before it made its folder) goes.
    void aRecordOfAMissingFolderIsCheckedWhole_data()
    {
        QTest::addColumn<QByteArray>("extra"); // %D the missing day folder
        QTest::addColumn<bool>("setAside");
        QTest::newRow("no proofs") << QByteArray("folder=%D\nmade=1\n") << true;
        QTest::newRow("no proofs, an unknown key") << QByteArray("folder=%D\nmade=1\nowner=someone\n") << true;
        QTest::newRow("the save's own, stopped before the folder") << QByteArray() << false;
        QTest::newRow("the save's own with an unknown key") << QByteArray("owner=someone\n") << true;
    }
    void aRecordOfAMissingFolderIsCheckedWhole()
    {
        QFETCH(QByteArray, extra);
        QFETCH(bool, setAside);
        TempRoot root;
        fillRoot(root, '1');
        const Paths paths(root.path());
        const QByteArray folder = root.file(kVenue + "/new").toUtf8();
        if (extra.startsWith("folder=")) {
            QVERIFY(root.write("Hozon.rec", extra.replace("%D", folder)));
        } else {
            QVERIFY(saveStoppedAfter(paths, "record", "new"));
            QFile record(saveRecordPath(paths));
            QVERIFY(record.open(QIODevice::Append));
            record.write(extra);
        }
        QVERIFY(!root.exists(kVenue + "/new"));
        const QByteArray text = root.read("Hozon.rec");
        QCOMPARE(recoveryNotice(prepareDataRoot(paths)), setAside ? kSetAside : QString());
        QVERIFY(!root.exists("Hozon.rec"));
        QCOMPARE(root.read("Hozon.rec-unchecked"), setAside ? text : QByteArray());
        QCOMPARE(folderEntries(root.file(kVenue)), QStringList());
    }

    // The mark goes in first: a day folder caught in the middle of the swap holds the new mark,
    // which its files do not match, also over a day saved before marks (had it gone in last, that
    // folder would hold no mark, and its mixed files would be restored as a day).
    void aFolderCaughtMidSwapHoldsTheNewMark()
    {
        TempRoot root;
        fillRoot(root, '1');
        const Paths paths(root.path());
        QVERIFY(saveDay(paths, "01", kDayName).ok());
        QVERIFY(QFile::remove(root.file(kSavedDay + "/Hozon.sum"))); // as an older save left it
        fillRoot(root, '2');
        QVERIFY(saveStoppedAfter(paths, "swapped Ban.mdb"));
        QCOMPARE(root.read(kSavedDay + "/Nouriyoku.Text"), QByteArray(8960, '1'));
        QCOMPARE(checkDayMark(root.file(kSavedDay)), MarkCheck::Mismatch);
        QVERIFY(restoreDay(paths, root.file(kSavedDay)) != RestoreOutcome::Restored);
    }

    // A day folder that cannot be changed (chattr +i) while a stopped save waits: each start tries
    // every step, keeps the record and says that the save is not taken back; once the folder can
    // be changed again, the next start takes it back and says so.
    void anUndoThatCannotFinishKeepsItsRecord()
    {
        TempRoot root;
        fillRoot(root, '1');
        const Paths paths(root.path());
        QVERIFY(saveDay(paths, "01", kDayName).ok());
        const QMap<QString, QByteArray> saved = treePicture(root.file(kSavedDay));
        fillRoot(root, '2');
        QVERIFY(saveStoppedAfter(paths, "swapped Ban.mdb"));
        const QString folder = root.file(kSavedDay);
        const auto mutableAgain = [&] { chattr("-i", folder); };
        const auto atTheEnd = qScopeGuard(mutableAgain);
        if (!chattr("+i", folder))
            QSKIP("chattr +i is not allowed here");
        const QMap<QString, QByteArray> stopped = treePicture(folder);
        const QByteArray record = root.read("Hozon.rec");
        const QString notTakenBack =
            QStringLiteral("前回途中で止まった保存を、まだ取り消せていません（[day]：書き込む権限が"
                           "ありません）。次の起動でもう一度取り消します");
        for (int start = 0; start < 2; ++start) {
            const FirstRunOutcome outcome = prepareDataRoot(paths);
            QVERIFY(!outcome.saveUndone);
            QVERIFY(outcome.saveNotTakenBack);
            QCOMPARE(recoveryNotice(outcome), notTakenBack);
            QCOMPARE(treePicture(folder), stopped);
            QCOMPARE(root.read("Hozon.rec"), record);
        }
        // A save meanwhile does not write over the record it would need.
        const SaveDayResult meanwhile = saveDay(paths, "01", kDayName);
        QCOMPARE(meanwhile.blocker, SaveDayResult::Blocker::Pending);
        QCOMPARE(root.read("Hozon.rec"), record);

        mutableAgain();
        App app(root.path(), platform);
        registerAllScreens(app);
        QVERIFY(app.open("Form1"));
        auto* notice = control<QLabel>(app.screen("Kyodaku"), "lblRecovered");
        QVERIFY(notice && notice->isVisible());
        QCOMPARE(notice->text(), kUndone);
        QCOMPARE(treePicture(folder), saved);
        QVERIFY(!root.exists("Hozon.rec"));
        app.endProgram();
        settle();
    }

    // The same in the save itself: the folder turns unchangeable in the middle of the swap, so the
    // swap fails and its undo cannot finish. The save says so, the record stays, and the next start
    // after the folder is mended puts the old day back.
    void aSaveWhoseUndoCannotFinishSaysSo()
    {
        TempRoot root;
        fillRoot(root, '1');
        const Paths paths(root.path());
        QVERIFY(saveDay(paths, "01", kDayName).ok());
        const QMap<QString, QByteArray> saved = treePicture(root.file(kSavedDay));
        fillRoot(root, '2');
        const QString folder = root.file(kSavedDay);
        const auto mutableAgain = [&] { chattr("-i", folder); };
        const auto atTheEnd = qScopeGuard(mutableAgain);
        bool allowed = true;
        const SaveDayResult r = saveDay(paths, "01", kDayName, {}, [&](const QString& step) {
            if (step == "swapped Ban.mdb")
                allowed = chattr("+i", folder);
        });
        if (!allowed)
            QSKIP("chattr +i is not allowed here");
        QVERIFY(!r.ok());
        QCOMPARE(r.failedFiles, QStringList{"Ban10.csv"});
        QVERIFY(r.notTakenBack);
        QCOMPARE(r.undoReason, FailureReason::NoPermission);
        QVERIFY(root.exists("Hozon.rec"));
        QCOMPARE(root.read(kSavedDay + "/Nouriyoku.Text"), QByteArray(8960, '1'));
        QCOMPARE(entryKind(root.file(kSavedDay + "/Ban.mdb-replaced")), EntryKind::File);

        mutableAgain();
        QCOMPARE(recoveryNotice(prepareDataRoot(paths)), kUndone);
        QCOMPARE(treePicture(folder), saved);
        QVERIFY(!root.exists("Hozon.rec"));
    }
};

QTEST_MAIN(SaveRecoveryTest)
#include "save_recovery_test.moc"
