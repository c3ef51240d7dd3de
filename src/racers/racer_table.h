#pragma once

#include "common/failure_reason.h"

class RecordSet;

// Deletes every row of Sensyu through a record set: first row, then delete and move on until the
// end. Every failing step is passed over; a table that cannot be read ends the loop at once.
void emptyRacerTable(RecordSet& recordSet);

#include <QString>

// The name of field f (0..10) in record order, as a QString for the record set's by-name calls.
const QString& racerFieldName(int f);

// Why the table could not be changed through a record set, after a failure: the file is missing or
// is no database, holds no table Sensyu, or what SQLite last reported (locked, read-only, full).
FailureReason tableFailureReason(const RecordSet& recordSet);
