#include "racers/racer_table.h"

#include "common/leading_number.h"
#include "db/record_set.h"

#include <QFileInfo>

#include <sqlite3.h>

bool emptyRacerTable(RecordSet& recordSet)
{
    if (recordSet.isPending())
        recordSet.cancelUpdate();
    // Rows read afresh under the write lock go in one statement.
    if (recordSet.deleteAllHeld())
        return true;
    recordSet.moveFirst();
    // Each pass removes a row or fails; a failing delete still moves on, so the loop ends.
    bool all = true;
    int guard = recordSet.rowCount() + 1;
    while (!recordSet.isEof() && guard-- > 0) {
        all = recordSet.deleteCurrent() && all;
        recordSet.moveNext();
    }
    return all && recordSet.rowCount() == 0;
}

namespace {

// SQLite names a column in its words as "<table>.<column>".
bool namesTouban(QStringView column)
{
    return column.compare(u"Sensyu.Touban", Qt::CaseInsensitive) == 0;
}

// SQLite's words are the prefix followed by Touban alone, not with another column.
bool namesToubanAfter(const QString& said, QLatin1StringView prefix)
{
    return said.startsWith(prefix) && namesTouban(QStringView(said).sliced(prefix.size()));
}

} // namespace

Refusal lastRefusal(const RecordSet& recordSet)
{
    const QString said = recordSet.lastErrorMessage();
    switch (recordSet.lastErrorCode()) {
    case SQLITE_CONSTRAINT_UNIQUE:
        // The columns of the index that refused, all of them.
        return namesToubanAfter(said, QLatin1StringView("UNIQUE constraint failed: ")) ? Refusal::RepeatedTouban
                                                                                       : Refusal::Other;
    case SQLITE_CONSTRAINT_NOTNULL:
        return namesToubanAfter(said, QLatin1StringView("NOT NULL constraint failed: ")) ? Refusal::NoTouban
                                                                                         : Refusal::Other;
    case SQLITE_CONSTRAINT_DATATYPE: {
        // "cannot store TEXT value in INTEGER column Sensyu.Touban"
        const QLatin1StringView column(" column ");
        const qsizetype at = said.lastIndexOf(column);
        return said.startsWith(QLatin1StringView("cannot store ")) && at > 0 &&
                       namesTouban(QStringView(said).sliced(at + column.size()))
                   ? Refusal::NoTouban
                   : Refusal::Other;
    }
    default:
        return Refusal::Other;
    }
}

const QString& racerFieldName(int f)
{
    static const std::array<QString, kRacerFieldCount> names = [] {
        std::array<QString, kRacerFieldCount> n;
        for (int i = 0; i < kRacerFieldCount; ++i)
            n[size_t(i)] = QString::fromLatin1(kRacerFields[size_t(i)]);
        return n;
    }();
    return names[size_t(f)];
}

QString repeatedTouban(const RecordSet& recordSet)
{
    if (!recordSet.hasCurrent())
        return {};
    const QString typed = recordSet.displayText(u"Touban").trimmed();
    if (typed.isEmpty())
        return {};
    const double number = leadingNumber(typed);
    const int self = recordSet.mode() == RecordSet::Mode::AddNew ? -1 : recordSet.position();
    for (int row = 0; row < recordSet.rowCount(); ++row) {
        const QString held = recordSet.displayTextAt(row, 0);
        if (row != self && !held.isEmpty() && leadingNumber(held) == number)
            return held;
    }
    return {};
}

bool rereadKeepingRow(RecordSet& recordSet)
{
    if (recordSet.isPending() || !recordSet.isOpen())
        return false;
    const int position = recordSet.position();
    const QString touban = recordSet.hasCurrent() ? recordSet.displayText(u"Touban") : QString();
    if (!recordSet.reread())
        return false;
    if (position < 0)
        return true; // the current row was deleted: the first row is current, as after a delete
    int row = -1;
    for (int r = 0; !touban.isEmpty() && r < recordSet.rowCount(); ++r) {
        if (recordSet.displayTextAt(r, 0) == touban) {
            row = r;
            break;
        }
    }
    if (row < 0)
        row = qMin(position, recordSet.rowCount());
    recordSet.moveTo(row);
    return true;
}

FailureReason tableFailureReason(const RecordSet& recordSet)
{
    if (recordSet.rowGone())
        return FailureReason::RowGone;
    if (recordSet.shapeFault() != FailureReason::None)
        return recordSet.shapeFault();
    const FailureReason said = reasonFromSqlite(recordSet.lastErrorCode());
    if (!recordSet.isOpen())
        return QFileInfo::exists(recordSet.databasePath()) && said != FailureReason::None ? said
                                                                                          : FailureReason::Missing;
    // The file is open, so a file SQLite cannot open now is its journal: the folder takes no
    // new file (read-only or immutable), or is gone with the file.
    if ((recordSet.lastErrorCode() & 0xff) == SQLITE_CANTOPEN)
        return QFileInfo::exists(recordSet.databasePath()) ? FailureReason::FolderNotWritable : FailureReason::Missing;
    // A file held by another program cannot show whether it holds the table either.
    if (said == FailureReason::NotADatabase || said == FailureReason::InUse)
        return said;
    // No table, or why the schema cannot be read now: a lock is told as in use, never as no table.
    const FailureReason table = recordSet.tableFault();
    if (table != FailureReason::None)
        return table;
    return said == FailureReason::None ? FailureReason::Other : said;
}

QString tableFailureText(const RecordSet& recordSet)
{
    const FailureReason reason = tableFailureReason(recordSet);
    if (reason == FailureReason::Other && (recordSet.lastErrorCode() & 0xff) == SQLITE_CONSTRAINT &&
        !recordSet.lastErrorMessage().isEmpty())
        return QStringLiteral("[Sensyu]の表が変更を受け付けません（%1）").arg(recordSet.lastErrorMessage());
    return reasonText(reason);
}
