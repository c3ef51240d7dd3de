#include "db/record_set.h"

#include <sqlite3.h>

#include <cmath>

namespace {

constexpr int kBusyTimeoutMs = 2000;

bool isBlankOnly(const QString& text)
{
    for (QChar c : text) {
        if (c != u' ' && c != u'\t')
            return false;
    }
    return true;
}

QString trimBlanks(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && (text[start] == u' ' || text[start] == u'\t'))
        ++start;
    while (end > start && (text[end - 1] == u' ' || text[end - 1] == u'\t'))
        --end;
    return text.mid(start, end - start);
}

// Binds one field's value: numbers and the key take the text without its outer blanks, and an
// empty text is no value; the name is kept exactly as given. The table's column types convert
// or refuse what they get.
void bindValue(sqlite3_stmt* stmt, int index, int field, const QVariant& value)
{
    if (!value.isValid() || value.isNull()) {
        sqlite3_bind_null(stmt, index);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(stmt, index, value.toDouble());
        return;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        sqlite3_bind_int64(stmt, index, value.toLongLong());
        return;
    default:
        break;
    }
    QString text = value.toString();
    if (field != 1) // Namae keeps its blanks
        text = trimBlanks(text);
    if (text.isEmpty() || (field != 1 && isBlankOnly(text))) {
        sqlite3_bind_null(stmt, index);
        return;
    }
    const QByteArray utf8 = text.toUtf8();
    sqlite3_bind_text(stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

QVariant columnValue(sqlite3_stmt* stmt, int column)
{
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(stmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, column));
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, column)),
                                          sqlite3_column_bytes(stmt, column)));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt, column)),
                                   sqlite3_column_bytes(stmt, column)));
    default:
        return QVariant();
    }
}

} // namespace

