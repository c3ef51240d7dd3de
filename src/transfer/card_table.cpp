#include "transfer/card_table.h"

#include "common/leading_number.h"
#include "db/record_set.h"
#include "transfer/rate_format.h"

bool racerFieldNumber(const RecordSet& racers, const char* field, float& value)
{
    const QVariant v = racers.field(QString::fromLatin1(field));
    if (!v.isValid() || v.isNull())
        return false;
    value = float(leadingNumber(RecordSet::displayTextOf(v)));
    return true;
}

void buildCardTable(RecordSet& racers, int rateFormat, AbilityRows& cardTable)
{
    const auto fields = rateFormatFields(rateFormat);
    racers.reread();
    racers.moveFirst();
    for (int row = 1; row <= kAbilityRows; ++row) {
        for (int column = 1; column <= 5; ++column) {
            float value = 0;
            racerFieldNumber(racers, fields[size_t(column - 1)], value);
            cardTable[size_t(row)][size_t(column)] = value;
        }
        racers.moveNext();
    }
    racers.moveFirst();
}
