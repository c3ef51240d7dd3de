#include "archive/sqlite_backup.h"

#include "common/file_ops.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <filesystem>
#include <system_error>

SqliteConnection::SqliteConnection(const QString& path, int flags)
{
    m_openResult = sqlite3_open_v2(path.toUtf8().constData(), &m_db, flags, nullptr);
    if (m_db)
        sqlite3_busy_timeout(m_db, kBackupWaitMs);
}

SqliteConnection::~SqliteConnection()
{
    sqlite3_close(m_db);
}

FailureReason SqliteConnection::reason(int rc) const
{
    const FailureReason said = reasonFromSqlite(rc);
    // SQLite's "cannot open" and I/O errors keep the system's own error, which says more.
    if (m_db && (said == FailureReason::Missing || said == FailureReason::Other)) {
        const FailureReason system = reasonFromErrno(sqlite3_system_errno(m_db));
        if (system != FailureReason::None && system != FailureReason::Other)
            return system;
    }
    return said == FailureReason::None ? FailureReason::Other : said;
}

FailureReason backupPages(const SqliteConnection& from, const SqliteConnection& to)
{
    if (!from.handle() || !to.handle())
        return FailureReason::Missing;
    sqlite3_backup* backup = sqlite3_backup_init(to.handle(), "main", from.handle(), "main");
    if (!backup)
        return to.reason(sqlite3_extended_errcode(to.handle()));
    QElapsedTimer waited;
    waited.start();
    int rc;
    // Each step waits for a lock through the connections' busy timeout; a lock that another
    // connection of this process holds is not waited for there, so the loop waits too.
    while ((rc = sqlite3_backup_step(backup, -1)) == SQLITE_BUSY || rc == SQLITE_LOCKED) {
        if (waited.elapsed() >= kBackupWaitMs)
            break;
        sqlite3_sleep(50);
    }
    const int finished = sqlite3_backup_finish(backup);
    if (rc == SQLITE_DONE && finished == SQLITE_OK)
        return FailureReason::None;
    const int code = rc == SQLITE_DONE ? sqlite3_extended_errcode(to.handle()) : rc;
    if ((code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED)
        return FailureReason::InUse;
    // A page that could not be read is the source's fault; one that could not be written the target's.
    const FailureReason fromSays = from.reason(sqlite3_extended_errcode(from.handle()));
    if (sqlite3_extended_errcode(from.handle()) != SQLITE_OK && fromSays == FailureReason::NotADatabase)
        return fromSays;
    return to.reason(code);
}

FailureReason checkSavedDatabase(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return FailureReason::Missing;
    SqliteConnection saved(path, SQLITE_OPEN_READONLY);
    if (!saved.handle())
        return FailureReason::NotADatabase;
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(saved.handle(), "PRAGMA quick_check", -1, &stmt, nullptr);
    bool ok = rc == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW &&
              QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))) == "ok" &&
              sqlite3_step(stmt) == SQLITE_DONE;
    rc = sqlite3_extended_errcode(saved.handle());
    sqlite3_finalize(stmt);
    if (!ok)
        return (rc & 0xff) == SQLITE_BUSY ? FailureReason::InUse : FailureReason::NotADatabase;
    rc = sqlite3_prepare_v2(saved.handle(),
                            "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'Sensyu' "
                            "COLLATE NOCASE",
                            -1, &stmt, nullptr);
    ok = rc == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW;
    sqlite3_finalize(stmt);
    return ok ? FailureReason::None : FailureReason::NoTable;
}

bool snapshotDatabase(const QString& source, const QString& target, FailureReason* reason)
{
    if (!QFileInfo(source).isFile())
        return failWith(reason, FailureReason::Missing);
    const QString temporary = target + QStringLiteral("-saving");
    QFile::remove(temporary);
    QFile::remove(temporary + QStringLiteral("-journal"));
    FailureReason why = FailureReason::None;
    {
        // Read-write, so that SQLite can roll back a hot journal that a dead writer left; the
        // backup itself only reads it.
        const SqliteConnection from(source, SQLITE_OPEN_READWRITE);
        const SqliteConnection to(temporary, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        why = backupPages(from, to);
    }
    if (why == FailureReason::None)
        return renameDatabaseOver(temporary, target, reason);
    QFile::remove(temporary);
    QFile::remove(temporary + QStringLiteral("-journal"));
    return failWith(reason, why);
}

bool renameDatabaseOver(const QString& temporary, const QString& target, FailureReason* reason)
{
    QFile::remove(target + QStringLiteral("-journal"));
    std::error_code error;
    std::filesystem::rename(QFileInfo(temporary).filesystemFilePath(), QFileInfo(target).filesystemFilePath(), error);
    if (!error)
        return true;
    QFile::remove(temporary);
    return failWith(reason, reasonFromErrno(error.value()));
}
