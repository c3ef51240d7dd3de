/*
 * Reads racer fields as the leading numbers of their displayed text and lays them out as columns 1
 * to 5 of the 64-row card table. The fields come from the rate format's list, and rows past the
 * record set's end stay 0.
 */
#include "transfer/card_table.h"

#include "common/leading_number.h"
#include "db/record_set.h"
#include "transfer/rate_format.h"

namespace {

// The leading number of a field's value written as text; false for no value.
bool numberOf(const QVariant& v, float& value)
{
    // No value reports false and leaves the caller's value as it was, so a passed-over step keeps
    // what the caller already held.
    if (!v.isValid() || v.isNull())
        return false;
    value = float(leadingNumber(RecordSet::displayTextOf(v)));
    return true;
}

} // namespace

bool racerFieldNumber(const RecordSet& racers, const char* field, float& value)
{
    return numberOf(racers.field(QString::fromLatin1(field)), value);
}

void buildCardTable(RecordSet& racers, int rateFormat, AbilityRows& cardTable)
{
    // Reread first so the build sees the table as it is now. fillCardTable reads by row index
    // without moving, so moving back to the first record afterwards is this function's own step.
    racers.reread();
    fillCardTable(racers, rateFormat, cardTable);
    racers.moveFirst();
}

void fillCardTable(const RecordSet& racers, int rateFormat, AbilityRows& cardTable)
{
    const auto fields = rateFormatFields(rateFormat);
    std::array<int, 5> columns{};
    // Field names are turned into column indexes once, ahead of the 64 x 5 loop.
    for (size_t c = 0; c < columns.size(); ++c)
        columns[c] = racerFieldIndex(QString::fromLatin1(fields[c]));
    for (int row = 1; row <= kAbilityRows; ++row) {
        for (int column = 1; column <= 5; ++column) {
            float value = 0;
            // Rows past the last record keep 0, which clears any racer of an earlier build.
            if (row <= racers.rowCount())
                numberOf(racers.valueAt(row - 1, columns[size_t(column - 1)]), value);
            cardTable[size_t(row)][size_t(column)] = value;
        }
    }
}
