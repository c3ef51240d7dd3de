#include "archive/restore_day.h"

#include "common/file_ops.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace {
// Renames a file over another in the same folder, replacing it in one step.
bool renameReplacing(const QString& from, const QString& to)
{
    std::error_code error;
    std::filesystem::rename(QFileInfo(from).filesystemFilePath(), QFileInfo(to).filesystemFilePath(), error);
    return !error;
}

// Temporary files in the data root, removed whatever happens.
struct Staged {
    QStringList paths;
    ~Staged()
    {
        for (const QString& p : paths)
            QFile::remove(p);
    }
    QString add(const QString& path)
    {
        paths << path;
        return path;
    }
};
} // namespace

RestoreOutcome restoreDay(const Paths& paths, const QString& sourceFolder, const std::function<void()>& pause)
{
    const auto run = [&pause] {
        if (pause)
            pause();
    };
    const QString source = QDir::fromNativeSeparators(sourceFolder);
    if (source.isEmpty() || QDir::isRelativePath(source))
        return RestoreOutcome::NotADayFolder;
    const QDir sourceDir(source);
    const QString savedDatabase = sourceDir.filePath(QStringLiteral("Ban.mdb"));
    const QString savedAbility = sourceDir.filePath(QStringLiteral("Nouriyoku.Text"));
    if (!QFileInfo(savedDatabase).isFile() || !QFileInfo(savedAbility).isFile())
        return RestoreOutcome::NotADayFolder;

    // Both saved files are first copied beside their targets; only when both copies are whole
    // do they replace the current files, so a failure leaves the current day as it was.
    Staged staged;
    const QString newDatabase = staged.add(paths.inRoot(QStringLiteral("~Ban.mdb.restoring")));
    const QString newAbility = staged.add(paths.inRoot(QStringLiteral("~Nouriyoku.Text.restoring")));
    const QString oldDatabase = staged.add(paths.inRoot(QStringLiteral("~Ban.mdb.previous")));
    run();
    if (!copyFileReplacing(savedDatabase, newDatabase))
        return RestoreOutcome::CopyFailed;
    run();
    if (!copyFileReplacing(savedAbility, newAbility))
        return RestoreOutcome::CopyFailed;

    const QString database = paths.database();
    const bool hadDatabase = QFileInfo::exists(database);
    if (hadDatabase && !copyFileReplacing(database, oldDatabase))
        return RestoreOutcome::CopyFailed;
    if (!renameReplacing(newDatabase, database))
        return RestoreOutcome::CopyFailed;
    if (!renameReplacing(newAbility, paths.abilityFile())) {
        // Put the current database back, so the two files still belong to one day.
        if (hadDatabase)
            renameReplacing(oldDatabase, database);
        else
            QFile::remove(database);
        return RestoreOutcome::CopyFailed;
    }
    run();

    for (const QString& name : {QStringLiteral("Taijiyuu.Text"), QStringLiteral("Touban.Text")}) {
        const QString saved = sourceDir.filePath(name);
        if (QFileInfo(saved).isFile())
            copyFileReplacing(saved, paths.inRoot(name));
        run();
    }
    return RestoreOutcome::Restored;
}
