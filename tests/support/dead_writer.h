#pragma once

// A database file in WAL mode as a writer that died leaves it: the committed rows stand in its
// -wal file beside it, not yet in the file itself.

#include "support/test_support.h"

#include <QFile>

#include <sqlite3.h>

// Copies the database at source, after sql ran on it in WAL mode, to target with its -wal and
// -shm, while the writer still has it open; the writer then goes, leaving source alone.
inline bool leaveWalOfADeadWriter(const QString& source, const QString& target, const char* sql)
{
    sqlite3* db = nullptr;
    bool ok = sqlite3_open_v2(source.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
              sqlite3_exec(db, "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0", nullptr, nullptr, nullptr) ==
                  SQLITE_OK &&
              sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    for (const char* suffix : {"", "-wal", "-shm"}) {
        QFile::remove(target + QLatin1String(suffix));
        ok = ok && QFile::copy(source + QLatin1String(suffix), target + QLatin1String(suffix));
    }
    sqlite3_close(db);
    return ok && QFile(target + QStringLiteral("-wal")).size() > 0;
}
