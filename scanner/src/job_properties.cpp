/*
 * Backs the job properties dialog. Show copies a TJob into the text and flag fields, with lengths
 * converted to display units. Each Leave method recomputes the partner field of the value the
 * operator just left: points against step, points against scan time. Choose, Change and Layout
 * decide which of each pair is editable and keep dependent values, such as the last power, in
 * step. Show also records the texts it printed, with the job's exact millimetre values, and the
 * job's automatic-power settings. Accept uses these later to write back unchanged values exactly.
 * PropertiesStationOf gathers the station facts that all of this reads.
 */
#include "scanner/job_properties.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <system_error>

#include "properties_text.h"
#include "scanner/scan_plan.h"
#include "scanner/scanner_factory.h"
#include "scanner/settings_ini.h"
#include "scanner/settings_records.h"

namespace scanner {
namespace {

namespace fs = std::filesystem;

constexpr int kPowerTop = 63;

// Counts derived from lengths: a quotient that lands a rounding error above
// a whole number is that number (1 / 0.1 must give 10 points, not 11).
double CeilCount(double value) { return std::ceil(value - 1e-9 * std::max(1.0, std::fabs(value))); }

// Derived counts are shown even when absurd (the OK checks bound them), but
// never beyond what a whole number in the field can hold.
std::int64_t CountOf(double value) { return static_cast<std::int64_t>(std::clamp(value, -1e15, 1e15)); }

// Narrows to float before formatting, so the shown digits are those of a float, not of the double.
std::string Digits(double value, int n) { return FloatToDigits(static_cast<float>(value), n); }

// "hh:mm:ss" and "dd/mm/yy" of a date-time value (days since 30 December 1899).
std::string TimeOfDayText(double time) {
  // Only the fraction of the day counts: 0.5 gives 43200 seconds, which prints as "12:00:00".
  const double fraction = time - std::floor(time);
  // The cap at 86399 keeps a fraction that rounds up to a full day from printing as "24:00:00".
  const auto seconds = std::min(static_cast<long>(std::lround(fraction * 86400.0)), 86399L);
  char text[48];
  std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", seconds / 3600, seconds / 60 % 60, seconds % 60);
  return text;
}

std::string DateText(double date) {
  using namespace std::chrono;
  constexpr sys_days kEpoch = year{1899} / December / 30;
  // Non-finite or implausibly distant dates give an empty text instead of a date from outside
  // chrono's range.
  if (!std::isfinite(date) || std::fabs(date) > 3e6) return {};
  // floor makes negative values count back from the epoch: -0.5 falls on the 29th. A value of 1 is
  // 31/12/99.
  const year_month_day day{kEpoch + days{static_cast<long>(std::floor(date))}};
  char text[16];
  std::snprintf(text, sizeof text, "%02u/%02u/%02d", static_cast<unsigned>(day.day()),
                static_cast<unsigned>(day.month()), (static_cast<int>(day.year()) % 100 + 100) % 100);
  return text;
}

}  // namespace

PropertiesStation PropertiesStationOf(const TScannerFactory& factory) {
  PropertiesStation station;
  station.TableType = factory.ScanTableSettings.Type;
  station.TableKind = factory.ScanTableSettings.Kind;
  station.Units = factory.Preferences.Units;
  station.Capabilities = factory.Capabilities;
  station.MinFrequency = factory.MinFrequency;
  station.MaxFrequency = factory.MaxFrequency;
  station.WorkingDir = factory.WorkingDir;
  // A missing motor yields default-constructed axis facts.
  const auto axis = [](const TMotor* motor) {
    PropertiesAxis facts;
    if (motor == nullptr) return facts;
    facts.StageSize = motor->StageSize;
    facts.Positive = motor->Direction == TDirection::ePositive;
    facts.PulsesPerMM = motor->PulsesPerMM;
    facts.MaxVelocity = motor->MaxVelocity;
    return facts;
  };
  // Without a scan table both axes stay at their defaults.
  if (factory.ScanTable) {
    station.X = axis(factory.ScanTable->XMotor.get());
    station.Y = axis(factory.ScanTable->YMotor.get());
  }
  return station;
}

const char* HelpTopicOf(PropertiesTab tab) {
  switch (tab) {
    case PropertiesTab::General: return "Job_Properties_General";
    case PropertiesTab::Settings: return "Job_Properties_Settings";
    case PropertiesTab::AdvancedI: return "Job_Properties_Advanced_I";
    case PropertiesTab::AdvancedII: return "Job_Properties_Advanced_II";
    case PropertiesTab::Security: return "Job_Properties_Security";
    case PropertiesTab::Macro: return "Job_Properties_Macro";
  }
  // Reached only for a value outside the listed enumerators, which falls back to the General
  // topic.
  return "Job_Properties_General";
}

// Returns the most recently written ".mcr" file in folder, matched case-insensitively, or an empty
// path if there is none or the folder cannot be read.
fs::path NewestMacro(const fs::path& folder) {
  std::error_code error;
  fs::path newest;
  fs::file_time_type newestTime{};
  // The error_code overloads never throw. A failed open or step of the iteration simply ends the
  // search with what was found so far.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const fs::path& path = it->path();
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::error_code entryError;
    // Entries whose type cannot be read are not skipped here. Entries whose write time cannot be
    // read are skipped below.
    if (extension != ".mcr" || it->is_directory(entryError)) continue;
    const fs::file_time_type time = it->last_write_time(entryError);
    if (entryError) continue;
    // On equal write times the smaller file name wins, so the choice does not depend on directory
    // order.
    if (newest.empty() || time > newestTime || (time == newestTime && path.filename() < newest.filename())) {
      newest = path;
      newestTime = time;
    }
  }
  return newest;
}

