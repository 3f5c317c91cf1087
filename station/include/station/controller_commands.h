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

#include "station/controller_identity.h"
#include "station/measurement_engine.h"
#include "station/probe_records.h"
#include "station/world.h"

namespace station {

inline constexpr std::size_t kMaxUploadBlockBytes = 502;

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

// The controller's own settings and its upload; the probe head the
// commands change lives in the world (World::Head()). Public so that tests
// can look and arrange.
struct ProbeState {
  explicit ProbeState(std::array<uint8_t, kPowerChannels>& headPowerCodes) : powerCodes(headPowerCodes) {}

  // Power codes as the host sends them (63 - power), per channel: the
  // head's own, which the measurement physics reads.
  std::array<uint8_t, kPowerChannels>& powerCodes;
  int32_t inBitSet = 0;
  int32_t frequencyHz = 1000;
  uint32_t dacValue = 0;
  int32_t analogOutput10uV = 0;
  std::optional<CapturedMeasurement> captured;  // by "CA"
  std::vector<uint8_t> upload;      // bytes handed out by "UB"
  std::size_t uploadPosition = 0;
  // The upload is the store of the buffered run, taken afresh at each "UW".
  bool uploadIsRunStore = false;
};

class ProbeCommands {
 public:
  // Both must outlive the commands (the controller owns the engine, the
  // station the world).
  ProbeCommands(World& world, MeasurementEngine& engine)
      : world_(world), engine_(engine), state_(world.Head().powerCodes) {}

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
  // The acknowledgement of a change to the head's memory, or the error that
  // it could not be kept (the change holds in memory).
  Reply HeadKept();
  Reply SetUpRun(std::string_view setup);
  void StartUpload(std::vector<uint8_t> bytes);
  // The last capture; the first upload before any "CA" captures.
  const CapturedMeasurement& LastCapture();

  World& world_;
  MeasurementEngine& engine_;
  ProbeState state_;
  std::string_view code_;  // of the command being executed, for messages
};

}  // namespace station
