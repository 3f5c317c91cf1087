#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace jobfile {

// A point without a valid measurement carries this height (bit pattern
// 0xD01502F9; exactly -10000000000 in float and in double).
inline constexpr float kBadZ = -1e10f;

// The one test for a bad height, shared by every reader of Z.
constexpr bool IsBadZ(float z) { return static_cast<double>(z) <= -9999999999.9999; }

// DataFlags bits: which point blocks the job holds.
inline constexpr std::uint8_t kDataZ = 1;
inline constexpr std::uint8_t kDataSnr = 2;
inline constexpr std::uint8_t kDataTotal = 4;
inline constexpr std::uint8_t kDataX = 8;
inline constexpr std::uint8_t kDataY = 16;
inline constexpr std::uint8_t kDataLine = 32;
// RawFlags bits.
inline constexpr std::uint8_t kRawA = 1;
inline constexpr std::uint8_t kRawB = 2;

// ScanTableKind values: the geometry of the job.
inline constexpr std::uint8_t kKindTimeSeries = 1;  // no lateral axis, PointsX samples
inline constexpr std::uint8_t kKindOneAxis = 2;     // one line along X
inline constexpr std::uint8_t kKindTwoAxes = 3;     // X and Y
inline constexpr std::uint8_t kKindTwoAxesB = 4;    // X and Y, another table family

// ScanMode values.
inline constexpr std::uint8_t kScanModeTime = 0;
inline constexpr std::uint8_t kScanModePulse = 1;
inline constexpr std::uint8_t kScanModeTimeTrigger = 2;

// BestMeasurement values.
inline constexpr std::uint8_t kBestSnr = 0;
inline constexpr std::uint8_t kBestAverage = 1;
inline constexpr std::uint8_t kBestFile = 4;

// ScanPath, DeliveryMode, Protection, ProbeType, Units values.
inline constexpr std::uint8_t kScanPathSaw = 0;
inline constexpr std::uint8_t kScanPathSnake = 1;
inline constexpr std::uint8_t kDeliveryBuffer = 0;
inline constexpr std::uint8_t kDeliveryStream = 1;
inline constexpr std::uint8_t kProtectionNone = 0;
inline constexpr std::uint8_t kProtectionPassword = 1;
inline constexpr std::uint8_t kProbePoint = 0;
inline constexpr std::uint8_t kProbeLine = 1;
inline constexpr std::uint8_t kUnitsMillimetres = 0;
inline constexpr std::uint8_t kUnitsMils = 1;
inline constexpr std::uint8_t kUnitsMicrometres = 2;

// One raw signal of one point, carried through unchanged.
inline constexpr std::size_t kRawRecordBytes = 4224;
using RawRecord = std::array<std::byte, kRawRecordBytes>;

// The two double-peak results of one measured line.
struct LineResult {
  float Distance = 0;   // mm
  float Tolerance = 0;  // mm
  bool operator==(const LineResult&) const = default;
};

// The largest grid a job may have along either axis. Time-series X values are
// sample indices stored as float32, which are exact only up to 2^24; beyond
// that a job cannot describe its own points.
inline constexpr std::int32_t kMaxPointsPerAxis = 1 << 24;

