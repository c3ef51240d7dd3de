/*
 * Adjusts the upper ability table from the lower card table and rescores rows. The pairwise
 * adjustments go through adjustPairs, which takes the row pairs from regNoMatch, writes every
 * pair, and only then scores the paired upper rows. The whole-table copies go row by row instead.
 * Scores come from computeCompositeScore, which rounds through the same "###.#" text the grids
 * show.
 */
#include "transfer/adjustments.h"

#include "common/leading_number.h"
#include "transfer/ability_text.h"
#include "transfer/rate_format.h"

namespace {

float& cell(AbilityRows& table, int row, int column)
{
    return table[size_t(row)][size_t(column)];
}
float cell(const AbilityRows& table, int row, int column)
{
    return table[size_t(row)][size_t(column)];
}

double weightedRate(const AbilityRows& table, int row, int column, int rateFormat)
{
    // Each rate counts two and a half times; a percentage column is scaled by 0.15 more, so 40
    // weighs 40 x 2.5 x 0.15 = 15.
    double t = double(cell(table, row, column)) * 2.5;
    if (isPercentageColumn(rateFormat, column))
        t = t * 0.15;
    return t;
}

void copyAllColumns(AbilityRows& upper, const AbilityRows& lower)
{
    for (int row = 1; row <= kAbilityRows; ++row)
        for (int column = 1; column <= kAbilityColumns; ++column)
            cell(upper, row, column) = cell(lower, row, column);
}

// Writes each pair's upper row from its lower row, then scores each pair's upper row.
template <typename Write> void adjustPairs(AbilityRows& upper, const AbilityRows& lower, int rateFormat, Write write)
{
    const auto pairs = regNoMatch(upper, lower);
    // All writes come before any scoring. An upper row paired with several lower rows ends with
    // the last lower row's value, and it is scored on that value once per pair.
    for (const auto& [r, s] : pairs)
        write(r, s);
    for (const auto& [r, s] : pairs)
        computeCompositeScore(upper, r, rateFormat);
}

} // namespace

std::vector<std::pair<int, int>> regNoMatch(const AbilityRows& upper, const AbilityRows& lower)
{
    std::vector<std::pair<int, int>> pairs;
    // Every upper row is compared with every lower row, 64 x 64 comparisons, so equal RegNo values
    // give more than one pair.
    for (int r = 1; r <= kAbilityRows; ++r)
        for (int s = 1; s <= kAbilityRows; ++s)
            if (cell(upper, r, ability::RegNo) == cell(lower, s, ability::RegNo))
                pairs.emplace_back(r, s);
    return pairs;
}

float roundScore(float score)
{
    return float(leadingNumber(scoreText(score)));
}

void computeCompositeScore(AbilityRows& table, int row, int rateFormat)
{
    const double t1 = weightedRate(table, row, ability::CurrentRate, rateFormat);
    const double t2 = weightedRate(table, row, ability::RecentRate, rateFormat);
    const double t3 = weightedRate(table, row, ability::VenueRate, rateFormat);
    // Worked example in format 1: rates 6.5, 6.0, 7.0 give t = 16.25, 15, 17.5. Their average is
    // 16.25; +16 = 32.25; a boat rate of 35 adds 3.5, giving 35.75; +2 = 37.75. That shows as
    // "37.8" and is stored as 37.8.
    double x = ((t1 + t2) + t3) / 3;
    x = x + 16;
    x = x + double(cell(table, row, ability::BoatRate)) * 0.1;
    x = x + 2;
    // Narrowed to a single before rounding, so the rounding works on the seven significant digits
    // the grids show.
    const float stored = float(x);
    cell(table, row, ability::CompositeScore) = roundScore(stored);
}

void takeAllFromCard(AbilityRows& upper, const AbilityRows& lower, int rateFormat)
{
    copyAllColumns(upper, lower);
    for (int row = 1; row <= kAbilityRows; ++row)
        computeCompositeScore(upper, row, rateFormat);
}

void takeColumnFromCard(AbilityRows& upper, const AbilityRows& lower, int column, int rateFormat)
{
    adjustPairs(upper, lower, rateFormat, [&](int r, int s) { cell(upper, r, column) = cell(lower, s, column); });
}

void setBoatRate35(AbilityRows& upper, const AbilityRows& lower, int rateFormat)
{
    adjustPairs(upper, lower, rateFormat, [&](int r, int) { cell(upper, r, ability::BoatRate) = 35; });
}

bool currentIntoRecent(AbilityRows& upper, const AbilityRows& lower, int rateFormat)
{
    // Format 3 is refused before any cell is written; every other value, unknown ones included,
    // goes ahead.
    if (rateFormat == 3)
        return false;
    adjustPairs(upper, lower, rateFormat,
                [&](int r, int s) { cell(upper, r, ability::RecentRate) = cell(lower, s, ability::CurrentRate); });
    return true;
}

void copyCardPlain(AbilityRows& upper, const AbilityRows& lower)
{
    copyAllColumns(upper, lower);
}
