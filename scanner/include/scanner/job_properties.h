// The job dialog's rules without widgets: what each tab shows for a job,
// the values derived while the operator types (step from points, points
// from step, scan time), which controls are enabled or shown, and the
// checks on OK that decide whether the job takes the values over.
//
// Number fields hold text as typed, so a rule or a check can say which
// field holds something that is not a number. The dialog writes the
// operator's edits into Fields, calls the matching handler and shows
// Fields and Layout() again.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "scanner/operator_messages.h"
#include "scanner/scanner_job.h"

namespace scanner {

class TScannerFactory;

// One stage axis as the dialog sees it.
struct PropertiesAxis {
  float StageSize = 0;    // mm
  bool Positive = true;   // the scan runs from Start towards Start + Length
  float PulsesPerMM = 0;  // the encoder; 0 on tables without one
  float MaxVelocity = 0;  // mm/s
};

// What the dialog reads from the station; it never writes any of it.
struct PropertiesStation {
  int TableType = 0;  // 1..4
  int TableKind = 0;
  std::int32_t Units = 0;  // the preferences' display units
  std::uint8_t Capabilities = 0;
  std::int32_t MinFrequency = 20;  // Hz
  std::int32_t MaxFrequency = 200;
  std::filesystem::path WorkingDir;
  PropertiesAxis X;
  PropertiesAxis Y;
};

// The factory's table, preferences and probe limits; axes the table lacks
// stay zero.
PropertiesStation PropertiesStationOf(const TScannerFactory& factory);

// The most raw-signal records one job may keep per signal: each signal's
// array stays within 2 GiB.
inline constexpr std::int64_t kMaxRawPoints = 0x7FFFFFFF / static_cast<std::int64_t>(jobfile::kRawRecordBytes);

// The dialog's tabs, in order.
enum class PropertiesTab { General, Settings, AdvancedI, AdvancedII, Security, Macro };
const char* HelpTopicOf(PropertiesTab tab);

// Where the dialog puts the focus when it opens.
enum class PropertiesFocus { Name, TimePoints, StartX };

struct JobPropertiesFields {
  // General.
  std::string HeaderName;  // the job's name in every tab's header
  std::string Name;
  std::string TimeText;  // read-only
  std::string DateText;  // read-only
  std::string CreatedBy;
  std::string LastModifiedBy;
  std::string Application;
  std::string Lens;     // read-only
  std::string ProbeSN;  // read-only
  std::string Description;

  // Settings, the time panel of a table without axes.
  bool TimePointsChosen = true;
  std::string TimePoints;
  // Settings, the region of interest and the grid of other tables.
  std::string StartX;
  std::string LengthX;
  std::string StartY;
  std::string WidthY;
  bool PointsXChosen = true;  // else "Step X"
  std::string PointsX;
  std::string StepX;
  bool PointsYChosen = true;  // else "Step Y"
  std::string PointsY;
  std::string StepY;
  // Both panels' scan time (seconds); typed only in the time panel.
  std::string ScanTime;
  std::uint8_t ScanMode = jobfile::kScanModeTime;
  int VelocityRate = 50;

  // Advanced I.
  int Power = 0;
  int FinePower = 0;
  std::string Frequency;
  int NScans = 1;
  int PowerGradient = 1;
  bool ChangePower = false;
  int PowerFrom = 0;  // display only
  int PowerTo = 0;
  std::uint8_t BestMeasurement = jobfile::kBestSnr;
  std::string MeasurementFile;

  // Advanced II.
  bool RawA = false;
  bool RawB = false;
  std::uint8_t DeliveryMode = jobfile::kDeliveryBuffer;
  std::uint8_t ScanPath = jobfile::kScanPathSaw;

  // Security.
  std::uint8_t Protection = jobfile::kProtectionNone;
  std::string Password;

  // Macro.
  bool MacroEnabled = false;
  std::string MacroFileName;
};

// Which controls are shown and which the operator may change.
struct JobPropertiesLayout {
  bool TimePanel = false;       // a table without axes: the time panel instead of the region
  bool YFields = false;         // Start Y, Width Y, Points Y, Step Y
  bool VelocityRate = false;
  bool ScanPathShown = false;
  bool PulseNote = false;
  std::string LengthUnit;       // "mm" or "mils"
  std::string StepUnit;         // "µm" or "µin."
  std::string LengthNote;       // how Length X, Points X and Step X relate in this mode
  bool PointsXRadioEnabled = true;
  bool PointsXEditable = true;
  bool StepXEditable = false;
  bool PointsYEditable = true;
  bool StepYEditable = false;
  bool TimePointsEditable = true;
  bool ScanTimeEditable = false;
  bool ScanPathEnabled = false;
  bool MultiScanChoices = false;  // "Change power" and the best-measurement choice
  bool PowerRangeEnabled = false;
  bool MeasurementFileShown = false;
  bool PasswordShown = false;
  bool MacroFileShown = false;
};

class TJobProperties {
 public:
  TJobProperties(const PropertiesStation& station, OperatorMessages& messages);

  JobPropertiesFields Fields;

  // Fills every tab from job and runs the rules a showing runs; says where
  // the focus goes. The choices the showing does not set (the Y and time
  // panel radio buttons, a best measurement the job does not name) keep
  // what they held, as the dialog is made once and shown many times.
  PropertiesFocus Show(const TJob& job);
  JobPropertiesLayout Layout() const;
  const PropertiesStation& Station() const { return station_; }
  // The station as it is now, before a showing: the preferences' units
  // and the probe's limits may have changed since the last one.
  void SetStation(const PropertiesStation& station) { station_ = station; }

  // Leaving a field.
  void LeavePointsX();
  void LeaveStepX();
  void LeavePointsY();  // also on leaving Width Y
  void LeaveStepY();
  void LeaveTimePoints();
  void LeaveScanTime();

  // Radio buttons and lists the operator changes.
  void ChoosePointsX(bool points);
  void ChoosePointsY(bool points);
  void ChooseTimePoints(bool points);
  void ChangeScanMode(std::uint8_t mode);
  void ChangePower(int power);
  void ChangeNScans(int scans);
  void ChangePowerGradient(int gradient);
  void ChangeMacroEnabled(bool enabled);

  // Where the file browsers start.
  std::filesystem::path ImportFolder() const { return station_.WorkingDir / "Import"; }
  std::filesystem::path MacroFolder() const { return station_.WorkingDir / "Macros"; }

  // The OK button: every check in order; the first that fails is shown and
  // nothing is taken over. Otherwise the job takes every value over and the
  // result is true. The caller marks the job not saved.
  bool Accept(TJob& job);

 private:
  void ApplyScanMode(bool byOperator);
  void UpdatePowerTo();

  PropertiesStation station_;
  OperatorMessages& messages_;
  // The region as the showing filled it: a field left as it was keeps the
  // job's exact value instead of its shortened text.
  struct ShownRegion {
    std::string startX, lengthX, startY, widthY;
    float startXMm = 0, lengthXMm = 0, startYMm = 0, widthYMm = 0;
  } shown_;
  // The automatic-power settings pass through the dialog unchanged.
  std::uint8_t autoPower_ = 0;
  float powerDivisor_ = 1;
  std::int16_t totalDown_ = 0;
  std::int16_t totalUp_ = 0;
};

// The newest "*.mcr" file in folder (the first by name among equally new
// ones), or an empty path when there is none.
std::filesystem::path NewestMacro(const std::filesystem::path& folder);

}  // namespace scanner
