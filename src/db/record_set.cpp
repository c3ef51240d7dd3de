#include "db/record_set.h"

#include "db/table_shape.h"

#include <sqlite3.h>

#include <atomic>
#include <cmath>

namespace {

// How long a connection waits for another program's lock, for every record set.
std::atomic<int> g_busyTimeoutMs{RecordSet::kDefaultBusyTimeoutMs};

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

// Binds a value exactly as it was read from a column: the kind of value is kept as it is.
void bindExact(sqlite3_stmt* stmt, int index, const QVariant& value)
{
    if (!value.isValid() || value.isNull()) {
        sqlite3_bind_null(stmt, index);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::LongLong:
        sqlite3_bind_int64(stmt, index, value.toLongLong());
        return;
    case QMetaType::Double:
        sqlite3_bind_double(stmt, index, value.toDouble());
        return;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        sqlite3_bind_blob64(stmt, index, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
        return;
    }
    default: {
        const QByteArray utf8 = value.toString().toUtf8();
        sqlite3_bind_text64(stmt, index, utf8.constData(), sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
        return;
    }
    }
}

// A column name as an SQL identifier.
QByteArray quoted(const QByteArray& name)
{
    return '"' + QByteArray(name).replace('"', "\"\"") + '"';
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

// The eleven columns in record order, as every statement lists them.
const QByteArray& columnList()
{
    static const QByteArray list = [] {
        QByteArray l;
        for (const char* name : kRacerFields)
            l += (l.isEmpty() ? "" : ", ") + QByteArray(name);
        return l;
    }();
    return list;
}

// One use of a prepared statement: its bindings are cleared and it is reset when the use ends,
// so that it holds no lock and no values between uses.
class StatementUse {
public:
    explicit StatementUse(sqlite3_stmt* stmt) : m_stmt(stmt) {}
    ~StatementUse()
    {
        if (m_stmt) {
            sqlite3_reset(m_stmt);
            sqlite3_clear_bindings(m_stmt);
        }
    }
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;
    sqlite3_stmt* get() const { return m_stmt; }

private:
    sqlite3_stmt* m_stmt;
};

// Reads the eleven fields from the columns that follow the Id at column 0.
void readValues(sqlite3_stmt* stmt, std::array<QVariant, kRacerFieldCount>& values)
{
    for (int f = 0; f < kRacerFieldCount; ++f)
        values[size_t(f)] = columnValue(stmt, f + 1);
}

} // namespace

void RecordSet::Finalizer::operator()(sqlite3_stmt* stmt) const
{
    sqlite3_finalize(stmt);
}

RecordSet::RecordSet(QObject* parent) : QObject(parent) {}

void RecordSet::setBusyTimeout(int ms)
{
    g_busyTimeoutMs = qMax(0, ms);
}

int RecordSet::busyTimeout()
{
    return g_busyTimeoutMs;
}

// SQLite's own busy timeout, with two differences: a wait is counted when it begins, and a record
// set that has just waited out a lock in vain gives up at once (see m_lockWaitedOut).
int RecordSet::busyHandler(void* self, int count)
{
    auto* rs = static_cast<RecordSet*>(self);
    if (rs->m_lockWaitedOut)
        return 0;
    if (count == 0) {
        ++rs->m_lockWaits;
        emit rs->lockWaitStarted();
    }
    static constexpr int delays[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
    static constexpr int totals[] = {0, 1, 3, 8, 18, 33, 53, 78, 103, 128, 178, 228};
    constexpr int steps = int(std::size(delays));
    const int timeout = g_busyTimeoutMs;
    int delay = delays[qMin(count, steps - 1)];
    const qint64 prior =
        count < steps ? totals[count] : totals[steps - 1] + qint64(delay) * (qint64(count) - (steps - 1));
    if (prior + delay > timeout) {
        delay = int(timeout - prior);
        if (delay <= 0)
            return 0;
    }
    sqlite3_sleep(delay);
    return 1;
}

void RecordSet::waitForLocksAgain()
{
    m_lockWaitedOut = false;
}

RecordSet::~RecordSet()
{
    // The views on this record set go with it; they are told nothing more.
    blockSignals(true);
    closeConnection();
}

void RecordSet::setFailure()
{
    setFailure(m_db ? sqlite3_extended_errcode(m_db) : SQLITE_CANTOPEN);
    if (m_db)
        m_errorMessage = QString::fromUtf8(sqlite3_errmsg(m_db));
}

void RecordSet::setFailure(int code)
{
    m_rowGone = false;
    m_shapeFault = FailureReason::None;
    m_errorCode = code;
    m_errorMessage.clear();
    // Within a batch, only a refused row leaves the other stores standing.
    if (m_inTransaction && (m_errorCode & 0xff) != SQLITE_CONSTRAINT)
        m_batchFailed = true;
}

sqlite3_stmt* RecordSet::statement(Query query)
{
    Prepared& stmt = m_statements[size_t(query)];
    if (stmt || !m_db)
        return stmt.get();
    QByteArray sql;
    switch (query) {
    case SelectAll:
        sql = "SELECT Id, " + columnList() + " FROM Sensyu ORDER BY Id";
        break;
    case Insert:
    case InsertReturning:
        sql = "INSERT INTO Sensyu (" + columnList() + ") VALUES (?" + QByteArray(", ?").repeated(kRacerFieldCount - 1) +
              ")";
        // The stored values come back converted to the column types, so no second query is needed.
        if (query == InsertReturning)
            sql += " RETURNING Id, " + columnList();
        break;
    case SelectByRowid:
        sql = "SELECT Id, " + columnList() + " FROM Sensyu WHERE _rowid_ = ?";
        break;
    case Delete:
        // The number as read must still be there: a reused Id may now hold another racer.
        sql = "DELETE FROM Sensyu WHERE Id = ? AND Touban IS ?";
        break;
    case DataVersion:
        sql = "PRAGMA data_version";
        break;
    case QueryCount:
        return nullptr;
    }
    sqlite3_stmt* prepared = nullptr;
    if (sqlite3_prepare_v3(m_db, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &prepared, nullptr) !=
        SQLITE_OK) {
        sqlite3_finalize(prepared);
        return nullptr;
    }
    stmt.reset(prepared);
    return prepared;
}

// An update writes only the fields that were set; one statement for each set of fields met.
sqlite3_stmt* RecordSet::updateStatement(unsigned fieldMask)
{
    for (const auto& [mask, stmt] : m_updates) {
        if (mask == fieldMask)
            return stmt.get();
    }
    QByteArray sql = "UPDATE Sensyu SET ";
    bool first = true;
    for (int f = 0; f < kRacerFieldCount; ++f) {
        if (fieldMask & (1u << f)) {
            sql += QByteArray(first ? "" : ", ") + kRacerFields[size_t(f)] + " = ?";
            first = false;
        }
    }
    // The number as read must still be there: a reused Id may now hold another racer.
    sql += " WHERE Id = ? AND Touban IS ? RETURNING Id, " + columnList();
    sqlite3_stmt* prepared = nullptr;
    if (sqlite3_prepare_v3(m_db, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &prepared, nullptr) !=
        SQLITE_OK) {
        sqlite3_finalize(prepared);
        return nullptr;
    }
    m_updates.emplace_back(fieldMask, Prepared(prepared));
    return prepared;
}

void RecordSet::finalizeStatements()
{
    for (Prepared& stmt : m_statements)
        stmt.reset();
    m_updates.clear();
}

void RecordSet::beginReset()
{
    if (inBatch()) {
        if (m_resetHeld)
            return;
        m_resetHeld = true;
    }
    emit rowsAboutToBeReset();
}

void RecordSet::endReset()
{
    if (inBatch())
        return;
    emit rowsReset();
    emit rowsChanged();
}

void RecordSet::notifyCurrent()
{
    if (inBatch())
        m_currentHeld = true;
    else
        emit currentChanged();
}

void RecordSet::sendHeldSignals()
{
    if (m_resetHeld) {
        m_resetHeld = false;
        emit rowsReset();
        emit rowsChanged();
        m_currentHeld = true;
    }
    if (m_currentHeld) {
        m_currentHeld = false;
        emit currentChanged();
    }
}

bool RecordSet::open(const QString& databasePath)
{
    if (!m_resetHeld)
        emit rowsAboutToBeReset();
    closeConnection();
    m_path = databasePath;
    const QByteArray path = databasePath.toUtf8();
    bool ok = false;
    // A record set's connection is only ever used by the thread of the screens, so it needs no
    // mutex of its own around every call.
    waitForLocksAgain();
    if (sqlite3_open_v2(path.constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        setFailure();
        if (m_errorCode == SQLITE_OK)
            m_errorCode = SQLITE_CANTOPEN;
        closeHandle();
    } else {
        sqlite3_busy_handler(m_db, &RecordSet::busyHandler, this);
        ok = readRows();
    }
    m_resetHeld = true;
    sendHeldSignals();
    return ok;
}

void RecordSet::close()
{
    if (!m_resetHeld)
        emit rowsAboutToBeReset();
    closeConnection();
    m_resetHeld = true;
    sendHeldSignals();
}

// Ends the connection and drops the rows held; an open batch ends with it.
void RecordSet::closeConnection()
{
    if (m_db) {
        if (m_inTransaction && !exec("COMMIT"))
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        finalizeStatements();
        closeHandle();
    }
    m_inTransaction = false;
    m_goodShapeCookie = -1;
    m_shapeHeld = false;
    m_batchDepth = 0;
    m_rows.clear();
    m_rowsRead = false;
    m_readVersion = -1;
    m_pos = 0;
    m_mode = Mode::None;
    m_currentDeleted = false;
}

// Closes the handle. A statement still unfinalized (a prepared one that some path left behind)
// would keep sqlite3_close from closing: every statement left is finalized and the close tried
// again; should that fail too, SQLite closes the handle once it can, so that nothing is leaked.
void RecordSet::closeHandle()
{
    if (!m_db)
        return;
    if (sqlite3_close(m_db) != SQLITE_OK) {
        while (sqlite3_stmt* left = sqlite3_next_stmt(m_db, nullptr))
            sqlite3_finalize(left);
        if (sqlite3_close(m_db) != SQLITE_OK)
            sqlite3_close_v2(m_db);
    }
    m_db = nullptr;
}

bool RecordSet::exec(const char* sql)
{
    if (!m_db)
        return false;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
        setFailure();
        return false;
    }
    return true;
}

qint64 RecordSet::dataVersion()
{
    sqlite3_stmt* stmt = statement(DataVersion);
    if (!stmt)
        return -1;
    StatementUse use(stmt);
    return sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : -1;
}

// The rows held are still the table's rows as a read would give them: they were read inside this
// connection's write transaction, no other connection has committed since, and they are in the
// order of their Ids.
bool RecordSet::rowsAsRead() const
{
    if (m_readVersion < 0 || !m_rowsRead || !m_db || batchBroken())
        return false;
    for (size_t i = 1; i < m_rows.size(); ++i) {
        if (m_rows[i - 1].id >= m_rows[i].id)
            return false;
    }
    return true;
}

// Replaces the rows held by the table's rows; the caller announces the reset.
bool RecordSet::readRows()
{
    // Inside the write transaction the version read here is the one the rows are read at. A table
    // with triggers or a REPLACE or REFERENCES clause may see rows change beside the stores, and
    // is always read afresh.
    m_readVersion = -1;
    qint64 version = -1;
    if (m_db && m_inTransaction && !sqlite3_get_autocommit(m_db)) {
        sqlite3_stmt* raw = nullptr;
        if (sqlite3_prepare_v2(m_db,
                               "SELECT 1 FROM sqlite_master WHERE (type = 'trigger' AND tbl_name = 'Sensyu' COLLATE "
                               "NOCASE) OR (type = 'table' AND name = 'Sensyu' COLLATE NOCASE AND (sql LIKE "
                               "'%REPLACE%' OR sql LIKE '%REFERENCES%'))",
                               -1, &raw, nullptr) == SQLITE_OK) {
            const Prepared stmt(raw);
            if (sqlite3_step(stmt.get()) == SQLITE_DONE)
                version = dataVersion();
        } else {
            sqlite3_finalize(raw);
        }
    }
    m_rows.clear();
    m_rowsRead = false;
    m_pos = 0;
    m_mode = Mode::None;
    m_currentDeleted = false;
    m_noMatch = false;
    if (!m_db)
        return false;
    sqlite3_stmt* stmt = statement(SelectAll);
    if (!stmt) {
        setFailure();
        return false;
    }
    StatementUse use(stmt);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        Row& row = m_rows.emplace_back();
        row.id = sqlite3_column_int64(stmt, 0);
        readValues(stmt, row.values);
    }
    if (rc != SQLITE_DONE) {
        setFailure();
        m_rows.clear();
        return false;
    }
    m_rowsRead = true;
    m_readVersion = version;
    return true;
}

bool RecordSet::rowsMatchTheFile()
{
    return rowsAsRead() && dataVersion() == m_readVersion;
}

bool RecordSet::reread()
{
    if (!m_db && !m_path.isEmpty())
        return open(m_path);
    // Rows that no other connection can have changed since they were read are not read again;
    // the pending row is dropped, the first row becomes current and the views hear of it all
    // the same.
    if (rowsMatchTheFile()) {
        beginReset();
        m_pos = 0;
        m_mode = Mode::None;
        m_currentDeleted = false;
        m_noMatch = false;
        endReset();
        notifyCurrent();
        return true;
    }
    beginReset();
    const bool ok = readRows();
    if (ok)
        waitForLocksAgain();
    endReset();
    notifyCurrent();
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
    notifyCurrent();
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
    notifyCurrent();
    return m_pos < rowCount();
}

bool RecordSet::movePrevious()
{
    if (!leaveRow())
        return false;
    m_currentDeleted = false;
    if (m_pos > 0)
        --m_pos;
    notifyCurrent();
    return m_pos < rowCount();
}

bool RecordSet::moveLast()
{
    if (!leaveRow())
        return false;
    m_currentDeleted = false;
    m_pos = m_rows.empty() ? 0 : rowCount() - 1;
    notifyCurrent();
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
    notifyCurrent();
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
    return setFieldAt(racerFieldIndex(name), value);
}

bool RecordSet::setFieldAt(int f, const QVariant& value)
{
    if (f < 0 || f >= kRacerFieldCount)
        return false;
    if (m_mode == Mode::None && !edit())
        return false;
    m_buffer.values[size_t(f)] = value;
    m_bufferTouched = true;
    m_fieldSet[size_t(f)] = true;
    if (inBatch())
        m_currentHeld = true;
    else
        emit pendingChanged();
    return true;
}

bool RecordSet::addNew()
{
    if (!m_db)
        return false;
    m_buffer = Row{};
    m_otherColumns = {};
    m_bufferTouched = false;
    m_fieldSet.fill(false);
    m_mode = Mode::AddNew;
    notifyCurrent();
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
    m_readTouban = m_buffer.values[0];
    m_bufferTouched = false;
    m_fieldSet.fill(false);
    m_mode = Mode::Edit;
    return true;
}

bool RecordSet::setOtherColumns(OtherColumns columns)
{
    if (m_mode != Mode::AddNew || columns.names.size() != qsizetype(columns.values.size()))
        return false;
    m_otherColumns = std::move(columns);
    return true;
}

void RecordSet::cancelUpdate()
{
    if (m_mode == Mode::None)
        return;
    m_otherColumns = {};
    m_mode = Mode::None;
    m_bufferTouched = false;
    notifyCurrent();
}

bool RecordSet::store()
{
    if (m_mode == Mode::None)
        return false;
    if (!m_db) {
        setFailure(0);
        return false;
    }
    waitForLocksAgain();
    if (batchBroken() || !storePending())
        return false;
    notifyCurrent();
    return true;
}

void RecordSet::setRowGone()
{
    m_errorCode = 0;
    m_errorMessage.clear();
    m_rowGone = true;
    m_shapeFault = FailureReason::None;
}

bool RecordSet::storePending()
{
    const bool adding = m_mode == Mode::AddNew;
    // An edit writes only the fields that were set, so that changes another data control made
    // to the row's other fields since this one read it are kept.
    unsigned mask = 0;
    for (int f = 0; f < kRacerFieldCount; ++f) {
        if (adding || m_fieldSet[size_t(f)])
            mask |= 1u << f;
    }
    if (!adding && mask == 0) {
        m_mode = Mode::None;
        m_bufferTouched = false;
        return true;
    }
    // A new row that carries other programs' columns has a statement of its own, made for it.
    const bool plain = adding && m_otherColumns.names.isEmpty() && plainInsertReadable();
    Prepared ownInsert;
    sqlite3_stmt* stmt = nullptr;
    if (adding && !m_otherColumns.names.isEmpty()) {
        QByteArray sql = "INSERT INTO Sensyu (" + columnList();
        for (const QByteArray& name : std::as_const(m_otherColumns.names))
            sql += ", " + quoted(name);
        sql += ") VALUES (?" + QByteArray(", ?").repeated(kRacerFieldCount + int(m_otherColumns.names.size()) - 1) +
               ") RETURNING Id, " + columnList();
        sqlite3_stmt* prepared = nullptr;
        sqlite3_prepare_v2(m_db, sql.constData(), int(sql.size()), &prepared, nullptr);
        ownInsert.reset(prepared);
        stmt = prepared;
    } else if (plain) {
        stmt = statement(Insert);
    } else {
        stmt = adding ? statement(InsertReturning) : updateStatement(mask);
    }
    if (!stmt) {
        setFailure();
        return false;
    }
    StatementUse use(stmt);
    int index = 0;
    for (int f = 0; f < kRacerFieldCount; ++f) {
        if (mask & (1u << f))
            bindValue(stmt, ++index, f, m_buffer.values[size_t(f)]);
    }
    if (ownInsert) {
        for (const QVariant& value : m_otherColumns.values)
            bindExact(stmt, ++index, value);
    }
    if (!adding) {
        sqlite3_bind_int64(stmt, ++index, m_buffer.id);
        bindValue(stmt, ++index, 0, m_readTouban);
    }
    Row stored;
    int rc = sqlite3_step(stmt);
    if (plain) {
        // A plain insert; the row is then read back by its rowid, as the table holds it.
        if (rc != SQLITE_DONE) {
            setFailure();
            return false;
        }
        if (!readInserted(stored))
            return false;
        return keepStored(std::move(stored), adding);
    }
    // The statement returns the row as the table holds it, converted to its column types.
    if (rc != SQLITE_ROW) {
        if (rc == SQLITE_DONE) {
            setRowGone();
        } else {
            setFailure();
        }
        return false;
    }
    stored.id = sqlite3_column_int64(stmt, 0);
    readValues(stmt, stored.values);
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        m_readVersion = -1; // the file may hold what the rows held do not
        setFailure();
        return false;
    }
    return keepStored(std::move(stored), adding);
}

// A plain INSERT is used inside this connection's write transaction, once the shape of Sensyu
// has been found good in it, on an ordinary rowid table whose rowid no column of its own hides:
// the new row is then read back by its rowid, which costs less than RETURNING. Anything else
// (WITHOUT ROWID, a view, a virtual table, a batch that checked no shape) uses RETURNING.
bool RecordSet::plainInsertReadable() const
{
    return m_shapeHeld && m_rowidReadable && m_inTransaction && !sqlite3_get_autocommit(m_db);
}

namespace {

bool isOrdinaryRowidTable(sqlite3* db)
{
    sqlite3_stmt* raw = nullptr;
    const int rc = sqlite3_prepare_v2(db,
                                      "SELECT 1 FROM pragma_table_list('Sensyu') WHERE schema = 'main' AND type = "
                                      "'table' AND NOT wr AND NOT EXISTS (SELECT 1 FROM pragma_table_info('Sensyu') "
                                      "WHERE name = '_rowid_' COLLATE NOCASE)",
                                      -1, &raw, nullptr);
    const bool found = rc == SQLITE_OK && sqlite3_step(raw) == SQLITE_ROW;
    sqlite3_finalize(raw);
    return found;
}

} // namespace

// Reads the row that the last plain INSERT stored. A row that is not there (a trigger took it)
// is held as it was given, and the rows are read afresh before they are trusted again.
bool RecordSet::readInserted(Row& stored)
{
    const qint64 rowid = sqlite3_last_insert_rowid(m_db);
    sqlite3_stmt* stmt = statement(SelectByRowid);
    if (!stmt) {
        m_readVersion = -1;
        setFailure();
        return false;
    }
    StatementUse use(stmt);
    sqlite3_bind_int64(stmt, 1, rowid);
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        stored.id = sqlite3_column_int64(stmt, 0);
        readValues(stmt, stored.values);
        return true;
    }
    m_readVersion = -1;
    if (rc != SQLITE_DONE) {
        setFailure();
        return false;
    }
    stored.id = rowid;
    stored.values = m_buffer.values;
    return true;
}

