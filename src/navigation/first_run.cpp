#include "navigation/first_run.h"

#include "archive/save_day.h"
#include "archive/sqlite_backup.h"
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
    // A link at Ban.mdb is followed, also where what it names does not exist yet, and stays.
    const QString database = paths.database();
    const QString target = followedPath(database);
    if (target.isEmpty())
        return; // a loop of links: the waiting file stays for the next start
    // Side files beside Ban.mdb belong to the file the waiting one replaces, or to none: SQLite
    // would play a stale WAL or journal into the new file. They go first, so that no crash leaves
    // them beside the new file.
    removeSideFiles(database);
    if (target != database)
        removeSideFiles(target);
    if (!copyFileReplacing(waiting, database))
        return; // the waiting file stays for the next start
    outcome.databaseMoved = true;
    outcome.waitingRemoved = QFile::remove(waiting);
    syncFolder(QFileInfo(waiting).absolutePath());
}

void recoverInterruptedWork(const Paths& paths, FirstRunOutcome& outcome)
{
    // A file replacement that a crash stopped leaves its temporary file ("<name>.~<hex>"); only
    // those of the files the program writes in the data root are its own.
    const QDir root(paths.root());
    static const QRegularExpression temporary(
        QStringLiteral("^(Ban\\.mdb|Ban10\\.csv|Nouriyoku\\.Text|Taijiyuu\\.Text|Touban\\.Text|Hozon\\.rec|"
                       "Modosu\\.rec|Ban\\.mdb-undo|Nouriyoku\\.Text-undo|Taijiyuu\\.Text-undo|Touban\\.Text-undo|"
                       "Ban\\.mdb-restoring|"
                       "Ban\\.mdb-restoring-journal|Ban\\.mdb-restoring-wal)\\.~[0-9a-f]{1,8}$"));
    for (const QString& name : root.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        if (temporary.match(name).hasMatch())
            removeOwnFile(root.filePath(name));
    std::optional<UncheckedRecord> unchecked;
    outcome.saveUndone = undoInterruptedSave(paths, &unchecked, &outcome.saveNotTakenBack);
    if (unchecked)
        outcome.uncheckedRecords << *unchecked;
    unchecked.reset();
    outcome.restore = recoverInterruptedRestore(paths, &outcome.restoreReason, &unchecked);
    if (unchecked)
        outcome.uncheckedRecords << *unchecked;
}

QString recoveryNotice(const FirstRunOutcome& outcome)
{
    QStringList lines;
    if (outcome.saveUndone)
        lines << QStringLiteral("前回途中で止まった保存を取り消し、[%1]を前のままに戻しました")
                     .arg(QFileInfo(*outcome.saveUndone).fileName());
    if (const auto& left = outcome.saveNotTakenBack) {
        // The record stays: nothing of that save is told as taken back.
        const QString day = QFileInfo(left->folder).fileName();
        const QString why = reasonText(left->reason);
        if (left->swapWasWhole)
            lines << QStringLiteral(
                         "前回の保存で[%1]に残った古いファイルを、まだ消せていません%2。次の起動でもう一度消します")
                         .arg(day, why.isEmpty() ? QString() : QStringLiteral("（") + why + QStringLiteral("）"));
        else
            lines << QStringLiteral(
                         "前回途中で止まった保存を、まだ取り消せていません（[%1]%2）。次の起動でもう一度取り消します")
                         .arg(day, why.isEmpty() ? QString() : QStringLiteral("：") + why);
    }
    switch (outcome.restore) {
    case RestoreRecovery::Nothing:
        break;
    case RestoreRecovery::Finished:
        lines << QStringLiteral("前回途中で止まった[過去のデータ]の戻しを最後まで済ませました");
        break;
    case RestoreRecovery::Undone:
        lines << QStringLiteral("前回途中で止まった[過去のデータ]の戻しを取り消し、元のデータに戻しました");
        break;
    case RestoreRecovery::Unchecked:
        break;
    case RestoreRecovery::Failed:
        lines << QStringLiteral(
                     "前回途中で止まった[過去のデータ]の戻しを直せませんでした（%1）。"
                     "[Ban.mdb]、[Nouriyoku.Text]、[Taijiyuu.Text]、[Touban.Text]は別の日のものかもしれません")
                     .arg(reasonText(outcome.restoreReason));
        break;
    }
    for (const UncheckedRecord& record : outcome.uncheckedRecords) {
        const QString work = record.name == QStringLiteral("Hozon.rec") ? QStringLiteral("保存")
                                                                        : QStringLiteral("[過去のデータ]の戻し");
        const QString kept = record.setAsideAs.isEmpty()
                                 ? QStringLiteral("[%1]はそのままです").arg(record.name)
                                 : QStringLiteral("[%1]は[%2]として残しました").arg(record.name, record.setAsideAs);
        lines << QStringLiteral("途中で止まった%1の記録を確かめられなかったので、何も変えていません（%2）")
                     .arg(work, kept);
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
