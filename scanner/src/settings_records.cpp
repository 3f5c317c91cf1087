#include "scanner/settings_records.h"

#include <cstdio>

namespace scanner {
namespace {

constexpr std::string_view kCalibration = "Calibration";
constexpr std::string_view kOperator = "OperatorSettings";
constexpr std::string_view kManager = "ManagerSettings";

// One-byte fields keep the low byte of what the file says, as a byte
// variable assigned from an integer does.
std::uint8_t LowByte(std::int32_t value) { return static_cast<std::uint8_t>(value & 0xFF); }
std::int16_t LowWord(std::int32_t value) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xFFFF));
}

// Brackets a batch of writes so that a write-protected file gives one message.
template <typename WriteKeys>
void WriteBatch(TZarventIniFile& ini, OperatorMessages& messages, WriteKeys writeKeys) {
  ini.ResetError();
  writeKeys(ini);
  ini.ReportError(messages);
}

}  // namespace

void TCalibration::Read() {
  RadiusFactor = IniTextToFloat(Ini->ReadString(kCalibration, "RadiusFactor", "1"), 1.0F);
  ZFactor = IniTextToFloat(Ini->ReadString(kCalibration, "ZFactor", "1"), 1.0F);
}

void TCalibration::Write(OperatorMessages& messages) {
  WriteBatch(*Ini, messages, [this](TZarventIniFile& ini) {
    ini.WriteString(kCalibration, "RadiusFactor", FloatToIniText(RadiusFactor));
    ini.WriteString(kCalibration, "ZFactor", FloatToIniText(ZFactor));
  });
}

void TPreferences::Read() {
  AutoSaveJob = Ini->ReadBool(kOperator, "AutoSaveJob", false);
  AutoSaveTMeasurements = Ini->ReadBool(kOperator, "AutoSaveTMeasurements", false);
  AutoRunViewer = Ini->ReadBool(kOperator, "AutoRunViewer", false);
  AutoRunProbe = Ini->ReadBool(kOperator, "AutoRunProbe", false);
  UseExStatisticsView = Ini->ReadBool(kOperator, "UseExStatisticsView", false);
  UseExGraphView = Ini->ReadBool(kOperator, "UseExGraphView", false);
  UseVideo = Ini->ReadBool(kOperator, "UseVideo", true);
  UseAO = Ini->ReadBool(kOperator, "UseAO", false);
  Units = Ini->ReadInteger(kOperator, "Units", 0);
}

void TPreferences::Write(OperatorMessages& messages) {
  WriteBatch(*Ini, messages, [this](TZarventIniFile& ini) {
    ini.WriteBool(kOperator, "AutoSaveJob", AutoSaveJob);
    ini.WriteBool(kOperator, "AutoSaveTMeasurements", AutoSaveTMeasurements);
    ini.WriteBool(kOperator, "AutoRunViewer", AutoRunViewer);
    ini.WriteBool(kOperator, "AutoRunProbe", AutoRunProbe);
    ini.WriteBool(kOperator, "UseExStatisticsView", UseExStatisticsView);
    ini.WriteBool(kOperator, "UseExGraphView", UseExGraphView);
    ini.WriteBool(kOperator, "UseVideo", UseVideo);
    ini.WriteBool(kOperator, "UseAO", UseAO);
    ini.WriteInteger(kOperator, "Units", Units);
  });
}

void TPreprocessing::Read() {
  Enabled = Ini->ReadBool(kManager, "Enabled", false);
  SnrThreshold = LowByte(Ini->ReadInteger(kManager, "SnrThreshold", 20));
  Filter = LowByte(Ini->ReadInteger(kManager, "Filter", 1));
}

void TPreprocessing::Write(OperatorMessages& messages) {
  WriteBatch(*Ini, messages, [this](TZarventIniFile& ini) {
    ini.WriteBool(kManager, "Enabled", Enabled);
    ini.WriteInteger(kManager, "SnrThreshold", SnrThreshold);
    ini.WriteInteger(kManager, "Filter", Filter);
  });
}

void TProbe::Read() {
  ProbePort = Ini->ReadInteger(kOperator, "ProbePort", 0);
  Frequency = Ini->ReadInteger(kOperator, "Frequency", 0);
}

void TProbe::Write(OperatorMessages& messages) {
  WriteBatch(*Ini, messages, [this](TZarventIniFile& ini) {
    ini.WriteInteger(kOperator, "ProbePort", ProbePort);
    ini.WriteInteger(kOperator, "Frequency", Frequency);
  });
}

bool TScanTable_::PortIsAddress() const {
  return Type == 4 || (Type == 2 && Kind == 3) || (Type == 3 && Kind == 1);
}

void TScanTable_::Read() {
  Type = LowByte(Ini->ReadInteger(kOperator, "Type", 0));
  Kind = LowWord(Ini->ReadInteger(kOperator, "Kind", 0));
  Port = LowWord(Ini->ReadInteger(kOperator, "Port", 0));
  SwapAxis = LowWord(Ini->ReadInteger(kOperator, "SwapAxis", 0));
}

void TScanTable_::Write(OperatorMessages& messages) {
  WriteBatch(*Ini, messages, [this](TZarventIniFile& ini) {
    ini.WriteInteger(kOperator, "Type", Type);
    ini.WriteInteger(kOperator, "Kind", Kind);
    if (PortIsAddress()) {
      char text[16];
      std::snprintf(text, sizeof text, "0x%03X", static_cast<unsigned>(static_cast<std::uint16_t>(Port)));
      ini.WriteString(kOperator, "Port", text);
    } else {
      ini.WriteInteger(kOperator, "Port", Port);
    }
    ini.WriteInteger(kOperator, "SwapAxis", SwapAxis);
  });
}

float ToDisplayUnits(std::int32_t units, bool lengthFlag, float value) {
  if (units == 1) return value * 1000.0F / 25.4F;
  if (units == 2 && !lengthFlag) return value * 1000.0F;
  return value;
}

float FromDisplayUnits(std::int32_t units, bool lengthFlag, float value) {
  if (units == 1) return value * 25.4F / 1000.0F;
  if (units == 2 && !lengthFlag) return value / 1000.0F;
  return value;
}

std::string LengthUnitLabel(std::int32_t units) { return units == 1 ? "mils" : "mm"; }
std::string StepUnitLabel(std::int32_t units) { return units == 1 ? "\xC2\xB5in." : "\xC2\xB5m"; }

}  // namespace scanner