// Takes a stored row into the rows held: a new row at the end, becoming current; an edited row
// in its place.
bool RecordSet::keepStored(Row stored, bool adding)
{
    m_mode = Mode::None;
    m_bufferTouched = false;
    m_otherColumns = {};
    if (adding) {
        const int row = rowCount();
        if (inBatch())
            beginReset();
        else
            emit rowAboutToBeInserted(row);
        m_rows.push_back(std::move(stored));
        m_pos = row; // the stored new row becomes current
        m_currentDeleted = false;
        if (!inBatch()) {
            emit rowInserted(row);
            emit rowsChanged();
        }
    } else {
        if (inBatch())
            beginReset();
        m_rows[size_t(m_pos)] = std::move(stored);
        if (!inBatch()) {
            emit rowUpdated(m_pos);
            emit rowsChanged();
        }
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
    waitForLocksAgain();
    m_mode = Mode::None;
    sqlite3_stmt* stmt = statement(Delete);
    if (!stmt) {
        setFailure();
        return false;
    }
    {
        StatementUse use(stmt);
        const Row& read = m_rows[size_t(m_pos)];
        sqlite3_bind_int64(stmt, 1, read.id);
        bindValue(stmt, 2, 0, read.values[0]);
        if (sqlite3_step(stmt) != SQLITE_DONE) {
            setFailure();
            return false;
        }
        if (sqlite3_changes(m_db) == 0) {
            setRowGone();
            return false;
        }
    }
    const int row = m_pos;
    if (inBatch())
        beginReset();
    else
        emit rowAboutToBeRemoved(row);
    m_rows.erase(m_rows.begin() + row);
    m_currentDeleted = true;
    if (!inBatch()) {
        emit rowRemoved(row);
        emit rowsChanged();
    }
    notifyCurrent();
    return true;
}

bool RecordSet::deleteAllHeld()
{
    if (!m_db || !batchActive() || batchBroken() || isPending() || !rowsMatchTheFile())
        return false;
    if (!exec("DELETE FROM Sensyu"))
        return false;
    if (sqlite3_changes64(m_db) != sqlite3_int64(m_rows.size())) {
        // Cannot be while no other connection wrote; the rows held no longer tell the file.
        m_readVersion = -1;
        setFailure(0);
        m_batchFailed = true;
        return false;
    }
    beginReset();
    m_rows.clear();
    m_pos = 0;
    m_currentDeleted = false;
    notifyCurrent();
    return true;
}

bool RecordSet::seek(float touban)
{
    if (!leaveRow())
        return false;
    m_noMatch = true;
    for (int i = 0; i < rowCount(); ++i) {
        const QVariant& v = m_rows[size_t(i)].values[0];
        if (v.isValid() && !v.isNull() && float(v.toDouble()) == touban) {
            m_noMatch = false;
            m_pos = i;
            m_currentDeleted = false;
            notifyCurrent();
            return true;
        }
    }
    return false;
}

void RecordSet::beginBatch()
{
    if (m_batchDepth++ > 0 || !m_db)
        return;
    waitForLocksAgain();
    m_batchFailed = false;
    // No transaction on a file without the table: even an empty one would turn a zero-byte file
    // into a database of one page. A schema that cannot be read leaves the batch inactive too.
    bool present = false;
    const int rc = readTableState(present);
    if (rc != SQLITE_OK) {
        setFailure(rc);
        noteLockWaitedOut();
        return;
    }
    if (!present) {
        setFailure(0);
        return;
    }
    m_shapeHeld = false;
    m_inTransaction = exec("BEGIN IMMEDIATE");
    if (!m_inTransaction)
        noteLockWaitedOut();
}

// The last failure was another program's lock, waited out for the whole busy timeout: until the
// next step of the user's own (a store, a delete, a batch, an open) or a reread that reads the
// rows, the record set tries the file once and does not wait for it again. So the reading and
// telling that follow a refused batch cost no second wait.
void RecordSet::noteLockWaitedOut()
{
    if ((m_errorCode & 0xff) == SQLITE_BUSY)
        m_lockWaitedOut = true;
}

int RecordSet::readTableState(bool& present) const
{
    present = false;
    sqlite3_stmt* raw = nullptr;
    const int prepared = sqlite3_prepare_v2(
        m_db, "SELECT 1 FROM sqlite_master WHERE type IN ('table', 'view') AND name = 'Sensyu' COLLATE NOCASE", -1,
        &raw, nullptr);
    const Prepared stmt(raw);
    if (prepared != SQLITE_OK)
        return sqlite3_extended_errcode(m_db);
    const int rc = sqlite3_step(stmt.get());
    if (rc == SQLITE_ROW) {
        present = true;
        return SQLITE_OK;
    }
    return rc == SQLITE_DONE ? SQLITE_OK : sqlite3_extended_errcode(m_db);
}

FailureReason RecordSet::tableFault() const
{
    if (!m_db)
        return FailureReason::Missing;
    bool present = false;
    const int rc = readTableState(present);
    if (rc != SQLITE_OK)
        return reasonFromSqlite(rc);
    return present ? FailureReason::None : FailureReason::NoTable;
}

// SQLite's schema cookie, which every change of the schema (and a backup into the file) moves on;
// -1 when it cannot be read.
int RecordSet::schemaCookie() const
{
    sqlite3_stmt* raw = nullptr;
    sqlite3_prepare_v2(m_db, "PRAGMA schema_version", -1, &raw, nullptr);
    const Prepared stmt(raw);
    return raw && sqlite3_step(raw) == SQLITE_ROW ? sqlite3_column_int(raw, 0) : -1;
}

bool RecordSet::checkShape()
{
    // The whole check reads the table's columns and indexes; a schema that has not changed since
    // it was found good needs no second look.
    const int cookie = m_db ? schemaCookie() : -1;
    if (cookie >= 0 && cookie == m_goodShapeCookie) {
        m_shapeHeld = m_shapeHeld || batchActive();
        return true;
    }
    const FailureReason fault = sensyuShapeFault(m_db);
    if (fault == FailureReason::None) {
        m_goodShapeCookie = cookie;
        m_rowidReadable = isOrdinaryRowidTable(m_db) && statement(SelectByRowid);
        m_shapeHeld = batchActive();
        return true;
    }
    m_errorCode = 0;
    m_errorMessage.clear();
    m_rowGone = false;
    m_shapeFault = fault;
    return false;
}

std::optional<std::vector<RecordSet::OtherColumns>> RecordSet::otherColumns()
{
    if (!m_db)
        return std::nullopt;
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(m_db, "SELECT * FROM Sensyu ORDER BY Id", -1, &raw, nullptr) != SQLITE_OK) {
        sqlite3_finalize(raw);
        setFailure();
        return std::nullopt;
    }
    const Prepared stmt(raw);
    std::vector<int> columns;
    QByteArrayList names;
    int idColumn = -1;
    for (int c = 0; c < sqlite3_column_count(raw); ++c) {
        const QByteArray name = sqlite3_column_name(raw, c);
        if (name.compare("Id", Qt::CaseInsensitive) == 0)
            idColumn = c;
        else if (racerFieldIndex(QString::fromUtf8(name)) < 0) {
            columns.push_back(c);
            names << name;
        }
    }
    std::vector<OtherColumns> result;
    if (columns.empty())
        return result;
    if (idColumn < 0) {
        setFailure(0);
        return std::nullopt;
    }
    // The file's rows by Id, matched to the rows held (both in the order of Id).
    result.resize(m_rows.size(), OtherColumns{names, {}});
    size_t held = 0;
    int rc;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        const qint64 id = sqlite3_column_int64(raw, idColumn);
        while (held < m_rows.size() && m_rows[held].id < id)
            ++held;
        if (held == m_rows.size() || m_rows[held].id != id)
            continue;
        for (int c : columns)
            result[held].values.push_back(columnValue(raw, c));
    }
    if (rc != SQLITE_DONE) {
        setFailure();
        return std::nullopt;
    }
    for (size_t r = 0; r < result.size(); ++r) {
        if (result[r].values.size() != columns.size()) {
            setFailure(0);
            return std::nullopt;
        }
    }
    return result;
}

