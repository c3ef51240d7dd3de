#include "db/table_shape.h"

#include "db/racer_fields.h"

#include <QByteArray>
#include <QHash>

#include <sqlite3.h>

#include <memory>

namespace {

struct Finalize {
    void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using Statement = std::unique_ptr<sqlite3_stmt, Finalize>;

struct Column {
    QByteArray type; // declared type, upper case
    bool notNull = false;
    bool hasDefault = false;
    int primaryKey = 0;
};

// SQLite's column affinity from a declared type, by its own rules.
enum class Affinity { Integer, Text, Blob, Real, Numeric };
Affinity affinityOf(const QByteArray& type)
{
    if (type.contains("INT"))
        return Affinity::Integer;
    if (type.contains("CHAR") || type.contains("CLOB") || type.contains("TEXT"))
        return Affinity::Text;
    if (type.isEmpty() || type.contains("BLOB"))
        return Affinity::Blob;
    if (type.contains("REAL") || type.contains("FLOA") || type.contains("DOUB"))
        return Affinity::Real;
    return Affinity::Numeric;
}

Statement prepare(sqlite3* db, const QByteArray& sql, int& rc)
{
    sqlite3_stmt* raw = nullptr;
    rc = sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &raw, nullptr);
    return Statement(raw);
}

QByteArray text(sqlite3_stmt* stmt, int column)
{
    return QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(stmt, column)),
                      sqlite3_column_bytes(stmt, column));
}

// The columns of Sensyu by upper-case name; empty when there is no such table. False on a failure.
bool readColumns(sqlite3* db, QHash<QByteArray, Column>& columns, int& rc)
{
    const Statement stmt = prepare(db,
                                   "SELECT name, upper(type), \"notnull\", dflt_value IS NOT NULL, pk "
                                   "FROM pragma_table_info('Sensyu')",
                                   rc);
    if (rc != SQLITE_OK)
        return false;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        Column c{text(stmt.get(), 1), sqlite3_column_int(stmt.get(), 2) != 0, sqlite3_column_int(stmt.get(), 3) != 0,
                 sqlite3_column_int(stmt.get(), 4)};
        columns.insert(text(stmt.get(), 0).toUpper(), c);
    }
    return rc == SQLITE_DONE;
}

// Sensyu in the main schema is an ordinary table with a rowid: not a view, a virtual table or a
// table WITHOUT ROWID, none of which stores the program's INSERT as a row of its own number.
bool isRowidTable(sqlite3* db, int& rc)
{
    const Statement stmt = prepare(db,
                                   "SELECT 1 FROM pragma_table_list('Sensyu') "
                                   "WHERE schema = 'main' AND type = 'table' AND NOT wr",
                                   rc);
    if (rc != SQLITE_OK)
        return false;
    rc = sqlite3_step(stmt.get());
    const bool found = rc == SQLITE_ROW;
    if (rc == SQLITE_ROW || rc == SQLITE_DONE)
        rc = SQLITE_OK;
    return found;
}

// What the unique indexes of Sensyu say: one, whole (not partial), on the column Touban alone;
// and one that two of the program's rows could break, having none of the columns that keep rows
// apart (Id, Touban) and none of another program's that a new row leaves empty (an index on Namae
// alone, or on a figure, refuses a second racer of the same name or figure).
struct Uniqueness {
    bool toubanAlone = false;
    bool refusesRacers = false;
};

Uniqueness readUniqueness(sqlite3* db, int& rc)
{
    Uniqueness found;
    const Statement list =
        prepare(db, "SELECT name, partial FROM pragma_index_list('Sensyu') WHERE \"unique\" AND origin <> 'pk'", rc);
    if (rc != SQLITE_OK)
        return found;
    while ((rc = sqlite3_step(list.get())) == SQLITE_ROW) {
        const QByteArray index = text(list.get(), 0);
        const bool partial = sqlite3_column_int(list.get(), 1) != 0;
        const Statement info = prepare(db, "SELECT upper(name) FROM pragma_index_info(?1) ORDER BY seqno", rc);
        if (rc != SQLITE_OK)
            return found;
        sqlite3_bind_text(info.get(), 1, index.constData(), int(index.size()), SQLITE_TRANSIENT);
        QByteArrayList names;
        bool keepsApart = false;
        while ((rc = sqlite3_step(info.get())) == SQLITE_ROW) {
            // An expression has no name: it may be of the racer fields alone.
            const bool expression = sqlite3_column_type(info.get(), 0) == SQLITE_NULL;
            const QByteArray name = expression ? QByteArray() : text(info.get(), 0);
            names << name;
            if (name == "ID" || name == "TOUBAN" || (!expression && racerFieldIndex(QString::fromLatin1(name)) < 0))
                keepsApart = true;
        }
        if (rc != SQLITE_DONE)
            return found;
        if (!partial && names == QByteArrayList{"TOUBAN"})
            found.toubanAlone = true;
        if (!keepsApart)
            found.refusesRacers = true;
    }
    if (rc == SQLITE_DONE)
        rc = SQLITE_OK;
    return found;
}

