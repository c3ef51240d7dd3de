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
        QFile::remove(working);
        removeSideFiles(working);
    }
    // The end of a restore, done or undone: the record first, then the copies it names.
    void finish() const
    {
        QFile::remove(record);
        removeWorking();
        // The snapshot's own temporary file too, where a crash stopped it.
        for (const QString& f : {databaseUndo, abilityUndo, databaseUndo + QStringLiteral("-saving")}) {
            QFile::remove(f);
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
    case FailureReason::Other:
        // The copy into the data root could not be written.
        return failed(reason, RestoreOutcome::CopyFailed, unsound);
    default:
        return failed(reason, RestoreOutcome::SavedNotSound, unsound);
    }
    FailureReason why = FailureReason::None;
    const std::optional<QByteArray> ability = readWholeFile(savedAbility, &why);
    const std::optional<QByteArray> copied = readWholeFile(files.working, &why);
    if (!ability || !copied) {
        files.removeWorking();
        return failed(reason, RestoreOutcome::CopyFailed, why);
    }
    if (checkDayMark(source, {{QStringLiteral("Ban.mdb"), *copied}}) == MarkCheck::Mismatch) {
        files.removeWorking();
        return failed(reason, RestoreOutcome::NotOneDay, FailureReason::None);
    }
    day.ability = *ability;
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

// Copies of the current files, taken before anything changes, so that the restore can be undone
// also after a crash. A copy already there belongs to a restore that was not undone: it is kept,
// since it still holds the files as they were before that one.
bool takeUndoCopies(const RootFiles& files, WorkRecord& record, FailureReason* reason)
{
    if (const std::optional<WorkRecord> earlier = readWorkRecord(files.record)) {
        record.insert(QStringLiteral("database"), earlier->value(QStringLiteral("database")));
        record.insert(QStringLiteral("ability"), earlier->value(QStringLiteral("ability")));
        return true;
    }
    const QString state = databaseState(files.database);
    record.insert(QStringLiteral("database"), state);
    if (state == kPresent) {
        FailureReason why = FailureReason::None;
        if (!snapshotDatabase(files.database, files.databaseUndo, &why))
            return failWith(reason, why);
    } else if (state == kDamaged && !copyFileReplacing(files.database, files.databaseUndo, reason)) {
        return false;
    }
    const bool abilityThere = QFileInfo::exists(files.ability);
    record.insert(QStringLiteral("ability"), abilityThere ? kPresent : kAbsent);
    if (abilityThere && !copyFileReplacing(files.ability, files.abilityUndo, reason))
        return false;
    return true;
}

// Backs a database file up into the live Ban.mdb, under both files' locks, so that the live
// file's other connections see the new pages.
bool backupIntoLive(const QString& source, const QString& database, FailureReason* reason)
{
    const SqliteConnection from(source, SQLITE_OPEN_READONLY);
    const SqliteConnection live(database, SQLITE_OPEN_READWRITE);
    const FailureReason why = backupPages(from, live);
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
        return true;
    }
    if (state == kDamaged)
        return renameDatabaseOver(files.working, files.database, reason);
    return backupIntoLive(files.working, files.database, reason);
}

// Puts Ban.mdb back as the undo copy holds it. Checked: false when it is not back.
bool undoDatabase(const RootFiles& files, const QString& state, FailureReason* reason)
{
    if (state == kAbsent) {
        QFile::remove(files.database);
        removeSideFiles(files.database);
        return !QFileInfo::exists(files.database) || failWith(reason, FailureReason::InUse);
    }
    if (state == kDamaged)
        return copyFileReplacing(files.databaseUndo, files.database, reason);
    return backupIntoLive(files.databaseUndo, files.database, reason);
}

bool undoAbility(const RootFiles& files, const QString& state, FailureReason* reason)
{
    if (state == kAbsent)
        return (!QFileInfo::exists(files.ability) || QFile::remove(files.ability)) ||
               failWith(reason, FailureReason::NoPermission);
    // A file that holds its old bytes still (the restore stopped before it) is left alone.
    const std::optional<QByteArray> old = readWholeFile(files.abilityUndo, reason);
    if (!old)
        return false;
    if (readWholeFile(files.ability) == old)
        return true;
    return replaceFile(files.ability, *old, reason);
}

// The changes of a restore, from the first to the last: Ban.mdb, then Nouriyoku.Text. On a
// failure, undoing puts Ban.mdb back and ends the restore; without it everything is left for the
// caller to undo, the record included.
RestoreOutcome bringIn(const RootFiles& files, const WorkRecord& record, const ReadyDay& day,
                       const std::function<void()>& run, bool undoing, FailureReason* reason)
{
    const QString state = record.value(QStringLiteral("database"));
    FailureReason why = FailureReason::None;
    const auto undone = [&](FailureReason cause) {
        if (!undoing)
            return failed(reason, RestoreOutcome::CopyFailed, cause);
        if (!undoDatabase(files, state, nullptr)) {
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

// Taijiyuu.Text and Touban.Text, when the day folder holds them; a failure is passed over.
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
    if (!takeUndoCopies(files, record, &why) || !writeWorkRecord(files.record, record, &why)) {
        if (!QFileInfo::exists(files.record))
            files.finish();
        return failed(reason, RestoreOutcome::CopyFailed, why);
    }
    const RestoreOutcome outcome = bringIn(files, record, day, run, true, reason);
    if (outcome != RestoreOutcome::Restored)
        return outcome;
    restoreExtras(QDir(source), paths, run);
    return RestoreOutcome::Restored;
}

RestoreRecovery recoverInterruptedRestore(const Paths& paths, FailureReason* reason)
{
    const RootFiles files(paths);
    const std::optional<WorkRecord> record = readWorkRecord(files.record);
    if (!record) {
        // No record: nothing was changed yet. Copies that a crash left before the record are stale.
        files.finish();
        return RestoreRecovery::Nothing;
    }
    // Finished when the saved day is still there and sound: that is what the user asked for.
    ReadyDay day;
    const QString source = record->value(QStringLiteral("source"));
    if (prepareDay(paths, source, files, day, nullptr) == RestoreOutcome::Restored &&
        bringIn(
            files, *record, day, [] {}, false, nullptr) == RestoreOutcome::Restored)
        return RestoreRecovery::Finished;
    // Otherwise both files go back to what they were before that restore.
    FailureReason why = FailureReason::None;
    if (!undoDatabase(files, record->value(QStringLiteral("database")), &why) ||
        !undoAbility(files, record->value(QStringLiteral("ability")), &why)) {
        files.removeWorking();
        failWith(reason, why);
        return RestoreRecovery::Failed;
    }
    files.finish();
    return RestoreRecovery::Undone;
}
