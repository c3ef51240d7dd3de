#pragma once

#include <QString>

#include <cerrno>
#include <system_error>

class QFileDevice;

// Why a file or database step failed, as far as the error that the file API or SQLite gave says.
enum class FailureReason {
    None,
    DiskFull,
    NoPermission,
    InUse,             // another program holds the file (a lock, a sharing violation)
    NotADatabase,      // the file is no SQLite database, or a damaged one
    Missing,           // the file or a folder on its path does not exist
    NoTable,           // the database holds no table Sensyu
    WrongShape,        // Sensyu lacks a column the program needs, or the uniqueness of Touban
    RowGone,           // the row read is no longer in the table, or now holds another racer
    FolderNotWritable, // the file's folder takes no new file (a journal, a lock file): read-only, immutable
    DeviceError,       // the disk failed a read, a write or a sync
    FileMoved,         // the file was moved or deleted while it was open
    OutOfMemory,
    Other,
};

// From SQLite's (extended) result code: the extended code where it tells more than its primary
// code (a folder that cannot be written, a failed disk, a file moved away), else the primary
// code's reason. A refused row (a constraint) is Other.
FailureReason reasonFromSqlite(int resultCode);
// From an errno value.
FailureReason reasonFromErrno(int error);
// From an error code of std::filesystem or the system: its portable errno condition.
FailureReason reasonFromErrorCode(const std::error_code& error);
// From a file device's last failure and the errno that the failing call left. The default takes
// errno where this is called, so call it right after the failing step. The device's own error
// kind decides where errno says nothing known (a full disk is a resource error to Qt).
FailureReason reasonFromFile(const QFileDevice& file, int systemError = errno);

// The reason in a few plain words for the notices; empty for None.
QString reasonText(FailureReason reason);
