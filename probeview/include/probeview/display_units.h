// Unit systems of the operator's preferences: 0 millimetres, 1 mils, 2
// micrometres for heights (lateral lengths stay millimetres).  Inside, every
// length is millimetres.
#pragma once

#include <cstdint>
#include <string>

namespace probeview {

// Heights and distances (Z, the range, the arrows' distances).
float DistanceToDisplay(std::int32_t units, float mm);
// X and Y positions and lengths.
float LengthToDisplay(std::int32_t units, float mm);
float LengthFromDisplay(std::int32_t units, float shown);
// "mm", "mils" or "µm"; an unknown system is shown as millimetres.
std::string DistanceUnitText(std::int32_t units);
std::string LengthUnitText(std::int32_t units);

// The general number format of the read-outs: n - 1 significant digits, cut
// to n characters (n + 1 for a negative number).  A number that needs an
// exponent keeps the whole exponent and shows fewer digits instead (1.2e-05,
// never the cut "1.234e").  Not-a-number and infinities are shown as "---".
std::string GeneralText(float value, int n = 6);

}  // namespace probeview
