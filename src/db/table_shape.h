#pragma once

#include "common/failure_reason.h"

struct sqlite3;

// Whether the table Sensyu of an open database has the shape that the program works on: an
// INTEGER PRIMARY KEY Id, the eleven racer fields with the program's column types (Touban integer
// and NOT NULL, Namae text, the nine others real), a uniqueness on Touban alone, and no column of
// its own that a new row cannot leave empty. Columns of other programs are allowed otherwise.
// None when it has; NoTable or WrongShape when not; the reason of SQLite's failure when the
// schema cannot be read (InUse while another program holds the file).
FailureReason sensyuShapeFault(sqlite3* db);
