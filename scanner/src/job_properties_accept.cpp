// The OK button of the job dialog: the checks in their order, then the
// taking over. Every field is read and every check passed before the job
// changes at all, so a refused OK leaves the job exactly as it was.
#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>

#include "properties_text.h"
#include "scanner/job_properties.h"
#include "scanner/scan_plan.h"
#include "scanner/scanner_factory.h"
#include "scanner/settings_ini.h"
#include "scanner/settings_records.h"

namespace scanner {
namespace {

constexpr const char* kNameMessage = "Job name is invalid.\r\nPlease specify job name.";
constexpr const char* kPointsBufferMessage = "You can't exed 7000 points by X in Buffer delivery mode.";
constexpr const char* kMeasurementFileMessage =
    "Measurement file does not exist.\r\nPlease check measurement filename.";
constexpr const char* kStreamMessage =
    "Current MCU Version does not support Stream delivery mode.\r\nPlease select Buffer delivery mode.";
constexpr const char* kTimeTriggerMessage =
    "Current MCU Version does not support Time Trigger mode.\r\nSetting Scan Mode to Time mode.";
constexpr const char* kHeightsMessage =
    "By applying these changes to job the Z data will be lost.\r\nAre you sure that you want to continue?";

// What a new region field left at zero becomes (display units).
constexpr double kDefaultLengthX = 5;
constexpr double kDefaultStart = 10;
constexpr double kDefaultWidthY = 1;
// Points X left at zero.
constexpr std::int64_t kDefaultPointsTime = 201;
constexpr std::int64_t kDefaultPointsPulse = 200;

std::string RegionMessage(const std::string& reason) {
  return "The 'Region of interest' specified is invalid.\r\n\n" + reason +
         "\n\nPlease check 'Region of Interest' values.";
}

// Truncates toward zero: a 299.9 stage is quoted as "299".
std::string WholePart(float size) { return std::to_string(static_cast<long long>(std::trunc(size))); }

// The first reason the region cannot be scanned on this axis, or nothing.
// name: "X" or "Y"; extent: "Length" or "Width".
std::optional<std::string> AxisRegionFault(const char* name, const char* extent, double start, double length,
                                           float sizeMm, bool positive) {
  // The checks run in order, and only the first failure is reported. A positive axis scans from
  // Start to Start + extent, a negative one from Start down to Start - extent. On a 300 stage,
  // start 250 with length 100 passes the first two checks but fails the end check, 350 > 300.
  const auto size = static_cast<double>(sizeMm);
  const std::string axis(name);
  const std::string sizeText = WholePart(sizeMm);
  if (start < 0 || start > size) {
    return "Start " + axis + " is out of range - please enter a value between 0 and " + sizeText;
  }
  if (length < 0 || length > size) {
    return std::string(extent) + " " + axis + " is out of range - please enter a value between 0 and " + sizeText;
  }
  if (positive && start + length > size) {
    return "End of scan is out of range - cannot scan past " + axis + " = " + sizeText + ".\nThe scan is from Start " +
           axis + " to (Start " + axis + " + " + extent + " " + axis + ")";
  }
  if (!positive && start - length < 0) {
    return "End of scan is out of range - cannot scan below " + axis + " = 0.\nThe scan is from Start " + axis +
           " to (Start " + axis + " - " + extent + " " + axis + ")";
  }
  return std::nullopt;
}

std::string CountLimitMessage(const char* field, std::int64_t limit) {
  return std::string(field) + " is out of range - please enter a value between 0 and " + std::to_string(limit);
}

// The four ways out of a line whose encoder pulses do not split into the
// points: two lengths near the typed one, and the points that divide it.
std::string DivisibilityMessage(std::uint8_t mode, double lengthMm, std::int64_t points, std::int64_t pulses,
                                double pulsesPerMm, std::int32_t units, const std::string& unit) {
  // perPoint is encoder pulses per point, usually fractional when the line is refused.
  const double perPoint = lengthMm / static_cast<double>(points) * pulsesPerMm;
  const auto lengthText = [&](double wholePulses) {
    // Example: 10 mm at 100 pulses/mm with 300 points gives 1000 pulses and 3.33 per point.
    // Options 1 and 2 both give 3 × 300 / 100 = 9 mm.
    const double mm = wholePulses * static_cast<double>(points) / pulsesPerMm;
    return FloatToDigits(ToDisplayUnits(units, true, static_cast<float>(mm)), 6) + " " + unit;
  };
  std::string below = "-------";
  // The nearest count below that divides the pulses evenly, here 250. "-------" stays when none
  // exists.
  for (std::int64_t q = points - 1; q >= 1; --q) {
    if (pulses % q == 0) {
      below = std::to_string(q);
      break;
    }
  }
  std::string above = "-------";
  // The nearest count above, searched no further than kMaxBufferedPoints, for example 500 if that
  // is within the limit.
  for (std::int64_t q = points + 1; q <= kMaxBufferedPoints; ++q) {
    if (pulses % q == 0) {
      above = std::to_string(q);
      break;
    }
  }
  return "Length X and Points X values are invalid when " +
         std::string(mode == jobfile::kScanModePulse ? "Pulse" : "Time-Trigger") +
         " mode is selected.\r\nTo avoid this error you can set one of these values:\r\n1) Length X: " +
         lengthText(std::floor(perPoint)) + "\r\n2) Length X: " + lengthText(std::ceil(perPoint - 0.5)) +
         "\r\n3) Points X: " + below + "\r\n4) Points X: " + above;
}

// Everything the taking over writes, read and checked.
struct AcceptedValues {
  // On tables without a Y axis these defaults are what the job receives: start Y 0, width Y 1 and
  // one row.
  float startX = 0, lengthX = 0, startY = 0, widthY = 1;  // mm; LengthX: seconds on a table without axes
  std::int32_t pointsX = 0, pointsY = 1;
  std::uint8_t scanMode = 0;
  // Set when Time Trigger falls back to Time mode. The warning for it is shown only once the job
  // is really changed.
  bool timeTriggerRefused = false;
  std::int32_t frequency = 0;
  std::int32_t password = 0;
  std::uint8_t rawFlags = 0;
};

}  // namespace

// Returns false and leaves job untouched on any refusal. Messages appear in the order of the
// checks below, one per call, except for the Time Trigger warning that follows a success.
bool TJobProperties::Accept(TJob& job) {
  const JobPropertiesFields& f = Fields;
  const int type = station_.TableType;
  const bool timeSeries = type == kTableTimeSeries;
  const bool twoAxes = type == kTable3000 || type == kTableMicroscope;
  const std::int32_t units = station_.Units;

  if (f.Name.empty()) {
    messages_.ShowWarning(kNameMessage);
    return false;
  }

  // Every number field first, so no check runs on half-read values.
  bool readable = true;
  // Both readers report only the first unreadable field and return 0 for every failure. Reading
  // goes on, so all values exist before the single return on readable.
  const auto number = [&](const std::string& text, const char* field) {
    const std::optional<double> value = ReadNumber(text);
    if (!value && readable) {
      messages_.ShowError(NotANumberMessage(text, field));
      readable = false;
    }
    return value.value_or(0);
  };
  const auto whole = [&](const std::string& text, const char* field) {
    const std::optional<std::int64_t> value = ReadWhole(text);
    if (!value && readable) {
      messages_.ShowError(NotANumberMessage(text, field));
      readable = false;
    }
    return value.value_or(0);
  };
  double startX = 0, lengthX = 0, startY = 0, widthY = 0, scanTime = 0;
  std::int64_t points = 0, pointsY = 1;
  if (timeSeries) {
    points = whole(f.TimePoints, "Points");
    scanTime = number(f.ScanTime, "Scan time");
  } else {
    startX = number(f.StartX, "Start X");
    lengthX = number(f.LengthX, "Length X");
    points = whole(f.PointsX, "Points X");
    if (twoAxes) {
      startY = number(f.StartY, "Start Y");
      widthY = number(f.WidthY, "Width Y");
      pointsY = whole(f.PointsY, "Points Y");
    }
  }
  const std::int64_t frequency = whole(f.Frequency, "Frequency");
  std::int64_t password = 0;
  // A password that reads as a whole number but does not fit 32 bits is reported as not a number.
  if (f.Protection == jobfile::kProtectionPassword) {
    password = whole(f.Password, "Password");
    if (readable && (password < std::numeric_limits<std::int32_t>::min() ||
                     password > std::numeric_limits<std::int32_t>::max())) {
      messages_.ShowError(NotANumberMessage(f.Password, "Password"));
      readable = false;
    }
  } else {
    // Unprotected, the field is kept only as far as it reads.
    const std::optional<std::int64_t> kept = ReadWhole(f.Password);
    // An unreadable or oversized password is stored as 0 here instead of refusing the OK.
    if (kept && *kept >= std::numeric_limits<std::int32_t>::min() && *kept <= std::numeric_limits<std::int32_t>::max()) {
      password = *kept;
    }
  }
  if (!readable) return false;

  // The values the job will hold, zeros replaced, are the ones checked
  // against the stage: a default start can move a region past its end.
  if (!timeSeries) {
    // Only two-axis tables replace a zero Start X. A one-axis table keeps start 0.
    if (lengthX == 0) lengthX = kDefaultLengthX;
    if (twoAxes) {
      if (startX == 0) startX = kDefaultStart;
      if (startY == 0) startY = kDefaultStart;
      if (widthY == 0) widthY = kDefaultWidthY;
    }
    // Fields are in display units, so the stage size is converted to match them, not the other way
    // round.
    std::optional<std::string> fault = AxisRegionFault("X", "Length", startX, lengthX,
                                                       ToDisplayUnits(units, true, station_.X.StageSize),
                                                       station_.X.Positive);
    if (!fault && twoAxes) {
      fault = AxisRegionFault("Y", "Width", startY, widthY, ToDisplayUnits(units, true, station_.Y.StageSize),
                              station_.Y.Positive);
    }
    if (fault) {
      messages_.ShowWarning(RegionMessage(*fault));
      return false;
    }
  } else if (scanTime < 0) {
    messages_.ShowWarning("Scan time is out of range - please enter a value of 0 or more");
    return false;
  }

  // Point counts the job's arrays can hold.
  const char* pointsField = timeSeries ? "Points" : "Points X";
  // Points and Points Y are each capped first, so their product below fits easily in int64.
  if (points < 0 || points > jobfile::kMaxPointsPerAxis) {
    messages_.ShowWarning(CountLimitMessage(pointsField, jobfile::kMaxPointsPerAxis));
    return false;
  }
  if (pointsY < 0 || pointsY > jobfile::kMaxPointsPerAxis) {
    messages_.ShowWarning(CountLimitMessage("Points Y", jobfile::kMaxPointsPerAxis));
    return false;
  }
  const bool time = f.ScanMode == jobfile::kScanModeTime;
  // A zero count becomes 200, or 201 in Time mode, and is counted against the later limits.
  if (points == 0) points = timeSeries || !time ? kDefaultPointsPulse : kDefaultPointsTime;
  if (pointsY == 0) pointsY = 1;
  const char* gridField = twoAxes ? "Points Y" : pointsField;
  const std::uint8_t rawFlags = static_cast<std::uint8_t>((f.RawA ? jobfile::kRawA : 0) | (f.RawB ? jobfile::kRawB : 0));
  if (points * pointsY > std::numeric_limits<std::int32_t>::max()) {
    messages_.ShowWarning(std::string(gridField) + " is out of range - Points X x Points Y may be at most " +
                          std::to_string(std::numeric_limits<std::int32_t>::max()));
    return false;
  }
  // Saving any raw signal applies the tighter kMaxRawPoints limit to the whole grid.
  if (rawFlags != 0 && points * pointsY > kMaxRawPoints) {
    messages_.ShowWarning(std::string(gridField) + " is out of range - with a raw signal saved, Points X x Points Y " +
                          "may be at most " + std::to_string(kMaxRawPoints));
    return false;
  }

  if (points > kMaxBufferedPoints && f.DeliveryMode != jobfile::kDeliveryStream) {
    messages_.ShowWarning(kPointsBufferMessage);
    return false;
  }

  AcceptedValues accepted;
  // If the text is exactly what Show printed and still reads to the same number, the job's stored
  // millimetres are kept. This avoids a round trip through display units that could shift the
  // value and make the grid look changed. A zero replaced by a default never matches, so it is
  // converted.
  const auto mmOf = [&](double display, const std::string& text, const std::string& shownText, float shownMm) {
    // A field the operator left alone keeps the job's exact value.
    if (text == shownText && ReadNumber(text) == display) return shownMm;
    return FromDisplayUnits(units, true, static_cast<float>(display));
  };
  if (!timeSeries) {
    accepted.startX = mmOf(startX, f.StartX, shown_.startX, shown_.startXMm);
    accepted.lengthX = mmOf(lengthX, f.LengthX, shown_.lengthX, shown_.lengthXMm);
    if (twoAxes) {
      accepted.startY = mmOf(startY, f.StartY, shown_.startY, shown_.startYMm);
      accepted.widthY = mmOf(widthY, f.WidthY, shown_.widthY, shown_.widthYMm);
    }
  } else {
    // On a time-series table the length field of the job holds the scan time in seconds.
    accepted.lengthX = static_cast<float>(scanTime);
  }
  const double lengthMm = accepted.lengthX;

  // Length × frequency / points is the speed the line needs at one point per frequency period: 10
  // mm, 100 Hz and 200 points give 5 per second. Raw capture skips the check.
  if (!timeSeries && VelocityIsChecked(type, station_.TableKind) && rawFlags == 0 &&
      lengthMm * static_cast<double>(frequency) / static_cast<double>(points) > static_cast<double>(station_.X.MaxVelocity)) {
    messages_.ShowWarning(kVelocityTooHighMessage);
    return false;
  }

  // Outside Time mode each point must cover the same whole number of pulses: 10 mm × 100 pulses/mm
  // = 1000 pulses, which 200 points divide evenly and 300 do not.
  if (!timeSeries && !time) {
    const double pulsesPerMm = station_.X.PulsesPerMM;
    const auto pulses = static_cast<std::int64_t>(std::ceil(lengthMm * pulsesPerMm - 0.5));
    if (pulses % points != 0) {
      messages_.ShowWarning(DivisibilityMessage(f.ScanMode, lengthMm, points, pulses, pulsesPerMm, units,
                                                LengthUnitLabel(units)));
      return false;
    }
  }

  // Both bounds are inclusive.
  if (frequency < station_.MinFrequency || frequency > station_.MaxFrequency) {
    messages_.ShowError("Frequency value is invalid.\r\nPlease enter value between " +
                        std::to_string(station_.MinFrequency) + " and " + std::to_string(station_.MaxFrequency) +
                        " Hz.");
    return false;
  }

  if (f.BestMeasurement == jobfile::kBestFile) {
    std::error_code error;
    // The error_code form makes an unreadable path count as a missing file instead of throwing.
    if (!std::filesystem::is_regular_file(f.MeasurementFile, error)) {
      messages_.ShowWarning(kMeasurementFileMessage);
      return false;
    }
  }

  if (f.DeliveryMode == jobfile::kDeliveryStream && (station_.Capabilities & kCapabilityStream) == 0) {
    messages_.ShowWarning(kStreamMessage);
    return false;
  }

  // The range checks above bound these counts and the password to 32 bits.
  accepted.pointsX = static_cast<std::int32_t>(points);
  accepted.pointsY = static_cast<std::int32_t>(pointsY);
  accepted.frequency = static_cast<std::int32_t>(frequency);
  accepted.password = static_cast<std::int32_t>(password);
  accepted.rawFlags = rawFlags;
  accepted.scanMode = f.ScanMode;
  // Time Trigger is not refused: without the capability the job silently becomes Time mode, and
  // the operator is told only after the rest succeeds.
  if (!timeSeries && f.ScanMode == jobfile::kScanModeTimeTrigger &&
      (station_.Capabilities & kCapabilityTimeTrigger) == 0) {
    accepted.scanMode = jobfile::kScanModeTime;
    accepted.timeTriggerRefused = true;
  }

  // The measured points belong to the grid they were measured on: a new
  // grid, region, mode or set of raw signals would leave them at wrong
  // places or out of step with the arrays.
  const bool holdsData = job.DataFlags != 0 || !job.RawA.empty() || !job.RawB.empty();
  // The float comparisons are exact. They work for untouched fields because mmOf returned the
  // job's own values for them.
  bool gridChanged = accepted.pointsX != job.PointsX || accepted.pointsY != job.PointsY ||
                     accepted.scanMode != job.ScanMode || accepted.rawFlags != job.RawFlags;
  if (!timeSeries) {
    gridChanged = gridChanged || accepted.startX != job.StartX || accepted.lengthX != job.LengthX ||
                  accepted.startY != job.StartY || accepted.widthY != job.WidthY;
  }
  const bool dropData = holdsData && gridChanged;
  // The default answer is No. Declining leaves the job and its data untouched.
  if (dropData && messages_.AskYesNo(kHeightsMessage, Answer::No) == Answer::No) return false;

  // Taking over: nothing below can fail.
  if (accepted.timeTriggerRefused) messages_.ShowWarning(kTimeTriggerMessage);
  if (dropData) {
    // Every measured array goes together, so no array is left sized for the old grid.
    job.DataFlags = 0;
    job.Z.clear();
    job.Snr.clear();
    job.Total.clear();
    job.RawA.clear();
    job.RawB.clear();
    job.X.clear();
    job.Y.clear();
    job.LineData.clear();
    job.ScanCopies.clear();
  }
  job.Name = f.Name;
  job.CreatedBy = f.CreatedBy;
  job.LastModifiedBy = f.LastModifiedBy;
  job.Application = f.Application;
  job.Description = f.Description;
  job.StartX = accepted.startX;
  job.LengthX = accepted.lengthX;
  job.StartY = accepted.startY;
  job.WidthY = accepted.widthY;
  job.ScanMode = accepted.scanMode;
  // Only a microscope table writes the velocity rate. Other tables keep the job's value.
  if (type == kTableMicroscope) job.VelocityRate = static_cast<std::uint8_t>(f.VelocityRate);
  job.SetPointsY(accepted.pointsY);
  job.SetPointsX(accepted.pointsX);
  job.Power = f.Power;
  job.FinePower = f.FinePower;
  job.NScans = f.NScans;
  job.PowerGradient = static_cast<std::uint8_t>(f.PowerGradient);
  job.Frequency = accepted.frequency;
  job.ChangePower = f.ChangePower ? 1 : 0;
  job.BestMeasurement = f.BestMeasurement;
  job.MeasurementFile = f.MeasurementFile;
  job.RawFlags = accepted.rawFlags;
  job.DeliveryMode = f.DeliveryMode;
  job.ScanPath = f.ScanPath;
  // Written back exactly as Show read them, since the dialog has no field for them.
  job.AutoPower = autoPower_;
  job.PowerDivisor = powerDivisor_;
  job.TotalDown = totalDown_;
  job.TotalUp = totalUp_;
  job.Protection = f.Protection;
  job.Password = accepted.password;
  job.MacroEnabled = f.MacroEnabled ? 1 : 0;
  job.MacroFileName = f.MacroFileName;
  return true;
}

}  // namespace scanner
