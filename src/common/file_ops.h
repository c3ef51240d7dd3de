#pragma once

#include "common/failure_reason.h"

#include <QString>

// Copies a whole file over another through a temporary file in the target's folder, so a
// failed copy leaves the target as it was. False when anything failed; reason then tells why.
bool copyFileReplacing(const QString& source, const QString& target, FailureReason* reason = nullptr);

// Replaces a file with the bytes through a temporary file in its folder and a rename, so that it is
// always the old file or the new one. False, with the old file kept, when anything failed.
bool replaceFile(const QString& target, const QByteArray& bytes, FailureReason* reason = nullptr);

// Sets *out when out is given.
inline bool failWith(FailureReason* out, FailureReason reason)
{
    if (out)
        *out = reason;
    return false;
}
