// The arithmetic that decides how a scan runs before anything moves: the
// measurement period, the line velocity and its limit, the extra travel at
// both ends of a line, the power of each repeated scan and which record of
// a line lands in which column. No devices here; the scan engine feeds in
// the job's and the motors' values.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace scanner {

// Scan-table types (the settings' family numbers) the engine tells apart;
// kTableTimeSeries and kTableMicroscope are in scanner_job.h.
inline constexpr int kTable2000 = 2;
inline constexpr int kTable3000 = 3;

// The kinds of the families that the run treats specially.
inline constexpr int kKind3000Cnc = 3;         // no Y moves, no settling between lines
inline constexpr int kKindMicroscopeOmega = 0;  // velocity set as a rate code
inline constexpr int kKindNanomotion = 3;       // run-in and run-out

// The most records one buffered run may collect.
inline constexpr std::int32_t kMaxBufferedPoints = 7000;

struct PeriodInputs {
  std::uint8_t scanMode = 0;     // jobfile::kScanMode*
  std::int32_t frequencyHz = 0;
  int tableType = 0;
  float lengthXMm = 0;
  std::int32_t pointsX = 0;
  float pulsesPerMM = 0;         // the X motor's encoder
};

// Why a Pulse-mode line of these inputs cannot run: its encoder pulses do
// not split into the points, so every point would be rounded to whole
// pulses and the line would end short of its last point. Nothing when
// they split (or outside Pulse mode, or without an encoder).
std::optional<std::string> PulseDivisionRefusal(const PeriodInputs& inputs);

// The time between two records in microseconds ("Time", "Time-Trigger":
// the frequency's period rounded up) or the encoder pulses per point
// ("Pulse": 1 on a table without axes, else the pulses of one point's
// length rounded to the nearest whole pulse, halves down). Nothing when it
// cannot be computed: no points, no frequency, or no encoder, or a point
// shorter than one pulse.
std::optional<std::int32_t> MeasurementPeriod(const PeriodInputs& inputs);

// Why a scan with these inputs cannot run (a text for an error box), or
// nothing when it can. bufferedLines: each line is one buffered run.
std::optional<std::string> ScanRefusal(const PeriodInputs& inputs, std::int32_t pointsY,
                                       bool bufferedLines);

// What a double-peak line run takes: a probe period of 1000 to 100000 µs
// (10 to 1000 Hz), and no more records than one reply of the analysis
// program carries (its size field counts 16 bits: 4095 records and the
// line's two results).
inline constexpr std::int32_t kDoublePeakMinFrequencyHz = 10;
inline constexpr std::int32_t kDoublePeakMaxFrequencyHz = 1000;
inline constexpr std::int32_t kDoublePeakMaxPoints = 4095;

// Why double-peak lines with this frequency and points per line cannot
// run (a text for an error box), or nothing when they can.
std::optional<std::string> DoublePeakRefusal(std::int32_t frequencyHz, std::int32_t pointsX);

// LengthX / PointsX x Frequency, mm/s; 0 without points.
float LineVelocity(float lengthXMm, std::int32_t pointsX, std::int32_t frequencyHz);

// The tables whose X motor must be able to follow the line velocity: the
// 2000 and 3000 families and the two MM2000 microscopes.
bool VelocityIsChecked(int tableType, int kind);

// The run's refusal when the X motor cannot move that fast; raw signals
// are measured point by point and never need the line velocity.
bool VelocityRefused(int tableType, int kind, float lineVelocity, float maxVelocity,
                     std::uint8_t rawFlags);

inline constexpr const char* kVelocityTooHighMessage =
    "Velocity of motor is too high.\r\nPlease decrease Length X, Frequency or increase Points X.";

// What a refused velocity check measured, mm/s: the line velocity the job
// needs and the X motor's limit it passed.
struct VelocityExcess {
  float neededMmPerS = 0;
  float limitMmPerS = 0;
};

// "The job needs 48.0 mm/s; the table allows at most 40.0 mm/s." With one
// decimal, or as many more (up to three) as it takes for the two figures
// not to read the same; the decimal point whatever the locale.
std::string VelocityExcessText(const VelocityExcess& excess);

struct RunInOut {
  float runInMm = 0;
  float runOutMm = 0;
};

// Extra travel before and after each line: only the Nanomotion stage in
// "Pulse" or "Time-Trigger" needs it, to be at speed when the first point's
// trigger comes; a tenth of the line, less where the stage ends, never
// negative (a region that starts near the stage's low end has no room).
RunInOut LineRunInOut(int tableType, int kind, std::uint8_t scanMode, std::uint8_t rawFlags,
                      float lengthXMm, float startXMm, float stageSizeMm);

// The power of the next scan of a rising-power series: power + gradient,
// or 63 once that passes 62.
std::int32_t NextScanPower(std::int32_t power, std::int32_t gradient);

// Where a line must start, as an offset from the region's start along the
// first line's direction, in mm: 0 for a line run forwards, the far end
// for one run backwards on a snake path. In Pulse mode the trigger fires
// at the end of every step of travel, so a line run backwards starts one
// step beyond the far end to take its records on the same places as the
// lines run forwards.
float LineStartOffset(std::uint8_t scanMode, std::uint8_t scanPath, bool backwards, float lineTravelMm,
                      float stepMm);

// The record of a line that goes to column j: the stage runs towards +X
// when xDirection is +1, and the grid's columns ascend in X, so the first
// record lands in the last column then.
std::int32_t RecordForColumn(std::int32_t column, std::int32_t pointsX, int xDirection);

}  // namespace scanner
