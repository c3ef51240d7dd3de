#pragma once

#include "common/state.h"

class RecordSet;

// The leading number of a field of the current record, written as text. False when there is no
// current record or the field has no value: such a step is passed over and writes nothing.
bool racerFieldNumber(const RecordSet& racers, const char* field, float& value);

// Builds columns 1 to 5 of the card table from the racer table in the rate format's fields:
// re-reads the table, takes its first 64 records in order into rows 1 to 64, and moves back to
// the first record. Cells of columns 1 to 5 that no record fills are cleared to 0, so no racer of
// an earlier build stays behind; columns 6 and 7 are never written.
void buildCardTable(RecordSet& racers, int rateFormat, AbilityRows& cardTable);

// The same build from the rows the record set holds, without reading the table or moving its
// current row.
void fillCardTable(const RecordSet& racers, int rateFormat, AbilityRows& cardTable);
