#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "jobfile/job.h"

namespace jobfile {

// Count, bad values and the extremes and mean of the good values of one
// array. min, max and mean are empty when no value is good.
struct ArraySummary {
  std::int64_t count = 0;
  std::int64_t bad = 0;
  std::optional<double> min;
  std::optional<double> max;
  std::optional<double> mean;  // accumulated in double
};

// Heights: bad = IsBadZ, NaN or infinite.
ArraySummary SummariseHeights(std::span<const float> z);
// Coordinates and line results: bad = NaN or infinite.
ArraySummary SummariseValues(std::span<const float> values);
ArraySummary SummariseValues(std::span<const std::uint8_t> values);
ArraySummary SummariseValues(std::span<const std::uint16_t> values);

// The job as one JSON object: "file" (fileLabel), "version" {index, text},
// "header" (every stored setting except the password), "grid" (points,
// origin, extent, steps) and "arrays" (one summary per stored array, keyed by
// name; raw arrays give count and record size only). Numbers are written in
// their shortest exact form; NaN and infinity become null. Ends with a line
// break.
std::string JobInfoJson(const TJob& job, std::string_view fileLabel);

}  // namespace jobfile
