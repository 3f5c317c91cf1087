#pragma once

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ini {

// Text <-> number rules for ini values. None of these looks at the C or C++
// locale: a settings file written on a machine with a comma decimal separator
// must read the same everywhere.

// Reads a whole value as a 32-bit integer.
//   "0x"/"0X" + hex digits, or "$" + hex digits: hexadecimal, taken as a 32-bit
//     pattern, so "$FFFFFFFF" is -1; more than 32 significant bits is malformed.
//   anything else: decimal with an optional '+' or '-', within int32 range.
// Returns nothing for empty text, trailing junk, a bare prefix ("0x", "$") or
// overflow. Surrounding blanks are not accepted; ini values arrive trimmed.
std::optional<std::int32_t> ParseInteger(std::string_view text);

// Reads a whole value as a finite number with '.' as decimal separator and an
// optional sign and exponent ("1", "-2.5", "3e-4"). Returns nothing for empty
// text, trailing junk, a comma separator, "inf"/"nan" or out-of-range values.
std::optional<double> ParseDouble(std::string_view text);
std::optional<float> ParseFloat(std::string_view text);

// How a float is written. The default matches printf's "%f": fixed, six decimals.
struct FloatFormat {
  std::chars_format style = std::chars_format::fixed;
  int precision = 6;  // digits after the point (fixed) or significant digits
};

// Always uses '.' whatever the locale. precision is clamped to 0..60.
std::string FormatFloat(double value, FloatFormat format = {});

// Section, key and named-value texts compare without regard to ASCII case,
// as a person typing a settings file expects ("ACSSB" is "AcsSb").
bool SameName(std::string_view a, std::string_view b);

}  // namespace ini