// SQLite makes an index of its own for a primary key that is not the rowid (an Id declared
// INTEGER PRIMARY KEY DESC, or of another type), and for every key of a table WITHOUT ROWID.
bool keyHasAnIndex(sqlite3* db, int& rc)
{
    const Statement stmt = prepare(db, "SELECT 1 FROM pragma_index_list('Sensyu') WHERE origin = 'pk'", rc);
    if (rc != SQLITE_OK)
        return false;
    rc = sqlite3_step(stmt.get());
    const bool found = rc == SQLITE_ROW;
    if (rc == SQLITE_ROW || rc == SQLITE_DONE)
        rc = SQLITE_OK;
    return found;
}

} // namespace

FailureReason sensyuShapeFault(sqlite3* db)
{
    if (!db)
        return FailureReason::Missing;
    int rc = SQLITE_OK;
    QHash<QByteArray, Column> columns;
    if (!readColumns(db, columns, rc))
        return reasonFromSqlite(rc == SQLITE_OK ? SQLITE_ERROR : rc);
    if (columns.isEmpty())
        return FailureReason::NoTable;

    // The program's INSERT names the eleven fields and leaves Id to the rowid: Id must be the
    // rowid itself, so that every new row gets a number of its own and the rows read keep it.
    const bool rowidTable = isRowidTable(db, rc);
    if (rc != SQLITE_OK)
        return reasonFromSqlite(rc);
    if (!rowidTable)
        return FailureReason::WrongShape;
    const auto id = columns.constFind("ID");
    if (id == columns.constEnd() || id->primaryKey != 1 || id->type != "INTEGER")
        return FailureReason::WrongShape;
    int keyColumns = 0;
    for (const Column& c : columns)
        keyColumns += c.primaryKey > 0;
    if (keyColumns != 1) // Id alone is the key, so that it is the row's own number
        return FailureReason::WrongShape;
    const bool keyIndexed = keyHasAnIndex(db, rc);
    if (rc != SQLITE_OK)
        return reasonFromSqlite(rc);
    if (keyIndexed) // then Id is a column beside the rowid, which the INSERT leaves empty
        return FailureReason::WrongShape;

    for (int f = 0; f < kRacerFieldCount; ++f) {
        const auto c = columns.constFind(QByteArray(kRacerFields[size_t(f)]).toUpper());
        if (c == columns.constEnd())
            return FailureReason::WrongShape;
        const Affinity want = f == 0 ? Affinity::Integer : f == 1 ? Affinity::Text : Affinity::Real;
        if (affinityOf(c->type) != want)
            return FailureReason::WrongShape;
        // Touban must be given. Every other field may be empty in the program's rows (the import
        // leaves Kin and KinP empty, and a name may be blank), and the INSERT names each field,
        // so a default would not fill it: a NOT NULL there would refuse those rows.
        if ((f == 0) != c->notNull)
            return FailureReason::WrongShape;
    }
    // A column of another program that a new row must fill would refuse every row the program adds.
    for (auto c = columns.constBegin(); c != columns.constEnd(); ++c) {
        if (c.key() != "ID" && racerFieldIndex(QString::fromLatin1(c.key())) < 0 && c->notNull && !c->hasDefault)
            return FailureReason::WrongShape;
    }
    const Uniqueness unique = readUniqueness(db, rc);
    if (rc != SQLITE_OK)
        return reasonFromSqlite(rc);
    return unique.toubanAlone && !unique.refusesRacers ? FailureReason::None : FailureReason::WrongShape;
}
