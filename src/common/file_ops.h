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

// Renames a file or folder over target in one step (an existing file there is replaced).
bool renameOver(const QString& from, const QString& target, FailureReason* reason = nullptr);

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
