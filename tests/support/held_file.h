#pragma once

// Another program's connection to a database file, holding it with a transaction it begins
// (BEGIN EXCLUSIVE keeps every other connection from reading; BEGIN IMMEDIATE from writing) until
// it is released or ends.

#include <QString>

#include <sqlite3.h>

class HeldFile {
public:
    HeldFile(const QString& db, const char* begin)
    {
        m_held = sqlite3_open_v2(db.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
                 sqlite3_exec(m_db, begin, nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~HeldFile()
    {
        release();
        sqlite3_close(m_db);
    }
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;
    bool held() const { return m_held; }
    void release()
    {
        if (m_held)
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        m_held = false;
    }

private:
    sqlite3* m_db = nullptr;
    bool m_held = false;
};