TJobProperties::TJobProperties(const PropertiesStation& station, OperatorMessages& messages)
    : station_(station), messages_(messages) {}

PropertiesFocus TJobProperties::Show(const TJob& job) {
  JobPropertiesFields& f = Fields;
  const std::int32_t units = station_.Units;
  f.HeaderName = job.Name;
  f.Name = job.Name;
  f.TimeText = TimeOfDayText(job.Time);
  f.DateText = DateText(job.Date);
  f.CreatedBy = job.CreatedBy;
  f.LastModifiedBy = job.LastModifiedBy;
  f.Application = job.Application;
  f.Lens = job.Lens;
  f.ProbeSN = job.ProbeSN == 0 ? "Unknown" : WholeText(job.ProbeSN);
  f.Description = job.Description;

  f.Power = job.Power;
  f.FinePower = job.FinePower;
  f.Frequency = WholeText(job.Frequency);
  f.NScans = job.NScans;
  f.PowerGradient = job.PowerGradient;
  f.ChangePower = job.ChangePower != 0;
  f.PowerFrom = job.Power;
  // PowerFrom must be set before UpdatePowerTo, which derives the last scan's power from it.
  UpdatePowerTo();
  // An unknown stored choice is ignored, and the field keeps whatever it held before.
  if (job.BestMeasurement == jobfile::kBestSnr || job.BestMeasurement == jobfile::kBestAverage ||
      job.BestMeasurement == jobfile::kBestFile) {
    f.BestMeasurement = job.BestMeasurement;
  }
  f.MeasurementFile = job.MeasurementFile;

  f.RawA = (job.RawFlags & jobfile::kRawA) != 0;
  f.RawB = (job.RawFlags & jobfile::kRawB) != 0;
  f.DeliveryMode = job.DeliveryMode;
  f.ScanPath = job.ScanPath;
  // These job values have no dialog field. They are held here so Accept can write them back.
  autoPower_ = job.AutoPower;
  powerDivisor_ = job.PowerDivisor;
  totalDown_ = job.TotalDown;
  totalUp_ = job.TotalUp;

  f.Protection = job.Protection;
  f.Password = WholeText(job.Password);
  // The job's own macro stays; a newest file is proposed only when the
  // operator switches the macro on without one.
  f.MacroEnabled = job.MacroEnabled != 0;
  f.MacroFileName = job.MacroFileName;

  f.ScanMode = job.ScanMode;
  if (station_.TableType == kTableTimeSeries) {
    f.TimePoints = WholeText(job.PointsX);
    // A time-series table has no X or Y region. Only the points-to-scan-time pair is filled.
    LeaveTimePoints();
  } else {
    f.StartX = Digits(ToDisplayUnits(units, true, job.StartX), 6);
    f.LengthX = Digits(ToDisplayUnits(units, true, job.LengthX), 6);
    f.StartY = Digits(ToDisplayUnits(units, true, job.StartY), 6);
    f.WidthY = Digits(ToDisplayUnits(units, true, job.WidthY), 6);
    // Keeps each printed text with the job's exact value, so Accept can tell a field the operator
    // left alone.
    shown_ = {f.StartX, f.LengthX, f.StartY, f.WidthY, job.StartX, job.LengthX, job.StartY, job.WidthY};
    f.PointsX = WholeText(job.PointsX);
    f.PointsY = WholeText(job.PointsY);
    f.VelocityRate = job.VelocityRate;
    // The order matters. Points X is first taken as given, so LeavePointsX derives Step X and Scan
    // time from the stored count. ApplyScanMode(false) then switches non-Time modes to the Step X
    // side without recomputing. LeavePointsY fills Step Y.
    f.PointsXChosen = true;
    LeavePointsX();
    ApplyScanMode(false);
    LeavePointsY();
  }
  // An unnamed job puts the focus on Name, because Accept refuses an empty name.
  if (job.Name.empty()) return PropertiesFocus::Name;
  return station_.TableType == kTableTimeSeries ? PropertiesFocus::TimePoints : PropertiesFocus::StartX;
}

