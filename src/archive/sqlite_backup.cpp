#include "archive/sqlite_backup.h"

#include "common/file_ops.h"
#include "db/record_set.h"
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
        sqlite3_busy_timeout(m_db, RecordSet::busyTimeout());
    // Taken at the open: a later step on a connection that did not open says nothing of why.
    if (m_openResult != SQLITE_OK)
        m_openReason = reason(sqlite3_extended_errcode(m_db));
}

SqliteConnection::~SqliteConnection()
{
    close();
}

FailureReason SqliteConnection::close()
{
    if (!m_db)
        return FailureReason::None;
    const int rc = sqlite3_close(m_db);
    if (rc == SQLITE_OK) {
        m_db = nullptr;
        return FailureReason::None;
    }
    const FailureReason why = reason(rc);
    // Whatever is still open with it is finished by SQLite as it goes.
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    return why;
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
        if (waited.elapsed() >= RecordSet::busyTimeout())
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

// Copies a file of the day folder into an own work file of the data root.
bool copyIntoOwn(const QString& from, const QString& to, FailureReason* reason)
{
    const std::optional<QByteArray> bytes = readWholeFile(from, reason);
    return bytes && writeOwnFile(to, *bytes, reason);
}

bool copySide(const QString& saved, const QString& copy, const char* suffix, FailureReason* reason)
{
    const QString side = saved + QLatin1String(suffix);
    if (!QFileInfo::exists(side))
        return true;
    return copyIntoOwn(side, copy + QLatin1String(suffix), reason);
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
        removeOwnFile(database + QLatin1String(suffix));
}

FailureReason prepareSavedCopy(const QString& saved, const QString& copy)
{
    removeOwnFile(copy);
    removeSideFiles(copy);
    const auto fail = [&copy](FailureReason why) {
        removeOwnFile(copy);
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
            if (!copyIntoOwn(saved, copy, &why))
                return fail(why);
        } else if (rc == SQLITE_READONLY_ROLLBACK) {
            if (!copyIntoOwn(saved, copy, &why) || !copySide(saved, copy, "-journal", &why))
                return fail(why);
        } else {
            const FailureReason said = reader.reason(rc);
            return fail(said == FailureReason::InUse ? said : FailureReason::NotADatabase);
        }
    } else if (!copyIntoOwn(saved, copy, &why) || !copySide(saved, copy, "-wal", &why)) {
        return fail(why);
    }
    {
        SqliteConnection working(copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW);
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
        // The change of journal mode is written at the close at the latest.
        if ((why = working.close()) != FailureReason::None)
            return fail(why);
    }
    removeSideFiles(copy);
    return FailureReason::None;
}

std::optional<QByteArray> snapshotBytes(const QString& source, FailureReason* reason)
{
    if (!QFileInfo(source).isFile()) {
        failWith(reason, FailureReason::Missing);
        return std::nullopt;
    }
    // Read-write, so that SQLite can roll back a hot journal that a dead writer left; the backup
    // itself only reads it.
    const SqliteConnection from(source, SQLITE_OPEN_READWRITE);
    const SqliteConnection to(QStringLiteral(":memory:"), SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY);
    FailureReason why = FailureReason::None;
    // A database in memory takes only pages of its own size, set while it is empty.
    QByteArray pageSize;
    if (from.handle() && from.openReason() == FailureReason::None &&
        singleValue(from.handle(), "PRAGMA page_size", &pageSize) == SQLITE_OK && to.handle())
        sqlite3_exec(to.handle(), QByteArray("PRAGMA page_size = " + QByteArray::number(pageSize.toInt())).constData(),
                     nullptr, nullptr, nullptr);
    why = backupPages(from, to);
    if (why != FailureReason::None) {
        failWith(reason, why);
        return std::nullopt;
    }
    sqlite3_int64 size = 0;
    unsigned char* data = sqlite3_serialize(to.handle(), "main", &size, 0);
    if (!data) {
        failWith(reason, FailureReason::Other);
        return std::nullopt;
    }
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    sqlite3_free(data);
    // The copy is a file of its own: a WAL flag taken over from the source (bytes 18 and 19 of the
    // header, 2 for WAL) would make it need a -wal and -shm beside it wherever it is read. 1 is
    // what SQLite writes there when it leaves WAL mode.
    if (bytes.size() >= 100) {
        for (const int at : {18, 19})
            if (bytes[at] == 2)
                bytes[at] = 1;
    }
    return bytes;
}

bool snapshotDatabase(const QString& source, const QString& target, FailureReason* reason)
{
    const std::optional<QByteArray> bytes = snapshotBytes(source, reason);
    return bytes && writeOwnFile(target, *bytes, reason);
}

bool renameDatabaseOver(const QString& temporary, const QString& target, FailureReason* reason)
{
    // A link at target is followed: what it names is replaced, the link stays.
    const QString replaced = followedPath(target);
    if (replaced.isEmpty()) {
        QFile::remove(temporary);
        return failWith(reason, FailureReason::Other);
    }
    removeSideFiles(target);
    if (replaced != target)
        removeSideFiles(replaced);
    if (renameOver(temporary, replaced, reason))
        return true;
    QFile::remove(temporary);
    return false;
}
