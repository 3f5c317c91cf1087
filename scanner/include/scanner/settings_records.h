// The five settings records the scanner loads at start and saves after its
// configuration and preferences dialogs. Each refers to the ini file it lives
// in (not owned); Read replaces every stored field by the file's value or the
// read default, Write stores them and reports a failed batch once.
//
// Read takes a value only when the scanner can work with it. A value it
// cannot (a calibration factor that is no usable number, an enumeration
// the scanner does not know, a number beyond what its field means) is
// refused: the field keeps what it held, and Read returns a line naming the
// file, section, key and value and saying what the value must be. The
// factory's start-up stops on any refusal, so nothing is scanned or saved
// with a value the operator did not mean; a missing key or an integer that
// is not a number at all still gives the read default.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "scanner/operator_messages.h"
#include "scanner/settings_ini.h"

namespace scanner {

// One line per refused value, e.g.
// "/home/op/scanner.ini [Calibration] ZFactor=nan: must be a number from 0.001 to 1000".
using SettingRefusals = std::vector<std::string>;

// Section "Calibration" of "scanner.ini".
struct TCalibration {
  TZarventIniFile* Ini = nullptr;
  float RadiusFactor = 1.0F;
  float ZFactor = 1.0F;

  // A factor must be a number from kMinFactor to kMaxFactor: it scales
  // every height or lateral length a job is shown with, and a file keeps it
  // with six decimals.
  static constexpr float kMinFactor = 0.001F;
  static constexpr float kMaxFactor = 1000.0F;
  SettingRefusals Read();
  void Write(OperatorMessages& messages);
};

// Section "OperatorSettings" of the operator file.
struct TPreferences {
  TZarventIniFile* Ini = nullptr;
  bool AutoSaveJob = false;
  bool AutoSaveTMeasurements = false;
  bool AutoRunViewer = false;
  bool AutoRunProbe = false;
  bool UseExStatisticsView = false;
  bool UseExGraphView = false;
  bool UseVideo = true;
  bool UseAO = false;
  std::int32_t Units = 0;  // 0 mm, 1 mils, 2 micrometres for heights
  std::string TMeasurementsFile = "TMeasurements.txt";  // never stored

  SettingRefusals Read();
  void Write(OperatorMessages& messages);
};

// Section "ManagerSettings" of the manager file.
struct TPreprocessing {
  TZarventIniFile* Ini = nullptr;
  bool Enabled = false;
  std::uint8_t SnrThreshold = 0;  // read default 20; 0..99, the points' SNR percentages
  std::uint8_t Filter = 0;        // read default 1: 0 none, 1 "Average 3"

  SettingRefusals Read();
  void Write(OperatorMessages& messages);
};

// Section "OperatorSettings" of the operator file. The probe options after
// Frequency live only as long as the process.
struct TProbe {
  TZarventIniFile* Ini = nullptr;
  std::int32_t ProbePort = 1;  // 1: LPT1 at 0x378, anything else LPT2 at 0x278; read default 0
  std::int32_t Frequency = 0;  // Hz, 0 or more
  bool NotchFilter = false;
  bool RDE = false;
  bool XyValues = false;
  bool JitterFilter = false;
  bool DoublePeakAnalysis = false;
  bool ResetCounter = false;

  SettingRefusals Read();
  void Write(OperatorMessages& messages);
};

// Section "OperatorSettings" of the operator file: which table is fitted.
struct TScanTable_ {
  TZarventIniFile* Ini = nullptr;
  std::uint8_t Type = 0;  // 0 none, 1..3 Kestrascan 1000..3000, 4 microscope
  std::int16_t Kind = 0;  // the type's stage: 0..4 (type 2), 0..6 (3), 0..3 (4), 0 otherwise
  // COM number 0..32767, or an I/O base address 0..0xFFFF (kept in the
  // field's 16 bits) for port and card tables
  std::int16_t Port = 0;
  std::int16_t SwapAxis = 0;  // 0 or 1

  // True when Port is an I/O address and is written as "0x" + upper-case hex.
  bool PortIsAddress() const;
  SettingRefusals Read();
  void Write(OperatorMessages& messages);
};

// Section "TimeLag <type>-<kind>" of "scanner.ini" for the table fitted:
// how long after the probe starts a Time-mode line the stage starts
// moving, as the lag calibration found it, and the stage's acceleration.
// A table never calibrated keeps its Time-mode lines on a uniform spacing.
struct TTimeLag {
  TZarventIniFile* Ini = nullptr;
  std::optional<std::int32_t> DelayUs;  // nothing before a calibration
  std::int32_t AccelerationMmPerS2 = 500;

  static constexpr std::int32_t kMaxDelayUs = 10000000;
  static constexpr std::int32_t kMaxAccelerationMmPerS2 = 100000;
  static std::string SectionOf(std::uint8_t type, std::int16_t kind);
  SettingRefusals Read(std::uint8_t type, std::int16_t kind);
  void Write(std::uint8_t type, std::int16_t kind, OperatorMessages& messages);
};

// Display units of the preferences. Lateral lengths (lengthFlag true) and
// heights (false) are millimetres inside; unit 1 shows both in mils, unit 2
// shows heights in micrometres and lateral lengths in millimetres.
float ToDisplayUnits(std::int32_t units, bool lengthFlag, float value);
float FromDisplayUnits(std::int32_t units, bool lengthFlag, float value);
std::string LengthUnitLabel(std::int32_t units);
std::string StepUnitLabel(std::int32_t units);

}  // namespace scanner