JobPropertiesLayout TJobProperties::Layout() const {
  const JobPropertiesFields& f = Fields;
  const int type = station_.TableType;
  const bool time = f.ScanMode == jobfile::kScanModeTime;
  JobPropertiesLayout layout;
  layout.TimePanel = type == kTableTimeSeries;
  layout.YFields = type == kTable3000 || type == kTableMicroscope;
  layout.VelocityRate = type == kTableMicroscope && station_.TableKind == 0;
  layout.ScanPathShown = type == kTable3000 || type == kTableMicroscope;
  layout.PulseNote = type == kTable3000;
  layout.LengthUnit = LengthUnitLabel(station_.Units);
  layout.StepUnit = StepUnitLabel(station_.Units);
  // In Time mode the first and last points both sit on the line ends, so 11 points over 10 mm are
  // 1 mm apart. Other modes use Points X steps.
  layout.LengthNote = time ? "Length X = (Points X - 1) * Step X" : "Length X = Points X * Step X";
  layout.PointsXRadioEnabled = time;
  layout.PointsXEditable = time && f.PointsXChosen;
  layout.StepXEditable = !f.PointsXChosen;
  layout.PointsYEditable = f.PointsYChosen;
  layout.StepYEditable = !f.PointsYChosen;
  layout.TimePointsEditable = f.TimePointsChosen;
  layout.ScanTimeEditable = !f.TimePointsChosen;
  layout.ScanPathEnabled = !time;
  layout.MultiScanChoices = f.NScans > 1;
  layout.PowerRangeEnabled = f.ChangePower;
  layout.MeasurementFileShown = f.BestMeasurement == jobfile::kBestFile;
  layout.PasswordShown = f.Protection == jobfile::kProtectionPassword;
  layout.MacroFileShown = f.MacroEnabled;
  return layout;
}

// Runs only while Points X is the chosen side. An unreadable field shows one error and leaves
// every field unchanged.
void TJobProperties::LeavePointsX() {
  JobPropertiesFields& f = Fields;
  if (!f.PointsXChosen) return;
  const auto points = ReadWhole(f.PointsX);
  if (!points) return messages_.ShowError(NotANumberMessage(f.PointsX, "Points X"));
  const auto frequency = ReadWhole(f.Frequency);
  if (!frequency) return messages_.ShowError(NotANumberMessage(f.Frequency, "Frequency"));
  const auto length = ReadNumber(f.LengthX);
  if (!length) return messages_.ShowError(NotANumberMessage(f.LengthX, "Length X"));
  const double p = static_cast<double>(*points);
  // Zero or negative points or frequency give zero step and time, not a division.
  if (p < 1 || *frequency < 1) {
    f.StepX = "0";
    f.ScanTime = "0";
    return;
  }
  const double lengthMm = FromDisplayUnits(station_.Units, true, static_cast<float>(*length));
  double stepMm = lengthMm;
  // Single point: the step is the whole length. Example: 10 mm with 11 points in Time mode gives 1
  // mm, and with 10 points in another mode also 1 mm. The step is converted as millimetres times
  // 1000.
  if (p >= 2) stepMm = f.ScanMode == jobfile::kScanModeTime ? lengthMm / (p - 1) : lengthMm / p;
  f.StepX = Digits(ToDisplayUnits(station_.Units, true, static_cast<float>(stepMm * 1000)), 7);
  // 200 points at 100 Hz give "2".
  f.ScanTime = Digits(p / static_cast<double>(*frequency), 6);
}