int racerFieldIndex(QStringView name)
{
    for (int i = 0; i < kRacerFieldCount; ++i) {
        if (name.compare(QLatin1String(kRacerFields[size_t(i)]), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

RecordSet::RecordSet(QObject* parent) : QObject(parent) {}

RecordSet::~RecordSet()
{
    close();
}

void RecordSet::setError(const QString& what)
{
    m_error = what;
    m_errorCode = m_db ? sqlite3_extended_errcode(m_db) : SQLITE_CANTOPEN;
    // Within a batch, only a refused row leaves the other stores standing.
    if (m_inTransaction && (m_errorCode & 0xff) != SQLITE_CONSTRAINT)
        m_batchFailed = true;
    if (m_db)
        m_error += QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(m_db));
}

bool RecordSet::open(const QString& databasePath)
{
    close();
    m_path = databasePath;
    const QByteArray path = databasePath.toUtf8();
    if (sqlite3_open_v2(path.constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        setError(QStringLiteral("cannot open the database"));
        if (m_errorCode == SQLITE_OK)
            m_errorCode = SQLITE_CANTOPEN;
        sqlite3_close(m_db);
        m_db = nullptr;
        m_rows.clear();
        m_pos = 0;
        emit currentChanged();
        return false;
    }
    sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
    const bool ok = readRows();
    emit rowsChanged();
    emit currentChanged();
    return ok;
}

void RecordSet::close()
{
    if (m_db) {
        if (m_inTransaction)
            exec("COMMIT");
        sqlite3_close(m_db);
    }
    m_db = nullptr;
    m_inTransaction = false;
    m_batchDepth = 0;
    m_rows.clear();
    m_pos = 0;
    m_mode = Mode::None;
    m_currentDeleted = false;
}

bool RecordSet::exec(const char* sql)
{
    if (!m_db)
        return false;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
        setError(QString::fromLatin1(sql));
        return false;
    }
    return true;
}

bool RecordSet::readRows()
{
    m_rows.clear();
    m_pos = 0;
    m_mode = Mode::None;
    m_currentDeleted = false;
    m_noMatch = false;
    if (!m_db)
        return false;
    sqlite3_stmt* stmt = nullptr;
    const char* sql = "SELECT Id, Touban, Namae, WT, Gen, GenP, Kin, KinP, Touti, ToutiP, Motor, Boat "
                      "FROM Sensyu ORDER BY Id";
    if (sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        setError(QStringLiteral("cannot read Sensyu"));
        return false;
    }
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        Row row;
        row.id = sqlite3_column_int64(stmt, 0);
        for (int f = 0; f < kRacerFieldCount; ++f)
            row.values[size_t(f)] = columnValue(stmt, f + 1);
        m_rows.push_back(std::move(row));
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) {
        setError(QStringLiteral("cannot read Sensyu"));
        m_rows.clear();
        return false;
    }
    return true;
}

bool RecordSet::reread()
{
    if (!m_db && !m_path.isEmpty())
        return open(m_path);
    const bool ok = readRows();
    emit rowsChanged();
    emit currentChanged();
    return ok;
}

bool RecordSet::leaveRow()
{
    if (m_mode == Mode::None)
        return true;
    // A new row that nothing was typed into since it was started is dropped, not stored.
    if (m_mode == Mode::AddNew && !m_bufferTouched) {
        cancelUpdate();
        return true;
    }
    return store();
}

bool RecordSet::moveFirst()
{
    if (!leaveRow())
        return false;
    m_pos = 0;
    m_currentDeleted = false;
    emit currentChanged();
    return !m_rows.empty();
}

bool RecordSet::moveNext()
{
    if (!leaveRow())
        return false;
    if (m_currentDeleted)
        m_currentDeleted = false; // the row after the deleted one has moved into its place
    else if (m_pos < rowCount())
        ++m_pos;
    emit currentChanged();
    return m_pos < rowCount();
}

bool RecordSet::movePrevious()
{
    if (!leaveRow())
        return false;
    m_currentDeleted = false;
    if (m_pos > 0)
        --m_pos;
    emit currentChanged();
    return m_pos < rowCount();
}

bool RecordSet::moveLast()
{
    if (!leaveRow())
        return false;
    m_currentDeleted = false;
    m_pos = m_rows.empty() ? 0 : rowCount() - 1;
    emit currentChanged();
    return !m_rows.empty();
}

bool RecordSet::moveTo(int row)
{
    if (row < 0 || row > rowCount())
        return false;
    if (!leaveRow())
        return false;
    m_currentDeleted = false;
    m_pos = row;
    emit currentChanged();
    return m_pos < rowCount();
}

bool RecordSet::isEof() const
{
    if (m_mode == Mode::AddNew)
        return false;
    return m_pos >= rowCount();
}

bool RecordSet::hasCurrent() const
{
    if (m_mode == Mode::AddNew)
        return true;
    return !m_currentDeleted && m_pos >= 0 && m_pos < rowCount();
}

int RecordSet::position() const
{
    if (m_currentDeleted)
        return -1;
    return m_pos;
}

QVariant RecordSet::field(QStringView name) const
{
    const int f = racerFieldIndex(name);
    if (f < 0 || !hasCurrent())
        return {};
    if (m_mode != Mode::None)
        return m_buffer.values[size_t(f)];
    return m_rows[size_t(m_pos)].values[size_t(f)];
}

QString RecordSet::displayTextOf(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double: {
        const double d = value.toDouble();
        if (d == std::floor(d) && std::fabs(d) < 1e15)
            return QString::number(qlonglong(d));
        return QString::number(d, 'g', 15);
    }
    case QMetaType::LongLong:
    case QMetaType::Int:
        return QString::number(value.toLongLong());
    default:
        return value.toString();
    }
}

QString RecordSet::displayText(QStringView name) const
{
    return displayTextOf(field(name));
}

QVariant RecordSet::valueAt(int row, int field) const
{
    if (row < 0 || row >= rowCount() || field < 0 || field >= kRacerFieldCount)
        return {};
    if (m_mode == Mode::Edit && row == m_pos && !m_currentDeleted)
        return m_buffer.values[size_t(field)];
    return m_rows[size_t(row)].values[size_t(field)];
}

QString RecordSet::displayTextAt(int row, int field) const
{
    return displayTextOf(valueAt(row, field));
}

bool RecordSet::setField(QStringView name, const QVariant& value)
{
    const int f = racerFieldIndex(name);
    if (f < 0)
        return false;
    if (m_mode == Mode::None && !edit())
        return false;
    m_buffer.values[size_t(f)] = value;
    m_bufferTouched = true;
    m_fieldSet[size_t(f)] = true;
    return true;
}

bool RecordSet::addNew()
{
    if (!m_db)
        return false;
    m_buffer = Row{};
    m_bufferTouched = false;
    m_fieldSet.fill(false);
    m_mode = Mode::AddNew;
    emit currentChanged();
    return true;
}

bool RecordSet::edit()
{
    if (m_mode == Mode::AddNew)
        return true;
    if (m_mode == Mode::Edit)
        return true;
    if (!m_db || m_currentDeleted || m_pos < 0 || m_pos >= rowCount())
        return false;
    m_buffer = m_rows[size_t(m_pos)];
    m_bufferTouched = false;
    m_fieldSet.fill(false);
    m_mode = Mode::Edit;
    return true;
}

void RecordSet::cancelUpdate()
{
    if (m_mode == Mode::None)
        return;
    m_mode = Mode::None;
    m_bufferTouched = false;
    emit currentChanged();
}

bool RecordSet::store()
{
    if (m_mode == Mode::None)
        return false;
    if (!m_db) {
        m_error = QStringLiteral("no database");
        m_errorCode = 0;
        return false;
    }
    if (batchBroken() || !storePending())
        return false;
    m_mode = Mode::None;
    m_bufferTouched = false;
    emit rowsChanged();
    emit currentChanged();
    return true;
}

bool RecordSet::storePending()
{
    const bool adding = m_mode == Mode::AddNew;
    // An edit writes only the fields that were set, so that changes another data control made
    // to the row's other fields since this one read it are kept.
    std::vector<int> fields;
    for (int f = 0; f < kRacerFieldCount; ++f) {
        if (adding || m_fieldSet[size_t(f)])
            fields.push_back(f);
    }
    QByteArray sql;
    if (adding) {
        sql = "INSERT INTO Sensyu (Touban, Namae, WT, Gen, GenP, Kin, KinP, Touti, ToutiP, Motor, Boat) "
              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
    } else {
        if (fields.empty())
            return true;
        sql = "UPDATE Sensyu SET ";
        for (size_t i = 0; i < fields.size(); ++i)
            sql += QByteArray(i ? ", " : "") + kRacerFields[size_t(fields[i])] + " = ?";
        sql += " WHERE Id = ?";
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK) {
        setError(QStringLiteral("cannot store the row"));
        return false;
    }
    for (size_t i = 0; i < fields.size(); ++i)
        bindValue(stmt, int(i) + 1, fields[i], m_buffer.values[size_t(fields[i])]);
    if (!adding)
        sqlite3_bind_int64(stmt, int(fields.size()) + 1, m_buffer.id);
    const int rc = sqlite3_step(stmt);
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) {
        setError(QStringLiteral("the row was refused"));
        return false;
    }
    if (!adding && sqlite3_changes(m_db) == 0) {
        m_error = QStringLiteral("the row is no longer in the table");
        m_errorCode = 0;
        return false;
    }
    // Read the row back as the table holds it, converted to its column types.
    const qint64 id = adding ? sqlite3_last_insert_rowid(m_db) : m_buffer.id;
    Row stored;
    stored.id = id;
    if (sqlite3_prepare_v2(m_db,
                           "SELECT Touban, Namae, WT, Gen, GenP, Kin, KinP, Touti, ToutiP, Motor, Boat "
                           "FROM Sensyu WHERE Id = ?",
                           -1, &stmt, nullptr) == SQLITE_OK) {
        sqlite3_bind_int64(stmt, 1, id);
        if (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int f = 0; f < kRacerFieldCount; ++f)
                stored.values[size_t(f)] = columnValue(stmt, f);
        }
        sqlite3_finalize(stmt);
    }
    if (adding) {
        m_rows.push_back(std::move(stored));
        m_pos = rowCount() - 1; // the stored new row becomes current
        m_currentDeleted = false;
    } else {
        m_rows[size_t(m_pos)] = std::move(stored);
    }
    return true;
}

