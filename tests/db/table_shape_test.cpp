/*
 * Runs each candidate Sensyu schema through sensyuShapeFault and checks which FailureReason comes
 * back. The data rows build CREATE TABLE scripts by editing one column list as text, or take
 * scripts from sensyu_shapes. The file is removed first, so a script creates a fresh database.
 * Only the shipped schema and DROP-first scripts start from the installed database. Each check
 * then reads on its own read-only connection; a second test holds an exclusive lock on the file to
 * see it reported as in use.
 */
#include "db/table_shape.h"
#include "support/sensyu_shapes.h"
#include "support/test_support.h"

#include <QtTest>

#include <sqlite3.h>

// The shapes of Sensyu that the program works on, and those it refuses.
class TableShapeTest : public QObject {
    Q_OBJECT
    TempRoot root;

    // Variants come from textual replace and remove on this string, so each edit must match an
    // exact substring. For example, " UNIQUE" and " NOT NULL" each occur only once, on Touban,
    // while replace("REAL", "TEXT") changes all ten figure columns.
    static QString columns(const QString& extra = QString())
    {
        return QStringLiteral("Id INTEGER PRIMARY KEY, Touban INTEGER NOT NULL UNIQUE, Namae TEXT, WT REAL, Gen REAL, "
                              "GenP REAL, Kin REAL, KinP REAL, Touti REAL, ToutiP REAL, Motor REAL, Boat REAL") +
               extra;
    }

private slots:
    void shapes_data()
    {
        QTest::addColumn<QString>("schema");
        QTest::addColumn<FailureReason>("fault");
        // The tail goes after the closing parenthesis, so " STRICT" gives "CREATE TABLE Sensyu
        // (...) STRICT".
        auto table = [](const QString& body, const QString& tail = QString()) {
            return QStringLiteral("CREATE TABLE Sensyu (%1)%2").arg(body, tail);
        };
        // An empty script leaves the installed database as shipped and checks it unchanged.
        QTest::newRow("the shipped schema") << QString() << FailureReason::None;
        QTest::newRow("not strict, same columns") << table(columns()) << FailureReason::None;
        QTest::newRow("autoincrement") << table(columns().replace("PRIMARY KEY", "PRIMARY KEY AUTOINCREMENT"))
                                       << FailureReason::None;
        QTest::newRow("another program's nullable column")
            << table(columns(", Memo TEXT"), " STRICT") << FailureReason::None;
        QTest::newRow("another program's column with a default")
            << table(columns(", Kubun INTEGER NOT NULL DEFAULT 0")) << FailureReason::None;
        // toLower also lowers the types and keywords, so names and declared types must match
        // regardless of case.
        QTest::newRow("names in other case") << table(columns().toLower()) << FailureReason::None;
        // A separate full unique index on Touban counts as uniqueness. The partial index further
        // down does not.
        QTest::newRow("uniqueness by an index of its own")
            << table(columns().remove(" UNIQUE")) + ";CREATE UNIQUE INDEX ByTouban ON Sensyu (Touban)"
            << FailureReason::None;
        QTest::newRow("no table") << QStringLiteral("CREATE TABLE Other (x)") << FailureReason::NoTable;
        QTest::newRow("no Id") << table(columns().remove("Id INTEGER PRIMARY KEY, ")) << FailureReason::WrongShape;
        // In SQLite, only the exact type INTEGER makes a primary key the rowid alias; INT gives an
        // ordinary key.
        QTest::newRow("Id not the row's key")
            << table(columns().replace("Id INTEGER PRIMARY KEY", "Id INT PRIMARY KEY")) << FailureReason::WrongShape;
        QTest::newRow("a key of two columns")
            << table(columns().replace("Id INTEGER PRIMARY KEY", "Id INTEGER") + ", PRIMARY KEY (Id, Touban)")
            << FailureReason::WrongShape;
        QTest::newRow("text numbers") << table(columns().replace("REAL", "TEXT")) << FailureReason::WrongShape;
        QTest::newRow("a field missing") << table(columns().remove(", Boat REAL")) << FailureReason::WrongShape;
        QTest::newRow("Touban may be empty") << table(columns().remove(" NOT NULL")) << FailureReason::WrongShape;
        QTest::newRow("Touban not unique") << table(columns().remove(" UNIQUE")) << FailureReason::WrongShape;
        QTest::newRow("unique only with another column")
            << table(columns().remove(" UNIQUE") + ", UNIQUE (Touban, Namae)") << FailureReason::WrongShape;
        QTest::newRow("unique only in part")
            << table(columns().remove(" UNIQUE")) + ";CREATE UNIQUE INDEX Some ON Sensyu (Touban) WHERE Touban > 10"
            << FailureReason::WrongShape;
        // NOT NULL with no default would need a value that the program's own INSERT never
        // supplies.
        QTest::newRow("another program's column a new row must fill")
            << table(columns(", Kubun INTEGER NOT NULL")) << FailureReason::WrongShape;
        // SQLite treats a table-level PRIMARY KEY (Id DESC) as the rowid alias, unlike DESC
        // written on the column itself.
        QTest::newRow("Id the rowid by a key declared apart, descending")
            << table(columns().replace("Id INTEGER PRIMARY KEY", "Id INTEGER") + ", PRIMARY KEY (Id DESC)")
            << FailureReason::None;
        QTest::newRow("another program's unique column") << table(columns(", Code TEXT UNIQUE")) << FailureReason::None;
        QTest::newRow("a figure unique with another program's column")
            << table(columns(", Memo TEXT, UNIQUE (Gen, Memo)")) << FailureReason::None;
        // The shapes on which the program's own INSERT cannot store a row.
        for (const auto& [name, script] : sensyu_shapes::refused())
            QTest::newRow(name) << script << FailureReason::WrongShape;
        // Shapes that refuse only some rows or deletes pass: the import, the sort and delete-all
        // undo themselves on the refusal instead.
        for (const sensyu_shapes::Refusing& t : sensyu_shapes::refusingRows())
            QTest::newRow(t.name) << t.script << FailureReason::None;
    }
    void shapes()
    {
        QFETCH(QString, schema);
        QFETCH(FailureReason, fault);
        const QString path = root.file(QStringLiteral("Ban.mdb"));
        QFile::remove(path);
        // Scripts that drop Sensyu need the installed file to exist first; every other non-empty
        // script makes a new file, since sqlite3_open creates it.
        if (schema.isEmpty() || schema.startsWith("DROP TABLE Sensyu"))
            QVERIFY(root.installDatabase());
        sqlite3* db = nullptr;
        if (!schema.isEmpty()) {
            QCOMPARE(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
            QCOMPARE(sqlite3_exec(db, schema.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(db);
        }
        // Read-only, so the shape check cannot write to the file it judges.
        QCOMPARE(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        const FailureReason got = sensyuShapeFault(db);
        sqlite3_close(db);
        QCOMPARE(int(got), int(fault));
    }

    // Another program's exclusive lock is told as the file in use, never as a missing table.
    void aLockIsToldAsInUse()
    {
        QVERIFY(root.installDatabase());
        const QByteArray path = root.file(QStringLiteral("Ban.mdb")).toUtf8();
        // The holder takes the exclusive lock; the read-only open still succeeds because SQLite
        // touches the file lazily, and the schema read is what meets the lock.
        sqlite3* holder = nullptr;
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open_v2(path.constData(), &holder, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        QCOMPARE(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        QCOMPARE(sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        const FailureReason got = sensyuShapeFault(db);
        // Both handles are closed before the comparison, since a failing QCOMPARE returns at once
        // and would leak them and the lock.
        sqlite3_close(db);
        sqlite3_close(holder);
        QCOMPARE(int(got), int(FailureReason::InUse));
    }
};

QTEST_GUILESS_MAIN(TableShapeTest)
#include "table_shape_test.moc"
