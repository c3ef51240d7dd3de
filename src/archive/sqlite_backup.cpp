#include "archive/sqlite_backup.h"

#include "common/file_ops.h"
#include "db/table_shape.h"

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
    // Taken at the open: a later step on a connection that did not open says nothing of why.
    if (m_openResult != SQLITE_OK)
        m_openReason = reason(sqlite3_extended_errcode(m_db));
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
    if (from.openReason() != FailureReason::None)
        return from.openReason();
    if (to.openReason() != FailureReason::None)
        return to.openReason();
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

namespace {

// The one value of a one-row statement; the result code of the step that ended it.
int singleValue(sqlite3* db, const char* sql, QByteArray* value = nullptr)
{
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW && value)
            *value = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        if (rc == SQLITE_ROW)
            rc = sqlite3_step(stmt) == SQLITE_DONE ? SQLITE_OK : sqlite3_extended_errcode(db);
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

FailureReason soundness(const SqliteConnection& db)
{
    if (!db.handle())
        return FailureReason::NotADatabase;
    QByteArray said;
    const int rc = singleValue(db.handle(), "PRAGMA quick_check", &said);
    if (rc != SQLITE_OK) {
        const FailureReason why = db.reason(rc);
        return why == FailureReason::InUse || why == FailureReason::Missing ? why : FailureReason::NotADatabase;
    }
    if (said != "ok")
        return FailureReason::NotADatabase;
    return sensyuShapeFault(db.handle());
}

// Bytes 18 and 19 of a database header: 2 and 2 for WAL.
bool walHeader(const QByteArray& bytes)
{
    return bytes.size() >= 20 && bytes.startsWith("SQLite format 3") && (bytes[18] == 2 || bytes[19] == 2);
}

bool copySide(const QString& saved, const QString& copy, const char* suffix, FailureReason* reason)
{
    const QString side = saved + QLatin1String(suffix);
    if (!QFileInfo::exists(side))
        return true;
    return copyFileReplacing(side, copy + QLatin1String(suffix), reason);
}

} // namespace

FailureReason checkSavedDatabase(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return FailureReason::Missing;
    return soundness(SqliteConnection(path, SQLITE_OPEN_READONLY));
}

void removeSideFiles(const QString& database)
{
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        QFile::remove(database + QLatin1String(suffix));
}

FailureReason prepareSavedCopy(const QString& saved, const QString& copy)
{
    QFile::remove(copy);
    removeSideFiles(copy);
    const auto fail = [&copy](FailureReason why) {
        QFile::remove(copy);
        removeSideFiles(copy);
        return why;
    };
    FailureReason why = FailureReason::None;
    const std::optional<QByteArray> head = readWholeFile(saved, &why);
    if (!head)
        return why;
    if (head->isEmpty())
        return FailureReason::NotADatabase;
    const bool wal = walHeader(*head);
    if (!wal) {
        // Under a shared lock, no writer can change the file while it is copied. A hot journal
        // (a writer died) cannot be rolled back through a read-only connection: it is copied too.
        SqliteConnection reader(saved, SQLITE_OPEN_READONLY);
        int rc = reader.handle() ? sqlite3_exec(reader.handle(), "BEGIN", nullptr, nullptr, nullptr) : SQLITE_CANTOPEN;
        if (rc == SQLITE_OK)
            rc = singleValue(reader.handle(), "SELECT count(*) FROM sqlite_master");
        if (rc != SQLITE_OK && reader.handle())
            rc = sqlite3_extended_errcode(reader.handle());
        if (rc == SQLITE_OK) {
            if (!copyFileReplacing(saved, copy, &why))
                return fail(why);
        } else if (rc == SQLITE_READONLY_ROLLBACK) {
            if (!copyFileReplacing(saved, copy, &why) || !copySide(saved, copy, "-journal", &why))
                return fail(why);
        } else {
            const FailureReason said = reader.reason(rc);
            return fail(said == FailureReason::InUse ? said : FailureReason::NotADatabase);
        }
    } else if (!copyFileReplacing(saved, copy, &why) || !copySide(saved, copy, "-wal", &why)) {
        return fail(why);
    }
    {
        SqliteConnection working(copy, SQLITE_OPEN_READWRITE);
        QByteArray mode;
        const int rc =
            working.handle() ? singleValue(working.handle(), "PRAGMA journal_mode = DELETE", &mode) : SQLITE_CANTOPEN;
        if (rc != SQLITE_OK || mode != "delete") {
            const FailureReason said = working.reason(rc);
            return fail(said == FailureReason::InUse || said == FailureReason::DiskFull ? said
                                                                                        : FailureReason::NotADatabase);
        }
        if ((why = soundness(working)) != FailureReason::None)
            return fail(why);
    }
    removeSideFiles(copy);
    return FailureReason::None;
}

bool snapshotDatabase(const QString& source, const QString& target, FailureReason* reason)
{
    if (!QFileInfo(source).isFile())
        return failWith(reason, FailureReason::Missing);
    const QString temporary = target + QStringLiteral("-saving");
    QFile::remove(temporary);
    QFile::remove(temporary + QStringLiteral("-journal"));
    FailureReason why = FailureReason::None;
    // The file is made here, where the system's reason for a refusal is still at hand: SQLite
    // retries a refused file read-only and then reports only that it is missing.
    if (!replaceFile(temporary, QByteArray(), &why))
        return failWith(reason, why);
    {
        // Read-write, so that SQLite can roll back a hot journal that a dead writer left; the
        // backup itself only reads it.
        const SqliteConnection from(source, SQLITE_OPEN_READWRITE);
        const SqliteConnection to(temporary, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        why = backupPages(from, to);
        // The copy is a file of its own: a WAL flag taken over from the source would make it need
        // a -wal and -shm beside it wherever it is read.
        if (why == FailureReason::None &&
            sqlite3_exec(to.handle(), "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr) != SQLITE_OK)
            why = to.reason(sqlite3_extended_errcode(to.handle()));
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
    return failWith(reason, reasonFromErrorCode(error));
}
