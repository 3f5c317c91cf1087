#pragma once

#include <cstddef>
#include <string>

namespace viewer_output::detail {

// Numbers in exported text: always "." as the decimal separator, whatever
// the locale, so that every program reading the file gets the same value.

// General format with width - 1 significant digits and 0 below 0.0001 in
// magnitude, like the viewer's read-outs, but never cut: a read-out may
// drop digits to fit its box, a file must not lose an exponent.
void AppendGeneral(std::string& text, int width, double value);
// The height `zMm` * factor, or `badText` for a bad point (an empty one
// writes the marker as a number). Heights are written as the float's
// shortest exact text, tiny ones too: a file keeps every digit measured,
// never more, and the reader gets back the very same float.
void AppendHeight(std::string& text, float zMm, double factor, const std::string& badText);
// The shortest text that reads back as exactly `value` (a float).
void AppendShortest(std::string& text, float value);
void AppendShortest(std::string& text, double value);
// Fixed-point notation with `decimals` digits after the point.
void AppendFixed(std::string& text, double value, int decimals);
void AppendInteger(std::string& text, long long value);

// The same numbers written at `at`, which has room for kNumberChars (or
// the bad-value text, for a height); each returns the end of what it wrote.
// Long runs of numbers are put into one line this way and appended whole.
inline constexpr std::size_t kNumberChars = 64;
char* PutGeneral(char* at, int width, double value);
char* PutHeight(char* at, float zMm, double factor, const std::string& badText);
char* PutInteger(char* at, long long value);

}  // namespace viewer_output::detail
