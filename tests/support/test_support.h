#pragma once

// Shared helpers for the tests: a platform whose seams the test can see and answer, a data root
// in a temporary folder, and ways to find and drive controls by their object names.

#include "app/app.h"
#include "common/screens/platform.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <sqlite3.h>

// In every test, a screen operation on a form name that is not registered fails the running
// test, with the operation and the name. The program's own handler is kept aside.
inline void failOnUnknownScreen(const QString& formName, const char* operation)
{
    const QByteArray message =
        "App::" + QByteArray(operation) + ": no screen is registered as \"" + formName.toUtf8() + '"';
    QTest::qFail(message.constData(), __FILE__, __LINE__);
}
inline const App::UnknownScreenHandler programUnknownScreenHandler = App::setUnknownScreenHandler(&failOnUnknownScreen);

class TestPlatform : public Platform {
public:
    int beeps = 0;
    int endCalls = 0;
    int eventRuns = 0;
    QStringList messages; // "title|text"
    QDate date{2000, 1, 11};
    void beep() override { ++beeps; }
    void messageBox(const QString& title, const QString& text) override { messages << title + u'|' + text; }
    void endProgram() override { ++endCalls; }
    void letEventsRun() override
    {
        ++eventRuns;
        QCoreApplication::processEvents();
    }
    QDate today() const override { return date; }
};

// A data root in a temporary folder.
class TempRoot {
public:
    TempRoot() { QDir(m_dir.path()).mkpath(QStringLiteral("root")); }
    QString path() const { return m_dir.path() + QStringLiteral("/root"); }
    QString file(const QString& relative) const { return path() + u'/' + relative; }
    // Puts the empty database that comes with the program at a place below the root.
    bool installDatabase(const QString& relative = QStringLiteral("Ban.mdb")) const
    {
        const QString target = file(relative);
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::remove(target);
        return QFile::copy(QStringLiteral(EMPTY_DATABASE), target) &&
               QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    bool write(const QString& relative, const QByteArray& bytes) const
    {
        const QString target = file(relative);
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile f(target);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    }
    QByteArray read(const QString& relative) const
    {
        QFile f(file(relative));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    bool exists(const QString& relative) const { return QFileInfo::exists(file(relative)); }

private:
    QTemporaryDir m_dir;
};

inline QByteArray readFileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs a query on a database file through its own connection; rows as "a|b|c" texts.
inline QStringList queryRows(const QString& databasePath, const QString& sql)
{
    QStringList rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(databasePath.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return {QStringLiteral("<cannot open>")};
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return {QStringLiteral("<bad query>")};
    }
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        QStringList cols;
        for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
            const unsigned char* t = sqlite3_column_text(stmt, i);
            cols << (t ? QString::fromUtf8(reinterpret_cast<const char*>(t)) : QStringLiteral("NULL"));
        }
        rows << cols.join(u'|');
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
}

// What a file holds for a comparison: a database by its table Sensyu and its integrity check (a copy
// through SQLite's backup has a header of its own), any other file by its bytes.
inline QByteArray fileContent(const QString& path)
{
    if (!path.endsWith(QStringLiteral(".mdb")))
        return readFileBytes(path);
    return (queryRows(path, QStringLiteral("SELECT * FROM Sensyu ORDER BY Id")).join(u'\n') + u'\n' +
            queryRows(path, QStringLiteral("PRAGMA integrity_check")).join(u'\n'))
        .toUtf8();
}

inline bool execSql(const QString& databasePath, const QString& sql)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(databasePath.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    const bool ok = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

// The control of that object name on a screen, or null.
template <typename T = QWidget> T* control(QWidget* screen, const QString& name)
{
    if (!screen)
        return nullptr;
    return screen->findChild<T*>(name);
}

// A left click in the middle of a widget, as a user makes it.
inline void click(QWidget* w)
{
    if (w)
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
}

inline void doubleClick(QWidget* w)
{
    if (w)
        QTest::mouseDClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
}

// Lets deferred deletions and posted events run.
inline void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}
