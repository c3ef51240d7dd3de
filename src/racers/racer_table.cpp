#include "racers/racer_table.h"

#include "db/record_set.h"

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
