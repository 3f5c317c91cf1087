/*
 * Reads and writes groups of INI settings: calibration factors, operator preferences,
 * preprocessing, probe, scan table and per-stage time lag. Each Read returns one refusal message
 * per key whose value is out of range and leaves that key's field as it was. Each Write wraps its
 * keys in one batch, so a write failure is reported once into the operator messages. The scan
 * table's Type is read before Kind and Port, because their allowed ranges depend on it.
 */
#include "scanner/settings_records.h"

#include <cstdio>
#include <limits>
#include <optional>
#include <string_view>

namespace scanner {
namespace {

// Calibration keys have their own section. Preferences, probe and scan table share the operator
// section, and preprocessing uses the manager section.
constexpr std::string_view kCalibration = "Calibration";
constexpr std::string_view kOperator = "OperatorSettings";
constexpr std::string_view kManager = "ManagerSettings";

// An I/O address beyond 0x7FFF keeps its 16 bits in the signed field, and
// is written back from them in hexadecimal.
std::int16_t LowWord(std::int32_t value) {
  // For example 0x8000 is stored as -32768 and 0xFFFF as -1; Write casts back through uint16_t to
  // recover 0x8000 and 0xFFFF.
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xFFFF));
}

std::string Refusal(const TZarventIniFile& ini, std::string_view section, std::string_view key,
                    std::string_view reason) {
  // The value is read again as raw text, so the message shows what the file holds, as in
  // "[OperatorSettings] Units=5: must be ...", rather than the default it was read as.
  return ini.FileName().string() + " [" + std::string(section) + "] " + std::string(key) + "=" +
         ini.ReadString(section, key, "") + ": " + std::string(reason);
}

// An integer key whose value must lie in first..last. A missing or
// malformed value gives def, as every integer key does.
std::optional<std::int32_t> ReadInRange(const TZarventIniFile& ini, std::string_view section,
                                        std::string_view key, std::int32_t def, std::int32_t first,
                                        std::int32_t last, std::string_view reason,
                                        SettingRefusals& refusals) {
  // Because a malformed value becomes def, a def outside first..last (as DelayUs's -1) turns a
  // malformed entry into a refusal rather than a silent default. Both bounds are inclusive.
  const std::int32_t value = ini.ReadInteger(section, key, def);
  if (value >= first && value <= last) return value;
  refusals.push_back(Refusal(ini, section, key, reason));
  return std::nullopt;
}

// Reads the file's value into field, or keeps the field when it was refused.
template <typename Field>
void Take(std::optional<std::int32_t> value, Field& field) {
  // A refused key gives nullopt and leaves the field's earlier value untouched.
  if (value) field = static_cast<Field>(*value);
}

void ReadFactor(const TZarventIniFile& ini, std::string_view key, float& factor,
                SettingRefusals& refusals) {
  // A text that is no number at all is refused like a number out of range:
  // reading it as 1 would scale every job by a factor nobody chose.
  const float value = IniTextToFloat(ini.ReadString(kCalibration, key, "1"),
                                     std::numeric_limits<float>::quiet_NaN());
  // NaN fails both comparisons, so text that is not a number is refused. A missing key reads as
  // "1" and gives the factor 1.
  if (value >= TCalibration::kMinFactor && value <= TCalibration::kMaxFactor) {
    factor = value;
    return;
  }
  // On refusal the factor keeps its earlier value.
  refusals.push_back(Refusal(ini, kCalibration, key, "must be a number from 0.001 to 1000"));
}

// The last stage (Kind) of each table type; types without stages have only 0.
std::int32_t LastKindOf(std::uint8_t type) {
  // Type 2 allows Kind 0..4, type 3 allows 0..6 and type 4 allows 0..3; every other type allows
  // only 0.
  switch (type) {
    case 2: return 4;
    case 3: return 6;
    case 4: return 3;
    default: return 0;
  }
}

// Brackets a batch of writes so that a write-protected file gives one message.
template <typename WriteKeys>
void WriteBatch(TZarventIniFile& ini, OperatorMessages& messages, WriteKeys writeKeys) {
  // Clearing first keeps an error left from an earlier batch out of this batch's report.
  ini.ResetError();
  writeKeys(ini);
  ini.ReportError(messages);
}

}  // namespace

// Each factor is checked on its own, so a refused RadiusFactor does not stop ZFactor from being
// read; refusals come in key order.
SettingRefusals TCalibration::Read() {
  SettingRefusals refusals;
  ReadFactor(*Ini, "RadiusFactor", RadiusFactor, refusals);
  ReadFactor(*Ini, "ZFactor", ZFactor, refusals);
  return refusals;
}

