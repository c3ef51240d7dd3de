#include "archive/save_day.h"

#include "archive/day_mark.h"
#include "archive/sqlite_backup.h"
#include "archive/work_record.h"
#include "common/file_ops.h"
#include "common/venue_table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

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
constexpr qint64 kDayFileLimit = qint64(1) << 30;

// The files a save swaps into the day folder, in that order: the mark first, so that a folder
// caught in the middle of the swap holds a mark that its files do not match.
QStringList swappedFiles()
{
    return QStringList{kDayMarkName} + kDayFiles;
}

// The temporary files that a write of a staged file leaves when a crash stops it.
bool isStagingTemporary(const QString& name)
{
    static const QRegularExpression form(
        QStringLiteral("^(Hozon\\.sum|Ban\\.mdb|Ban10\\.csv|Nouriyoku\\.Text)-saving\\.~[0-9a-f]{1,8}$"));
    return form.match(name).hasMatch();
}

// One change of the undo: an own file removed, or a file moved aside put back.
struct Step {
    QString from;
    QString to; // empty: from is removed
};

// The steps that put the day folder back as the record says it was, each checked against the
// record's proofs before any is taken: a staged file is removed, and a day file removed, only when
// it holds the bytes this save staged; a file moved aside goes back only when it holds the bytes
// that stood there. None when anything found differs from what the record proves.
std::optional<QList<Step>> undoSteps(const QDir& dayDir, const WorkRecord& record)
{
    QList<Step> steps;
    const bool done = record.value(QStringLiteral("done")) == QStringLiteral("1");
    for (const QString& name : swappedFiles()) {
        const QString had = record.value(name);
        const QString stagedProof = record.value(name + kStaged);
        const QString replacedProof = record.value(name + kReplaced);
        if ((had != QStringLiteral("0") && had != QStringLiteral("1")) || !isFileProof(stagedProof) ||
            (had == QStringLiteral("1")) != isFileProof(replacedProof) ||
            (had == QStringLiteral("0") && !replacedProof.isEmpty()))
            return std::nullopt;
        const QString file = dayDir.filePath(name);
        const QString staged = file + kStaged;
        const QString replaced = file + kReplaced;
        if (entryKind(staged) != EntryKind::None) {
            if (!matchesProof(staged, stagedProof))
                return std::nullopt;
            steps << Step{staged, {}};
        }
        if (entryKind(replaced) != EntryKind::None) {
            if (had != QStringLiteral("1") || !matchesProof(replaced, replacedProof))
                return std::nullopt;
            if (done) {
                steps << Step{replaced, {}};
                continue;
            }
            // What it goes back over can only be the new file, or nothing.
            if (entryKind(file) != EntryKind::None && !matchesProof(file, stagedProof))
                return std::nullopt;
            steps << Step{replaced, file};
        } else if (!done && had == QStringLiteral("0") && entryKind(file) != EntryKind::None) {
            if (!matchesProof(file, stagedProof))
                return std::nullopt;
            steps << Step{file, {}};
        }
    }
    for (const QString& name : dayDir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        if (isStagingTemporary(name) && entryKind(dayDir.filePath(name)) != EntryKind::Folder)
            steps << Step{dayDir.filePath(name), {}};
    return steps;
}

bool takeSteps(const QList<Step>& steps)
{
    bool whole = true;
    for (const Step& step : steps)
        whole = (step.to.isEmpty() ? removeOwnFile(step.from) : renameOver(step.from, step.to)) && whole;
    return whole;
}

bool isEmptyFolder(const QString& folder)
{
    return QDir(folder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

// A folder the save made, removed when it holds nothing (the restore would offer it as a day).
void removeMadeFolder(const QString& folder)
{
    if (entryKind(folder) == EntryKind::Folder && isEmptyFolder(folder) && QDir().rmdir(folder))
        syncFolder(QFileInfo(folder).absolutePath());
}

// Puts the day folder back as the record says it was (or, once the swap was whole, removes the
// files moved aside). False, with nothing changed, when the record's proofs do not hold.
bool undoSwap(const QString& folder, const WorkRecord& record)
{
    const std::optional<QList<Step>> steps = undoSteps(QDir(folder), record);
    if (!steps)
        return false;
    takeSteps(*steps);
    if (record.value(QStringLiteral("made")) == QStringLiteral("1") &&
        record.value(QStringLiteral("done")) != QStringLiteral("1"))
        removeMadeFolder(folder);
    return true;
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
    // A folder is made (one level) where the day holds no Nouriyoku.Text yet and none is there.
    const bool newDay = !QFileInfo::exists(dayDir.filePath(QStringLiteral("Nouriyoku.Text")));
    const bool make = newDay && entryKind(*folder) == EntryKind::None;
    if (entryKind(*folder) != EntryKind::None && !QFileInfo(*folder).isDir()) {
        result.folderMissing = true;
        result.folderReason = FailureReason::Other;
        return result;
    }

    // The new day is read whole first; a file that cannot be read stops the save before anything
    // is written. The record proves each staged file by its size and hash, and each old file it
    // moves aside, so that a start-up after a crash touches nothing else.
    WorkRecord record{{QStringLiteral("folder"), *folder}, {QStringLiteral("made"), make ? "1" : "0"}};
    QList<MarkedFile> staged;
    FailureReason why = FailureReason::None;
    for (const QString& name : kDayFiles) {
        run();
        why = FailureReason::Other;
        const std::optional<QByteArray> bytes = name == QStringLiteral("Ban.mdb")
                                                    ? snapshotBytes(paths.inRoot(name), &why)
                                                    : readWholeFile(paths.inRoot(name), &why);
        if (bytes)
            staged << MarkedFile{name, *bytes};
        else
            fail(result, name, why);
    }
    if (!result.failedFiles.isEmpty())
        return result;
    staged.prepend(MarkedFile{kDayMarkName, dayMark(staged)});
    for (const MarkedFile& file : staged) {
        const QString path = dayDir.filePath(file.name);
        record.insert(file.name + kStaged, fileProof(file.bytes));
        switch (entryKind(path)) {
        case EntryKind::None:
            record.insert(file.name, QStringLiteral("0"));
            break;
        case EntryKind::File:
            if (const std::optional<QByteArray> old = readOwnFile(path, kDayFileLimit, &why)) {
                record.insert(file.name, QStringLiteral("1"));
                record.insert(file.name + kReplaced, fileProof(*old));
                break;
            }
            fail(result, file.name, why);
            return result;
        default:
            // A link, a folder or a pipe under a day file's name is not the program's to move.
            fail(result, file.name, FailureReason::Other);
            return result;
        }
    }

    // The record is in place before the folder is made, so that every folder the save makes is
    // one its record can take back.
    const QString recordPath = saveRecordPath(paths);
    if (!writeWorkRecord(recordPath, record, &why)) {
        fail(result, QFileInfo(recordPath).fileName(), why);
        return result;
    }
    // A record whose undo finds what it does not prove stays for the start-up to tell.
    const auto leaveAsItWas = [&] {
        if (undoSwap(*folder, record))
            removeWorkRecord(recordPath);
    };
    if (newDay) {
        run();
        // One level: a missing venue folder is not made here.
        if (make && !makeFolder(*folder, &result.folderReason)) {
            result.folderMissing = true;
            removeWorkRecord(recordPath);
            return result;
        }
        if (make)
            syncFolder(QFileInfo(*folder).absolutePath());
    }

    // The new day is written beside the old one first; a write that fails leaves the old day whole.
    for (const MarkedFile& file : staged)
        if (!writeOwnFile(dayDir.filePath(file.name + kStaged), file.bytes, &why)) {
            fail(result, file.name, why);
            leaveAsItWas();
            return result;
        }

    // The swap: each old file aside, the new one in its place.
    for (const QString& name : swappedFiles()) {
        const QString file = dayDir.filePath(name);
        if ((record.value(name) == QStringLiteral("1") && !renameOver(file, file + kReplaced, &why)) ||
            !renameOver(file + kStaged, file, &why)) {
            fail(result, name, why);
            leaveAsItWas();
            return result;
        }
    }
    // The new day is in place: the record says so before the old files go, so that a crash
    // while they are removed leaves the new day rather than a part of the old one.
    // Where that cannot be written, the record goes first: with none, nothing is undone.
    record.insert(QStringLiteral("done"), QStringLiteral("1"));
    if (!writeWorkRecord(recordPath, record))
        removeWorkRecord(recordPath);
    undoSwap(*folder, record);
    removeWorkRecord(recordPath);
    return result;
}

std::optional<QString> undoInterruptedSave(const Paths& paths, std::optional<UncheckedRecord>* unchecked)
{
    const QString recordPath = saveRecordPath(paths);
    WorkRecord record;
    const RecordState state = readWorkRecord(recordPath, &record);
    if (state == RecordState::Missing)
        return std::nullopt;
    const auto setAside = [&]() -> std::optional<QString> {
        const UncheckedRecord aside = setRecordAside(recordPath);
        if (unchecked)
            *unchecked = aside;
        return std::nullopt;
    };
    if (state != RecordState::Read)
        return setAside();
    const QString made = record.value(QStringLiteral("made"));
    const QString done = record.value(QStringLiteral("done"), QStringLiteral("0"));
    const std::optional<QString> folder = folderInDataTree(paths, record.value(QStringLiteral("folder")));
    if (!folder || (made != QStringLiteral("0") && made != QStringLiteral("1")) ||
        (done != QStringLiteral("0") && done != QStringLiteral("1")))
        return setAside();
    if (entryKind(*folder) == EntryKind::None) {
        // Stopped before the folder was made (or the day folder is gone): nothing to put back.
        removeWorkRecord(recordPath);
        return std::nullopt;
    }
    if (!undoSwap(*folder, record))
        return setAside();
    removeWorkRecord(recordPath);
    // Once the swap was whole, the new day stands and only the old files were still being removed.
    if (done == QStringLiteral("1"))
        return std::nullopt;
    return record.value(QStringLiteral("folder"));
}
