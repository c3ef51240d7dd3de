#pragma once

#include "common/failure_reason.h"

struct sqlite3;

// Whether the table Sensyu of an open database has the shape that the program works on, so that
// its own INSERT (the eleven racer fields, Id left to the rowid) stores every row it makes: an
// ordinary rowid table (no view, no virtual table, not WITHOUT ROWID) whose Id is the rowid
// itself (INTEGER PRIMARY KEY, not DESC), the eleven racer fields with the program's column types
// (Touban integer and NOT NULL, Namae text, the nine others real, all ten of them nullable), a
// whole uniqueness on Touban alone and no other that two racers could break, and no column of
// its own that a new row cannot leave empty. Columns of other programs are allowed otherwise.
// None when it has; NoTable or WrongShape when not; the reason of SQLite's failure when the
// schema cannot be read (InUse while another program holds the file).
FailureReason sensyuShapeFault(sqlite3* db);
