#pragma once

#include "common/failure_reason.h"
#include "db/racer_fields.h"

#include <QByteArrayList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <array>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// A record set on the table Sensyu of one database file, with its own connection and a current
// row. It holds the rows as last read, in the order in which they were stored.
//
// Moving off a new or edited row stores it first; when the table refuses that row the move does
// not happen, the row stays pending and the move reports false. A refused store writes nothing.
//
// Inside a batch the change signals are held back and sent once when the batch ends: the rows as
// a reset (rowsAboutToBeReset when the first row changes, rowsReset at the end), then rowsChanged
// and currentChanged. Outside a batch each change is announced on its own.
class RecordSet : public QObject {
    Q_OBJECT
public:
    enum class Mode { None, Edit, AddNew };
    // Columns of a row that are none of the program's (neither Id nor a racer field): another
    // program's own, with their values as the file holds them.
    struct OtherColumns {
        QByteArrayList names;
        std::vector<QVariant> values;
    };

    explicit RecordSet(QObject* parent = nullptr);
    ~RecordSet() override;

    // How long every connection of every record set waits for another program's lock before a
    // step fails as busy; read at each wait, so a change holds for connections already open.
    static constexpr int kDefaultBusyTimeoutMs = 2000;
    static void setBusyTimeout(int ms);
    static int busyTimeout();
    // How many times this record set has begun to wait for another program's lock.
    int lockWaits() const { return m_lockWaits; }

    // Opens an existing file (never creates one), shared, and reads the table; the first row
    // becomes current. False when the file is missing, is no database or lacks Sensyu.
    bool open(const QString& databasePath);
    void close();
    bool isOpen() const { return m_db != nullptr; }
    QString databasePath() const { return m_path; }

    // Reads the table again from the file (also reopening a connection that failed to open);
    // a pending row is dropped and the first row becomes current.
    bool reread();
    // The rows held are the table as the last read found it. False when that read failed (or
    // none was made): then holding no rows does not mean that the table is empty.
    bool rowsRead() const { return m_rowsRead; }
    // The rows held are what a read of the file would give now: they were read in this
    // connection's write transaction, kept by its own stores, and no other connection has
    // written since. False whenever that is not known.
    bool rowsMatchTheFile();

    bool moveFirst();
    bool moveNext();
    bool movePrevious(); // stops at the first row
    bool moveLast();
    bool moveTo(int row);

    // True when no row is current after the last one; true at once on an empty table.
    bool isEof() const;
    // A row is current: a stored row, or a new row not yet stored.
    bool hasCurrent() const;
    int rowCount() const { return int(m_rows.size()); }
    // Index of the current stored row; rowCount() at the end; -1 when none.
    int position() const;

    QVariant field(QStringView name) const;
    QString displayText(QStringView name) const;
    QVariant valueAt(int row, int field) const;
    QString displayTextAt(int row, int field) const;
    static QString displayTextOf(const QVariant& value);

    // Sets a field of the current row; begins an edit when none is pending. False when no row is
    // current or the name is no field.
    bool setField(QStringView name, const QVariant& value);
    // The same by the field's index in record order (0 Touban .. 10 Boat).
    bool setFieldAt(int field, const QVariant& value);
    bool addNew(); // drops a pending row and starts a blank new one
    // Gives the pending new row values for other programs' columns, which its store writes exactly
    // as given (a blob stays a blob, a text a text). False when no new row is pending. A store, a
    // cancel and the next addNew drop them.
    bool setOtherColumns(OtherColumns columns);
    bool edit();
    bool store();
    void cancelUpdate();
    Mode mode() const { return m_mode; }
    bool isPending() const { return m_mode != Mode::None; }

    bool deleteCurrent();
    // Deletes every row held in one statement, when the rows held are all the file holds: they
    // were read in this batch's transaction and no other connection has written since. False,
    // with nothing deleted, otherwise (then delete them one by one); false too when the delete
    // fails, with the failure as lastErrorCode().
    bool deleteAllHeld();

    // Makes the row whose Touban equals the number (compared as single precision) current.
    bool seek(float touban);
    bool noMatch() const { return m_noMatch; }

    // Groups the stores that follow into one transaction (BEGIN IMMEDIATE, after the busy
    // timeout); nests. When the transaction cannot begin (another program holds the file, the
    // schema cannot be read, the file holds no Sensyu) the batch is not active: every store and
    // delete within it is refused, so that nothing reaches the file row by row, and the failure
    // is lastErrorCode(). A batch refused for another program's lock (or whose commit was) has
    // waited once: until the next store, delete, batch or open, or a reread that reads the rows,
    // the record set tries the file once and does not wait again.
    void beginBatch();
    // Gives the batch up: nothing more is stored in it, and its end undoes what was, keeping the
    // last failure as the one reported. For a change of the whole table that a refused row spoils.
    void abandonBatch();
    // Ends the batch. False when its transaction did not begin or did not commit (then what was
    // stored in it is undone and the rows are read again); the failure stays lastErrorCode().
    bool commitBatch();
    // A batch is open and its transaction has begun, so the stores within it can reach the file
    // (false when the file is held by another program or cannot be written).
    bool batchActive() const { return m_batchDepth > 0 && m_inTransaction; }
    // Whether the file holds the table Sensyu, as its schema reads now: None when it does (a view
    // of that name counts, for the shape check to refuse), NoTable when it does not, Missing when
    // no file is open, and the reason of SQLite's failure when the schema cannot be read (InUse
    // while another program holds the file), never NoTable then.
    FailureReason tableFault() const;
    // Checks that Sensyu has the shape the program works on (sensyuShapeFault). False when not:
    // shapeFault() then tells why. A shape found good holds while the schema is unchanged; within
    // an active batch the write lock keeps it so until the batch ends.
    bool checkShape();
    // The fault that the last failed checkShape found; None after any later failure of another kind.
    FailureReason shapeFault() const { return m_shapeFault; }
    // For every row held, in order, the columns of the file's row that are none of the program's.
    // Empty when the table has no such column; no result when the rows cannot be read.
    std::optional<std::vector<OtherColumns>> otherColumns();

