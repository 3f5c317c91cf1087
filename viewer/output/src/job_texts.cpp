/*
 * Writes the job's day-count date as dd.mm.yyyy, the fraction of a day in its time as hh:mm:ss,
 * and a scan mode byte as its name, with "?" for a number that cannot be shown.
 */
#include "job_texts.h"

#include <chrono>
#include <cmath>
#include <cstdio>

namespace viewer_output::detail {

std::string DateText(double date) {
  using namespace std::chrono;
  // Rejects NaN, infinity and huge counts before the int cast.
  if (!std::isfinite(date) || std::fabs(date) > 3.0e6) return "?";
  // Whole days are counted from 1899-12-30, so 1.75 gives 31.12.1899.
  const sys_days day = sys_days(year{1899} / December / 30) + days(static_cast<int>(std::floor(date)));
  const year_month_day parts(day);
  char text[32];
  std::snprintf(text, sizeof text, "%02u.%02u.%04d", static_cast<unsigned>(parts.day()),
                static_cast<unsigned>(parts.month()), static_cast<int>(parts.year()));
  return text;
}

std::string TimeText(double time) {
  if (!std::isfinite(time)) return "?";
  const double fraction = time - std::floor(time);
  // Only the fraction of a day counts: 0.5 gives 12:00:00, and a fraction that rounds to 86400
  // seconds wraps to 00:00:00.
  const long seconds = std::lround(fraction * 86400.0) % 86400;
  char text[32];
  std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", seconds / 3600, seconds / 60 % 60, seconds % 60);
  return text;
}

std::string ScanModeName(std::uint8_t scanMode) {
  switch (scanMode) {
    case jobfile::kScanModeTime:
      return "Time";
    case jobfile::kScanModePulse:
      return "Pulse";
    case jobfile::kScanModeTimeTrigger:
      return "Time-Trigger";
    default:
      return "Unknown";
  }
}

}  // namespace viewer_output::detail
