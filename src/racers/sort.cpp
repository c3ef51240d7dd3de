#include "racers/sort.h"

#include "common/leading_number.h"
#include "racers/racer_table.h"

#include <algorithm>
#include <numeric>

namespace {

float toubanKey(const RacerTexts& texts)
{
    return float(leadingNumber(texts[0]));
}

} // namespace

std::optional<std::vector<RacerTexts>> readRacerTexts(RecordSet& recordSet, std::vector<int>* positions)
{
    std::vector<RacerTexts> rows;
    if (positions)
        positions->clear();
    if (!recordSet.moveFirst() && recordSet.isPending())
        return std::nullopt;
    while (!recordSet.isEof()) {
        RacerTexts texts;
        for (int f = 0; f < kRacerFieldCount; ++f)
            texts[size_t(f)] = recordSet.displayText(racerFieldName(f));
        if (leadingNumber(texts[0]) != 0.0) {
            rows.push_back(std::move(texts));
            if (positions)
                positions->push_back(recordSet.position());
        }
        if (!recordSet.moveNext() && recordSet.isPending())
            return std::nullopt;
    }
    return rows;
}

void orderByTouban(std::vector<RacerTexts>& rows)
{
    std::stable_sort(rows.begin(), rows.end(),
                     [](const RacerTexts& a, const RacerTexts& b) { return toubanKey(a) < toubanKey(b); });
}

void writeRacerTexts(RecordSet& recordSet, const std::vector<RacerTexts>& rows,
                     const std::vector<RecordSet::OtherColumns>& others)
{
    for (size_t r = 0; r < rows.size(); ++r) {
        const RacerTexts& texts = rows[r];
        if (!recordSet.addNew())
            continue;
        for (int f = 0; f < kRacerFieldCount; ++f) {
            if (f == 1)
                recordSet.setFieldAt(f, texts[size_t(f)]);
            else
                recordSet.setFieldAt(f, leadingNumber(texts[size_t(f)]));
        }
        if (r < others.size())
            recordSet.setOtherColumns(others[r]);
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
    // A table of another shape is left as it is: rewriting it could lose rows or keep duplicates.
    if (!recordSet.checkShape()) {
        recordSet.commitBatch();
        return false;
    }
    std::vector<int> positions;
    const std::optional<std::vector<RacerTexts>> rows = readRacerTexts(recordSet, &positions);
    // Other programs' columns go with their rows.
    const std::optional<std::vector<RecordSet::OtherColumns>> others = recordSet.otherColumns();
    if (rows && others) {
        std::vector<size_t> order(rows->size());
        std::iota(order.begin(), order.end(), size_t(0));
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return toubanKey((*rows)[a]) < toubanKey((*rows)[b]); });
        std::vector<RacerTexts> sorted;
        std::vector<RecordSet::OtherColumns> kept;
        sorted.reserve(order.size());
        for (size_t i : order) {
            sorted.push_back((*rows)[i]);
            if (!others->empty())
                kept.push_back((*others)[size_t(positions[i])]);
        }
        emptyRacerTable(recordSet);
        writeRacerTexts(recordSet, sorted, kept);
    }
    return recordSet.commitBatch() && rows && others;
}
