#include "archive/restore_day.h"

#include "archive/day_mark.h"
#include "archive/sqlite_backup.h"
#include "archive/work_record.h"
#include "common/file_ops.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <filesystem>

namespace {

const QString kPresent = QStringLiteral("present");
const QString kAbsent = QStringLiteral("absent");
const QString kDamaged = QStringLiteral("damaged");
// Not a record state: the live name holds no plain file (a pipe, a folder, a loop of links).
const QString kNotAFile = QStringLiteral("not a file");
// The record's proofs: of the undo copies, and of the files the restore brings in.
const QString kDatabaseUndoProof = QStringLiteral("Ban.mdb-undo");
const QString kAbilityUndoProof = QStringLiteral("Nouriyoku.Text-undo");
const QString kDatabaseInProof = QStringLiteral("Ban.mdb-in");
const QString kAbilityInProof = QStringLiteral("Nouriyoku.Text-in");
// The two files after the required pair. A record names each that the restore replaces under its
// own name ("present" or "absent" before), with the proofs "<name>-undo" and "<name>-in".
const QStringList kExtras{QStringLiteral("Taijiyuu.Text"), QStringLiteral("Touban.Text")};
const QString kUndo = QStringLiteral("-undo");
const QString kIn = QStringLiteral("-in");
constexpr qint64 kFileLimit = qint64(1) << 30;

RestoreOutcome failed(FailureReason* out, RestoreOutcome outcome, FailureReason reason)
{
    failWith(out, reason);
    return outcome;
}

// The work names that a set-aside record of a restore ("Modosu.rec-unchecked", "-unchecked2", …)
// still names. Its undo copies may hold the only copy of the user's files as they were, so no later
// start or restore removes or overwrites them. A record that reads as a record names the undo
// copies it keeps a proof of (and with them the working copy); one that does not read names every
// work name. Only plain files are held: a link or anything else there is never the program's copy,
// and a name where nothing stands holds nothing to lose.
struct HeldNames {
    QString record; // the set-aside record's name, of the first that names anything
    QStringList names;
};

HeldNames namesHeldAside(const QString& record, const QStringList& undoCopies, const QString& working)
{
    HeldNames held;
    const auto hold = [&held](const QString& name) {
        if (!held.names.contains(name) && entryKind(name) == EntryKind::File)
            held.names << name;
    };
    for (const SetAsideRecord& aside : setAsideRecords(record, SetAsideScope::EveryFile)) {
        const qsizetype before = held.names.size();
        bool named = !aside.read;
        for (const QString& copy : undoCopies) {
            if (!aside.read || aside.record.contains(QFileInfo(copy).fileName())) {
                hold(copy);
                named = true;
            }
        }
        if (named)
            hold(working);
        if (held.record.isEmpty() && held.names.size() > before)
            held.record = aside.name;
    }
    return held;
}

// The files in the data root that a restore works with.
struct RootFiles {
    explicit RootFiles(const Paths& paths)
        : paths(paths), database(paths.database()), ability(paths.abilityFile()),
          working(database + QStringLiteral("-restoring")), databaseUndo(database + QStringLiteral("-undo")),
          abilityUndo(ability + QStringLiteral("-undo")), record(restoreRecordPath(paths)),
          held(namesHeldAside(record, undoCopies(), working))
    {
    }
    Paths paths;
    QString database, ability, working, databaseUndo, abilityUndo, record;
    HeldNames held;

    QString live(const QString& extra) const { return paths.inRoot(extra); }
    QString undoOf(const QString& extra) const { return paths.inRoot(extra + kUndo); }
    QStringList undoCopies() const
    {
        QStringList copies{databaseUndo, abilityUndo};
        for (const QString& extra : kExtras)
            copies << undoOf(extra);
        return copies;
    }

