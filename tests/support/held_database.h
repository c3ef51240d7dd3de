#pragma once

// Another program's connection to a database file that holds it in a transaction until it is
// released or ends: "BEGIN IMMEDIATE" (a write lock; readers still read) or "BEGIN EXCLUSIVE"
// (nobody else reads either).

#include <QString>

#include <sqlite3.h>

class HeldDatabase {
public:
    HeldDatabase(const QString& db, const char* begin)
    {
        m_held = sqlite3_open_v2(db.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
                 sqlite3_exec(m_db, begin, nullptr, nullptr, nullptr) == SQLITE_OK;
        // An exclusive lock is taken by the transaction's first access.
        if (m_held)
            m_held = sqlite3_exec(m_db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~HeldDatabase()
    {
        release();
        sqlite3_close(m_db);
    }
    HeldDatabase(const HeldDatabase&) = delete;
    HeldDatabase& operator=(const HeldDatabase&) = delete;

    bool held() const { return m_held; }
    // Runs a statement inside the held transaction.
    bool exec(const char* sql) { return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
    // Ends the transaction, its changes written (commit) or dropped.
    bool release(bool commit = false)
    {
        if (!m_held)
            return true;
        m_held = false;
        return sqlite3_exec(m_db, commit ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr) == SQLITE_OK;
    }

private:
    sqlite3* m_db = nullptr;
    bool m_held = false;
};
