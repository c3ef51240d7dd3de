#pragma once

#include "common/state.h"

#include <utility>
#include <vector>

// The columns of an ability row.
namespace ability {
inline constexpr int RegNo = 1;
inline constexpr int CurrentRate = 2;
inline constexpr int RecentRate = 3;
inline constexpr int VenueRate = 4;
inline constexpr int BoatRate = 5;
inline constexpr int CompositeScore = 6;
inline constexpr int SpareValue = 7;
} // namespace ability

// The pairs (upper row, lower row), rows 1 to 64, whose RegNo values are equal as singles, in
// order of the upper row and then of the lower row. Empty rows (RegNo 0) pair with each other.
std::vector<std::pair<int, int>> regNoMatch(const AbilityRows& upper, const AbilityRows& lower);

// Scores one row from its four rates in the rate format: 18 plus five sixths of the weighted sum
// of the three rates (a percentage weighs 0.15) plus a tenth of the boat rate, to one decimal.
void computeCompositeScore(AbilityRows& table, int row, int rateFormat);
// The "###.#" rounding of the score, read back as a number.
float roundScore(float score);

// The adjustments of the upper table from the lower one. None of them touches the lower table.
// Every row := the lower row of the same number; every row scored.
void takeAllFromCard(AbilityRows& upper, const AbilityRows& lower, int rateFormat);
// For each pair of regNoMatch: the upper row's column := the lower row's; paired rows scored.
void takeColumnFromCard(AbilityRows& upper, const AbilityRows& lower, int column, int rateFormat);
// For each pair: the upper row's BoatRate := 35; paired rows scored.
void setBoatRate35(AbilityRows& upper, const AbilityRows& lower, int rateFormat);
// For each pair: the upper RecentRate := the lower CurrentRate; paired rows scored. Refused in
// rate format 3, where the recent rate is a percentage and the current rate a win rate: false,
// nothing changed.
bool currentIntoRecent(AbilityRows& upper, const AbilityRows& lower, int rateFormat);
// Every row := the lower row of the same number, nothing scored.
void copyCardPlain(AbilityRows& upper, const AbilityRows& lower);