// The inverse of LeavePointsX. The typed step is adjusted to a step the mode can actually realise,
// and Points X, Step X, Length X (outside Time mode) and Scan time are all rewritten from it.
void TJobProperties::LeaveStepX() {
  JobPropertiesFields& f = Fields;
  if (f.PointsXChosen) return;
  const auto step = ReadNumber(f.StepX);
  if (!step) return messages_.ShowError(NotANumberMessage(f.StepX, "Step X"));
  const auto length = ReadNumber(f.LengthX);
  if (!length) return messages_.ShowError(NotANumberMessage(f.LengthX, "Length X"));
  const auto frequency = ReadWhole(f.Frequency);
  if (!frequency) return messages_.ShowError(NotANumberMessage(f.Frequency, "Frequency"));
  double stepMm = static_cast<double>(FromDisplayUnits(station_.Units, true, static_cast<float>(*step))) / 1000.0;
  double lengthMm = FromDisplayUnits(station_.Units, true, static_cast<float>(*length));
  if (stepMm <= 0 || *frequency <= 0) {
    f.PointsX = "0";
    f.ScanTime = "0";
    return;
  }
  double points = 0;
  if (f.ScanMode == jobfile::kScanModeTime) {
    // The length stays fixed and the step shrinks to fit. 10 mm with a 3 mm step gives ceil(3.33)
    // + 1 = 5 points, 2.5 mm apart.
    points = CeilCount(lengthMm / stepMm) + 1;
    stepMm = points < 2 ? lengthMm : lengthMm / (points - 1);
  } else {
    const double pulsesPerMm = station_.X.PulsesPerMM;
    if (pulsesPerMm > 0) {
      // A record is triggered every so many whole encoder pulses.
      const double pulses = std::max(std::ceil(stepMm * pulsesPerMm - 0.5), 1.0);
      stepMm = pulses / pulsesPerMm;
      points = CeilCount(lengthMm * pulsesPerMm / pulses);
    } else {
      // Without an encoder nothing rounds the step; the run refuses the
      // mode later with its own reason.
      points = CeilCount(lengthMm / stepMm);
    }
    // The length grows to a whole number of steps. 10 mm at 0.03 mm needs 334 points, so the
    // length becomes 10.02 mm.
    lengthMm = points * stepMm;
  }
  const std::int64_t count = CountOf(points);
  f.LengthX = Digits(ToDisplayUnits(station_.Units, true, static_cast<float>(lengthMm)), 7);
  f.PointsX = WholeText(count);
  f.StepX = Digits(ToDisplayUnits(station_.Units, true, static_cast<float>(stepMm * 1000)), 7);
  f.ScanTime = Digits(static_cast<double>(count) / static_cast<double>(*frequency), 6);
}

// Uses the Time-mode rule on Y, and width and step are not passed through unit conversion: 1 with
// 11 points gives step 0.1, shown as "100".
void TJobProperties::LeavePointsY() {
  JobPropertiesFields& f = Fields;
  const auto points = ReadWhole(f.PointsY);
  if (!points) return messages_.ShowError(NotANumberMessage(f.PointsY, "Points Y"));
  const auto width = ReadNumber(f.WidthY);
  if (!width) return messages_.ShowError(NotANumberMessage(f.WidthY, "Width Y"));
  if (*points <= 0) {
    f.StepY = "0";
    return;
  }
  const double step = *points < 2 ? *width : *width / static_cast<double>(*points - 1);
  f.StepY = Digits(step * 1000, 6);
}

void TJobProperties::LeaveStepY() {
  JobPropertiesFields& f = Fields;
  const auto step = ReadNumber(f.StepY);
  if (!step) return messages_.ShowError(NotANumberMessage(f.StepY, "Step Y"));
  const auto width = ReadNumber(f.WidthY);
  if (!width) return messages_.ShowError(NotANumberMessage(f.WidthY, "Width Y"));
  const double s = *step / 1000;
  if (s <= 0) {
    f.PointsY = "0";
    return;
  }
  // Step "300" gives 0.3, so ceil(1 / 0.3) = 4 points. The step is then re-shown as 1 / 3,
  // "333.333", to match the count.
  const std::int64_t points = CountOf(CeilCount(*width / s));
  f.PointsY = WholeText(points);
  const double shown = points < 2 ? *width : *width / static_cast<double>(points - 1);
  f.StepY = Digits(shown * 1000, 6);
}

