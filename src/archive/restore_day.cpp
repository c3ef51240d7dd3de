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
// The record's proofs: of the undo copies, and of the files the restore brings in.
const QString kDatabaseUndoProof = QStringLiteral("Ban.mdb-undo");
const QString kAbilityUndoProof = QStringLiteral("Nouriyoku.Text-undo");
const QString kDatabaseInProof = QStringLiteral("Ban.mdb-in");
const QString kAbilityInProof = QStringLiteral("Nouriyoku.Text-in");
constexpr qint64 kFileLimit = qint64(1) << 30;

RestoreOutcome failed(FailureReason* out, RestoreOutcome outcome, FailureReason reason)
{
    failWith(out, reason);
    return outcome;
}

// The files in the data root that a restore works with.
struct RootFiles {
    explicit RootFiles(const Paths& paths)
        : database(paths.database()), ability(paths.abilityFile()), working(database + QStringLiteral("-restoring")),
          databaseUndo(database + QStringLiteral("-undo")), abilityUndo(ability + QStringLiteral("-undo")),
          record(restoreRecordPath(paths))
    {
    }
    QString database, ability, working, databaseUndo, abilityUndo, record;

    void removeWorking() const
    {
        removeOwnFile(working);
        removeSideFiles(working);
    }
    // The end of a restore, done or undone: the record first, then the copies it names.
    void finish() const
    {
        removeWorkRecord(record);
        removeWorking();
        // The temporary file of an older snapshot too, where a crash stopped it.
        for (const QString& f : {databaseUndo, abilityUndo, databaseUndo + QStringLiteral("-saving")}) {
            removeOwnFile(f);
            removeSideFiles(f);
        }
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
    QByteArray database; // the bytes of the working copy
};

// Checks the day folder and prepares its copy in files.working. Outcome Restored when ready.
RestoreOutcome prepareDay(const Paths& paths, const QString& source, const RootFiles& files, ReadyDay& day,
                          FailureReason* reason)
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
    return RestoreOutcome::Restored;
}

// Whether the live Ban.mdb is there, and readable as a database.
QString databaseState(const QString& database)
{
    if (!QFileInfo::exists(database))
        return kAbsent;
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
};

std::optional<CheckedRecord> checkRecord(const RootFiles& files, const WorkRecord& record)
{
    CheckedRecord checked{record.value(QStringLiteral("database")), record.value(QStringLiteral("ability")), {}, {}};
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
    return checked;
}

// A live file that was not there before the restore is removed only when it holds what the
// restore brought in. Whether that holds: the file is absent, or a plain file of the proven bytes.
bool broughtInOrAbsent(const QString& live, const QString& proof)
{
    // The restore renames its copy into place: what it brought in is a plain file, never a link.
    return entryKind(live) == EntryKind::None || matchesProof(live, proof);
}

// Whether the undo may run on the live files as they are: a file that was absent before the
// restore must be absent still or hold what the restore brought in.
bool undoHolds(const RootFiles& files, const WorkRecord& record, const CheckedRecord& checked)
{
    return (checked.database != kAbsent || broughtInOrAbsent(files.database, record.value(kDatabaseInProof))) &&
           (checked.ability != kAbsent || broughtInOrAbsent(files.ability, record.value(kAbilityInProof)));
}

// Copies of the current files, taken before anything changes, so that the restore can be undone
// also after a crash, and the record that proves them, written after them. A record already there
// belongs to a restore that was not undone: its copies are kept, since they still hold the files
// as they were before that one.
bool takeUndoCopies(const RootFiles& files, const ReadyDay& day, WorkRecord& record, FailureReason* reason)
{
    record.insert(kDatabaseInProof, fileProof(day.database));
    record.insert(kAbilityInProof, fileProof(day.ability));
    WorkRecord earlier;
    if (readWorkRecord(files.record, &earlier) == RecordState::Read && checkRecord(files, earlier)) {
        for (const QString& key :
             {QStringLiteral("database"), QStringLiteral("ability"), kDatabaseUndoProof, kAbilityUndoProof})
            if (earlier.contains(key))
                record.insert(key, earlier.value(key));
        return writeWorkRecord(files.record, record, reason);
    }
    if (entryKind(files.record) != EntryKind::None)
        setRecordAside(files.record);
    const QString state = databaseState(files.database);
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
    const bool abilityThere = QFileInfo::exists(files.ability);
    record.insert(QStringLiteral("ability"), abilityThere ? kPresent : kAbsent);
    if (abilityThere) {
        const std::optional<QByteArray> abilityCopy = readWholeFile(files.ability, &why);
        if (!abilityCopy || !writeOwnFile(files.abilityUndo, *abilityCopy, &why))
            return failWith(reason, why);
        record.insert(kAbilityUndoProof, fileProof(*abilityCopy));
    }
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
        // Side files beside a missing database are stale: SQLite would play them into the new one.
        removeSideFiles(files.database);
        if (!QFile::rename(files.working, files.database))
            return failWith(reason,
                            QFileInfo::exists(files.database) ? FailureReason::InUse : FailureReason::NoPermission);
        syncFolder(QFileInfo(files.database).absolutePath());
        return true;
    }
    if (state == kDamaged)
        return renameDatabaseOver(files.working, files.database, reason);
    return backupIntoLive(files.working, files.database, reason);
}