bool RecordSet::deleteCurrent()
{
    if (m_mode == Mode::AddNew) {
        cancelUpdate();
        return false;
    }
    if (!m_db || m_currentDeleted || m_pos < 0 || m_pos >= rowCount() || batchBroken())
        return false;
    m_mode = Mode::None;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(m_db, "DELETE FROM Sensyu WHERE Id = ?", -1, &stmt, nullptr) != SQLITE_OK) {
        setError(QStringLiteral("cannot delete the row"));
        return false;
    }
    sqlite3_bind_int64(stmt, 1, m_rows[size_t(m_pos)].id);
    const int rc = sqlite3_step(stmt);
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) {
        setError(QStringLiteral("cannot delete the row"));
        return false;
    }
    m_rows.erase(m_rows.begin() + m_pos);
    m_currentDeleted = true;
    emit rowsChanged();
    emit currentChanged();
    return true;
}

bool RecordSet::seek(float touban)
{
    if (!leaveRow())
        return false;
    m_noMatch = true;
    for (int i = 0; i < rowCount(); ++i) {
        const QVariant v = m_rows[size_t(i)].values[0];
        if (v.isValid() && !v.isNull() && float(v.toDouble()) == touban) {
            m_noMatch = false;
            m_pos = i;
            m_currentDeleted = false;
            emit currentChanged();
            return true;
        }
    }
    return false;
}

void RecordSet::beginBatch()
{
    // No transaction on a file without the table: even an empty one would turn a zero-byte file
    // into a database of one page.
    if (m_batchDepth++ == 0 && m_db && hasTable()) {
        m_batchFailed = false;
        m_inTransaction = exec("BEGIN IMMEDIATE");
    }
}

bool RecordSet::hasTable() const
{
    if (!m_db)
        return false;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(m_db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'Sensyu' COLLATE NOCASE",
                           -1, &stmt, nullptr) != SQLITE_OK)
        return false;
    const bool found = sqlite3_step(stmt) == SQLITE_ROW;
    sqlite3_finalize(stmt);
    return found;
}

// A failure other than a refused row, or SQLite's own rollback of the transaction (a full disk),
// ends the batch: nothing more is stored, and the end undoes what was.
bool RecordSet::batchBroken() const
{
    return m_inTransaction && (m_batchFailed || sqlite3_get_autocommit(m_db));
}

bool RecordSet::commitBatch()
{
    if (m_batchDepth == 0)
        return true;
    if (--m_batchDepth > 0)
        return true;
    if (!m_inTransaction)
        return true;
    const bool broken = batchBroken();
    m_inTransaction = false;
    if (!broken && exec("COMMIT"))
        return true;
    // The stores did not reach the file: undo them and show the table as it is. The failure
    // that broke the batch stays the one reported.
    sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    readRows();
    emit rowsChanged();
    emit currentChanged();
    return false;
}
