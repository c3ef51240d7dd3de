#include "archive/save_day.h"

#include "archive/day_mark.h"
#include "archive/sqlite_backup.h"
#include "archive/work_record.h"
#include "common/file_ops.h"
#include "common/venue_table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

std::optional<QString> dayFolderPath(const QString& venueFolder, const QString& dayName)
{
    if (dayName.isEmpty())
        return venueFolder;
    if (dayName.contains(u'/') || dayName.contains(u'\\') || dayName.contains(QChar(0)))
        return std::nullopt;
    const bool onlyDotsAndBlanks =
        std::all_of(dayName.cbegin(), dayName.cend(), [](QChar c) { return c == u'.' || c == u' '; });
    if (onlyDotsAndBlanks)
        return std::nullopt;
    const QString folder = venueFolder + u'/' + dayName;
    // Whatever the rules above miss, the folder must lie directly inside the venue folder.
    if (QDir::cleanPath(folder) != QDir::cleanPath(venueFolder) + u'/' + dayName)
        return std::nullopt;
    return folder;
}

namespace {

const QString kStaged = QStringLiteral("-saving");
const QString kReplaced = QStringLiteral("-replaced");

// The files a save swaps into the day folder, in that order: the mark first, so that a folder
// caught in the middle of the swap holds a mark that its files do not match.
QStringList swappedFiles()
{
    return QStringList{kDayMarkName} + kDayFiles;
}

// The staged files, and the temporary files of copies that a crash stopped while writing them.
void removeStaged(const QDir& dayDir)
{
    for (const QString& name : swappedFiles()) {
        const QString staged = dayDir.filePath(name + kStaged);
        for (const QString& f : {staged, staged + kStaged, staged + kStaged + QStringLiteral("-journal")})
            QFile::remove(f);
        for (const QString& temporary :
             dayDir.entryList({name + kStaged + QStringLiteral("*.~*")}, QDir::Files | QDir::Hidden))
            QFile::remove(dayDir.filePath(temporary));
    }
}

void removeReplaced(const QDir& dayDir)
{
    for (const QString& name : swappedFiles())
        QFile::remove(dayDir.filePath(name + kReplaced));
}

// Puts the day folder back as the record says it was: each replaced file back in its place, each
// file that the day did not have removed once it was moved in, every staged file removed.
bool undoSwap(const QDir& dayDir, const WorkRecord& record)
{
    bool whole = true;
    for (const QString& name : swappedFiles()) {
        const QString file = dayDir.filePath(name);
        const QString replaced = file + kReplaced;
        if (QFileInfo::exists(replaced))
            whole = renameOver(replaced, file) && whole;
        else if (record.value(name) != QStringLiteral("1") && !QFileInfo::exists(file + kStaged) &&
                 QFileInfo::exists(file))
            whole = QFile::remove(file) && whole;
    }
    removeStaged(dayDir);
    if (record.value(QStringLiteral("made")) == QStringLiteral("1") &&
        dayDir.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        QDir().rmdir(dayDir.path());
    return whole;
}

void fail(SaveDayResult& result, const QString& name, FailureReason why)
{
    result.failedFiles << name;
    result.failedReasons << why;
}

} // namespace

SaveDayResult saveDay(const Paths& paths, const QString& venueCode, const QString& dayName,
                      const std::function<void()>& pause)
{
    const auto run = [&pause] {
        if (pause)
            pause();
    };
    SaveDayResult result;
    const std::optional<QString> venue = venueFolderName(venueCode);
    if (!venue) {
        result.noVenue = true;
        return result;
    }
    const std::optional<QString> folder = dayFolderPath(paths.venueFolder(*venue), dayName);
    if (!folder) {
        result.nameRefused = true;
        return result;
    }
    result.dayFolder = *folder;
    const QDir dayDir(*folder);
    bool made = false;
    if (!QFileInfo::exists(dayDir.filePath(QStringLiteral("Nouriyoku.Text")))) {
        run();
        // One level: a missing venue folder is not made here.
        if (!QFileInfo::exists(*folder))
            made = makeFolder(*folder, &result.folderReason);
        else if (!QFileInfo(*folder).isDir())
            result.folderReason = FailureReason::Other;
    }
    if (!QFileInfo(*folder).isDir()) {
        result.folderMissing = true;
        return result;
    }
    const auto leaveAsItWas = [&] {
        removeStaged(dayDir);
        // A folder this save made and could put nothing into would be offered by the restore as a day.
        if (made && dayDir.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
            QDir().rmdir(*folder);
    };

    // The record tells a start-up after a crash how to put the old day back.
    WorkRecord record{{QStringLiteral("folder"), *folder}, {QStringLiteral("made"), made ? "1" : "0"}};
    for (const QString& name : swappedFiles())
        record.insert(name, QFileInfo::exists(dayDir.filePath(name)) ? "1" : "0");
    const QString recordPath = saveRecordPath(paths);
    FailureReason why = FailureReason::None;
    if (!writeWorkRecord(recordPath, record, &why)) {
        fail(result, QFileInfo(recordPath).fileName(), why);
        leaveAsItWas();
        return result;
    }

    // The new day is written beside the old one first; a copy that fails leaves the old day whole.
    QList<MarkedFile> staged;
    for (const QString& name : kDayFiles) {
        run();
        why = FailureReason::Other;
        const QString target = dayDir.filePath(name + kStaged);
        const bool copied = name == QStringLiteral("Ban.mdb") ? snapshotDatabase(paths.inRoot(name), target, &why)
                                                              : copyFileReplacing(paths.inRoot(name), target, &why);
        std::optional<QByteArray> bytes;
        if (copied)
            bytes = readWholeFile(target, &why);
        if (bytes)
            staged << MarkedFile{name, *bytes};
        else
            fail(result, name, why);
    }
    if (result.failedFiles.isEmpty() && !replaceFile(dayDir.filePath(kDayMarkName + kStaged), dayMark(staged), &why))
        fail(result, kDayMarkName, why);
    if (!result.failedFiles.isEmpty()) {
        leaveAsItWas();
        QFile::remove(recordPath);
        return result;
    }

    // The swap: each old file aside, the new one in its place.
    for (const QString& name : swappedFiles()) {
        const QString file = dayDir.filePath(name);
        if ((QFileInfo::exists(file) && !renameOver(file, file + kReplaced, &why)) ||
            !renameOver(file + kStaged, file, &why)) {
            fail(result, name, why);
            undoSwap(dayDir, record);
            QFile::remove(recordPath);
            return result;
        }
    }
    // The new day is in place: the record says so before the old files go, so that a crash
    // while they are removed leaves the new day rather than a part of the old one.
    record.insert(QStringLiteral("done"), QStringLiteral("1"));
    writeWorkRecord(recordPath, record);
    removeReplaced(dayDir);
    QFile::remove(recordPath);
    return result;
}

std::optional<QString> undoInterruptedSave(const Paths& paths)
{
    const QString recordPath = saveRecordPath(paths);
    const std::optional<WorkRecord> record = readWorkRecord(recordPath);
    if (!record)
        return std::nullopt;
    const QString folder = record->value(QStringLiteral("folder"));
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) {
        if (record->value(QStringLiteral("done")) == QStringLiteral("1")) {
            // The swap was whole; only the old files were still being removed.
            removeReplaced(QDir(folder));
            QFile::remove(recordPath);
            return std::nullopt;
        }
        undoSwap(QDir(folder), *record);
    }
    QFile::remove(recordPath);
    return folder;
}
