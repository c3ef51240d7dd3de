#pragma once

#include "common/failure_reason.h"

#include <QByteArray>
#include <QString>

#include <optional>

struct sqlite3;

// One SQLite connection for a copy, closed with the object. A path of ":memory:" is a database in
// memory. Locks are waited for as long as every connection of the program waits
// (RecordSet::busyTimeout()).
class SqliteConnection {
public:
    SqliteConnection(const QString& path, int flags);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;
    sqlite3* handle() const { return m_db; }
    // Why the last step on this connection failed with the result code rc.
    FailureReason reason(int rc) const;
    // Why the connection could not be opened; None when it was.
    FailureReason openReason() const { return m_openReason; }
    // Closes the connection now; why it could not be closed cleanly (a statement left open, or a
    // write at the close that failed), None when it was. The connection is gone either way.
    FailureReason close();

private:
    sqlite3* m_db = nullptr;
    int m_openResult = 0;
    FailureReason m_openReason = FailureReason::None;
};

// Copies every page of the database of from into that of to through SQLite's online backup,
// under both files' locks: what another connection has not committed is never read, and the
// target's other connections see the new pages. Waits at most RecordSet::busyTimeout() for a lock. None
// when done.
FailureReason backupPages(const SqliteConnection& from, const SqliteConnection& to);

// A database is sound when SQLite reads it as a database, its quick check passes and its table
// Sensyu has the shape the program works on (sensyuShapeFault). None when sound; NoTable,
// WrongShape, NotADatabase, InUse or Missing otherwise.
FailureReason checkSavedDatabase(const QString& path);

// Makes a working copy of a saved database at copy, without writing anything beside the saved
// file (its folder may be read-only): the file is copied under a shared lock, so no writer can
// change it meanwhile. A rollback journal that a dead writer left beside it is copied with it and
// rolled back in the copy, as SQLite rolls back the live file's; a file in WAL mode is copied with
// its WAL and turned back into a rollback-journal file. The copy is then checked as
// checkSavedDatabase does. None when the copy is sound; the copy is removed otherwise.
FailureReason prepareSavedCopy(const QString& saved, const QString& copy);

// Removes the side files that SQLite keeps beside a database (-journal, -wal, -shm).
void removeSideFiles(const QString& database);

// A committed snapshot of the database at source, as the bytes of a database file of rollback-journal
// mode, taken through SQLite's online backup into memory. None, with reason, when it failed.
std::optional<QByteArray> snapshotBytes(const QString& source, FailureReason* reason = nullptr);

// Writes a committed snapshot of the database at source into target as the program's own file
// (writeOwnFile: never through a link). False, with the target as it was, when anything failed.
bool snapshotDatabase(const QString& source, const QString& target, FailureReason* reason = nullptr);

// Renames a whole database file over target in one step, never by a copy; a link at target is
// followed and stays. The old target's side files (-journal, -wal, -shm) go first: they belong to
// the file being replaced and would otherwise be played into the new one. The folder is synced.
// False, with the temporary file removed, when the rename failed.
bool renameDatabaseOver(const QString& temporary, const QString& target, FailureReason* reason = nullptr);
