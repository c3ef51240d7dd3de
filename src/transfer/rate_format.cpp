#include "transfer/rate_format.h"

std::array<const char*, 5> rateFormatFields(int rateFormat)
{
    switch (rateFormat) {
    case 2:
        return {"Touban", "Gen", "Kin", "ToutiP", "Boat"};
    case 3:
        return {"Touban", "Gen", "KinP", "ToutiP", "Boat"};
    case 4:
        return {"Touban", "GenP", "KinP", "ToutiP", "Boat"};
    default:
        return {"Touban", "Gen", "Kin", "Touti", "Boat"};
    }
}

bool isPercentageColumn(int rateFormat, int column)
{
    // The venue rate turns first (format 2), then the recent rate (3), then the current rate (4).
    const int firstPercentageFormat = 6 - column;
    return column >= 2 && column <= 4 && rateFormat >= firstPercentageFormat && rateFormat <= 4;
}