void TJobProperties::LeaveTimePoints() {
  JobPropertiesFields& f = Fields;
  const auto points = ReadWhole(f.TimePoints);
  if (!points) return messages_.ShowError(NotANumberMessage(f.TimePoints, "Points"));
  const auto frequency = ReadWhole(f.Frequency);
  if (!frequency) return messages_.ShowError(NotANumberMessage(f.Frequency, "Frequency"));
  f.ScanTime = *points <= 0 || *frequency <= 0
                   ? "0"
                   : Digits(static_cast<double>(*points) / static_cast<double>(*frequency), 6);
}

void TJobProperties::LeaveScanTime() {
  JobPropertiesFields& f = Fields;
  const auto seconds = ReadNumber(f.ScanTime);
  if (!seconds) return messages_.ShowError(NotANumberMessage(f.ScanTime, "Scan time"));
  const auto frequency = ReadWhole(f.Frequency);
  if (!frequency) return messages_.ShowError(NotANumberMessage(f.Frequency, "Frequency"));
  if (*seconds <= 0 || *frequency <= 0) {
    f.TimePoints = "0";
    return;
  }
  // The count is rounded up, and the time is rewritten to match it: 2.5 s at 3 Hz gives 8 points
  // and "2.66667" s.
  const std::int64_t points = CountOf(CeilCount(*seconds * static_cast<double>(*frequency)));
  f.TimePoints = WholeText(points);
  f.ScanTime = Digits(static_cast<double>(points) / static_cast<double>(*frequency), 6);
}

void TJobProperties::ChoosePointsX(bool points) {
  // Only Time mode lets the operator fix Points X. Every other mode works from the step.
  Fields.PointsXChosen = points && Fields.ScanMode == jobfile::kScanModeTime;
}
void TJobProperties::ChoosePointsY(bool points) { Fields.PointsYChosen = points; }
void TJobProperties::ChooseTimePoints(bool points) { Fields.TimePointsChosen = points; }

void TJobProperties::ChangeScanMode(std::uint8_t mode) {
  Fields.ScanMode = mode;
  // Time-series tables have no X grid to adapt.
  if (station_.TableType != kTableTimeSeries) ApplyScanMode(true);
}

void TJobProperties::ApplyScanMode(bool byOperator) {
  JobPropertiesFields& f = Fields;
  if (f.ScanMode == jobfile::kScanModeTime) {
    // Time mode is only run with the saw path. Outside it the step side of X must be chosen.
    f.ScanPath = jobfile::kScanPathSaw;
  } else {
    f.PointsXChosen = false;
  }
  // A change by the operator recomputes Points X (and Length X outside Time mode) under the new
  // mode's rules. Show skips this so the stored values appear as saved.
  if (byOperator) LeaveStepX();
}

void TJobProperties::ChangePower(int power) {
  Fields.Power = power;
  Fields.PowerFrom = power;
  UpdatePowerTo();
}

void TJobProperties::ChangeNScans(int scans) {
  Fields.NScans = scans;
  // With a single scan there is nothing to change the power across, so the option is switched off.
  if (scans == 1) Fields.ChangePower = false;
  UpdatePowerTo();
}

void TJobProperties::ChangePowerGradient(int gradient) {
  Fields.PowerGradient = gradient;
  UpdatePowerTo();
}

void TJobProperties::UpdatePowerTo() {
  // Computed in long so a large gradient or scan count cannot overflow int. 50 + 5 × (4 - 1) = 65,
  // which is shown as kPowerTop.
  const long to = static_cast<long>(Fields.PowerFrom) + static_cast<long>(Fields.PowerGradient) * (Fields.NScans - 1);
  Fields.PowerTo = to > kPowerTop - 1 ? kPowerTop : static_cast<int>(to);
}

void TJobProperties::ChangeMacroEnabled(bool enabled) {
  Fields.MacroEnabled = enabled;
  // A newest macro is proposed only when switching on with no file named. An existing name, or an
  // empty search result, is left as it is.
  if (!enabled || !Fields.MacroFileName.empty()) return;
  const fs::path newest = NewestMacro(MacroFolder());
  if (!newest.empty()) Fields.MacroFileName = newest.string();
}

}  // namespace scanner
