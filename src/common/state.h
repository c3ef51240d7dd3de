#pragma once

#include <QString>

#include <array>

// Ability rows: rows 1..64, columns 1..7 (RegNo, CurrentRate, RecentRate, VenueRate,
// BoatRate, CompositeScore, SpareValue), indexed from 1.
inline constexpr int kAbilityRows = 64;
inline constexpr int kAbilityColumns = 7;
// Each table has spare room around the cells in use: rows 0..70 and columns 0..8. Index 0 and the
// slots past the last row and column stay unused.
inline constexpr int kAbilityRowSlots = 71;
inline constexpr int kAbilityColumnSlots = kAbilityColumns + 2;
static_assert(kAbilityRowSlots > kAbilityRows && kAbilityColumnSlots > kAbilityColumns);
using AbilityRows = std::array<std::array<float, kAbilityColumnSlots>, kAbilityRowSlots>;

// State that lives for the whole run and crosses screens. Nothing clears it between uses.
struct ProjectState {
    QString venueCode;          // "01".."24", empty until a venue is chosen
    int rateFormat = 0;         // 1..4, 0 until the first choice
    int csvMade = 0;            // 1 once the racer list's CSV button has been used
    QString dayName;
    QString todayDayName;
    QString tomorrowDayName;
    QString restoreSource;
    float searchTouban = 0;
    QString blockMarker;        // first six characters of the race-card item the import read last
    AbilityRows abilityTable{};
    AbilityRows cardTable{};
    AbilityRows fileBuffer{};
};
