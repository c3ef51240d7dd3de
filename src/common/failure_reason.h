#pragma once

#include <QString>

class QFileDevice;

// Why a file or database step failed, as far as the error that the file API or SQLite gave says.
enum class FailureReason {
    None,
    DiskFull,
    NoPermission,
    InUse,        // another program holds the file (a lock, a sharing violation)
    NotADatabase, // the file is no SQLite database, or a damaged one
    Missing,      // the file or a folder on its path does not exist
    NoTable,      // the database holds no table Sensyu
    WrongShape,   // Sensyu lacks a column the program needs, or the uniqueness of Touban
    RowGone,      // the row read is no longer in the table, or now holds another racer
    Other,
};

// From SQLite's (extended) result code.
FailureReason reasonFromSqlite(int resultCode);
// From an errno value.
FailureReason reasonFromErrno(int error);
// From a file device's last failure: Qt words its errors with the system's text for errno, so
// that text tells the errno back.
FailureReason reasonFromFile(const QFileDevice& file);

// The reason in a few plain words for the notices; empty for None.
QString reasonText(FailureReason reason);
