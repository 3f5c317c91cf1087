#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "jobfile/job.h"

namespace viewer_output {

// What the masks of an export file name stand for, read when the name is
// expanded: the job's values and the current local date and time.
struct MaskValues {
  int Day = 1, Month = 1, Year = 2000;
  int Hour = 0, Minute = 0, Second = 0;
  std::int32_t Frequency = 0;
  std::int32_t Power = 0;
  std::int32_t PointsX = 0;
  std::int32_t PointsY = 0;
};

MaskValues MaskValuesOf(const jobfile::TJob& job, std::chrono::system_clock::time_point now);

// Asks the operator for the text of a "%s" mask ("User string:"); nothing
// when they cancelled, which inserts an empty text.
using UserStringQuestion = std::function<std::optional<std::string>()>;

// Replaces the masks in an export file name:
//   %d  date "dd mm yyyy"     %t  time "hh mm ss"
//   %f  frequency             %p  power
//   %x  points along X        %y  points along Y
//   %s  a text the operator types; asked once per occurrence
// Inserted text is never expanded again, so a typed "%s" or "%x" stays as
// it is. Anything else, a lone "%" included, is kept.
std::string ApplyFileNameMasks(std::string_view name, const MaskValues& values, const UserStringQuestion& askUser);

}  // namespace viewer_output
