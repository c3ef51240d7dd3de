#pragma once

#include "common/failure_reason.h"

#include <QByteArray>
#include <QString>

#include <optional>

// Copies a whole file over another through a temporary file in the target's folder, so a
// failed copy leaves the target as it was. False when anything failed; reason then tells why.
bool copyFileReplacing(const QString& source, const QString& target, FailureReason* reason = nullptr);

// Replaces a file with the bytes through a temporary file in its folder and a rename, so that it is
// always the old file or the new one. False, with the old file kept, when anything failed.
bool replaceFile(const QString& target, const QByteArray& bytes, FailureReason* reason = nullptr);

// Reads a whole regular file (a symbolic link is followed). Anything else, a folder or a pipe,
// is refused without being opened. Empty, with reason set, on a failure.
std::optional<QByteArray> readWholeFile(const QString& path, FailureReason* reason = nullptr);

// Renames a file or folder over target in one step (an existing file there is replaced, a link
// there as the link itself). The folders of both names are then synced, so that the rename
// outlives a power cut.
bool renameOver(const QString& from, const QString& target, FailureReason* reason = nullptr);

// Renames a file to target in one step only when nothing stands under target (a dangling link
// included); never by a copy, so a target in another file system is a failure. The folders of both
// names are then synced.
bool renameNoReplace(const QString& from, const QString& target, FailureReason* reason = nullptr);

// Syncs a folder, so that the renames and removals in it outlive a power cut (nothing on Windows,
// where the rename itself is written through). False when the folder could not be synced.
bool syncFolder(const QString& folder);

// What stands under a name, the name itself looked at: a link is a link, never what it names.
enum class EntryKind { None, File, Link, Folder, Other };
EntryKind entryKind(const QString& path);

// The name that a link stands for, followed link by link to an entry that is no link, also when
// nothing stands there yet (a dangling link); the path itself when it is no link. Empty for a loop
// of links or a chain too long to follow.
QString followedPath(const QString& path);

// The program's own work files (staged, moved-aside and undo copies, records, working copies):
// never written or read through a link. writeOwnFile writes a new temporary file beside path,
// made exclusively, and renames it over path, so whatever stood there (a link included) is
// replaced as an entry and never followed. False, with what stood there kept, on a failure.
bool writeOwnFile(const QString& path, const QByteArray& bytes, FailureReason* reason = nullptr);
// Reads an own work file of at most limit bytes: only a plain file (a link, a folder, a pipe is
// refused without being opened, and never waited on); a longer file is refused after reading
// limit + 1 bytes.
std::optional<QByteArray> readOwnFile(const QString& path, qint64 limit, FailureReason* reason = nullptr);
// Removes an own work file as an entry (a link itself, never what it names; a folder stays) and
// syncs its folder. True when nothing of that name is left; false, with the reason, otherwise.
bool removeOwnFile(const QString& path, FailureReason* reason = nullptr);

// Makes one folder; its parent must exist. False, with the reason of that very call, when it
// could not be made (also when something of that name is already there).
bool makeFolder(const QString& path, FailureReason* reason = nullptr);

// Sets *out when out is given.
inline bool failWith(FailureReason* out, FailureReason reason)
{
    if (out)
        *out = reason;
    return false;
}
