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
#include <filesystem>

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

// Takes every step, also after one failed, so that as much as can be is put back. False, with the
// reason of the first that failed, unless all were taken.
bool takeSteps(const QList<Step>& steps, FailureReason* reason)
{
    bool whole = true;
    for (const Step& step : steps) {
        FailureReason why = FailureReason::None;
        if (!(step.to.isEmpty() ? removeOwnFile(step.from, &why) : renameOver(step.from, step.to, &why))) {
            if (whole)
                failWith(reason, why);
            whole = false;
        }
    }
    return whole;
}

bool isEmptyFolder(const QString& folder)
{
    return QDir(folder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

// A folder the save made, removed when it holds nothing (the restore would offer it as a day).
// False when it is empty and still there.
bool removeMadeFolder(const QString& folder, FailureReason* reason)
{
    if (entryKind(folder) != EntryKind::Folder || !isEmptyFolder(folder))
        return true;
    std::error_code error;
    if (!std::filesystem::remove(QFileInfo(folder).filesystemFilePath(), error))
        return failWith(reason, error ? reasonFromErrorCode(error) : FailureReason::Other);
    syncFolder(QFileInfo(folder).absolutePath());
    return true;
}

enum class Undo {
    Done,       // the day folder is as the record says it was (or, after a whole swap, cleared)
    Unproven,   // the record's proofs do not hold: nothing was changed
    Unfinished, // a step failed: the rest was taken, the record is still needed
};

// Puts the day folder back as the record says it was (or, once the swap was whole, removes the
// files moved aside). Nothing is changed when the record's proofs do not hold.
Undo undoSwap(const QString& folder, const WorkRecord& record, FailureReason* reason)
{
    const std::optional<QList<Step>> steps = undoSteps(QDir(folder), record);
    if (!steps)
        return Undo::Unproven;
    bool whole = takeSteps(*steps, reason);
    if (record.value(QStringLiteral("made")) == QStringLiteral("1") &&
        record.value(QStringLiteral("done")) != QStringLiteral("1"))
        whole = removeMadeFolder(folder, whole ? reason : nullptr) && whole;
    return whole ? Undo::Done : Undo::Unfinished;
}

// A save's record is of the form the save writes, whole: the folder, made, done once the swap is
// whole, and for each swapped file whether it was there, the proof of its staged copy and, where it
// was there, of the file moved aside. Anything else (a key unknown or missing, a value of another
// form) makes it no record of this program's.
bool isWholeSaveRecord(const WorkRecord& record)
{
    QStringList known{QStringLiteral("folder"), QStringLiteral("made"), QStringLiteral("done")};
    const auto isFlag = [](const QString& value) {
        return value == QStringLiteral("0") || value == QStringLiteral("1");
    };
    if (QDir::isRelativePath(record.value(QStringLiteral("folder"))) || !isFlag(record.value(QStringLiteral("made"))) ||
        (record.contains(QStringLiteral("done")) && !isFlag(record.value(QStringLiteral("done")))))
        return false;
    for (const QString& name : swappedFiles()) {
        const QString had = record.value(name);
        known << name << name + kStaged << name + kReplaced;
        if (!isFlag(had) || !isFileProof(record.value(name + kStaged)) ||
            (had == QStringLiteral("1")) != isFileProof(record.value(name + kReplaced)) ||
            (had == QStringLiteral("0") && record.contains(name + kReplaced)))
            return false;
    }
    for (auto it = record.cbegin(); it != record.cend(); ++it)
        if (!known.contains(it.key()))
            return false;
    return true;
}

// The same folder once links are resolved.
bool sameFolder(const QString& a, const QString& b)
{
    const QString resolved = QFileInfo(a).canonicalFilePath();
    return !resolved.isEmpty() && resolved == QFileInfo(b).canonicalFilePath();
}

// The names in the day folder that the save records set aside name for it: their staged and
// moved-aside copies, each with the name of the record.
QMap<QString, QString> namedBySetAsideRecords(const Paths& paths, const QString& folder)
{
    QMap<QString, QString> named;
    for (const SetAsideRecord& aside : setAsideRecords(saveRecordPath(paths))) {
        if (!sameFolder(aside.record.value(QStringLiteral("folder")), folder))
            continue;
        for (auto it = aside.record.cbegin(); it != aside.record.cend(); ++it)
            if (it.key().endsWith(kStaged) || it.key().endsWith(kReplaced))
                named.insert(it.key(), aside.name);
    }
    return named;
}

// Frees the names the save works with in the day folder before anything of the day changes, or
// tells what stops it. What could hold what another needs stops it untouched: a folder or a pipe,
// a moved-aside file that no record names (it may be the only copy of an older day's file), a
// file a set-aside record names. Only then the own leftovers go: links (never followed) and stale
// staged files and temporaries, which copy what the data root still holds.
bool clearWorkNames(const Paths& paths, const QString& folder, SaveDayResult& result)
{
    using Blocker = SaveDayResult::Blocker;
    const auto block = [&result](Blocker blocker, const QString& entry) {
        result.blocker = blocker;
        result.blockingEntry = entry;
        return false;
    };
    const QString recordPath = saveRecordPath(paths);
    if (entryKind(recordPath) == EntryKind::File)
        return block(Blocker::Pending, recordPath);
    if (entryKind(folder) != EntryKind::Folder)
        return true;
    const QDir dayDir(folder);
    const QMap<QString, QString> named = namedBySetAsideRecords(paths, folder);
    QStringList leftovers;
    for (const QString& name : swappedFiles())
        for (const QString& work : {name + kStaged, name + kReplaced}) {
            const QString path = dayDir.filePath(work);
            const EntryKind kind = entryKind(path);
            if (kind == EntryKind::None)
                continue;
            if (named.contains(work)) {
                result.blockingRecord = named.value(work);
                return block(Blocker::SetAside, path);
            }
            if (kind == EntryKind::Folder || kind == EntryKind::Other ||
                (kind == EntryKind::File && work.endsWith(kReplaced)))
                return block(Blocker::Foreign, path);
            leftovers << path;
        }
    for (const QString& name : dayDir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        if (isStagingTemporary(name) && entryKind(dayDir.filePath(name)) != EntryKind::Folder)
            leftovers << dayDir.filePath(name);
    for (const QString& path : leftovers)
        if (!removeOwnFile(path, &result.blockingReason))
            return block(Blocker::Stuck, path);
    return true;
}

void fail(SaveDayResult& result, const QString& name, FailureReason why)
{
    result.failedFiles << name;
    result.failedReasons << why;
}

} // namespace

SaveDayResult saveDay(const Paths& paths, const QString& venueCode, const QString& dayName,
                      const std::function<void()>& pause, const std::function<void(const QString& step)>& reached)
{
    const auto run = [&pause] {
        if (pause)
            pause();
    };
    const auto reach = [&reached](const QString& step) {
        if (reached)
            reached(step);
    };
    SaveDayResult result;
    const std::optional<QString> venue = venueFolderName(venueCode);
    if (!venue) {
        result.noVenue = true;
        return result;
    }
    const QString venueFolder = paths.venueFolder(*venue);
    const std::optional<QString> named = dayFolderPath(venueFolder, dayName);
    if (!named) {
        result.nameRefused = true;
        return result;
    }
    result.dayFolder = *named;
    const EntryKind dayKind = entryKind(*named);
    if (dayKind == EntryKind::File || dayKind == EntryKind::Other) {
        result.folderMissing = true;
        result.folderReason = FailureReason::Other;
        return result;
    }
    // The recovery acts only on a day folder inside the data folder's tree, links resolved; the save
    // goes nowhere else, so that every state a crash leaves is one the recovery takes back. The save
    // works on the resolved folder, the one checked. A missing venue folder is not made here.
    QString folder = *named;
    const EntryKind venueKind = entryKind(venueFolder);
    if (venueKind == EntryKind::Link || venueKind == EntryKind::Folder) {
        if (!folderInDataTree(paths, venueFolder)) {
            result.refusedFolder = venueFolder;
            return result;
        }
        const std::optional<QString> resolved = folderInDataTree(paths, *named);
        if (!resolved) {
            result.refusedFolder = *named;
            return result;
        }
        folder = *resolved;
    }
    const QDir dayDir(folder);
    // A folder is made (one level) where the day holds no Nouriyoku.Text yet and none is there.
    const bool newDay = !QFileInfo::exists(dayDir.filePath(QStringLiteral("Nouriyoku.Text")));
    const bool make = newDay && entryKind(folder) == EntryKind::None;

    // The new day is read whole first; a file that cannot be read stops the save before anything
    // is written. The record proves each staged file by its size and hash, and each old file it
    // moves aside, so that a start-up after a crash touches nothing else.
    WorkRecord record{{QStringLiteral("folder"), folder}, {QStringLiteral("made"), make ? "1" : "0"}};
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
    // The names the save and its undo will use are free, or the day is left untouched.
    if (!clearWorkNames(paths, folder, result))
        return result;

    // The record is in place before the folder is made, so that every folder the save makes is
    // one its record can take back.
    const QString recordPath = saveRecordPath(paths);
    if (!writeWorkRecord(recordPath, record, &why)) {
        fail(result, QFileInfo(recordPath).fileName(), why);
        return result;
    }
    reach(QStringLiteral("record"));
    // An undo that cannot put every file back keeps the record, for the next start to try again.
    const auto leaveAsItWas = [&] {
        if (undoSwap(folder, record, &result.undoReason) == Undo::Done)
            removeWorkRecord(recordPath);
        else
            result.notTakenBack = true;
    };
    if (newDay) {
        run();
        // One level: a missing venue folder is not made here.
        if (make && !makeFolder(folder, &result.folderReason)) {
            result.folderMissing = true;
            removeWorkRecord(recordPath);
            return result;
        }
        if (make) {
            syncFolder(QFileInfo(folder).absolutePath());
            reach(QStringLiteral("folder"));
        }
    }

    // The new day is written beside the old one first; a write that fails leaves the old day whole.
    for (const MarkedFile& file : staged)
        if (!writeOwnFile(dayDir.filePath(file.name + kStaged), file.bytes, &why)) {
            fail(result, file.name, why);
            leaveAsItWas();
            return result;
        }
    reach(QStringLiteral("staged"));

    // The swap: each old file aside, the new one in its place.
    for (const QString& name : swappedFiles()) {
        const QString file = dayDir.filePath(name);
        if ((record.value(name) == QStringLiteral("1") && !renameOver(file, file + kReplaced, &why)) ||
            !renameOver(file + kStaged, file, &why)) {
            fail(result, name, why);
            leaveAsItWas();
            return result;
        }
        reach(QStringLiteral("swapped ") + name);
    }
    // The new day is in place: the record says so before the old files go, so that a crash
    // while they are removed leaves the new day rather than a part of the old one.
    // Where that cannot be written, the record goes first: with none, nothing is undone.
    record.insert(QStringLiteral("done"), QStringLiteral("1"));
    const bool told = writeWorkRecord(recordPath, record);
    if (!told)
        removeWorkRecord(recordPath);
    reach(QStringLiteral("done"));
    // The new day stands either way; old files that cannot be removed yet keep the record, for the
    // next start to remove.
    if (undoSwap(folder, record, nullptr) == Undo::Done || !told)
        removeWorkRecord(recordPath);
    return result;
}

std::optional<QString> undoInterruptedSave(const Paths& paths, std::optional<UncheckedRecord>* unchecked,
                                           std::optional<SaveNotTakenBack>* notTakenBack)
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
    // The record is checked whole before anything is done by it, also where its folder is gone.
    if (state != RecordState::Read || !isWholeSaveRecord(record))
        return setAside();
    const std::optional<QString> folder = folderInDataTree(paths, record.value(QStringLiteral("folder")));
    if (!folder)
        return setAside();
    if (entryKind(*folder) == EntryKind::None) {
        // Stopped before the folder was made (or the day folder is gone): nothing to put back.
        removeWorkRecord(recordPath);
        return std::nullopt;
    }
    const bool done = record.value(QStringLiteral("done")) == QStringLiteral("1");
    FailureReason why = FailureReason::None;
    switch (undoSwap(*folder, record, &why)) {
    case Undo::Unproven:
        return setAside();
    case Undo::Unfinished:
        if (notTakenBack)
            *notTakenBack = SaveNotTakenBack{record.value(QStringLiteral("folder")), done, why};
        return std::nullopt;
    case Undo::Done:
        break;
    }
    removeWorkRecord(recordPath);
    // Once the swap was whole, the new day stands and only the old files were still being removed.
    if (done)
        return std::nullopt;
    return record.value(QStringLiteral("folder"));
}
