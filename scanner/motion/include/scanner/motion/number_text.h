// Numbers in controller commands and replies: always '.' as the decimal
// separator, whatever locale the program runs under.
#pragma once

#include <string>
#include <string_view>

namespace scanner {

// Fixed point, exactly three decimals, a leading '-' for negatives, no
// blanks: 0.1 -> "0.100", -3000 -> "-3000.000". A value that is not finite
// gives "0.000" (a controller must never see "nan").
std::string FloatToStrIndep(double x);

// The number at the start of s (blanks skipped, optional sign, digits, '.'
// fraction, exponent); reading stops silently at the first character that
// cannot belong to it and what was read so far counts. Empty or non-numeric
// text gives 0; never throws and never reads past s.
float StrToFloatIndep(std::string_view s);

}  // namespace scanner
