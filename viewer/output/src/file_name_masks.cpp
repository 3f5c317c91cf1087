/*
 * Fills the % masks in a file name. MaskValuesOf takes the local date and time of `now` and four
 * of the job's settings. ApplyFileNameMasks then replaces %d, %t, %f, %p, %x, %y and %s with them
 * and leaves all other text as written.
 */
#include "viewer_output/file_name_masks.h"

#include <ctime>

namespace viewer_output {

namespace {

// At least `digits` digits, zeros in front.
std::string Padded(int value, std::size_t digits) {
  std::string text = std::to_string(value);
  // Padding never cuts: a value with more digits than `digits` stays whole.
  if (text.size() < digits) text.insert(0, digits - text.size(), '0');
  return text;
}

}  // namespace

MaskValues MaskValuesOf(const jobfile::TJob& job, std::chrono::system_clock::time_point now) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  // localtime_r fills the caller's own std::tm, so calls from several threads do not share one
  // static result.
  localtime_r(&seconds, &local);
  MaskValues values;
  values.Day = local.tm_mday;
  // tm_mon counts from 0 and tm_year from 1900, hence the corrections.
  values.Month = local.tm_mon + 1;
  values.Year = local.tm_year + 1900;
  values.Hour = local.tm_hour;
  values.Minute = local.tm_min;
  values.Second = local.tm_sec;
  values.Frequency = job.Frequency;
  values.Power = job.Power;
  values.PointsX = job.PointsX;
  values.PointsY = job.PointsY;
  return values;
}

std::string ApplyFileNameMasks(std::string_view name, const MaskValues& values, const UserStringQuestion& askUser) {
  std::string result;
  result.reserve(name.size());
  for (std::size_t at = 0; at < name.size(); ++at) {
    // A '%' as the name's last character is kept as written.
    if (name[at] != '%' || at + 1 == name.size()) {
      result += name[at];
      continue;
    }
    switch (name[at + 1]) {
      case 'd':
        result += Padded(values.Day, 2) + " " + Padded(values.Month, 2) + " " + Padded(values.Year, 4);
        break;
      case 't':
        // Parts are joined with spaces: hour 9, minute 5 and second 0 give "09 05 00".
        result += Padded(values.Hour, 2) + " " + Padded(values.Minute, 2) + " " + Padded(values.Second, 2);
        break;
      case 'f':
        result += std::to_string(values.Frequency);
        break;
      case 'p':
        result += std::to_string(values.Power);
        break;
      case 'x':
        result += std::to_string(values.PointsX);
        break;
      case 'y':
        result += std::to_string(values.PointsY);
        break;
      case 's':
        // With no callback, or no answer, nothing is inserted, but the mask is still consumed.
        if (askUser) result += askUser().value_or("");
        break;
      // For an unknown mask the '%' is kept and the next character is copied on the following
      // pass, so "%z" stays "%z" and "%%d" gives "%" followed by the date.
      default:
        result += name[at];
        continue;
    }
    // Skips the mask's letter, which has already been replaced.
    ++at;
  }
  return result;
}

}  // namespace viewer_output
