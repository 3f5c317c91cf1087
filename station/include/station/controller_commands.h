// The probe controller's command table: what each two-letter command does
// to the probe's state and what it answers.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "station/probe_records.h"

namespace station {

inline constexpr int32_t kMcuVersion = 264;
inline constexpr int32_t kDspVersion = 305;
inline constexpr int32_t kMaxFrequencyHz = 4000;
inline constexpr int32_t kMaxRunRecords = 7000;
inline constexpr uint16_t kCapabilityWord = 0x0007;  // in-bits 0, 1 and 2 available
inline constexpr std::size_t kMaxUploadBlockBytes = 502;
inline constexpr std::size_t kPowerChannels = 4;

enum class ReplyKind {
  Data,         // body with the command's code and data
  Acknowledge,  // no body
  Error,        // body with code "ER" and a message text
};

struct Reply {
  ReplyKind kind = ReplyKind::Acknowledge;
  std::string code;           // two characters for data and error replies
  std::vector<uint8_t> data;  // at most 503 bytes

  static Reply Ack();
  static Reply Text(std::string_view code, std::string_view text);
  static Reply Bytes(std::string_view code, std::vector<uint8_t> bytes);
  static Reply Error(std::string_view message);
};

// Everything the commands change. Public so that tests and the world model
// can look and arrange.
struct ProbeState {
  std::vector<LensRecord> lenses = MakeDemoLensTable();  // lens number k is lenses[k - 1]
  int32_t activeLens = 1;                                 // 1-based
  // Power codes as the host sends them (63 - power), per channel.
  std::array<uint8_t, kPowerChannels> powerCodes{0x3F, 0x3F, 0x3F, 0x3F};
  int32_t inBitSet = 0;
  int32_t frequencyHz = 1000;
  uint32_t dacValue = 0;
  int32_t analogOutput10uV = 0;
  HeadEeprom headEeprom = MakeDemoHeadEeprom();
  InstrumentEeprom instrumentEeprom = MakeDemoInstrumentEeprom(static_cast<uint16_t>(kMcuVersion));
  std::optional<MeasurementRecord> captured;   // prepared by "CA"
  std::array<uint8_t, 3> pulseCounts{};        // reported by "RP"
  std::vector<uint8_t> upload;                 // bytes handed out by "UB"
  std::size_t uploadPosition = 0;
};

class ProbeCommands {
 public:
  // Runs one command. Never throws for bad input: an unknown command or a
  // malformed argument gives an error reply that says what was wrong.
  Reply Execute(std::string_view code, std::span<const uint8_t> argument);

  ProbeState& State() { return state_; }
  const ProbeState& State() const { return state_; }

 private:
  using Handler = Reply (ProbeCommands::*)(std::string_view argument);
  struct Entry {
    std::string_view code;
    Handler handler;
  };
  static const std::array<Entry, 28> kTable;

  Reply Identify(std::string_view argument);
  Reply McuVersion(std::string_view argument);
  Reply DspVersion(std::string_view argument);
  Reply ResetDsps(std::string_view argument);
  Reply Capabilities(std::string_view argument);
  Reply SetInBits(std::string_view argument);
  Reply LensCount(std::string_view argument);
  Reply ActiveLens(std::string_view argument);
  Reply SelectLens(std::string_view argument);
  Reply ReadLens(std::string_view argument);
  Reply WriteLens(std::string_view argument);
  Reply SetPower(std::string_view argument);
  Reply GetPower(std::string_view argument);
  Reply SetFrequency(std::string_view argument);
  Reply MaxFrequency(std::string_view argument);
  Reply MaxFrequencyFor(std::string_view argument);
  Reply SetDac(std::string_view argument);
  Reply SetAnalogOutput(std::string_view argument);
  Reply Capture(std::string_view argument);
  Reply TimeTrigger(std::string_view argument);
  Reply PrepareUpload(std::string_view argument);
  Reply UploadWords(std::string_view argument);
  Reply UploadBlock(std::string_view argument);
  Reply Abort(std::string_view argument);
  Reply PulseCounts(std::string_view argument);
  Reply FormatEeprom(std::string_view argument);
  Reply ReadInstrument(std::string_view argument);
  Reply WriteInstrument(std::string_view argument);

  Reply BadArgument(std::string_view argument) const;
  Reply SetUpRun(std::string_view setup);
  void StartUpload(std::vector<uint8_t> bytes);
  const LensRecord& ActiveLensRecord() const;

  ProbeState state_;
  std::string_view code_;  // of the command being executed, for messages
};

}  // namespace station