    void removeWorking() const { removeUnheld(working); }
    // The end of a restore, done or undone: the record first, then the copies it names.
    void finish() const
    {
        removeWorkRecord(record);
        removeWorking();
        // The temporary file of an older snapshot too, where a crash stopped it.
        const QStringList copies = undoCopies() << databaseUndo + QStringLiteral("-saving");
        for (const QString& f : copies)
            removeUnheld(f);
    }

private:
    // A work file and its side files, unless a set-aside record names it.
    void removeUnheld(const QString& file) const
    {
        if (held.names.contains(file))
            return;
        removeOwnFile(file);
        removeSideFiles(file);
    }
};

bool sameFile(const QString& a, const QString& b)
{
    std::error_code error;
    return std::filesystem::equivalent(QFileInfo(a).filesystemFilePath(), QFileInfo(b).filesystemFilePath(), error);
}

// A saved day checked and copied into the data root, ready to be brought in.
struct ReadyDay {
    QByteArray ability;
    QByteArray database;              // the bytes of the working copy
    QMap<QString, QByteArray> extras; // Taijiyuu.Text and Touban.Text, those the day holds that read
};

// The bytes of a plain file, a link followed; none for anything else (a pipe is never opened), a
// file too large to keep a copy of, or one that does not read.
std::optional<QByteArray> readFollowed(const QString& path)
{
    const QString followed = followedPath(path);
    if (followed.isEmpty() || entryKind(followed) != EntryKind::File || QFileInfo(followed).size() > kFileLimit)
        return std::nullopt;
    return readWholeFile(followed);
}

// Checks that the folder is a day folder other than the data itself. Outcome Restored when it is.
RestoreOutcome checkSource(const Paths& paths, const QString& source, const RootFiles& files, FailureReason* reason)
{
    if (source.isEmpty() || QDir::isRelativePath(source))
        return failed(reason, RestoreOutcome::NotADayFolder, FailureReason::Missing);
    const QDir sourceDir(source);
    const QString savedDatabase = sourceDir.filePath(QStringLiteral("Ban.mdb"));
    const QString savedAbility = sourceDir.filePath(QStringLiteral("Nouriyoku.Text"));
    // Checked first and at once: the data itself would otherwise wait for its own locks.
    if (sameFile(source, paths.root()) || sameFile(savedDatabase, files.database) ||
        sameFile(savedAbility, files.ability))
        return failed(reason, RestoreOutcome::TheDataItself, FailureReason::None);
    if (!QFileInfo(savedDatabase).isFile() || !QFileInfo(savedAbility).isFile())
        return failed(reason, RestoreOutcome::NotADayFolder, FailureReason::Missing);
    return RestoreOutcome::Restored;
}

// Prepares the checked day folder's copy in files.working. Outcome Restored when ready.
RestoreOutcome copyDay(const QString& source, const RootFiles& files, ReadyDay& day, FailureReason* reason)
{
    const QDir sourceDir(source);
    const QString savedDatabase = sourceDir.filePath(QStringLiteral("Ban.mdb"));
    const QString savedAbility = sourceDir.filePath(QStringLiteral("Nouriyoku.Text"));
    const FailureReason unsound = prepareSavedCopy(savedDatabase, files.working);
    switch (unsound) {
    case FailureReason::None:
        break;
    case FailureReason::DiskFull:
    case FailureReason::NoPermission:
    case FailureReason::FolderNotWritable:
    case FailureReason::DeviceError:
    case FailureReason::OutOfMemory:
    case FailureReason::Other:
        // The copy into the data root could not be written.
        return failed(reason, RestoreOutcome::CopyFailed, unsound);
    default:
        return failed(reason, RestoreOutcome::SavedNotSound, unsound);
    }
    FailureReason why = FailureReason::None;
    const std::optional<QByteArray> ability = readWholeFile(savedAbility, &why);
    const std::optional<QByteArray> copied = readOwnFile(files.working, kFileLimit, &why);
    if (!ability || !copied) {
        files.removeWorking();
        return failed(reason, RestoreOutcome::CopyFailed, why);
    }
    if (checkDayMark(source, {{QStringLiteral("Ban.mdb"), *copied}}) == MarkCheck::Mismatch) {
        files.removeWorking();
        return failed(reason, RestoreOutcome::NotOneDay, FailureReason::None);
    }
    day.ability = *ability;
    day.database = *copied;
    // The two further files are brought in only as they read now; one that does not is passed over.
    for (const QString& extra : kExtras)
        if (const std::optional<QByteArray> bytes = readFollowed(sourceDir.filePath(extra)))
            day.extras.insert(extra, *bytes);
    return RestoreOutcome::Restored;
}

// Checks the day folder and prepares its copy in files.working. Outcome Restored when ready.
RestoreOutcome prepareDay(const Paths& paths, const QString& source, const RootFiles& files, ReadyDay& day,
                          FailureReason* reason)
{
    const RestoreOutcome checked = checkSource(paths, source, files, reason);
    return checked == RestoreOutcome::Restored ? copyDay(source, files, day, reason) : checked;
}

// What stands under a live name, a link followed: absent (a dangling link included), a plain file,
// or something else, which SQLite or a read would wait on (a pipe) or cannot take.
QString liveKind(const QString& live)
{
    const QString followed = followedPath(live);
    if (followed.isEmpty())
        return kNotAFile;
    switch (entryKind(followed)) {
    case EntryKind::None:
        return kAbsent;
    case EntryKind::File:
        return kPresent;
    default:
        return kNotAFile;
    }
}

// Whether the live Ban.mdb is there, and readable as a database; kNotAFile, never opened, when
// what stands there is no plain file.
QString databaseState(const QString& database)
{
    if (const QString kind = liveKind(database); kind != kPresent)
        return kind;
    // A file without the header of a database is damaged, whatever a -wal beside it holds: SQLite
    // would otherwise try that WAL with it.
    QFile head(database);
    if (!head.open(QIODevice::ReadOnly) || head.read(16) != QByteArray("SQLite format 3\0", 16))
        return kDamaged;
    head.close();
    const SqliteConnection live(database, SQLITE_OPEN_READONLY);
    if (!live.handle())
        return kDamaged;
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(live.handle(), "SELECT count(*) FROM sqlite_master", -1, &stmt, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(stmt);
    sqlite3_finalize(stmt);
    return (rc & 0xff) == SQLITE_NOTADB || (rc & 0xff) == SQLITE_CORRUPT ? kDamaged : kPresent;
}

// What a record of a restore says, checked against the files: the states of the live files before
// the restore, the undo copies that hold them (read back, matching their proofs), and the proofs
// of what the restore brings in. None when the record does not hold.
struct CheckedRecord {
    QString database, ability;
    QByteArray databaseUndo, abilityUndo;
    QMap<QString, QString> extras;        // the state before of each further file the record names
    QMap<QString, QByteArray> extrasUndo; // the undo copies of those that were present
};

std::optional<CheckedRecord> checkRecord(const RootFiles& files, const WorkRecord& record)
{
    CheckedRecord checked{
        record.value(QStringLiteral("database")), record.value(QStringLiteral("ability")), {}, {}, {}, {}};
    if ((checked.database != kPresent && checked.database != kAbsent && checked.database != kDamaged) ||
        (checked.ability != kPresent && checked.ability != kAbsent) || !isFileProof(record.value(kDatabaseInProof)) ||
        !isFileProof(record.value(kAbilityInProof)))
        return std::nullopt;
    if (checked.database != kAbsent) {
        const std::optional<QByteArray> copy = provenFile(files.databaseUndo, record.value(kDatabaseUndoProof));
        if (!copy)
            return std::nullopt;
        checked.databaseUndo = *copy;
    }
    if (checked.ability != kAbsent) {
        const std::optional<QByteArray> copy = provenFile(files.abilityUndo, record.value(kAbilityUndoProof));
        if (!copy)
            return std::nullopt;
        checked.abilityUndo = *copy;
    }
    for (const QString& extra : kExtras) {
        if (!record.contains(extra) && !record.contains(extra + kIn) && !record.contains(extra + kUndo))
            continue;
        const QString state = record.value(extra);
        if ((state != kPresent && state != kAbsent) || !isFileProof(record.value(extra + kIn)))
            return std::nullopt;
        checked.extras.insert(extra, state);
        if (state == kPresent) {
            const std::optional<QByteArray> copy = provenFile(files.undoOf(extra), record.value(extra + kUndo));
            if (!copy)
                return std::nullopt;
            checked.extrasUndo.insert(extra, *copy);
        }
    }
    return checked;
}

// A live file that was not there before the restore is removed only when it holds what the
// restore brought in. Whether that holds: the file is absent, or a plain file of the proven bytes.
// A link there is the user's and stays: what it names is judged.
bool broughtInOrAbsent(const QString& live, const QString& proof)
{
    const QString followed = followedPath(live);
    return !followed.isEmpty() && (entryKind(followed) == EntryKind::None || matchesProof(followed, proof));
}

// Whether the undo may run on the live files as they are: a file that was absent before the
// restore must be absent still or hold what the restore brought in.
bool undoHolds(const RootFiles& files, const WorkRecord& record, const CheckedRecord& checked)
{
    for (auto it = checked.extras.cbegin(); it != checked.extras.cend(); ++it)
        if (it.value() == kAbsent && !broughtInOrAbsent(files.live(it.key()), record.value(it.key() + kIn)))
            return false;
    return (checked.database != kAbsent || broughtInOrAbsent(files.database, record.value(kDatabaseInProof))) &&
           (checked.ability != kAbsent || broughtInOrAbsent(files.ability, record.value(kAbilityInProof)));
}

// Whether the record at files.record is one this program wrote and that checks: a restore that was
// not undone, whose copies still hold the files as they were before it.
bool earlierRecord(const RootFiles& files, WorkRecord* earlier)
{
    return readWorkRecord(files.record, earlier) == RecordState::Read && checkRecord(files, *earlier);
}

// The undo copies of Taijiyuu.Text and Touban.Text that the day brings in, into the record. One
// that an earlier record already keeps stays as it is; otherwise a further file is replaced only
// with a copy of it kept (a link there followed, one that names nothing standing for an absent
// file): one that cannot be copied, or that is no plain file, is passed over and left alone.
void takeExtraUndoCopies(const RootFiles& files, const ReadyDay& day, const WorkRecord& earlier, WorkRecord& record)
{
    for (const QString& extra : kExtras) {
        if (earlier.contains(extra)) {
            for (const QString& key : {extra, extra + kUndo, extra + kIn})
                if (earlier.contains(key))
                    record.insert(key, earlier.value(key));
        }
        if (!day.extras.contains(extra))
            continue;
        if (!earlier.contains(extra)) {
            const QString kind = liveKind(files.live(extra));
            if (kind != kAbsent) {
                const std::optional<QByteArray> copy = readFollowed(files.live(extra));
                if (!copy || !writeOwnFile(files.undoOf(extra), *copy))
                    continue;
                record.insert(extra + kUndo, fileProof(*copy));
            }
            record.insert(extra, kind == kAbsent ? kAbsent : kPresent);
        }
        record.insert(extra + kIn, fileProof(day.extras.value(extra)));
    }
}

// Copies of the current files, taken before anything changes, so that the restore can be undone
// also after a crash, and the record that proves them, written after them. A record already there
// belongs to a restore that was not undone (the caller made sure it checks): its copies are kept.
// made tells whether this call wrote copies of its own.
bool takeUndoCopies(const RootFiles& files, const ReadyDay& day, WorkRecord& record, bool& made, FailureReason* reason)
{
    made = false;
    record.insert(kDatabaseInProof, fileProof(day.database));
    record.insert(kAbilityInProof, fileProof(day.ability));
    WorkRecord earlier;
    if (earlierRecord(files, &earlier)) {
        for (const QString& key :
             {QStringLiteral("database"), QStringLiteral("ability"), kDatabaseUndoProof, kAbilityUndoProof})
            if (earlier.contains(key))
                record.insert(key, earlier.value(key));
        takeExtraUndoCopies(files, day, earlier, record);
        return writeWorkRecord(files.record, record, reason);
    }
    made = true;
    const QString state = databaseState(files.database);
    if (state == kNotAFile)
        return failWith(reason, FailureReason::Other);
    record.insert(QStringLiteral("database"), state);
    std::optional<QByteArray> databaseCopy;
    FailureReason why = FailureReason::None;
    if (state == kPresent)
        databaseCopy = snapshotBytes(files.database, &why);
    else if (state == kDamaged)
        databaseCopy = readWholeFile(files.database, &why);
    if (state != kAbsent) {
        if (!databaseCopy || !writeOwnFile(files.databaseUndo, *databaseCopy, &why))
            return failWith(reason, why);
        record.insert(kDatabaseUndoProof, fileProof(*databaseCopy));
    }
    // A link at Nouriyoku.Text is followed; one that names nothing yet stands for an absent file.
    const bool abilityThere = QFileInfo::exists(files.ability);
    record.insert(QStringLiteral("ability"), abilityThere ? kPresent : kAbsent);
    if (abilityThere) {
        const std::optional<QByteArray> abilityCopy = readWholeFile(files.ability, &why);
        if (!abilityCopy || !writeOwnFile(files.abilityUndo, *abilityCopy, &why))
            return failWith(reason, why);
        record.insert(kAbilityUndoProof, fileProof(*abilityCopy));
    }
    takeExtraUndoCopies(files, day, {}, record);
    return writeWorkRecord(files.record, record, reason);
}

// Backs a database file up into the live Ban.mdb, under both files' locks, so that the live
// file's other connections see the new pages.
bool backupIntoLive(const QString& source, const QString& database, FailureReason* reason)
{
    const SqliteConnection from(source, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW);
    SqliteConnection live(database, SQLITE_OPEN_READWRITE);
    FailureReason why = backupPages(from, live);
    if (why == FailureReason::None)
        why = live.close();
    return why == FailureReason::None || failWith(reason, why);
}

// Brings the prepared copy into the live Ban.mdb, as the state of the live file allows.
bool bringInDatabase(const RootFiles& files, const QString& state, FailureReason* reason)
{
    if (state == kAbsent) {
        // A link at Ban.mdb is followed and stays; what it names is made. Side files beside a
        // missing database are stale: SQLite would play them into the new one.
        const QString target = followedPath(files.database);
        if (target.isEmpty())
            return failWith(reason, FailureReason::Other);
        removeSideFiles(files.database);
        if (target != files.database)
            removeSideFiles(target);
        // Never over a file that appeared meanwhile, and never by a copy.
        FailureReason why = FailureReason::None;
        if (!renameNoReplace(files.working, target, &why))
            return failWith(reason, entryKind(target) != EntryKind::None ? FailureReason::InUse : why);
        return true;
    }
    if (state == kDamaged)
        return renameDatabaseOver(files.working, files.database, reason);
    if (state == kNotAFile)
        return failWith(reason, FailureReason::Other);
    return backupIntoLive(files.working, files.database, reason);
}

// Puts Ban.mdb back as the checked undo copy holds it. Checked: false when it is not back. A
// database that was not there goes only when it is the one the restore brought in.
bool undoDatabase(const RootFiles& files, const WorkRecord& record, const CheckedRecord& checked, FailureReason* reason)
{
    if (checked.database == kAbsent) {
        if (!broughtInOrAbsent(files.database, record.value(kDatabaseInProof)))
            return failWith(reason, FailureReason::Other);
        // What a link there names goes; the link stays, as it was.
        const QString target = followedPath(files.database);
        QFile::remove(target);
        removeSideFiles(target);
        if (target != files.database)
            removeSideFiles(files.database);
        syncFolder(QFileInfo(target).absolutePath());
        return !QFileInfo::exists(target) || failWith(reason, FailureReason::InUse);
    }
    if (checked.database == kDamaged)
        return replaceFile(files.database, checked.databaseUndo, reason);
    return backupIntoLive(files.databaseUndo, files.database, reason);
}

bool undoAbility(const RootFiles& files, const WorkRecord& record, const CheckedRecord& checked, FailureReason* reason)
{
    if (checked.ability == kAbsent) {
        if (!broughtInOrAbsent(files.ability, record.value(kAbilityInProof)))
            return failWith(reason, FailureReason::Other);
        const QString target = followedPath(files.ability);
        return (!QFileInfo::exists(target) || QFile::remove(target)) || failWith(reason, FailureReason::NoPermission);
    }
    // A file that holds its old bytes still (the restore stopped before it) is left alone.
    if (readWholeFile(files.ability) == checked.abilityUndo)
        return true;
    return replaceFile(files.ability, checked.abilityUndo, reason);
}

// Puts back Taijiyuu.Text and Touban.Text as the record names them, each tried: one that was
// there from its checked undo copy (written through a link there, left alone when it holds its old
// bytes still), one that was not removed only when it holds what the restore brought in.
bool undoExtras(const RootFiles& files, const CheckedRecord& checked, FailureReason* reason)
{
    bool undone = true;
    for (auto it = checked.extras.cbegin(); it != checked.extras.cend(); ++it) {
        const QString live = files.live(it.key());
        if (it.value() == kAbsent) {
            // undoHolds has found it absent still or holding what the restore brought in.
            const QString target = followedPath(live);
            if (QFileInfo::exists(target) && !QFile::remove(target))
                undone = failWith(reason, FailureReason::NoPermission) && undone;
            syncFolder(QFileInfo(target).absolutePath());
            continue;
        }
        const QByteArray& copy = checked.extrasUndo[it.key()];
        if (readFollowed(live) != copy && !replaceFile(live, copy, reason))
            undone = false;
    }
    return undone;
}

// Taijiyuu.Text and Touban.Text that the record names with a copy of the day's file: written
// through a link in the data root; a failure is passed over.
void bringInExtras(const RootFiles& files, const CheckedRecord& checked, const ReadyDay& day,
                   const std::function<void()>& run)
{
    run();
    for (const QString& extra : kExtras) {
        if (checked.extras.contains(extra) && day.extras.contains(extra))
            replaceFile(files.live(extra), day.extras.value(extra));
        run();
    }
}

// Whether the day still holds, of the further files the record names, the very ones it proves.
bool sameExtras(const ReadyDay& day, const WorkRecord& record, const CheckedRecord& checked)
{
    for (const QString& extra : checked.extras.keys())
        if (!day.extras.contains(extra) || fileProof(day.extras.value(extra)) != record.value(extra + kIn))
            return false;
    return true;
}

// The changes of a restore, from the first to the last: Ban.mdb, then Nouriyoku.Text, then the two
// files that a failure passes over; the record goes only after them, so that a crash before their
// end is finished by the next start. On a failure, undoing puts Ban.mdb back and ends the restore;
// without it everything is left for the caller to undo, the record included.
RestoreOutcome bringIn(const RootFiles& files, const WorkRecord& record, const CheckedRecord& checked,
                       const ReadyDay& day, const std::function<void()>& run, bool undoing, FailureReason* reason)
{
    const QString state = checked.database;
    FailureReason why = FailureReason::None;
    const auto undone = [&](FailureReason cause) {
        if (!undoing)
            return failed(reason, RestoreOutcome::CopyFailed, cause);
        if (!undoDatabase(files, record, checked, nullptr)) {
            files.removeWorking();
            return failed(reason, RestoreOutcome::UndoFailed, cause);
        }
        files.finish();
        return failed(reason, RestoreOutcome::CopyFailed, cause);
    };
    // After a crash, a database that the restore itself put where there was none is written into.
    const QString now = !undoing && state == kAbsent ? databaseState(files.database) : state;
    if (!bringInDatabase(files, now, &why)) {
        // A backup that failed wrote nothing (it is one transaction); a rename that failed moved nothing.
        if (undoing)
            files.finish();
        return failed(reason, RestoreOutcome::CopyFailed, why);
    }
    // What the live file now reads must be the saved day whole.
    if ((why = checkSavedDatabase(files.database)) != FailureReason::None)
        return undone(why);
    run();
    if (!replaceFile(files.ability, day.ability, &why))
        return undone(why);
    bringInExtras(files, checked, day, run);
    files.finish();
    return RestoreOutcome::Restored;
}

} // namespace

RestoreOutcome restoreDay(const Paths& paths, const QString& sourceFolder, const std::function<void()>& pause,
                          FailureReason* reason, QString* concerned)
{
    const std::function<void()> run = [&pause] {
        if (pause)
            pause();
    };
    const auto refused = [&](RestoreOutcome outcome, const QString& name) {
        if (concerned)
            *concerned = name;
        return failed(reason, outcome, FailureReason::None);
    };
    const QString source = QDir::cleanPath(QDir::fromNativeSeparators(sourceFolder));
    const RootFiles files(paths);
    if (const RestoreOutcome ready = checkSource(paths, sourceFolder.isEmpty() ? QString() : source, files, reason);
        ready != RestoreOutcome::Restored)
        return ready;
    // What the restore's recovery would refuse is refused before anything is written: a live
    // Ban.mdb that is no plain file (a pipe would be waited on for ever), a record under its own
    // name that is not one this program wrote and that checks, work names that a set-aside record
    // still holds.
    if (liveKind(files.database) == kNotAFile)
        return refused(RestoreOutcome::LiveNotAFile, QFileInfo(files.database).fileName());
    if (WorkRecord earlier; entryKind(files.record) != EntryKind::None && !earlierRecord(files, &earlier))
        return refused(RestoreOutcome::RecordInTheWay, QFileInfo(files.record).fileName());
    if (!files.held.names.isEmpty())
        return refused(RestoreOutcome::HeldAside, files.held.record);

    ReadyDay day;
    if (const RestoreOutcome ready = copyDay(source, files, day, reason); ready != RestoreOutcome::Restored)
        return ready;
    run();
    WorkRecord record{{QStringLiteral("source"), source}};
    FailureReason why = FailureReason::None;
    bool made = false;
    std::optional<CheckedRecord> checked;
    if (!takeUndoCopies(files, day, record, made, &why) || !(checked = checkRecord(files, record))) {
        // What this run made goes; the copies of an earlier record stay with it.
        if (made && entryKind(files.record) == EntryKind::None)
            files.finish();
        else
            files.removeWorking();
        return failed(reason, RestoreOutcome::CopyFailed, why == FailureReason::None ? FailureReason::Other : why);
    }
    return bringIn(files, record, *checked, day, run, true, reason);
}

RestoreRecovery recoverInterruptedRestore(const Paths& paths, FailureReason* reason,
                                          std::optional<UncheckedRecord>* unchecked)
{
    const RootFiles files(paths);
    WorkRecord record;
    const RecordState state = readWorkRecord(files.record, &record);
    if (state == RecordState::Missing) {
        // No record: nothing was changed yet. Copies that a crash left before the record are stale.
        files.finish();
        return RestoreRecovery::Nothing;
    }
    // Every proof is checked before anything is done by the record.
    const std::optional<CheckedRecord> checked = state == RecordState::Read ? checkRecord(files, record) : std::nullopt;
    if (!checked || !undoHolds(files, record, *checked)) {
        const UncheckedRecord aside = setRecordAside(files.record);
        if (unchecked)
            *unchecked = aside;
        return RestoreRecovery::Unchecked;
    }
    // Finished when the saved day is still there, sound and the very day the record was written
    // for: that is what the user asked for.
    ReadyDay day;
    const QString source = record.value(QStringLiteral("source"));
    if (prepareDay(paths, source, files, day, nullptr) == RestoreOutcome::Restored &&
        fileProof(day.database) == record.value(kDatabaseInProof) &&
        fileProof(day.ability) == record.value(kAbilityInProof) && sameExtras(day, record, *checked) &&
        bringIn(
            files, record, *checked, day, [] {}, false, nullptr) == RestoreOutcome::Restored)
        return RestoreRecovery::Finished;
    // Otherwise every file goes back to what it was before that restore.
    FailureReason why = FailureReason::None;
    if (!undoDatabase(files, record, *checked, &why) || !undoAbility(files, record, *checked, &why) ||
        !undoExtras(files, *checked, &why)) {
        files.removeWorking();
        failWith(reason, why);
        return RestoreRecovery::Failed;
    }
    files.finish();
    return RestoreRecovery::Undone;
}
