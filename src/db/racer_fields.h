#pragma once

#include <QStringView>

#include <array>

// The eleven fields of a racer row, in record order.
inline constexpr int kRacerFieldCount = 11;
inline constexpr std::array<const char*, kRacerFieldCount> kRacerFields = {
    "Touban", "Namae", "WT", "Gen", "GenP", "Kin", "KinP", "Touti", "ToutiP", "Motor", "Boat"};
// The index of a field name, matched without regard to case; -1 for no field.
int racerFieldIndex(QStringView name);
