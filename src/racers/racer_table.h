#pragma once

#include "common/failure_reason.h"

class RecordSet;

// Deletes every row of Sensyu through a record set: first row, then delete and move on until the
// end. Every failing step is passed over; a table that cannot be read ends the loop at once.
// True when every row held was deleted, false when a delete was refused (the refusal is the
// record set's last failure).
bool emptyRacerTable(RecordSet& recordSet);

// What SQLite said of the row the table last refused (the record set's last failure): the
// registration number is one that another row holds (UNIQUE on Touban alone), or is none (Touban
// left empty, or given a text that is no number); Other for every other refusal or failure.
enum class Refusal { RepeatedTouban, NoTouban, Other };
Refusal lastRefusal(const RecordSet& recordSet);

#include <QString>

// Reads the table again, so that rows another data control changed show as the file holds them,
// and keeps the current racer current (found again by its number, else at its place). A row
// being typed into (new or edited) is never dropped: then nothing is read and false returned.
bool rereadKeepingRow(RecordSet& recordSet);

// The registration number of the current row, new or edited, as the table would show it, when
// another stored row already holds that number (so the table refuses the row); empty otherwise.
QString repeatedTouban(const RecordSet& recordSet);

// The name of field f (0..10) in record order, as a QString for the record set's by-name calls.
const QString& racerFieldName(int f);

// Why the table could not be changed through a record set, after a failure: the file is missing or
// is no database, holds no table Sensyu or one of another shape, the row read is gone or holds
// another racer, or what SQLite last reported (locked, read-only, full, a folder that takes no
// journal). A file that another program holds is told as in use, also when its schema could not
// be read.
FailureReason tableFailureReason(const RecordSet& recordSet);
// The same in the words of the notices; when the table itself refused a change (a constraint of
// its own: a CHECK, a uniqueness, a trigger), that it refused, in SQLite's words.
QString tableFailureText(const RecordSet& recordSet);