// Puts Ban.mdb back as the checked undo copy holds it. Checked: false when it is not back. A
// database that was not there goes only when it is the one the restore brought in.
bool undoDatabase(const RootFiles& files, const WorkRecord& record, const CheckedRecord& checked, FailureReason* reason)
{
    if (checked.database == kAbsent) {
        if (!broughtInOrAbsent(files.database, record.value(kDatabaseInProof)))
            return failWith(reason, FailureReason::Other);
        QFile::remove(files.database);
        removeSideFiles(files.database);
        syncFolder(QFileInfo(files.database).absolutePath());
        return !QFileInfo::exists(files.database) || failWith(reason, FailureReason::InUse);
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
        return (!QFileInfo::exists(files.ability) || QFile::remove(files.ability)) ||
               failWith(reason, FailureReason::NoPermission);
    }
    // A file that holds its old bytes still (the restore stopped before it) is left alone.
    if (readWholeFile(files.ability) == checked.abilityUndo)
        return true;
    return replaceFile(files.ability, checked.abilityUndo, reason);
}

// The changes of a restore, from the first to the last: Ban.mdb, then Nouriyoku.Text. On a
// failure, undoing puts Ban.mdb back and ends the restore; without it everything is left for the
// caller to undo, the record included.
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
    files.finish();
    return RestoreOutcome::Restored;
}

// Taijiyuu.Text and Touban.Text, when the day folder holds them; a failure is passed over. The
// live files are the user's: a link there is followed, as for Nouriyoku.Text.
void restoreExtras(const QDir& sourceDir, const Paths& paths, const std::function<void()>& run)
{
    run();
    for (const QString& name : {QStringLiteral("Taijiyuu.Text"), QStringLiteral("Touban.Text")}) {
        const QString saved = sourceDir.filePath(name);
        if (QFileInfo(saved).isFile())
            copyFileReplacing(saved, paths.inRoot(name));
        run();
    }
}

} // namespace

RestoreOutcome restoreDay(const Paths& paths, const QString& sourceFolder, const std::function<void()>& pause,
                          FailureReason* reason)
{
    const std::function<void()> run = [&pause] {
        if (pause)
            pause();
    };
    const QString source = QDir::cleanPath(QDir::fromNativeSeparators(sourceFolder));
    const RootFiles files(paths);
    ReadyDay day;
    if (const RestoreOutcome ready = prepareDay(paths, sourceFolder.isEmpty() ? QString() : source, files, day, reason);
        ready != RestoreOutcome::Restored)
        return ready;

    run();
    WorkRecord record{{QStringLiteral("source"), source}};
    FailureReason why = FailureReason::None;
    std::optional<CheckedRecord> checked;
    if (!takeUndoCopies(files, day, record, &why) || !(checked = checkRecord(files, record))) {
        if (entryKind(files.record) == EntryKind::None)
            files.finish();
        return failed(reason, RestoreOutcome::CopyFailed, why == FailureReason::None ? FailureReason::Other : why);
    }
    const RestoreOutcome outcome = bringIn(files, record, *checked, day, run, true, reason);
    if (outcome != RestoreOutcome::Restored)
        return outcome;
    restoreExtras(QDir(source), paths, run);
    return RestoreOutcome::Restored;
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
        fileProof(day.ability) == record.value(kAbilityInProof) &&
        bringIn(
            files, record, *checked, day, [] {}, false, nullptr) == RestoreOutcome::Restored)
        return RestoreRecovery::Finished;
    // Otherwise both files go back to what they were before that restore.
    FailureReason why = FailureReason::None;
    if (!undoDatabase(files, record, *checked, &why) || !undoAbility(files, record, *checked, &why)) {
        files.removeWorking();
        failWith(reason, why);
        return RestoreRecovery::Failed;
    }
    files.finish();
    return RestoreRecovery::Undone;
}