void TCalibration::Write(OperatorMessages& messages) {
  WriteBatch(*Ini, messages, [this](TZarventIniFile& ini) {
    // Factors are written as text through FloatToIniText, the form IniTextToFloat reads back.
    ini.WriteString(kCalibration, "RadiusFactor", FloatToIniText(RadiusFactor));
    ini.WriteString(kCalibration, "ZFactor", FloatToIniText(ZFactor));
  });
}

// The flags are never refused; only Units is range-checked. UseVideo is the one flag that defaults
// to true.
SettingRefusals TPreferences::Read() {
  SettingRefusals refusals;
  AutoSaveJob = Ini->ReadBool(kOperator, "AutoSaveJob", false);
  AutoSaveTMeasurements = Ini->ReadBool(kOperator, "AutoSaveTMeasurements", false);
  AutoRunViewer = Ini->ReadBool(kOperator, "AutoRunViewer", false);
  AutoRunProbe = Ini->ReadBool(kOperator, "AutoRunProbe", false);
  UseExStatisticsView = Ini->ReadBool(kOperator, "UseExStatisticsView", false);
  UseExGraphView = Ini->ReadBool(kOperator, "UseExGraphView", false);
  UseVideo = Ini->ReadBool(kOperator, "UseVideo", true);
  UseAO = Ini->ReadBool(kOperator, "UseAO", false);
  Take(ReadInRange(*Ini, kOperator, "Units", 0, 0, 2, "must be 0 (mm), 1 (mils) or 2 (\xC2\xB5m)",
                   refusals),
       Units);
  return refusals;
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

// The defaults 20 and 1 lie inside their ranges, so a missing key takes its default without a
// refusal.
SettingRefusals TPreprocessing::Read() {
  SettingRefusals refusals;
  Enabled = Ini->ReadBool(kManager, "Enabled", false);
  Take(ReadInRange(*Ini, kManager, "SnrThreshold", 20, 0, 99, "must be a percentage from 0 to 99",
                   refusals),
       SnrThreshold);
  Take(ReadInRange(*Ini, kManager, "Filter", 1, 0, 1, "must be 0 (none) or 1 (Average 3)", refusals),
       Filter);
  return refusals;
}

void TPreprocessing::Write(OperatorMessages& messages) {
  WriteBatch(*Ini, messages, [this](TZarventIniFile& ini) {
    ini.WriteBool(kManager, "Enabled", Enabled);
    ini.WriteInteger(kManager, "SnrThreshold", SnrThreshold);
    ini.WriteInteger(kManager, "Filter", Filter);
  });
}

SettingRefusals TProbe::Read() {
  SettingRefusals refusals;
  // ProbePort is taken as read, with no range check.
  ProbePort = Ini->ReadInteger(kOperator, "ProbePort", 0);
  // With the upper bound at the int32 maximum, only a negative frequency is refused.
  Take(ReadInRange(*Ini, kOperator, "Frequency", 0, 0, std::numeric_limits<std::int32_t>::max(),
                   "must be 0 or more (Hz)", refusals),
       Frequency);
  return refusals;
}

void TProbe::Write(OperatorMessages& messages) {
  WriteBatch(*Ini, messages, [this](TZarventIniFile& ini) {
    ini.WriteInteger(kOperator, "ProbePort", ProbePort);
    ini.WriteInteger(kOperator, "Frequency", Frequency);
  });
}

// This reads the current Type and Kind, so in Read it must come after both are taken. Type 4 uses
// an address for every Kind, type 2 only at Kind 3, and type 3 only at Kind 1.
bool TScanTable_::PortIsAddress() const {
  return Type == 4 || (Type == 2 && Kind == 3) || (Type == 3 && Kind == 1);
}

SettingRefusals TScanTable_::Read() {
  SettingRefusals refusals;
  const std::optional<std::int32_t> type =
      ReadInRange(*Ini, kOperator, "Type", 0, 0, 4, "must be a table type from 0 to 4", refusals);
  // A refused Type keeps its old value; the early return then also leaves Kind, Port and SwapAxis
  // unchanged.
  Take(type, Type);
  // The stages and the port's form depend on the type; with the type
  // refused there is nothing to check them against.
  if (!type) return refusals;
  const std::int32_t lastKind = LastKindOf(Type);
  // For example type 3 gives "must be a stage of table type 3, 0 to 6", and type 0 gives "must be
  // 0: table type 0 has no stages".
  const std::string kindReason =
      lastKind == 0 ? "must be 0: table type " + std::to_string(Type) + " has no stages"
                    : "must be a stage of table type " + std::to_string(Type) + ", 0 to " +
                          std::to_string(lastKind);
  // A refused Kind keeps its old value, so PortIsAddress then judges the port by the new Type with
  // the old Kind.
  Take(ReadInRange(*Ini, kOperator, "Kind", 0, 0, lastKind, kindReason, refusals), Kind);
  const bool address = PortIsAddress();
  // A port number is capped at 0x7FFF so it fits the signed field as it is; only an address may
  // use all 16 bits.
  const std::optional<std::int32_t> port =
      ReadInRange(*Ini, kOperator, "Port", 0, 0, address ? 0xFFFF : 0x7FFF,
                  address ? "must be an I/O address from 0 to 0xFFFF" : "must be a port number from 0 to 32767",
                  refusals);
  // LowWord, not Take, because an address above 0x7FFF must be folded into the signed field.
  if (port) Port = LowWord(*port);
  Take(ReadInRange(*Ini, kOperator, "SwapAxis", 0, 0, 1, "must be 0 or 1", refusals), SwapAxis);
  return refusals;
}

void TScanTable_::Write(OperatorMessages& messages) {
  WriteBatch(*Ini, messages, [this](TZarventIniFile& ini) {
    ini.WriteInteger(kOperator, "Type", Type);
    ini.WriteInteger(kOperator, "Kind", Kind);
    if (PortIsAddress()) {
      char text[16];
      // At least three hex digits: 0x378 gives "0x378", 0x10 gives "0x010" and a stored -1 gives
      // "0xFFFF".
      std::snprintf(text, sizeof text, "0x%03X", static_cast<unsigned>(static_cast<std::uint16_t>(Port)));
      ini.WriteString(kOperator, "Port", text);
    } else {
      // Port numbers are written in decimal.
      ini.WriteInteger(kOperator, "Port", Port);
    }
    ini.WriteInteger(kOperator, "SwapAxis", SwapAxis);
  });
}

float ToDisplayUnits(std::int32_t units, bool lengthFlag, float value) {
  // Mils: 25.4 mm gives 1000.
  if (units == 1) return value * 1000.0F / 25.4F;
  // For micrometres only non-length values are scaled (0.005 becomes 5); lengths stay in mm. Units
  // 0 or any unknown value passes values through unchanged.
  if (units == 2 && !lengthFlag) return value * 1000.0F;
  return value;
}

// The exact inverse of ToDisplayUnits for the same units and lengthFlag.
float FromDisplayUnits(std::int32_t units, bool lengthFlag, float value) {
  if (units == 1) return value * 25.4F / 1000.0F;
  if (units == 2 && !lengthFlag) return value / 1000.0F;
  return value;
}

// Lengths are labelled mm for every units value except 1, which matches lengths staying in mm for
// units 2.
std::string LengthUnitLabel(std::int32_t units) { return units == 1 ? "mils" : "mm"; }
std::string StepUnitLabel(std::int32_t units) { return units == 1 ? "\xC2\xB5in." : "\xC2\xB5m"; }

// std::to_string promotes the uint8_t to an integer, so type 2 with kind 3 gives "TimeLag 2-3"
// rather than a character.
std::string TTimeLag::SectionOf(std::uint8_t type, std::int16_t kind) {
  return "TimeLag " + std::to_string(type) + "-" + std::to_string(kind);
}

SettingRefusals TTimeLag::Read(std::uint8_t type, std::int16_t kind) {
  SettingRefusals refusals;
  const std::string section = SectionOf(type, kind);
  // Cleared first, so a file without the key leaves no delay from an earlier Read.
  DelayUs.reset();
  if (!Ini->ReadString(section, "DelayUs", "").empty()) {
    // The -1 default lies below 0, so malformed text is refused. The result is assigned directly,
    // so a refused delay stays empty rather than keeping an old value.
    DelayUs = ReadInRange(*Ini, section, "DelayUs", -1, 0, kMaxDelayUs,
                          "must be a whole number of microseconds from 0 to 10000000", refusals);
  }
  // A missing acceleration silently gives 500.
  Take(ReadInRange(*Ini, section, "AccelerationMmPerS2", 500, 1, kMaxAccelerationMmPerS2,
                   "must be a whole number of mm/s\xC2\xB2 from 1 to 100000", refusals),
       AccelerationMmPerS2);
  return refusals;
}

void TTimeLag::Write(std::uint8_t type, std::int16_t kind, OperatorMessages& messages) {
  const std::string section = SectionOf(type, kind);
  WriteBatch(*Ini, messages, [&](TZarventIniFile& ini) {
    // An empty delay writes nothing, so a DelayUs key already in the file stays as it is.
    if (DelayUs) ini.WriteInteger(section, "DelayUs", *DelayUs);
    ini.WriteInteger(section, "AccelerationMmPerS2", AccelerationMmPerS2);
  });
}

}  // namespace scanner
