#include "export_numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "jobfile/job.h"

namespace viewer_output::detail {

namespace {

template <class... Format>
void AppendChars(std::string& text, auto value, Format... format) {
  char buffer[64];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, format...);
  text.append(buffer, error == std::errc{} ? end : buffer);
}

}  // namespace

void AppendGeneral(std::string& text, int width, double value) {
  if (std::isnan(value)) {
    text += "NAN";
    return;
  }
  if (std::fabs(value) < 0.0001) value = 0.0;
  AppendChars(text, value, std::chars_format::general, std::max(width, 2) - 1);
}

void AppendHeight(std::string& text, float zMm, double factor, const std::string& badText) {
  // An empty bad-value text asks for the stored marker as a number.
  if (jobfile::IsBadZ(zMm) && !badText.empty()) {
    text += badText;
    return;
  }
  AppendShortest(text, static_cast<float>(static_cast<double>(zMm) * factor));
}

void AppendShortest(std::string& text, float value) { AppendChars(text, value); }
void AppendShortest(std::string& text, double value) { AppendChars(text, value); }
void AppendFixed(std::string& text, double value, int decimals) {
  AppendChars(text, value, std::chars_format::fixed, decimals);
}

void AppendInteger(std::string& text, long long value) { AppendChars(text, value); }

}  // namespace viewer_output::detail
