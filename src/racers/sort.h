#pragma once

#include "db/record_set.h"

#include <QVariant>

// The leading number of a value's displayed text (RecordSet::displayTextOf): what the sort
// writes back for a number field. Empty gives 0.
double displayedNumber(const QVariant& value);

// Puts the table in ascending order of Touban: stores a pending row, reads every row of the file,
// orders them by the registration number as single precision (rows of equal keys keep their
// order), empties the table and adds them back in order, all in one transaction. Each row
// goes back through its displayed texts: Touban and the nine numbers as the leading numbers of
// their texts (an empty text gives 0), Namae as its text; rows whose registration number reads as
// 0 (empty, blanks, no leading number) are dropped. Every other row is kept, however many there
// are, with the columns of other programs as they were. False, with the table untouched, when a
// pending row is refused (it stays pending), the file cannot be written, Sensyu is of another
// shape than the program works on, or the table refuses a delete or one of the rows written back
// (tableFailureReason and tableFailureText then tell which). Within an enclosing batch a refusal
// gives that batch up too.
bool sortRacers(RecordSet& recordSet);
