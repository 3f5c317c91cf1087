/*
 * Checks a job's scan settings before a run and derives the numbers a scan uses: measurement
 * period, line velocity, run-in and run-out, next pass power, snake line offset and
 * column-to-record mapping. ScanRefusal chains the refusal checks in a fixed order so that the
 * first failing one is reported. No function keeps state.
 */
#include "scanner/scan_plan.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cmath>
#include <limits>

#include "jobfile/job.h"
#include "scanner/scanner_job.h"

namespace scanner {

// Outside Pulse mode the period is one million divided by the frequency, rounded up. In Pulse mode
// it is the whole number of encoder pulses per point. Nothing is returned when the inputs give no
// usable period.
std::optional<std::int32_t> MeasurementPeriod(const PeriodInputs& inputs) {
  if (inputs.pointsX <= 0) return std::nullopt;
  if (inputs.scanMode != jobfile::kScanModePulse) {
    if (inputs.frequencyHz <= 0) return std::nullopt;
    const std::int64_t hertz = inputs.frequencyHz;
    // The sum is taken in 64 bits so that a frequency near the int32 limit cannot overflow it;
    // e.g. 3000 Hz gives 1002999 / 3000 = 334.
    return static_cast<std::int32_t>((1000000 + hertz - 1) / hertz);
  }
  // A time-series table takes one pulse per point whatever the length.
  if (inputs.tableType == kTableTimeSeries) return 1;
  if (!(inputs.pulsesPerMM > 0)) return std::nullopt;
  // Pulses per point are rounded to nearest, with halves going down: 5 mm over 500 points at 1000
  // pulses/mm gives 10, and 2.5 becomes ceil(2.0) = 2. The division is done in float.
  const double pulses = std::ceil(static_cast<double>(inputs.lengthXMm / static_cast<float>(inputs.pointsX) *
                                                      inputs.pulsesPerMM) -
                                  0.5);
  // The negated test also refuses NaN; fewer than one pulse, or more than an int32 holds, gives no
  // period.
  if (!(pulses >= 1) || pulses > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
  return static_cast<std::int32_t>(pulses);
}

// Only Pulse mode on a non-time-series table, with points and pulses per mm, can be refused. The
// pulse count of the whole length, rounded to nearest, must be a multiple of Points X.
std::optional<std::string> PulseDivisionRefusal(const PeriodInputs& inputs) {
  if (inputs.scanMode != jobfile::kScanModePulse || inputs.tableType == kTableTimeSeries || inputs.pointsX <= 0 ||
      !(inputs.pulsesPerMM > 0)) {
    return std::nullopt;
  }
  const double pulses =
      std::ceil(static_cast<double>(inputs.lengthXMm) * static_cast<double>(inputs.pulsesPerMM) - 0.5);
  // E.g. 5 mm at 1000 pulses/mm is 5000 pulses: 500 points divide it, while 333 points leave 5
  // over and are refused.
  if (std::fmod(pulses, static_cast<double>(inputs.pointsX)) == 0) return std::nullopt;
  // snprintf cuts the text to fit the buffer.
  char text[320];
  std::snprintf(text, sizeof text,
                "Length X of %g mm is %.0f encoder pulses, which do not split into %d points of whole pulses."
                "\r\nPlease change Length X or Points X so that every point is a whole number of pulses.",
                static_cast<double>(inputs.lengthXMm), pulses, inputs.pointsX);
  return std::string(text);
}

// The checks run in this order and the first failure is returned: points, frequency (even in Pulse
// mode), buffered line length, a usable period, then whole pulses per point.
std::optional<std::string> ScanRefusal(const PeriodInputs& inputs, std::int32_t pointsY,
                                       bool bufferedLines) {
  if (inputs.pointsX <= 0 || pointsY <= 0) {
    return "The job has no points to scan.\r\nPlease set Points X and Points Y to at least 1.";
  }
  if (inputs.frequencyHz <= 0) {
    return "The frequency of the job is " + std::to_string(inputs.frequencyHz) +
           " Hz.\r\nPlease set a frequency above 0 Hz.";
  }
  if (bufferedLines && inputs.pointsX > kMaxBufferedPoints) {
    return "Buffer mode takes at most " + std::to_string(kMaxBufferedPoints) +
           " points per line.\r\nPlease decrease Points X or use Stream mode.";
  }
  // Points and a positive frequency are already checked, so only Pulse mode can fail here; any
  // cause other than missing pulses per mm gets the short-point text.
  if (!MeasurementPeriod(inputs)) {
    if (!(inputs.pulsesPerMM > 0)) {
      return std::string("The X motor has no encoder pulses per mm, so Pulse mode cannot ") +
             "trigger the probe.\r\nPlease use Time mode.";
    }
    return "A point is shorter than one encoder pulse.\r\nPlease increase Length X or decrease "
           "Points X.";
  }
  return PulseDivisionRefusal(inputs);
}

// Both frequency bounds are inclusive, and the frequency is checked before the point count.
std::optional<std::string> DoublePeakRefusal(std::int32_t frequencyHz, std::int32_t pointsX) {
  if (frequencyHz > kDoublePeakMaxFrequencyHz || frequencyHz < kDoublePeakMinFrequencyHz) {
    return "Double Peak Analysis measures at " + std::to_string(kDoublePeakMinFrequencyHz) + " to " +
           std::to_string(kDoublePeakMaxFrequencyHz) + " Hz; the job asks for " + std::to_string(frequencyHz) +
           " Hz.\r\nPlease change the Frequency.";
  }
  if (pointsX > kDoublePeakMaxPoints) {
    return "Double Peak Analysis takes at most " + std::to_string(kDoublePeakMaxPoints) +
           " points per line; the job has " + std::to_string(pointsX) + ".\r\nPlease decrease Points X.";
  }
  return std::nullopt;
}

// Point spacing times point rate, e.g. 5 mm / 500 points * 3000 Hz = 30 mm/s; no points gives 0.
float LineVelocity(float lengthXMm, std::int32_t pointsX, std::int32_t frequencyHz) {
  if (pointsX <= 0) return 0;
  return lengthXMm / static_cast<float>(pointsX) * static_cast<float>(frequencyHz);
}

// Tables 2000 and 3000 are always checked; the microscope table is checked only for kind 1 or 2.
bool VelocityIsChecked(int tableType, int kind) {
  return tableType == kTable2000 || tableType == kTable3000 ||
         (tableType == kTableMicroscope && (kind == 1 || kind == 2));
}

// A line is refused only when it is checked, strictly over the limit, and has no raw flag set.
bool VelocityRefused(int tableType, int kind, float lineVelocity, float maxVelocity,
                     std::uint8_t rawFlags) {
  return VelocityIsChecked(tableType, kind) && lineVelocity > maxVelocity && rawFlags == 0;
}

namespace {

std::string FixedText(float value, int decimals) {
  char text[64];
  const std::to_chars_result end =
      std::to_chars(text, text + sizeof text, static_cast<double>(value), std::chars_format::fixed, decimals);
  return std::string(text, end.ptr);
}

}  // namespace

std::string VelocityExcessText(const VelocityExcess& excess) {
  constexpr int kMostDecimals = 3;
  int decimals = 1;
  // Decimals grow from 1 up to 3 until the two values print differently. For example, 30.04
  // against 30.0 both read "30.0" at one decimal, so two decimals are shown: "30.04" and "30.00".
  while (decimals < kMostDecimals &&
         FixedText(excess.neededMmPerS, decimals) == FixedText(excess.limitMmPerS, decimals)) {
    ++decimals;
  }
  return "The job needs " + FixedText(excess.neededMmPerS, decimals) + " mm/s; the table allows at most " +
         FixedText(excess.limitMmPerS, decimals) + " mm/s.";
}

// Only the microscope table with the Nanomotion kind, in Pulse or Time Trigger mode and with no
// raw flags, gets nonzero distances; everything else gets both zero.
RunInOut LineRunInOut(int tableType, int kind, std::uint8_t scanMode, std::uint8_t rawFlags,
                      float lengthXMm, float startXMm, float stageSizeMm) {
  const bool triggered =
      scanMode == jobfile::kScanModePulse || scanMode == jobfile::kScanModeTimeTrigger;
  if (tableType != kTableMicroscope || kind != kKindNanomotion || !triggered || rawFlags != 0) {
    return {};
  }
  // Each distance is a tenth of Length X, limited by the room on its side and never negative.
  // Length 5, start 10 and stage 50 give min(0.5, 40) = 0.5 and min(0.5, 5) = 0.5.
  const float tenth = 0.1F * lengthXMm;
  return {std::max(0.0F, std::min(tenth, stageSizeMm - startXMm)),
          std::max(0.0F, std::min(tenth, startXMm - lengthXMm))};
}

// Any sum above 62 becomes 63, e.g. 60 + 5 gives 63; no lower bound is applied.
std::int32_t NextScanPower(std::int32_t power, std::int32_t gradient) {
  const std::int32_t sum = power + gradient;
  return sum > 62 ? 63 : sum;
}

float LineStartOffset(std::uint8_t scanMode, std::uint8_t scanPath, bool backwards, float lineTravelMm,
                      float stepMm) {
  // Only backward lines of a snake path start offset; in Pulse mode the offset includes one step
  // more.
  if (scanPath != jobfile::kScanPathSnake || !backwards) return 0;
  return scanMode == jobfile::kScanModePulse ? lineTravelMm + stepMm : lineTravelMm;
}

// A positive X direction mirrors the column, so column 0 of 500 points reads record 499; otherwise
// the column is the record.
std::int32_t RecordForColumn(std::int32_t column, std::int32_t pointsX, int xDirection) {
  return xDirection > 0 ? pointsX - 1 - column : column;
}

}  // namespace scanner
