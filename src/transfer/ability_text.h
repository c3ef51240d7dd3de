#pragma once

#include <QString>

// The text of an ability cell in the grids: the value as a plain decimal number with at most
// seven significant digits and no trailing zeros (6.5, 7, 4444); "-" for 0.
QString abilityCellText(float value);

// The score rounded to one decimal by the pattern "###.#": as many digits before the point as
// needed, the point, and the tenths digit unless it is 0 (37.9 gives "37.9", 37 gives "37.").
// The single is taken at seven significant digits, as the grids show it, and a half is rounded
// away from zero: 35.75 gives "35.8", and so does the single nearest to 37.85 (37.849998...).
QString scoreText(float value);
