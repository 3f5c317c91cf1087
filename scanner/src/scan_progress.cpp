/*
 * Formats the progress shown during a scan: an estimate of time left, a percentage and the point
 * count of the current line.
 */
#include "scanner/scan_progress.h"

#include <charconv>
#include <cstdio>

namespace scanner {

std::string TimeLeftText(std::int64_t elapsedMs, std::int32_t linesDone, std::int32_t linesTotal) {
  std::int64_t leftMs = 0;
  // The estimate extrapolates the mean time per finished line: 60000 ms after 10 of 40 lines gives
  // 180000 ms, shown as "00:03:00". Before any line finishes it shows zeros, and hours do not
  // wrap.
  if (linesDone > 0 && linesTotal > linesDone && elapsedMs > 0) {
    leftMs = static_cast<std::int64_t>(static_cast<double>(elapsedMs) / linesDone *
                                       (linesTotal - linesDone));
  }
  const std::int64_t seconds = leftMs / 1000;
  char text[48];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld",
                static_cast<long long>(seconds / 3600), static_cast<long long>(seconds / 60 % 60),
                static_cast<long long>(seconds % 60));
  return text;
}

std::string ProgressText(std::int32_t linesDone, std::int32_t linesTotal) {
  const double percent =
      linesTotal > 0 ? static_cast<double>(linesDone) * 100.0 / linesTotal : 0.0;
  // Not printf: the window's locale must not turn the point into a comma.
  char text[32];
  // Three significant digits, e.g. 12.3456 gives "12.3%"; one byte is held back for the percent
  // sign.
  const std::to_chars_result end =
      std::to_chars(text, text + sizeof text - 1, percent, std::chars_format::general, 3);
  *end.ptr = '%';
  return std::string(text, end.ptr + 1);
}

std::string LineCountText(std::int32_t count, std::int32_t pointsX, std::int32_t lineNumber) {
  // The count is clamped into 0..pointsX, and a negative pointsX counts as 0.
  const std::int32_t shown = count < 0 ? 0 : count > pointsX ? (pointsX < 0 ? 0 : pointsX) : count;
  return std::to_string(shown) + " at line " + std::to_string(lineNumber);
}

}  // namespace scanner
