#include "archive/restore_day.h"

#include "archive/sqlite_backup.h"
#include "common/file_ops.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>


namespace {

RestoreOutcome failed(FailureReason* out, RestoreOutcome outcome, FailureReason reason)
{
    failWith(out, reason);
    return outcome;
}

// Puts a whole database file where there is none: a copy beside the target, renamed into place
// only while no file of that name exists. A journal left beside the missing file is stale and
// would be played into the new one, so it goes first.
bool placeDatabase(const QString& saved, const QString& target, FailureReason* reason)
{
    const QString temporary = target + QStringLiteral("-restoring");
    QFile::remove(temporary);
    if (!copyFileReplacing(saved, temporary, reason))
        return false;
    QFile::remove(target + QStringLiteral("-journal"));
    if (!QFile::rename(temporary, target)) {
        QFile::remove(temporary);
        return failWith(reason, QFileInfo::exists(target) ? FailureReason::InUse : FailureReason::NoPermission);
    }
    return true;
}

// A live file that SQLite cannot read as a database holds nothing another program can use: it is
// replaced whole, its bytes kept in memory for the case that the ability file fails.
RestoreOutcome replaceDamaged(const QString& saved, const QString& database, const QString& abilityFile,
                              const QByteArray& ability, FailureReason* reason)
{
    QFile old(database);
    if (!old.open(QIODevice::ReadOnly))
        return failed(reason, RestoreOutcome::CopyFailed, reasonFromFile(old));
    const QByteArray oldBytes = old.readAll();
    old.close();
    FailureReason why = FailureReason::None;
    const QString temporary = database + QStringLiteral("-restoring");
    if (!copyFileReplacing(saved, temporary, &why))
        return failed(reason, RestoreOutcome::CopyFailed, why);
    if (!renameDatabaseOver(temporary, database, &why))
        return failed(reason, RestoreOutcome::CopyFailed, why);
    if (!replaceFile(abilityFile, ability, &why)) {
        replaceFile(database, oldBytes);
        return failed(reason, RestoreOutcome::CopyFailed, why);
    }
    return RestoreOutcome::Restored;
}

// Taijiyuu.Text and Touban.Text, when the day folder holds them; a failure is passed over.
template <typename Pause> RestoreOutcome restoreExtras(const QDir& sourceDir, const Paths& paths, const Pause& run)
{
    run();
    for (const QString& name : {QStringLiteral("Taijiyuu.Text"), QStringLiteral("Touban.Text")}) {
        const QString saved = sourceDir.filePath(name);
        if (QFileInfo(saved).isFile())
            copyFileReplacing(saved, paths.inRoot(name));
        run();
    }
    return RestoreOutcome::Restored;
}

} // namespace

RestoreOutcome restoreDay(const Paths& paths, const QString& sourceFolder, const std::function<void()>& pause,
                          FailureReason* reason)
{
    const auto run = [&pause] {
        if (pause)
            pause();
    };
    const QString source = QDir::fromNativeSeparators(sourceFolder);
    if (source.isEmpty() || QDir::isRelativePath(source))
        return failed(reason, RestoreOutcome::NotADayFolder, FailureReason::Missing);
    const QDir sourceDir(source);
    const QString savedDatabase = sourceDir.filePath(QStringLiteral("Ban.mdb"));
    const QString savedAbility = sourceDir.filePath(QStringLiteral("Nouriyoku.Text"));
    if (!QFileInfo(savedDatabase).isFile() || !QFileInfo(savedAbility).isFile())
        return failed(reason, RestoreOutcome::NotADayFolder, FailureReason::Missing);
    if (const FailureReason unsound = checkSavedDatabase(savedDatabase); unsound != FailureReason::None)
        return failed(reason, RestoreOutcome::SavedNotSound,
                      unsound == FailureReason::InUse ? unsound : FailureReason::NotADatabase);

    run();
    QFile abilityIn(savedAbility);
    if (!abilityIn.open(QIODevice::ReadOnly))
        return failed(reason, RestoreOutcome::CopyFailed, reasonFromFile(abilityIn));
    const QByteArray ability = abilityIn.readAll();
    if (abilityIn.error() != QFileDevice::NoError)
        return failed(reason, RestoreOutcome::CopyFailed, reasonFromFile(abilityIn));
    abilityIn.close();

    // Both files or neither: the database first, kept in memory as it was, so that a failure
    // of the ability file can write it back.
    const QString database = paths.database();
    FailureReason why = FailureReason::None;
    if (!QFileInfo::exists(database)) {
        if (!placeDatabase(savedDatabase, database, &why))
            return failed(reason, RestoreOutcome::CopyFailed, why);
        run();
        if (!replaceFile(paths.abilityFile(), ability, &why)) {
            QFile::remove(database);
            return failed(reason, RestoreOutcome::CopyFailed, why);
        }
    } else {
        const SqliteConnection live(database, SQLITE_OPEN_READWRITE);
        const SqliteConnection saved(savedDatabase, SQLITE_OPEN_READONLY);
        const SqliteConnection previous(QStringLiteral(":memory:"), SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY);
        why = backupPages(live, previous);
        if (why == FailureReason::NotADatabase) {
            const RestoreOutcome outcome =
                replaceDamaged(savedDatabase, database, paths.abilityFile(), ability, reason);
            if (outcome != RestoreOutcome::Restored)
                return outcome;
            return restoreExtras(sourceDir, paths, run);
        }
        if (why != FailureReason::None)
            return failed(reason, RestoreOutcome::CopyFailed, why);
        if ((why = backupPages(saved, live)) != FailureReason::None)
            return failed(reason, RestoreOutcome::CopyFailed, why);
        run();
        if (!replaceFile(paths.abilityFile(), ability, &why)) {
            backupPages(previous, live);
            return failed(reason, RestoreOutcome::CopyFailed, why);
        }
    }
    return restoreExtras(sourceDir, paths, run);
}
