#include "racers/sort.h"

#include "common/leading_number.h"
#include "racers/racer_table.h"

#include <algorithm>

std::optional<std::vector<RacerTexts>> readRacerTexts(RecordSet& recordSet)
{
    std::vector<RacerTexts> rows;
    if (!recordSet.moveFirst() && recordSet.isPending())
        return std::nullopt;
    while (!recordSet.isEof()) {
        RacerTexts texts;
        for (int f = 0; f < kRacerFieldCount; ++f)
            texts[size_t(f)] = recordSet.displayText(racerFieldName(f));
        if (leadingNumber(texts[0]) != 0.0)
            rows.push_back(std::move(texts));
        if (!recordSet.moveNext() && recordSet.isPending())
            return std::nullopt;
    }
    return rows;
}

void orderByTouban(std::vector<RacerTexts>& rows)
{
    std::stable_sort(rows.begin(), rows.end(), [](const RacerTexts& a, const RacerTexts& b) {
        return float(leadingNumber(a[0])) < float(leadingNumber(b[0]));
    });
}

void writeRacerTexts(RecordSet& recordSet, const std::vector<RacerTexts>& rows)
{
    for (const RacerTexts& texts : rows) {
        if (!recordSet.addNew())
            continue;
        for (int f = 0; f < kRacerFieldCount; ++f) {
            const QString& name = racerFieldName(f);
            if (f == 1)
                recordSet.setField(name, texts[size_t(f)]);
            else
                recordSet.setField(name, leadingNumber(texts[size_t(f)]));
        }
        if (!recordSet.store())
            recordSet.cancelUpdate();
    }
}

bool sortRacers(RecordSet& recordSet)
{
    recordSet.beginBatch();
    if (!recordSet.batchActive()) {
        recordSet.commitBatch();
        return false;
    }
    // The row in the boxes is stored first; the table is then read afresh under the write lock,
    // so that rows another program added are sorted too and none is left out of order.
    if (!recordSet.moveFirst() && recordSet.isPending()) {
        recordSet.commitBatch();
        return false;
    }
    recordSet.reread();
    std::optional<std::vector<RacerTexts>> rows = readRacerTexts(recordSet);
    if (rows) {
        orderByTouban(*rows);
        emptyRacerTable(recordSet);
        writeRacerTexts(recordSet, *rows);
    }
    return recordSet.commitBatch() && rows.has_value();
}
