#pragma once

// Tables named Sensyu that hold the eleven racer fields and look like the program's, yet on which
// its own INSERT cannot store a row: each must be refused as of another shape before anything in
// it changes. Each script replaces the shipped Sensyu and fills it with 45 racers.

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace sensyu_shapes {

// The eleven fields after the given Id column; the replacements change one part of it.
inline QString columns(const QString& id = QStringLiteral("Id INTEGER PRIMARY KEY"))
{
    return id + QStringLiteral(", Touban INTEGER NOT NULL UNIQUE, Namae TEXT, WT REAL, Gen REAL, GenP REAL, Kin REAL, "
                               "KinP REAL, Touti REAL, ToutiP REAL, Motor REAL, Boat REAL");
}

// 45 racers, every field given, into the named table.
inline QString fortyFiveRacers(const QString& table = QStringLiteral("Sensyu"))
{
    return QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 45) "
                          "INSERT INTO %1 (Id, Touban, Namae, WT, Gen, GenP, Kin, KinP, Touti, ToutiP, Motor, Boat) "
                          "SELECT x, 5000 - x, '選手' || x, 50 + x, 5 + x / 10.0, 30 + x, 5 + x / 20.0, 20 + x, "
                          "4 + x / 30.0, 10 + x, 30 + x, 40 + x FROM n;")
        .arg(table);
}

// (case name, script)
inline std::vector<std::pair<const char*, QString>> refused()
{
    const QString drop = QStringLiteral("DROP TABLE Sensyu; ");
    auto table = [&](const QString& body, const QString& tail = QString()) {
        return drop + QStringLiteral("CREATE TABLE Sensyu (%1)%2; ").arg(body, tail) + fortyFiveRacers();
    };
    return {
        {"without rowid", table(columns(), QStringLiteral(" WITHOUT ROWID"))},
        {"Id INTEGER PRIMARY KEY DESC, beside the rowid",
         table(columns(QStringLiteral("Id INTEGER PRIMARY KEY DESC")))},
        {"Id INT PRIMARY KEY, beside the rowid", table(columns(QStringLiteral("Id INT PRIMARY KEY")))},
        {"Id no key at all", table(columns(QStringLiteral("Id INTEGER")))},
        {"a view",
         drop + QStringLiteral("CREATE TABLE Data (%1); CREATE VIEW Sensyu AS SELECT * FROM Data; ").arg(columns()) +
             fortyFiveRacers(QStringLiteral("Data"))},
        {"Kin NOT NULL, which the import leaves empty",
         table(columns().replace(QStringLiteral("Kin REAL"), QStringLiteral("Kin REAL NOT NULL DEFAULT 0")))},
        {"Namae NOT NULL",
         table(columns().replace(QStringLiteral("Namae TEXT"), QStringLiteral("Namae TEXT NOT NULL")))},
        {"Namae unique", table(columns() + QStringLiteral(", UNIQUE (Namae)"))},
        {"a figure unique by an index of its own",
         table(columns()) + QStringLiteral("CREATE UNIQUE INDEX OneMotor ON Sensyu (Motor);")},
        {"another program's column a new row must fill",
         drop + QStringLiteral("CREATE TABLE Sensyu (%1, Owner TEXT NOT NULL); ").arg(columns()) +
             fortyFiveRacers()
                 .replace(QStringLiteral("Boat) "), QStringLiteral("Boat, Owner) "))
                 .replace(QStringLiteral("40 + x FROM"), QStringLiteral("40 + x, 'o' FROM"))},
    };
}

// Tables of the program's shape, which the shape check accepts, that refuse a row or a delete
// which the import, the sort or delete-all makes: each must leave the whole table as it was and
// tell SQLite's words for the refusal. Each script replaces the shipped Sensyu with 45 racers.
struct Refusing {
    const char* name;
    QString script;
    QString said; // SQLite's words for the refusal
    bool import;  // the import of venue 01 of full_venue.txt meets the refusal
    bool sort;    // so does the sort of the 45 racers
    bool deleteAll;
};

inline std::vector<Refusing> refusingRows()
{
    const QString drop = QStringLiteral("DROP TABLE Sensyu; ");
    const QString own = drop + QStringLiteral("CREATE TABLE Sensyu (%1); ").arg(columns()) + fortyFiveRacers();
    return {
        {"another program's unique column with a default",
         drop + QStringLiteral("CREATE TABLE Sensyu (%1, Owner TEXT DEFAULT 'o' UNIQUE); ").arg(columns()) +
             fortyFiveRacers()
                 .replace(QStringLiteral("Boat) "), QStringLiteral("Boat, Owner) "))
                 .replace(QStringLiteral("40 + x FROM"), QStringLiteral("40 + x, 'o' || x FROM")),
         QStringLiteral("UNIQUE constraint failed: Sensyu.Owner"), true, false, false},
        {"a CHECK on Kin, which the import leaves empty",
         drop + QStringLiteral("CREATE TABLE Sensyu (%1, CHECK (Kin IS NOT NULL)); ").arg(columns()) +
             fortyFiveRacers(),
         QStringLiteral("CHECK constraint failed: Kin IS NOT NULL"), true, false, false},
        {"a CHECK that the sort's 0 for an empty KinP breaks (the import's sort too)",
         drop + QStringLiteral("CREATE TABLE Sensyu (%1, CHECK (KinP IS NULL OR KinP > 0)); ").arg(columns()) +
             fortyFiveRacers() + QStringLiteral("UPDATE Sensyu SET KinP = NULL WHERE Touban = 4990;"),
         QStringLiteral("CHECK constraint failed: KinP IS NULL OR KinP > 0"), true, true, false},
        {"a trigger that refuses one racer of the card",
         own + QStringLiteral("CREATE TRIGGER NoRacer BEFORE INSERT ON Sensyu WHEN NEW.Touban IN (3849, 4990) "
                              "BEGIN SELECT RAISE(ABORT, 'not this racer'); END;"),
         QStringLiteral("not this racer"), true, true, false},
        {"a trigger that refuses a delete",
         own + QStringLiteral("CREATE TRIGGER Keep BEFORE DELETE ON Sensyu WHEN OLD.Touban = 4980 "
                              "BEGIN SELECT RAISE(ABORT, 'racer kept'); END;"),
         QStringLiteral("racer kept"), true, true, true},
    };
}

} // namespace sensyu_shapes
