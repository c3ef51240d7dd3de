#include "navigation/first_run.h"

#include "archive/save_day.h"
#include "common/file_ops.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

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

void recoverInterruptedWork(const Paths& paths, FirstRunOutcome& outcome)
{
    // A file replacement that a crash stopped leaves its temporary file ("<name>.~<hex>").
    const QDir root(paths.root());
    static const QRegularExpression temporary(QStringLiteral("^.+\\.~[0-9a-f]+$"));
    for (const QString& name : root.entryList(QDir::Files | QDir::Hidden))
        if (temporary.match(name).hasMatch())
            QFile::remove(root.filePath(name));
    outcome.saveUndone = undoInterruptedSave(paths);
    outcome.restore = recoverInterruptedRestore(paths, &outcome.restoreReason);
}

QString recoveryNotice(const FirstRunOutcome& outcome)
{
    QStringList lines;
    if (outcome.saveUndone)
        lines << QStringLiteral("前回途中で止まった保存を取り消し、[%1]を前のままに戻しました")
                     .arg(QFileInfo(*outcome.saveUndone).fileName());
    switch (outcome.restore) {
    case RestoreRecovery::Nothing:
        break;
    case RestoreRecovery::Finished:
        lines << QStringLiteral("前回途中で止まった[過去のデータ]の戻しを最後まで済ませました");
        break;
    case RestoreRecovery::Undone:
        lines << QStringLiteral("前回途中で止まった[過去のデータ]の戻しを取り消し、元のデータに戻しました");
        break;
    case RestoreRecovery::Failed:
        lines << QStringLiteral("前回途中で止まった[過去のデータ]の戻しを直せませんでした（%1）。"
                                "[Ban.mdb]と[Nouriyoku.Text]は別の日のものかもしれません")
                     .arg(reasonText(outcome.restoreReason));
        break;
    }
    return lines.join(u'\n');
}

FirstRunOutcome prepareDataRoot(const Paths& paths)
{
    FirstRunOutcome outcome;
    outcome.dataFolderReady = makeDataFolder(paths);
    recoverInterruptedWork(paths, outcome);
    moveWaitingDatabase(paths, outcome);
    return outcome;
}
