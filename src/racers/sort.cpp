#include "racers/sort.h"

#include "common/leading_number.h"
#include "racers/racer_table.h"

#include <QByteArrayView>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <vector>

namespace {

// A row as the sort adds it back, with its place among the rows held.
struct SortedRow {
    float key = 0;
    QString name;
    std::array<double, kRacerFieldCount> numbers{};
    size_t held = 0;
};

// The digits of a number's spelling from its first nonzero digit to the exponent, if any; trailing
// zeros of a whole number count, so that the count is never too low.
int significantDigits(const char* begin, const char* end)
{
    int digits = 0;
    for (const char* c = begin; c != end && *c != 'e'; ++c) {
        if (*c >= '1' && *c <= '9')
            ++digits;
        else if (*c == '0' && digits > 0)
            ++digits;
    }
    return digits;
}

} // namespace

double displayedNumber(const QVariant& value)
{
    // The displayed text is read back without making it where the number is known to come out
    // the same: a whole number shown as an integer; a number whose shortest exact spelling has at
    // most 15 significant digits, which the display's 15 digits spell alike and so read back as
    // the number itself; or a fraction shown with 15 significant digits, which to_chars rounds
    // as the display does except at an exact tie (the 16th digit a 5 and nothing after it), where
    // the two may round apart: that case makes the text.
    if (!value.isValid() || value.isNull())
        return 0.0;
    switch (value.typeId()) {
    case QMetaType::Double: {
        const double d = value.toDouble();
        if (!std::isfinite(d) || std::fabs(d) < 1e-300)
            break;
        if (d == std::floor(d) && std::fabs(d) < 1e15)
            return double(qlonglong(d));
        char text[32];
        const auto shortest = std::to_chars(text, text + sizeof text, d);
        if (shortest.ec == std::errc() && significantDigits(text, shortest.ptr) <= 15)
            return d;
        const auto sixteen = std::to_chars(text, text + sizeof text, d, std::chars_format::scientific, 15);
        const qsizetype lastDigit = QByteArrayView(text, sixteen.ptr - text).indexOf('e') - 1;
        if (sixteen.ec != std::errc() || lastDigit < 0 || text[lastDigit] == '5')
            break;
        const auto written = std::to_chars(text, text + sizeof text, d, std::chars_format::general, 15);
        double number = 0.0;
        if (written.ec == std::errc() && std::from_chars(text, written.ptr, number).ec == std::errc())
            return number;
        break;
    }
    case QMetaType::LongLong:
    case QMetaType::Int: {
        const qlonglong n = value.toLongLong();
        if (n > -(qlonglong(1) << 53) && n < (qlonglong(1) << 53))
            return double(n);
        break;
    }
    default:
        break;
    }
    return leadingNumber(RecordSet::displayTextOf(value));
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
    std::vector<SortedRow> rows;
    rows.reserve(size_t(recordSet.rowCount()));
    for (int r = 0; r < recordSet.rowCount(); ++r) {
        const double touban = displayedNumber(recordSet.valueAt(r, 0));
        if (touban == 0.0)
            continue;
        SortedRow& row = rows.emplace_back();
        row.key = float(touban);
        row.held = size_t(r);
        row.name = RecordSet::displayTextOf(recordSet.valueAt(r, 1));
        row.numbers[0] = touban;
        for (int f = 2; f < kRacerFieldCount; ++f)
            row.numbers[size_t(f)] = displayedNumber(recordSet.valueAt(r, f));
    }
    // Other programs' columns go with their rows.
    const std::optional<std::vector<RecordSet::OtherColumns>> others = recordSet.otherColumns();
    // Every row read goes back: a delete or a row the table refuses (a constraint of its own)
    // undoes the whole batch, so that no racer is lost to the rewrite.
    bool taken = others.has_value();
    if (others) {
        std::stable_sort(rows.begin(), rows.end(),
                         [](const SortedRow& a, const SortedRow& b) { return a.key < b.key; });
        taken = emptyRacerTable(recordSet);
        for (auto row = rows.begin(); taken && row != rows.end(); ++row) {
            taken = recordSet.addNew();
            if (!taken)
                break;
            for (int f = 0; f < kRacerFieldCount; ++f) {
                if (f == 1)
                    recordSet.setFieldAt(f, row->name);
                else
                    recordSet.setFieldAt(f, row->numbers[size_t(f)]);
            }
            if (!others->empty())
                recordSet.setOtherColumns((*others)[row->held]);
            taken = recordSet.store();
            if (!taken)
                recordSet.cancelUpdate();
        }
        if (!taken)
            recordSet.abandonBatch();
    }
    return recordSet.commitBatch() && taken;
}