// One measurement run: the settings it was made with and the data of every
// grid point. Arrays are stored line by line, index = line * PointsX + column,
// columns in ascending X whatever the scan path was. Lengths, coordinates and
// heights are in millimetres.
//
// A plain value: copying copies the data. Each point array is either empty
// (its flag is clear) or holds exactly its number of elements (N = PointsX *
// PointsY points, PointsY line records); a job loaded from a file always
// keeps to this, and saving refuses a job that does not. X and Y values that
// the file does not store are derived on request (see grid_values.h) rather
// than kept, so loading never allocates more than the file holds.
//
// The programs keep their own state (events, editable pages, progress, run
// fields) beside this record.
struct TJob {
  std::string FileName;              // full path of the file last loaded or saved
  std::string Version = "2.1.4";     // version text of the file
  std::int32_t VersionIndex = 132;   // version index of the file
  std::uint8_t ScanTableKind = kKindTimeSeries;
  std::string Name = "Untitled";     // at most 32 characters in a file
  double Time = 0;                   // time of day as a fraction of a day
  double Date = 0;                   // whole days since 30 December 1899
  std::string CreatedBy;             // at most 32 characters in a file
  std::string LastModifiedBy;        // at most 32 characters in a file
  std::string Application;           // at most 32 characters in a file
  std::string Description;           // at most 128 characters; may hold line breaks
  float StartX = 0;                  // mm
  float LengthX = 0;                 // mm; for a time series the number of samples
  float StartY = 0;                  // mm
  float WidthY = 0;                  // mm
  std::int32_t Points = 0;           // PointsX * PointsY, kept in step by the setters
  std::int32_t PointsX = 0;
  std::int32_t PointsY = 0;
  std::int32_t Power = 0;            // 0..63
  std::int32_t FinePower = 0;        // 0..63
  std::int32_t Frequency = 100;      // Hz
  std::int32_t NScans = 1;
  std::uint8_t PowerGradient = 1;    // 1..63
  std::uint8_t ChangePower = 0;      // bool
  std::uint8_t BestMeasurement = kBestSnr;
  float DistanceMax = 0;             // mm, working range of the lens
  float DistanceMin = 0;             // mm
  std::uint8_t DataFlags = 0;        // kData* bits
  std::uint8_t VelocityRate = 50;    // percent
  std::uint8_t ScanMode = kScanModeTime;
  std::string Lens;                  // at most 10 characters in a file
  std::uint8_t Units = kUnitsMillimetres;
  std::uint8_t Protection = kProtectionNone;
  std::int32_t Password = 0;
  std::uint8_t RawFlags = 0;         // kRaw* bits
  std::uint8_t Calibration = 0;      // bool
  std::uint8_t SaveSignal = 0;       // bool
  std::uint8_t ProbeType = kProbePoint;
  std::int32_t ProbeSN = 0;
  std::string ProbeSNText = "Unknown";
  float RadiusFactor = 1.0f;
  float ZFactor = 1.0f;
  std::uint8_t MacroEnabled = 0;     // bool
  std::string MacroFileName;         // absolute path; stored relative to the job's folder
  std::uint8_t ScanPath = kScanPathSaw;
  std::uint8_t DeliveryMode = kDeliveryBuffer;
  float StepX = 0;                   // mm, derived: see UpdateStepX
  float StepY = 0;                   // mm, derived: see UpdateStepY
  // The scanner's automatic-power settings; the viewer carries them unread.
  std::uint8_t AutoPower = 0;        // bool
  float PowerDivisor = 1.0f;
  std::int16_t TotalDown = 0;
  std::int16_t TotalUp = 0;
  bool Saved = false;                // true after a successful load or save

  std::vector<float> Z;              // mm, kBadZ for a bad point
  std::vector<std::uint8_t> Snr;
  std::vector<std::uint16_t> Total;
  std::vector<RawRecord> RawA;
  std::vector<RawRecord> RawB;
  std::vector<float> X;              // mm, only when stored (kDataX)
  std::vector<float> Y;              // mm, only when stored (kDataY)
  std::vector<LineResult> LineData;  // PointsY records (kDataLine)

  bool operator==(const TJob&) const = default;

  // Back to the defaults with no data; Power and FinePower keep their values.
  void Clear();
  // Sets PointsX, Points and StepX.
  void SetPointsX(std::int32_t pointsX);
  // Sets PointsY, Points and StepY.
  void SetPointsY(std::int32_t pointsY);
  // StepX = LengthX when PointsX < 2; otherwise LengthX / (PointsX - 1) in
  // mode "Time" and LengthX / PointsX in "Pulse" and "Time-Trigger". Any other
  // mode leaves StepX as it is.
  void UpdateStepX();
  // StepY = WidthY when PointsY < 2, else WidthY / (PointsY - 1), in any mode.
  void UpdateStepY();
};

// A new job with the defaults, made at `now` (local time of this machine).
TJob MakeJob(std::chrono::system_clock::time_point now);

// Date-time values count days since 30 December 1899, local time, the time of
// day as the fraction. Returns {Date, Time}.
struct DateTimeParts {
  double Date = 0;
  double Time = 0;
};
DateTimeParts ToDateTime(std::chrono::system_clock::time_point now);

}  // namespace jobfile