    // SQLite's extended result code of the last failure that SQLite reported (SQLITE_BUSY,
    // SQLITE_READONLY, SQLITE_FULL, ...); 0 when the last failure was none of SQLite's.
    int lastErrorCode() const { return m_errorCode; }
    // SQLite's own words for that failure ("UNIQUE constraint failed: Sensyu.Touban"); empty when
    // the last failure was none of SQLite's.
    QString lastErrorMessage() const { return m_errorMessage; }
    // The last refused store or delete found the row it had read gone from the file, or holding
    // another racer's number (another data control or program deleted it and stored a new one).
    bool rowGone() const { return m_rowGone; }

signals:
    // The current row, or what it holds, changed: bound views show it again.
    void currentChanged();
    // The rows held changed (a store, a delete, a re-read); sent after the finer signals below.
    void rowsChanged();
    // A field of the pending row was set.
    void pendingChanged();
    // A wait for another program's lock on the file begins (sent from inside the wait).
    void lockWaitStarted();

    // For item models, which must hear of a change before it happens. Every about-to signal is
    // followed by its counterpart, with the rows held unchanged in between.
    void rowsAboutToBeReset();
    void rowsReset();
    void rowAboutToBeInserted(int row);
    void rowInserted(int row);
    void rowAboutToBeRemoved(int row);
    void rowRemoved(int row);
    void rowUpdated(int row); // a stored row's values changed in place

private:
    struct Finalizer {
        void operator()(sqlite3_stmt* stmt) const;
    };
    using Prepared = std::unique_ptr<sqlite3_stmt, Finalizer>;
    enum Query { SelectAll, Insert, InsertReturning, SelectByRowid, Delete, DataVersion, QueryCount };
    struct Row {
        qint64 id = 0;
        std::array<QVariant, kRacerFieldCount> values;
    };

    bool readRows();
    bool rowsAsRead() const;
    qint64 dataVersion();
    bool storePending();
    bool plainInsertReadable() const;
    bool readInserted(Row& stored);
    bool keepStored(Row stored, bool adding);
    bool exec(const char* sql);
    bool leaveRow(); // stores a pending row before a move
    bool batchBroken() const;
    void setFailure(); // SQLite's last failure on the connection
    void setFailure(int code);
    void setRowGone();
    int readTableState(bool& present) const; // SQLite's result code of the schema read
    int schemaCookie() const;
    sqlite3_stmt* statement(Query query);
    sqlite3_stmt* updateStatement(unsigned fieldMask);
    void finalizeStatements();
    void closeConnection();
    void closeHandle();
    static int busyHandler(void* self, int count);
    void noteLockWaitedOut();
    void waitForLocksAgain();

    // Change announcements, held back inside a batch.
    bool inBatch() const { return m_batchDepth > 0; }
    void beginReset();
    void endReset();
    void notifyCurrent();
    void sendHeldSignals();

    sqlite3* m_db = nullptr;
    // Statements prepared once per connection and reused; updates by the set of fields they write.
    std::array<Prepared, QueryCount> m_statements;
    std::vector<std::pair<unsigned, Prepared>> m_updates;
    QString m_path;
    std::deque<Row> m_rows; // a deque: emptying the table deletes from the front
    bool m_rowsRead = false;
    // PRAGMA data_version when the rows were read in this connection's own write transaction, on
    // a table whose rows only this connection's stores change; -1 when unknown. While it stays
    // the same no other connection has committed, and the rows held, kept up to date by every
    // store and delete, are what a fresh read would give.
    qint64 m_readVersion = -1;
    int m_pos = 0;
    bool m_currentDeleted = false;
    Mode m_mode = Mode::None;
    Row m_buffer;
    QVariant m_readTouban; // the number of the edited row as it was read
    bool m_bufferTouched = false;
    std::array<bool, kRacerFieldCount> m_fieldSet{}; // fields set since the edit began
    bool m_noMatch = false;
    int m_batchDepth = 0;
    bool m_inTransaction = false;
    bool m_resetHeld = false;   // a batch changed the rows: rowsReset is due at its end
    bool m_currentHeld = false; // a batch moved or changed the current row
    bool m_batchFailed = false;
    int m_errorCode = 0;
    QString m_errorMessage;
    bool m_rowGone = false;
    FailureReason m_shapeFault = FailureReason::None;
    int m_goodShapeCookie = -1; // the schema cookie under which the shape was last found good
    // Whether a new row can be stored by a plain INSERT and read back by its rowid (Sensyu is an
    // ordinary rowid table), found with the shape under m_goodShapeCookie.
    bool m_rowidReadable = false;
    // The shape was found good inside the write transaction now open, so the schema stays as it was.
    bool m_shapeHeld = false;
    OtherColumns m_otherColumns; // of the pending new row
    int m_lockWaits = 0;
    // A lock was just waited out in vain: the steps that follow try once, without a second wait.
    bool m_lockWaitedOut = false;
};
