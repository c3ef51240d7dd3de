#include "navigation/first_run.h"

#include "common/file_ops.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

bool makeDataFolder(const Paths& paths)
{
    const QString folder = paths.dataFolder();
    if (QFileInfo(folder).isDir())
        return true;
    // The data root is this program's own folder off Windows, so it is made too when missing.
    return QDir().mkpath(folder);
}

void moveWaitingDatabase(const Paths& paths, FirstRunOutcome& outcome)
{
    const QString waiting = paths.waitingDatabase();
    if (!QFileInfo(waiting).isFile())
        return;
    if (!copyFileReplacing(waiting, paths.database()))
        return; // the waiting file stays for the next start
    outcome.databaseMoved = true;
    // A rollback journal left by a crash belongs to the database just replaced; SQLite would
    // play it back into the new file.
    QFile::remove(paths.database() + QStringLiteral("-journal"));
    outcome.waitingRemoved = QFile::remove(waiting);
}

FirstRunOutcome prepareDataRoot(const Paths& paths)
{
    FirstRunOutcome outcome;
    outcome.dataFolderReady = makeDataFolder(paths);
    moveWaitingDatabase(paths, outcome);
    return outcome;
}
