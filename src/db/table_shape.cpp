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

// A unique index, whole (not partial), on the column Touban alone.
bool toubanIsUnique(sqlite3* db, int& rc)
{
    const Statement stmt =
        prepare(db,
                "SELECT 1 FROM pragma_index_list('Sensyu') AS l WHERE l.\"unique\" AND NOT l.partial "
                "AND (SELECT count(*) FROM pragma_index_info(l.name)) = 1 "
                "AND (SELECT upper(name) FROM pragma_index_info(l.name)) = 'TOUBAN'",
                rc);
    if (rc != SQLITE_OK)
        return false;
    rc = sqlite3_step(stmt.get());
    const bool found = rc == SQLITE_ROW;
    if (found)
        rc = SQLITE_OK;
    else if (rc == SQLITE_DONE)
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

    const auto id = columns.constFind("ID");
    if (id == columns.constEnd() || id->primaryKey != 1 || id->type != "INTEGER")
        return FailureReason::WrongShape;
    int keyColumns = 0;
    for (const Column& c : columns)
        keyColumns += c.primaryKey > 0;
    if (keyColumns != 1) // Id alone is the key, so that it is the row's own number
        return FailureReason::WrongShape;

    for (int f = 0; f < kRacerFieldCount; ++f) {
        const auto c = columns.constFind(QByteArray(kRacerFields[size_t(f)]).toUpper());
        if (c == columns.constEnd())
            return FailureReason::WrongShape;
        const Affinity want = f == 0 ? Affinity::Integer : f == 1 ? Affinity::Text : Affinity::Real;
        if (affinityOf(c->type) != want || (f == 0 && !c->notNull))
            return FailureReason::WrongShape;
    }
    // A column of another program that a new row must fill would refuse every row the program adds.
    for (auto c = columns.constBegin(); c != columns.constEnd(); ++c) {
        if (c.key() != "ID" && racerFieldIndex(QString::fromLatin1(c.key())) < 0 && c->notNull && !c->hasDefault)
            return FailureReason::WrongShape;
    }
    const bool unique = toubanIsUnique(db, rc);
    if (rc != SQLITE_OK)
        return reasonFromSqlite(rc);
    return unique ? FailureReason::None : FailureReason::WrongShape;
}
