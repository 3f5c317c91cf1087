/*
 * Turns numbers into text with std::to_chars, so the output does not depend on the locale. The Put
 * functions write at a caller's buffer and return the end of what they wrote, so callers can chain
 * several numbers into one line. The Append functions write into a stack buffer of kNumberChars
 * and append that to the string; each builds on its Put counterpart or on AppendChars.
 */
#include "export_numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "jobfile/job.h"

namespace viewer_output::detail {

namespace {

template <class... Format>
char* PutChars(char* at, auto value, Format... format) {
  // When to_chars fails, for example because the buffer is too small, nothing is written and `at`
  // comes back unchanged, so a number is left out instead of cut short.
  const auto [end, error] = std::to_chars(at, at + kNumberChars, value, format...);
  return error == std::errc{} ? end : at;
}

template <class... Format>
void AppendChars(std::string& text, auto value, Format... format) {
  char buffer[kNumberChars];
  text.append(buffer, PutChars(buffer, value, format...));
}

}  // namespace

char* PutGeneral(char* at, int width, double value) {
  if (std::isnan(value)) return std::copy_n("NAN", 3, at);
  // Magnitudes below 0.0001 are written as plain 0, negatives too, so -0.00005 gives "0" and not
  // "-5e-05".
  if (std::fabs(value) < 0.0001) value = 0.0;
  // Precision is width - 1 significant digits, at least 1: width 6 gives 5 digits, so 12.3456789
  // becomes "12.346".
  return PutChars(at, value, std::chars_format::general, std::max(width, 2) - 1);
}

char* PutHeight(char* at, float zMm, double factor, const std::string& badText) {
  // An empty bad-value text asks for the stored marker as a number.
  if (jobfile::IsBadZ(zMm) && !badText.empty()) return std::copy(badText.begin(), badText.end(), at);
  // The product is formed in double and narrowed to float, and the float overload of to_chars then
  // writes that float's shortest text.
  return PutChars(at, static_cast<float>(static_cast<double>(zMm) * factor));
}

char* PutInteger(char* at, long long value) { return PutChars(at, value); }

void AppendGeneral(std::string& text, int width, double value) {
  char buffer[kNumberChars];
  text.append(buffer, PutGeneral(buffer, width, value));
}

void AppendHeight(std::string& text, float zMm, double factor, const std::string& badText) {
  // The bad-value text is appended directly, not through the stack buffer, since its length is not
  // bounded by kNumberChars.
  if (jobfile::IsBadZ(zMm) && !badText.empty()) {
    text += badText;
    return;
  }
  char buffer[kNumberChars];
  text.append(buffer, PutHeight(buffer, zMm, factor, badText));
}

void AppendShortest(std::string& text, float value) { AppendChars(text, value); }
void AppendShortest(std::string& text, double value) { AppendChars(text, value); }
void AppendFixed(std::string& text, double value, int decimals) {
  AppendChars(text, value, std::chars_format::fixed, decimals);
}

void AppendInteger(std::string& text, long long value) {
  char buffer[kNumberChars];
  text.append(buffer, PutInteger(buffer, value));
}

}  // namespace viewer_output::detail
