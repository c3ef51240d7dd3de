#pragma once

#include "db/record_set.h"

#include <QString>
#include <QVariant>

#include <array>
#include <vector>

// One racer row as the main screen's boxes show it: eleven texts in record order.
using RacerTexts = std::array<QString, kRacerFieldCount>;

// The leading number of a value's displayed text (RecordSet::displayTextOf): what the sort
// writes back for a number field. Empty gives 0.
double displayedNumber(const QVariant& value);

// Orders rows by the leading number of their registration text, as single precision; rows with
// equal keys keep their order.
void orderByTouban(std::vector<RacerTexts>& rows);

// Puts the table in ascending order of Touban: stores a pending row, reads every row of the file,
// orders them, empties the table and adds them back in order, all in one transaction. Each row
// goes back through its displayed texts: Touban and the nine numbers as the leading numbers of
// their texts (an empty text gives 0), Namae as its text; rows whose registration number reads as
// 0 (empty, blanks, no leading number) are dropped. Every other row is kept, however many there
// are, with the columns of other programs as they were. False, with the table untouched, when a
// pending row is refused (it stays pending), the file cannot be written, or Sensyu is of another
// shape than the program works on (tableFailureReason then tells which).
bool sortRacers(RecordSet& recordSet);
