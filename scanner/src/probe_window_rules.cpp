/*
 * Backs a probe positioning window with two sliders: it converts between slider positions and
 * stage millimetres and edits the scan region from picked begin and end points. A slider position
 * is a display-unit value times 100, and the Y slider runs inverted from its maximum.
 * ProbeWindowStationOf gathers table and motor facts, TProbeWindowRules holds the region and
 * checks each edit against the stage, and AcceptProbeWindow puts changed region values and probe
 * settings into the job properties dialog before accepting it.
 */
#include "scanner/probe_window_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "scanner/scan_plan.h"
#include "scanner/scanner_factory.h"
#include "scanner/settings_ini.h"
#include "scanner/settings_records.h"

namespace scanner {
namespace {

// A display value of 12.34 sits at slider position 1234.
constexpr float kBarUnitsPerUnit = 100;

int Rounded(float value) { return static_cast<int>(std::lround(value)); }

// Only these table types take a Y start and width from the window.
bool TwoAxes(int type) { return type == kTable3000 || type == kTableMicroscope; }

std::string Fixed2(float value) {
  char text[48];
  std::snprintf(text, sizeof text, "%.2f", static_cast<double>(value));
  return text;
}

// A number as a region field of the job dialog takes it, without losing
// digits to the field's short form.
std::string FieldText(float value) {
  char text[48];
  // Nine significant digits are enough to carry a float's value over unchanged.
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
  return text;
}

}  // namespace

ProbeWindowStation ProbeWindowStationOf(const TScannerFactory& factory) {
  ProbeWindowStation station;
  station.TableType = factory.ScanTableSettings.Type;
  station.TableKind = factory.ScanTableSettings.Kind;
  station.Units = factory.Preferences.Units;
  // A missing motor leaves the default ProbeAxis; Direction is -1 only for eNegative.
  const auto axis = [](const TMotor* motor) {
    ProbeAxis facts;
    if (motor == nullptr) return facts;
    facts.StageSize = motor->StageSize;
    facts.StepsPerMM = motor->StepsPerMM;
    facts.Direction = motor->Direction == TDirection::eNegative ? -1 : 1;
    return facts;
  };
  if (factory.ScanTable) {
    station.X = axis(factory.ScanTable->XMotor.get());
    station.Y = axis(factory.ScanTable->YMotor.get());
  }
  return station;
}

ProbeRegion RegionOf(const TJob& job) { return {job.StartX, job.StartY, job.LengthX, job.WidthY}; }

TProbeWindowRules::TProbeWindowRules(const ProbeWindowStation& station, const ProbeRegion& region)
    : station_(station), region_(region) {
  const auto maximum = [&](float sizeMm) {
    // Slider maxima come from the stage sizes in display units times 100, never below zero: a 300
    // mm stage shown in millimetres gives 30000.
    return std::max(0, Rounded(ToDisplayUnits(station_.Units, true, sizeMm) * kBarUnitsPerUnit));
  };
  xMaximum_ = maximum(station_.X.StageSize);
  yMaximum_ = maximum(station_.Y.StageSize);
}

ProbeStageControls TProbeWindowRules::Controls() const {
  switch (station_.TableType) {
    // Time-series tables get default controls; kTable2000 has the second of the three flags off.
    case kTableTimeSeries: return {};
    case kTable2000: return {true, false, true};
    default: return {true, true, true};
  }
}

std::string TProbeWindowRules::LengthUnits() const { return LengthUnitLabel(station_.Units); }

float TProbeWindowRules::XAtBar(int position) const {
  return FromDisplayUnits(station_.Units, true, static_cast<float>(position)) / kBarUnitsPerUnit;
}

float TProbeWindowRules::YAtBar(int position) const {
  // Inverted: with a maximum of 30000, position 1000 reads as 29000 units, 290 in display units,
  // before conversion to mm.
  return FromDisplayUnits(station_.Units, true, static_cast<float>(yMaximum_ - position)) / kBarUnitsPerUnit;
}

int TProbeWindowRules::XBarAt(float mm) const {
  // Positions outside the stage are clamped to the slider's ends.
  return std::clamp(Rounded(ToDisplayUnits(station_.Units, true, mm) * kBarUnitsPerUnit), 0, xMaximum_);
}

int TProbeWindowRules::YBarAt(float mm) const {
  return std::clamp(yMaximum_ - Rounded(ToDisplayUnits(station_.Units, true, mm) * kBarUnitsPerUnit), 0,
                    yMaximum_);
}

float TProbeWindowRules::XBarFraction(int position) const {
  return xMaximum_ > 0 ? static_cast<float>(position) / static_cast<float>(xMaximum_) : 0.0F;
}

float TProbeWindowRules::YBarFraction(int position) const {
  return yMaximum_ > 0 ? static_cast<float>(position) / static_cast<float>(yMaximum_) : 0.0F;
}

std::string TProbeWindowRules::XPositionText(int position, bool fromRegionStart) const {
  float value = static_cast<float>(position) / kBarUnitsPerUnit;
  if (fromRegionStart) {
    // Offset from the region start, times the axis direction, so it reads positive along the scan:
    // start 10, position 1500 gives 5, or -5 on a negative axis.
    value = (value - ToDisplayUnits(station_.Units, true, region_.StartX)) * static_cast<float>(station_.X.Direction);
  }
  return Fixed2(value);
}

std::string TProbeWindowRules::YPositionText(int position, bool fromRegionStart) const {
  float value = static_cast<float>(yMaximum_ - position) / kBarUnitsPerUnit;
  if (fromRegionStart) {
    value = (value - ToDisplayUnits(station_.Units, true, region_.StartY)) * static_cast<float>(station_.Y.Direction);
  }
  return Fixed2(value);
}

bool TProbeWindowRules::BeginFits(float x, float y) const {
  // The region runs from its start along each axis's own scan direction
  // and must end on the stage.
  const auto fits = [](float start, float extent, const ProbeAxis& axis) {
    // Stage 300, start 250 and extent 60 fail on a positive axis (310 > 300); a negative axis
    // needs start at least 60.
    return axis.Direction > 0 ? start + extent <= axis.StageSize : start - extent >= 0;
  };
  switch (station_.TableType) {
    case kTable2000: return fits(x, region_.LengthX, station_.X);
    case kTable3000:
    case kTableMicroscope: return fits(x, region_.LengthX, station_.X) && fits(y, region_.WidthY, station_.Y);
    default: return true;
  }
}

std::optional<std::string> TProbeWindowRules::SetBeginPoint(int xPosition, int yPosition) {
  const float x = XAtBar(xPosition);
  const float y = YAtBar(yPosition);
  // A refused point leaves the region unchanged; StartY is only taken on two-axis tables.
  if (!BeginFits(x, y)) return kBeginPointInvalid;
  region_.StartX = x;
  if (TwoAxes(station_.TableType)) region_.StartY = y;
  return std::nullopt;
}

std::optional<std::string> TProbeWindowRules::SetEndPoint(int xPosition, int yPosition) {
  const float lengthX = (XAtBar(xPosition) - region_.StartX) * static_cast<float>(station_.X.Direction);
  // Length and width are measured along each axis's direction, so an end point behind the start
  // gives a negative value.
  float widthY = (YAtBar(yPosition) - region_.StartY) * static_cast<float>(station_.Y.Direction);
  // A single line: the Y width is one length unit, whatever the bar says.
  const float yStepMm = station_.Y.StepsPerMM != 0 ? std::abs(1 / station_.Y.StepsPerMM) : 0.0F;
  // Below one motor step of Y travel, or always on kTable2000, the width becomes one display unit;
  // with StepsPerMM zero only kTable2000 gets this.
  if (station_.TableType == kTable2000 || std::abs(widthY) < yStepMm) {
    widthY = FromDisplayUnits(station_.Units, true, 1);
  }
  // Negated so a NaN length or width is also refused.
  if (!(lengthX > 0 && widthY > 0)) return kEndPointInvalid;
  region_.LengthX = lengthX;
  if (TwoAxes(station_.TableType)) region_.WidthY = widthY;
  return std::nullopt;
}

StagePoint TProbeWindowRules::BeginPoint() const { return {region_.StartX, region_.StartY}; }

StagePoint TProbeWindowRules::EndPoint() const {
  // The end lies from the start by each extent times its axis direction.
  return {region_.StartX + static_cast<float>(station_.X.Direction) * region_.LengthX,
          region_.StartY + static_cast<float>(station_.Y.Direction) * region_.WidthY};
}

std::array<std::string, 4> TProbeWindowRules::RegionTexts() const {
  const auto text = [&](const char* name, float mm) {
    return std::string(name) + FloatToDigits(ToDisplayUnits(station_.Units, true, mm), 6) + " " + LengthUnits();
  };
  return {text("Start X: ", region_.StartX), text("Start Y: ", region_.StartY), text("Length X: ", region_.LengthX),
          text("Width Y: ", region_.WidthY)};
}

int TProbeWindowRules::RefreshEveryTicks() const {
  const int kind = station_.TableKind;
  const bool slow = station_.TableType == kTable2000 ||
                    (station_.TableType == kTable3000 && (kind == 2 || kind == 4 || kind == 5));
  // Slow tables refresh on every fifth tick, all others on every tick.
  return slow ? 5 : 1;
}

bool TProbeWindowRules::CountTick() {
  // True once every RefreshEveryTicks calls; the count then starts over from zero.
  if (++ticks_ < RefreshEveryTicks()) return false;
  ticks_ = 0;
  return true;
}

// Show loads the job into the dialog fields first; only region fields whose window value differs
// from the job's are rewritten, time-series tables keep all four, and power, fine power and
// frequency are always replaced before Accept's result is returned.
bool AcceptProbeWindow(TJob& job, const PropertiesStation& station, OperatorMessages& messages,
                       const ProbeRegion& region, const ProbeSettings& settings) {
  TJobProperties properties(station, messages);
  properties.Show(job);
  JobPropertiesFields& f = properties.Fields;
  // A field the window did not change keeps the text the dialog showed,
  // so the job keeps its exact value and its heights stay valid.
  const auto put = [&](std::string& field, float windowMm, float jobMm) {
    // Compared exactly, so any change at all rewrites the field.
    if (windowMm != jobMm) field = FieldText(ToDisplayUnits(station.Units, true, windowMm));
  };
  if (station.TableType != kTableTimeSeries) {
    put(f.StartX, region.StartX, job.StartX);
    put(f.LengthX, region.LengthX, job.LengthX);
    put(f.StartY, region.StartY, job.StartY);
    put(f.WidthY, region.WidthY, job.WidthY);
  }
  f.Power = settings.Power;
  f.FinePower = settings.FinePower;
  f.Frequency = std::to_string(settings.Frequency);
  return properties.Accept(job);
}

}  // namespace scanner
