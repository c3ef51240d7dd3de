#pragma once

#include "common/failure_reason.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The mark a save leaves in a day folder, swapped in before the day's files: each file of the day
// with its size and SHA-256, so that a restore can tell that the files belong to one save (a folder
// caught in the middle of a swap holds a mark that its files do not match). A folder saved before
// the mark existed has none and is taken as it is.
inline const QString kDayMarkName = QStringLiteral("Hozon.sum");

// The largest mark that is read: a heading and one line for each of the three day files need a
// few hundred bytes. Anything larger was not written by a save and is refused unread.
inline constexpr qint64 kDayMarkMaxSize = 4096;

struct MarkedFile {
    QString name;
    QByteArray bytes;
};

// The mark's text for the files.
QByteArray dayMark(const QList<MarkedFile>& files);

enum class MarkCheck {
    Unmarked, // no mark: a day of an older save
    Matches,  // every file named in the mark is there, of that size and hash
    Mismatch, // a file differs from the mark, is missing, or the mark cannot be read
};

// Checks the day folder's files against its mark. The mark must be a regular file (a link in its
// place is a mismatch) of at most kDayMarkMaxSize bytes; it may name only the day files
// (kDayFiles), each once, and must name every day file the folder holds. A file named in
// overrides is checked by those bytes instead of the folder's (the restore checks the copy it
// works on).
MarkCheck checkDayMark(const QString& folder, const QList<MarkedFile>& overrides = {});
