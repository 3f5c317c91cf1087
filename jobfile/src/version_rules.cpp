/*
 * Turns a version's stored header and extension into a job's settings. CheckStoredNumbers checks
 * the grid and then each number the version uses, in file order. ApplyStoredFields copies each
 * field. For each group of fields that a later version added, it fills in defaults when the file
 * is older, and it converts power percentages to steps for files before kVersionPowerSteps. It
 * ends by checking the probe type against the options.
 */
#include "version_rules.h"

#include <cmath>
#include <cstdint>

#include "jobfile/messages.h"
#include "jobfile/version_table.h"
#include "macro_path.h"
#include "validation.h"

namespace jobfile::detail {
namespace {

// Power before version 93 was a percentage of full power; now it counts 0..63.
std::int32_t PercentToPowerSteps(std::int32_t percent, PowerRounding rounding) {
  // The value is widened to 64 bits before scaling. For example, 50% gives 3150, which truncates
  // to 31 and rounds to 32; 100% gives 63.
  const std::int64_t scaled = std::int64_t{percent} * 63;
  if (rounding == PowerRounding::Truncate) return static_cast<std::int32_t>(scaled / 100);
  // A tie (scaled ending in 50) is exactly representable as x.5, and the
  // default rounding mode sends it to the even neighbour.
  return static_cast<std::int32_t>(std::nearbyint(static_cast<double>(scaled) / 100.0));
}

}  // namespace

Status CheckStoredNumbers(const StoredHeader& h, const StoredExtension& e, bool hasExtension) {
  // The grid is checked before any number, so a bad grid is the error reported even when a number
  // is also bad.
  if (Status grid = CheckGrid(h.pointsX, h.pointsY, true); !grid) return grid;
  struct Number {
    double value;
    const char* field;
    std::uint64_t offset;
    bool used;
  };
  const bool timeSeries = h.scanTableKind == kKindTimeSeries;
  // PowerDivisor counts only when the extension was read and the version has auto power. The tests
  // refuse a NaN divisor at version 117 and ignore it at 116.
  const bool autoPower = hasExtension && h.versionIndex >= kVersionAutoPower;
  const auto Wide = [](float value) { return static_cast<double>(value); };
  // Offsets are the byte positions of the fields, and extension fields count from kHeaderBytes.
  // The first used, non-finite value in this order is the one reported.
  const Number numbers[] = {
      {h.time, "Time", 44, true},
      {h.date, "Date", 52, true},
      {Wide(h.startX), "StartX", 284, true},
      {Wide(h.lengthX), "LengthX", 288, !timeSeries},  // a time series takes its length from PointsX
      {Wide(h.startY), "StartY", 292, true},
      {Wide(h.widthY), "WidthY", 296, true},
      {Wide(h.distanceMax), "DistanceMax", 328, true},
      {Wide(h.distanceMin), "DistanceMin", 332, true},
      {Wide(e.radiusFactor), "RadiusFactor", kHeaderBytes + 0, hasExtension},
      {Wide(e.zFactor), "ZFactor", kHeaderBytes + 4, hasExtension},
      {Wide(e.powerDivisor), "PowerDivisor", kHeaderBytes + 144, autoPower},
  };
  for (const Number& number : numbers) {
    if (!number.used) continue;
    if (Status finite = CheckFinite(number.value, number.field, number.offset); !finite) {
      return finite;
    }
  }
  return {};
}

Status ApplyStoredFields(const StoredHeader& h, const StoredExtension& e,
                         const LoadOptions& options, const std::filesystem::path& jobPath,
                         TJob& job) {
  const std::int32_t version = h.versionIndex;
  job.VersionIndex = version;
  job.Version = VersionText(version);
  job.ScanTableKind = h.scanTableKind;
  job.Name = h.name;
  job.Time = h.time;
  job.Date = h.date;
  job.CreatedBy = h.createdBy;
  job.LastModifiedBy = h.lastModifiedBy;
  job.Application = h.application;
  job.Description = h.description;
  job.StartX = h.startX;
  // A time series keeps no length of its own, so LengthX takes the point count.
  job.LengthX = h.scanTableKind == kKindTimeSeries ? static_cast<float>(h.pointsX) : h.lengthX;
  job.StartY = h.startY;
  job.WidthY = h.widthY;
  job.PointsY = h.pointsY;
  job.Frequency = h.frequency;
  // With the option set, a stored 0 for NScans reads as 1; otherwise it is kept as stored.
  job.NScans = h.nScans == 0 && options.nScansZeroMeansOne ? 1 : h.nScans;
  job.ChangePower = h.changePower;
  job.BestMeasurement = h.bestMeasurement;
  job.DistanceMax = h.distanceMax;
  job.DistanceMin = h.distanceMin;
  job.DataFlags = h.dataFlags;

  // For files from before power steps, the power fields are converted and the settings added later
  // get fixed defaults.
  if (version < kVersionPowerSteps) {
    job.Power = PercentToPowerSteps(h.power, options.powerRounding);
    job.FinePower = PercentToPowerSteps(h.finePower, options.powerRounding);
    job.PowerGradient = 1;
    job.VelocityRate = 50;
    job.ScanMode = kScanModeTime;
  } else {
    job.Power = h.power;
    job.FinePower = h.finePower;
    job.PowerGradient = h.powerGradient;
    job.VelocityRate = h.velocityRate;
    job.ScanMode = h.scanMode;
  }
  // After ScanMode and LengthX: the step depends on both.
  job.SetPointsX(h.pointsX);

  if (version < kVersionLensUnits) {
    job.Lens = "Unknown";
    job.Units = kUnitsMillimetres;
  } else {
    job.Lens = h.lens;
    job.Units = h.units;
  }

  if (version < kVersionProtection) {
    job.Protection = kProtectionNone;
    job.Password = 0;
  } else {
    job.Protection = h.protection;
    job.Password = h.password;
  }

  if (version < kVersionExtension) {
    job.RawFlags = 0;
    job.RadiusFactor = 1.0f;
    job.ZFactor = 1.0f;
    job.MacroEnabled = 0;
    job.MacroFileName.clear();
  } else {
    job.RawFlags = h.rawFlags;
    job.RadiusFactor = e.radiusFactor;
    job.ZFactor = e.zFactor;
    job.MacroEnabled = e.macroEnabled;
    // The stored name is relative to the job's folder, and the job holds the resolved full path.
    job.MacroFileName = ResolveMacroFileName(e.macroFileName, jobPath);
  }

  if (version < kVersionProbeSerial) {
    job.ProbeSN = 0;
    job.ProbeSNText = "Unknown";
    job.ScanPath = kScanPathSaw;
    job.DeliveryMode = kDeliveryBuffer;
  } else {
    job.ProbeSN = h.probeSN;
    job.ProbeSNText = std::to_string(h.probeSN);
    job.ScanPath = e.scanPath;
    job.DeliveryMode = e.deliveryMode;
  }

  job.ProbeType = version < kVersionProbeType ? kProbePoint : h.probeType;
  job.Calibration = version < kVersionCalibration ? 0 : h.calibration;
  job.SaveSignal = version < kVersionSaveSignal ? 0 : h.saveSignal;

  if (version < kVersionAutoPower) {
    job.AutoPower = 0;
    job.PowerDivisor = 1.0f;
    job.TotalDown = 0;
    job.TotalUp = 0;
  } else {
    job.AutoPower = e.autoPower;
    job.PowerDivisor = e.powerDivisor;
    job.TotalDown = e.totalDown;
    job.TotalUp = e.totalUp;
  }

  job.UpdateStepY();

  // acceptedProbeTypes is a bit mask indexed by probe type. A type above 7 has no bit and is
  // refused; type 2, for example, needs bit 1u << 2 = 4. The job is already filled in when this
  // error returns, and 359 is the offset of the ProbeType field.
  if (options.acceptedProbeTypes &&
      (job.ProbeType > 7 || (*options.acceptedProbeTypes & (1u << job.ProbeType)) == 0)) {
    return Error{ErrorCode::DifferentProbeType, std::string(kDifferentProbeTypeMessage),
                 "probe type " + std::to_string(job.ProbeType), 359};
  }
  return {};
}

}  // namespace jobfile::detail
