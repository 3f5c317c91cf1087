// What the scan benchmarks share of their command lines.
#pragma once

#include <cstdint>
#include <optional>

#include "cli/arguments.h"

// A whole number from low to high into out; false, and out as it was, for
// any other text.
bool ReadInt(const char* text, int low, int high, int& out) {
  const std::optional<std::int64_t> value = cli::WholeNumber(text, low, high);
  if (value) out = static_cast<int>(*value);
  return value.has_value();
}
