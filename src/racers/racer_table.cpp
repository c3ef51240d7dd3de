#include "racers/racer_table.h"

#include "db/record_set.h"

#include <QFileInfo>

#include <sqlite3.h>

void emptyRacerTable(RecordSet& recordSet)
{
    if (recordSet.isPending())
        recordSet.cancelUpdate();
    recordSet.moveFirst();
    // Each pass removes a row or fails; a failing delete still moves on, so the loop ends.
    int guard = recordSet.rowCount() + 1;
    while (!recordSet.isEof() && guard-- > 0) {
        recordSet.deleteCurrent();
        recordSet.moveNext();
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

FailureReason tableFailureReason(const RecordSet& recordSet)
{
    const FailureReason said = reasonFromSqlite(recordSet.lastErrorCode());
    if (!recordSet.isOpen())
        return QFileInfo::exists(recordSet.databasePath()) && said != FailureReason::None ? said
                                                                                          : FailureReason::Missing;
    if (said == FailureReason::NotADatabase)
        return said;
    if (!recordSet.hasTable())
        return FailureReason::NoTable;
    return said == FailureReason::None ? FailureReason::Other : said;
}
