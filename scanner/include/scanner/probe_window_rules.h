// The probe window's rules without widgets: what the two scroll bars stand
// for on the stage, the region's begin and end points the operator marks
// with them, where Move takes the stage, the texts of the region and of
// the positions, how often the positions are read back, and what OK takes
// into the job. The window shows these answers and moves the axes; it
// decides nothing.
//
// A scroll bar counts hundredths of the length unit shown (mm or mils).
// The X bar runs from the X origin to the right; the Y bar runs downwards,
// so its top stands for the far end of the Y stage.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "scanner/job_properties.h"
#include "scanner/operator_messages.h"
#include "scanner/scanner_job.h"

namespace scanner {

class TScannerFactory;

// One stage axis as the probe window sees it.
struct ProbeAxis {
  float StageSize = 0;   // mm
  float StepsPerMM = 0;  // the drive's resolution; 0 when unknown
  int Direction = 1;     // +1: the scan runs from Start towards larger positions; -1: towards 0
};

struct ProbeWindowStation {
  int TableType = 0;  // 1..4
  int TableKind = 0;
  std::int32_t Units = 0;  // the preferences' display units
  ProbeAxis X;
  ProbeAxis Y;
};

// The factory's table and preferences; axes the table lacks stay zero.
ProbeWindowStation ProbeWindowStationOf(const TScannerFactory& factory);

// The window's working copy of the job's region of interest, mm.
struct ProbeRegion {
  float StartX = 0;
  float StartY = 0;
  float LengthX = 0;
  float WidthY = 0;
};
ProbeRegion RegionOf(const TJob& job);

// Which of the stage's controls the table has.
struct ProbeStageControls {
  bool X = false;       // the X bar, its title and position
  bool Y = false;       // the Y bar, its title and position
  bool Region = false;  // the region group, its four buttons and both check boxes
};

struct StagePoint {
  float XMm = 0;
  float YMm = 0;
};

inline constexpr int kBarPageStep = 100;
inline constexpr int kBarStep = 10;
inline constexpr int kBarFineStep = 1;

inline constexpr const char* kBeginPointInvalid = "Region of interest begin point is invalid.";
inline constexpr const char* kEndPointInvalid = "Region of interest end point is invalid.";
inline constexpr const char* kProbeHelpTopic = "Probe_screen";
inline constexpr const char* kProbeTaskName = "Running Probe";

class TProbeWindowRules {
 public:
  TProbeWindowRules(const ProbeWindowStation& station, const ProbeRegion& region);

  const ProbeWindowStation& Station() const { return station_; }
  const ProbeRegion& Region() const { return region_; }
  ProbeStageControls Controls() const;
  // "mm" or "mils" for positions and the region.
  std::string LengthUnits() const;
  std::string XTitle() const { return "X (" + LengthUnits() + ")"; }
  std::string YTitle() const { return "Y (" + LengthUnits() + ")"; }

  int XMaximum() const { return xMaximum_; }
  int YMaximum() const { return yMaximum_; }
  // The stage position a bar position stands for, mm.
  float XAtBar(int position) const;
  float YAtBar(int position) const;
  // The bar position that shows a stage position (mm), within the bar.
  int XBarAt(float mm) const;
  int YBarAt(float mm) const;
  // How far along its bar a position lies, 0..1, for placing its label.
  float XBarFraction(int position) const;
  float YBarFraction(int position) const;
  // The position labels, two decimals in the length unit; measured from
  // the region's start along the axis's scan direction when asked.
  std::string XPositionText(int position, bool fromRegionStart) const;
  std::string YPositionText(int position, bool fromRegionStart) const;

  // The stage at the bars' positions as the region's begin or end point.
  // Nothing when taken over, else the refusal to show; a refused point
  // changes nothing.
  std::optional<std::string> SetBeginPoint(int xPosition, int yPosition);
  std::optional<std::string> SetEndPoint(int xPosition, int yPosition);
  StagePoint BeginPoint() const;
  StagePoint EndPoint() const;
  // "Start X: 10 mm", "Start Y: …", "Length X: …", "Width Y: …".
  std::array<std::string, 4> RegionTexts() const;

  // The positions are read back every this many ticks: slow controllers
  // answer a position query too slowly for every tick.
  int RefreshEveryTicks() const;
  // Counts a tick; true when the positions are due (the count starts over).
  bool CountTick();

 private:
  bool BeginFits(float x, float y) const;

  ProbeWindowStation station_;
  ProbeRegion region_;
  int xMaximum_ = 0;
  int yMaximum_ = 0;
  int ticks_ = 0;
};

// The power, fine power and frequency the window leaves the probe with.
struct ProbeSettings {
  int Power = 0;
  int FinePower = 0;
  std::int32_t Frequency = 0;
};

// OK: the region and the probe settings go into the job through the job
// dialog's checks and its question about measured heights, as if the
// operator had typed them there. False, with the job unchanged, when a
// check refused them or the operator kept the heights; the caller marks
// an accepted job not saved.
bool AcceptProbeWindow(TJob& job, const PropertiesStation& station, OperatorMessages& messages,
                       const ProbeRegion& region, const ProbeSettings& settings);

}  // namespace scanner