// A failure other than a refused row, or SQLite's own rollback of the transaction (a full disk),
// ends the batch: nothing more is stored, and the end undoes what was. A batch whose transaction
// never began stores nothing at all.
bool RecordSet::batchBroken() const
{
    if (inBatch() && !m_inTransaction)
        return true;
    return m_inTransaction && (m_batchFailed || sqlite3_get_autocommit(m_db));
}

void RecordSet::abandonBatch()
{
    if (m_inTransaction)
        m_batchFailed = true;
}

bool RecordSet::commitBatch()
{
    if (m_batchDepth == 0)
        return true;
    if (m_batchDepth > 1) {
        --m_batchDepth;
        return !batchBroken();
    }
    bool ok = m_inTransaction;
    if (m_inTransaction) {
        const bool broken = batchBroken();
        m_inTransaction = false;
        const bool committed = !broken && exec("COMMIT");
        if (!committed && !broken)
            noteLockWaitedOut();
        if (!committed) {
            // The stores did not reach the file: undo them and show the table as it is. The
            // failure that broke the batch stays the one reported.
            ok = false;
            const int code = m_errorCode;
            const QString message = m_errorMessage;
            const bool gone = m_rowGone;
            const FailureReason shape = m_shapeFault;
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
            beginReset();
            readRows();
            m_errorCode = code;
            m_errorMessage = message;
            m_rowGone = gone;
            m_shapeFault = shape;
        }
    }
    m_batchDepth = 0;
    m_shapeHeld = false;
    sendHeldSignals();
    return ok;
}
