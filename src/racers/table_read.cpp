/*
 * Builds the notices shown when the racer table cannot be read, and rereads the table without
 * losing the rows held. Both tableUnreadText and the two-argument tableNotReadText go through the
 * three-argument tableNotReadText. rereadKeepingRows decides whether a read may happen at all.
 */
#include "racers/table_read.h"

#include "common/paths.h"
#include "db/record_set.h"
#include "racers/racer_table.h"

QString tableNotReadText(const RecordSet& recordSet, const QString& what, FailureReason reason)
{
    return QStringLiteral("[Ban.mdb]を読めないため、%1（%2）：%3")
        .arg(what, Paths::shown(recordSet.databasePath()), reasonText(reason));
}

QString tableNotReadText(const RecordSet& recordSet, const QString& what)
{
    // The reason is whatever tableFailureReason gives for the record set's last failure.
    return tableNotReadText(recordSet, what, tableFailureReason(recordSet));
}

QString tryAgainText(FailureReason reason, const QString& step)
{
    // Only InUse asks for the holding program to be closed; every other reason, None included,
    // asks for the file to be mended.
    const QString first = reason == FailureReason::InUse ? QStringLiteral("そのプログラムを閉じてから、")
                                                         : QStringLiteral("[Ban.mdb]を直してから、");
    return first + step;
}

QString tableUnreadText(const RecordSet& recordSet, FailureReason reason, const QString& step)
{
    // With rows held, the notice says the earlier rows are shown and carries no retry step.
    if (recordSet.rowCount() > 0)
        return tableNotReadText(recordSet, QStringLiteral("読み直せませんでした。前に読んだ選手を表示しています"),
                                reason);
    return tableNotReadText(recordSet, QStringLiteral("選手を表示できません"), reason) + QStringLiteral("。") +
           tryAgainText(reason, step);
}

FailureReason rereadKeepingRows(RecordSet& recordSet)
{
    // A row being typed into blocks the read entirely; the answer only reports whether rows were
    // read before.
    if (recordSet.isPending())
        return recordSet.rowsRead() ? FailureReason::None : tableFailureReason(recordSet);
    if (recordSet.isOpen() && recordSet.rowsRead() && recordSet.rowCount() > 0 && !recordSet.rowsMatchTheFile()) {
        // Asked of the schema first, so that a file that cannot be read leaves the rows held, and
        // a lock costs one wait, not two.
        const FailureReason fault = recordSet.tableFault();
        if (fault != FailureReason::None)
            return fault;
    }
    // Only an open record set rereads keeping its current row; a closed one goes through reread,
    // which opens the file.
    if (recordSet.isOpen())
        rereadKeepingRow(recordSet);
    else
        recordSet.reread(); // opens the file that could not be opened before
    return recordSet.rowsRead() ? FailureReason::None : tableFailureReason(recordSet);
}
