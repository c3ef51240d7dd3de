#pragma once

#include "db/record_set.h"

#include <QString>

#include <array>
#include <optional>
#include <vector>

// One racer row as the main screen's boxes show it: eleven texts in record order.
using RacerTexts = std::array<QString, kRacerFieldCount>;

// Reads every row of the table in order as its displayed texts, passing over rows whose
// registration number reads as 0 (empty, blanks, no leading number); positions, when given,
// receives the place of each row read among the rows held. A pending row is stored first; no
// result when the table refuses it (nothing has been read or changed then).
std::optional<std::vector<RacerTexts>> readRacerTexts(RecordSet& recordSet, std::vector<int>* positions = nullptr);

// Orders rows by the leading number of their registration text, as single precision; rows with
// equal keys keep their order.
void orderByTouban(std::vector<RacerTexts>& rows);

// Adds the rows back one by one: Touban and the nine numbers as the leading numbers of their
// texts (an empty text gives 0), Namae as its text, and row i with others[i] in the columns of
// other programs when others is given. A refused row is passed over.
void writeRacerTexts(RecordSet& recordSet, const std::vector<RacerTexts>& rows,
                     const std::vector<RecordSet::OtherColumns>& others = {});

// Puts the table in ascending order of Touban: stores a pending row, reads every row of the file
// through its displayed texts, orders them, empties the table and adds them back in order, all in
// one transaction. Every row is kept, however many there are, with the columns of other programs
// as they were. False, with the table untouched, when a pending row is refused (it stays
// pending), the file cannot be written, or Sensyu is of another shape than the program works on
// (tableFailureReason then tells which).
bool sortRacers(RecordSet& recordSet);
