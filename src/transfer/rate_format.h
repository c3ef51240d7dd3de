#pragma once

#include <array>

// The five fields of a racer row behind the columns RegNo, CurrentRate, RecentRate, VenueRate and
// BoatRate of an ability row, in the chosen rate format (1 to 4; anything else reads as 1).
std::array<const char*, 5> rateFormatFields(int rateFormat);

// Whether a rate column (2 CurrentRate, 3 RecentRate, 4 VenueRate) holds a percentage in that
// rate format rather than a win rate. Format 1 takes all three as win rates, and each further
// format turns one more into a percentage, from the venue rate backwards.
bool isPercentageColumn(int rateFormat, int column);
