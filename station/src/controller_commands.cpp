/*
 * Implements the probe controller's two-letter commands. Execute finds the code in a fixed table,
 * keeps it in code_ for replies and error texts, and calls the handler with the argument as text.
 * Handlers parse with ArgumentCursor and answer with an acknowledgement, with data tagged by the
 * code, or with an "ER" error. They act on the world's probe head, the measurement engine and the
 * session's state_. Head changes are saved through HeadKept. Uploads share one buffer: UL fills
 * it, UW reports the words left, and UB hands them out block by block.
 */
#include "station/controller_commands.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

#include "argument_cursor.h"

namespace station {
namespace {

bool InRange(int64_t value, int64_t low, int64_t high) { return value >= low && value <= high; }

// A whole argument that is one "%i" number within the given range.
std::optional<int32_t> WholeInteger(std::string_view argument, int64_t low, int64_t high) {
  // The number must fill the whole argument, so "12 " or "12x" fails. It must also lie within low
  // and high, so LF 0 is refused.
  ArgumentCursor cursor(argument);
  const auto value = cursor.Decimal();
  if (!value || !cursor.AtEnd() || !InRange(*value, low, high)) return std::nullopt;
  return static_cast<int32_t>(*value);
}

// Two uppercase hex digits with the digits exchanged, as the pulse counter
// report has always shown them.
std::string SwappedHexByte(uint8_t value) {
  std::array<char, 3> text{};
  std::snprintf(text.data(), text.size(), "%02X", value);
  // For example, 0x3A is formatted as "3A" and returned as "A3".
  return {text[1], text[0]};
}

std::string HexWord(uint16_t value) {
  std::array<char, 5> text{};
  // Four uppercase digits, zero-padded: 0x1A gives "001A".
  std::snprintf(text.data(), text.size(), "%04X", value);
  return text.data();
}

uint16_t CapabilityWordOf(const World& world) {
  // The double-peak bit is added only when the world offers it, and the in-bit check uses the same
  // word.
  return world.DoublePeakOffered() ? kCapabilityWord | kCapabilityDoublePeak : kCapabilityWord;
}

constexpr int64_t kLastPowerChannel = static_cast<int64_t>(kPowerChannels) - 1;
constexpr int32_t kMaxAnalogOutput10uV = 1000000;  // +-10 V
constexpr uint32_t kInstrumentWords = kInstrumentEepromBytes / 2;
constexpr uint32_t kInstrumentLineWords = 4;

}  // namespace

Reply Reply::Ack() { return Reply{}; }

Reply Reply::Text(std::string_view code, std::string_view text) {
  return Reply{ReplyKind::Data, std::string(code), std::vector<uint8_t>(text.begin(), text.end())};
}

Reply Reply::Bytes(std::string_view code, std::vector<uint8_t> bytes) {
  return Reply{ReplyKind::Data, std::string(code), std::move(bytes)};
}

Reply Reply::Error(std::string_view message) {
  // Every error reply carries the code "ER" with the message as its bytes.
  return Reply{ReplyKind::Error, "ER", std::vector<uint8_t>(message.begin(), message.end())};
}

const std::array<ProbeCommands::Entry, 28> ProbeCommands::kTable{{
    {"FN", &ProbeCommands::Identify},        {"VE", &ProbeCommands::McuVersion},
    {"VD", &ProbeCommands::DspVersion},      {"RD", &ProbeCommands::ResetDsps},
    {"QF", &ProbeCommands::Capabilities},    {"IB", &ProbeCommands::SetInBits},
    {"LC", &ProbeCommands::LensCount},       {"LA", &ProbeCommands::ActiveLens},
    {"LF", &ProbeCommands::SelectLens},      {"LR", &ProbeCommands::ReadLens},
    {"LW", &ProbeCommands::WriteLens},       {"PW", &ProbeCommands::SetPower},
    {"PR", &ProbeCommands::GetPower},        {"UF", &ProbeCommands::SetFrequency},
    {"MF", &ProbeCommands::MaxFrequency},    {"ME", &ProbeCommands::MaxFrequencyFor},
    {"DA", &ProbeCommands::SetDac},          {"AN", &ProbeCommands::SetAnalogOutput},
    {"CA", &ProbeCommands::Capture},         {"TT", &ProbeCommands::TimeTrigger},
    {"UL", &ProbeCommands::PrepareUpload},   {"UW", &ProbeCommands::UploadWords},
    {"UB", &ProbeCommands::UploadBlock},     {"UA", &ProbeCommands::Abort},
    {"RP", &ProbeCommands::PulseCounts},     {"EF", &ProbeCommands::FormatEeprom},
    {"RA", &ProbeCommands::ReadInstrument},  {"WA", &ProbeCommands::WriteInstrument},
}};

Reply ProbeCommands::Execute(std::string_view code, std::span<const uint8_t> argument) {
  // The text only views the caller's bytes, so handlers must not keep it beyond the call.
  const std::string_view text(reinterpret_cast<const char*>(argument.data()), argument.size());
  const auto entry = std::find_if(kTable.begin(), kTable.end(), [code](const Entry& e) { return e.code == code; });
  // code_ is updated only for a known code, so the unknown-code message quotes the request itself.
  if (entry == kTable.end()) return Reply::Error("Unknown command " + PrintableArgument(code));
  code_ = entry->code;
  return (this->*(entry->handler))(text);
}

Reply ProbeCommands::BadArgument(std::string_view argument) const {
  if (argument.empty()) return Reply::Error("Missing argument for " + std::string(code_));
  return Reply::Error("Bad argument for " + std::string(code_) + ": " + PrintableArgument(argument));
}

// Commands that take no argument refuse one: a host that sends text with
// them has built the wrong command, and saying so beats ignoring it.
// A host opens its session with "FN": whatever measured for the last one stops.
Reply ProbeCommands::HeadKept() {
  // The head change has already been made in memory. A failed save leaves it there and reports the
  // state-file problem, cut to the length of one upload block.
  if (world_.SaveHead()) return Reply::Ack();
  // The host shows the message after "Bad status"; it must fit one reply.
  return Reply::Error(std::string_view(world_.StateFileProblem()).substr(0, kMaxUploadBlockBytes));
}

Reply ProbeCommands::Identify(std::string_view argument) {
  if (!argument.empty()) return BadArgument(argument);
  // Stops whatever the engine was doing for the previous session.
  engine_.Halt();
  return Reply::Ack();
}

Reply ProbeCommands::McuVersion(std::string_view argument) {
  if (!argument.empty()) return BadArgument(argument);
  return Reply::Text(code_, std::to_string(world_.DoublePeakOffered() ? kDoublePeakMcuVersion : kMcuVersion));
}

Reply ProbeCommands::DspVersion(std::string_view argument) {
  if (!argument.empty()) return BadArgument(argument);
  return Reply::Text(code_, std::to_string(kDspVersion));
}

Reply ProbeCommands::ResetDsps(std::string_view argument) {
  if (!argument.empty()) return BadArgument(argument);
  return Reply::Ack();
}

Reply ProbeCommands::Capabilities(std::string_view argument) {
  if (!argument.empty()) return BadArgument(argument);
  const uint16_t word = CapabilityWordOf(world_);
  // Big-endian: word 0x1234 goes out as 0x12 then 0x34.
  return Reply::Bytes(code_, {static_cast<uint8_t>(word >> 8U), static_cast<uint8_t>(word & 0xFFU)});
}

Reply ProbeCommands::SetInBits(std::string_view argument) {
  const auto flags = WholeInteger(argument, INT32_MIN, INT32_MAX);
  if (!flags) return BadArgument(argument);
  // Any flag outside the 16-bit capability word is refused, so every negative value fails too.
  if ((static_cast<uint32_t>(*flags) & ~static_cast<uint32_t>(CapabilityWordOf(world_))) != 0) {
    return Reply::Error("In-bit set not available: " + std::to_string(*flags));
  }
  state_.inBitSet = *flags;
  return Reply::Ack();
}

Reply ProbeCommands::LensCount(std::string_view argument) {
  if (!argument.empty()) return BadArgument(argument);
  return Reply::Text(code_, std::to_string(world_.Head().lenses.size()));
}

Reply ProbeCommands::ActiveLens(std::string_view argument) {
  if (!argument.empty()) return BadArgument(argument);
  return Reply::Text(code_, std::to_string(world_.Head().activeLens));
}

Reply ProbeCommands::SelectLens(std::string_view argument) {
  ProbeHead& head = world_.Head();
  // Lens numbers are one-based. With an empty lens table the range is 1 to 0, and every number is
  // refused.
  const auto lens = WholeInteger(argument, 1, static_cast<int64_t>(head.lenses.size()));
  if (!lens) return BadArgument(argument);
  head.activeLens = *lens;
  return HeadKept();
}

Reply ProbeCommands::ReadLens(std::string_view argument) {
  const ProbeHead& head = world_.Head();
  const auto lens = WholeInteger(argument, 1, static_cast<int64_t>(head.lenses.size()));
  if (!lens) return BadArgument(argument);
  const LensRecord& record = head.lenses[static_cast<std::size_t>(*lens - 1)];
  return Reply::Bytes(code_, std::vector<uint8_t>(record.begin(), record.end()));
}

Reply ProbeCommands::WriteLens(std::string_view argument) {
  // "<index> " then the XOR of the record bytes, then the record in the
  // controller's order. The lens after the last one may be written too:
  // that is how a new lens joins the table.
  ProbeHead& head = world_.Head();
  ArgumentCursor cursor(argument);
  const auto lens = cursor.Decimal();
  if (!lens || !cursor.Literal(" ")) return BadArgument(argument);
  // For example, with 3 lenses and room for more, lenses 1 to 4 may be written; writing lens 4
  // appends it.
  const auto lastWritable = static_cast<int64_t>(std::min(head.lenses.size() + 1, kMaxLenses));
  if (!InRange(*lens, 1, lastWritable)) {
    return Reply::Error("Bad lens number for LW: " + std::to_string(*lens));
  }
  const std::string_view payload = cursor.TakeRest();
  // The payload is one check byte followed by exactly one record.
  if (payload.size() != 1 + kLensRecordBytes) {
    return Reply::Error("Bad lens record length for LW: " + std::to_string(payload.size()) + " bytes");
  }
  const auto check = static_cast<uint8_t>(payload[0]);
  LensRecord record{};
  uint8_t sum = 0;
  for (std::size_t i = 0; i < kLensRecordBytes; ++i) {
    record[i] = static_cast<uint8_t>(payload[1 + i]);
    // The check is the XOR of the record bytes as sent: bytes 0x01, 0x02 and 0x04 need the check
    // byte 0x07.
    sum ^= record[i];
  }
  if (sum != check) {
    std::array<char, 64> text{};
    std::snprintf(text.data(), text.size(), "Bad lens record check for LW: %02X, expected %02X", check, sum);
    return Reply::Error(text.data());
  }
  // The byte order is swapped only after the check, so the check covers the bytes in the order the
  // host sent them.
  SwapLensByteOrder(record);
  const auto index = static_cast<std::size_t>(*lens - 1);
  if (index == head.lenses.size()) {
    head.lenses.push_back(record);
  } else {
    head.lenses[index] = record;
  }
  return HeadKept();
}

Reply ProbeCommands::SetPower(std::string_view argument) {
  ArgumentCursor cursor(argument);
  const auto channel = cursor.Decimal();
  // Each step runs only if the one before it succeeded, so any failure leaves powerCode empty. For
  // example, "2 3F" sets channel 2 to 63, and "2 40" is refused by the limit.
  const bool blank = channel && cursor.Literal(" ");
  const auto powerCode = blank ? cursor.Hex(8) : std::nullopt;
  if (!powerCode || !cursor.AtEnd() || !InRange(*channel, 0, kLastPowerChannel) || *powerCode > 63) {
    return BadArgument(argument);
  }
  world_.Head().powerCodes[static_cast<std::size_t>(*channel)] = static_cast<uint8_t>(*powerCode);
  return Reply::Ack();
}

Reply ProbeCommands::GetPower(std::string_view argument) {
  const auto channel = WholeInteger(argument, 0, kLastPowerChannel);
  if (!channel) return BadArgument(argument);
  std::array<char, 8> text{};
  // The reply is lowercase hex without padding: 63 gives "3f".
  std::snprintf(text.data(), text.size(), "%x", world_.Head().powerCodes[static_cast<std::size_t>(*channel)]);
  return Reply::Text(code_, text.data());
}

Reply ProbeCommands::SetFrequency(std::string_view argument) {
  const auto hz = WholeInteger(argument, 1, kMaxFrequencyHz);
  if (!hz) return BadArgument(argument);
  state_.frequencyHz = *hz;
  return Reply::Ack();
}

Reply ProbeCommands::MaxFrequency(std::string_view argument) {
  if (!argument.empty()) return BadArgument(argument);
  return Reply::Text(code_, std::to_string(kMaxFrequencyHz));
}

Reply ProbeCommands::MaxFrequencyFor(std::string_view argument) {
  // The argument is a number of exposures averaged into one measurement;
  // 0 and 1 both mean none.
  ArgumentCursor cursor(argument);
  const auto exposures = cursor.Hex(8);
  if (!exposures || !cursor.AtEnd()) return BadArgument(argument);
  // For example, hex "4" divides the maximum by 4. The reply is never below 1 Hz.
  const uint32_t divisor = std::max<uint32_t>(*exposures, 1);
  return Reply::Text(code_, std::to_string(std::max<uint32_t>(kMaxFrequencyHz / divisor, 1)));
}

Reply ProbeCommands::SetDac(std::string_view argument) {
  ArgumentCursor cursor(argument);
  const auto value = cursor.Hex(8);
  if (!value || !cursor.AtEnd()) return BadArgument(argument);
  state_.dacValue = *value;
  return Reply::Ack();
}

Reply ProbeCommands::SetAnalogOutput(std::string_view argument) {
  const auto level = WholeInteger(argument, -kMaxAnalogOutput10uV, kMaxAnalogOutput10uV);
  if (!level) return BadArgument(argument);
  state_.analogOutput10uV = *level;
  return Reply::Ack();
}

// The reference capture measures the same way: the station's probe has no
// separate reference channel.
Reply ProbeCommands::Capture(std::string_view argument) {
  // Only the exact words MAIN and REF are accepted.
  if (argument != "MAIN" && argument != "REF") return BadArgument(argument);
  state_.captured = engine_.MeasureNow(state_.inBitSet);
  return Reply::Ack();
}

Reply ProbeCommands::TimeTrigger(std::string_view argument) {
  if (!argument.empty()) return BadArgument(argument);
  engine_.ArmTimeTrigger();
  return Reply::Ack();
}

Reply ProbeCommands::PrepareUpload(std::string_view argument) {
  if (argument == "FRINGE1") {
    // If no capture exists yet, this takes one first.
    const MeasurementRecord record = LastCapture().record;
    StartUpload(std::vector<uint8_t>(record.begin(), record.end()));
  } else if (argument == "HEAD_EEROM") {
    const HeadEeprom& eeprom = world_.Head().headEeprom;
    StartUpload(std::vector<uint8_t>(eeprom.begin(), eeprom.end()));
  } else if (argument == "RAWA" || argument == "RAWB" || argument == "RAWA_TRUNC" || argument == "RAWB_TRUNC") {
    // The signals of the last capture, so that a probe view shows the
    // peak of the record it shows.
    const RawChannel channel = argument[3] == 'A' ? RawChannel::A : RawChannel::B;
    StartUpload(ProbeModel::RawSignal(channel, argument.size() > 4, LastCapture().sample, world_.Head().ActiveRange()));
  } else if (argument == "STATUS") {
    // The engine is brought up to date before progress is read. The upload buffer is left
    // untouched.
    engine_.CatchUp();
    return Reply::Text(code_, std::to_string(engine_.Progress()));
  } else if (argument.starts_with("FRINGES ") || argument.starts_with("STREAM ")) {
    return SetUpRun(argument);
  } else {
    return Reply::Error("Unknown upload source for UL: " + PrintableArgument(argument));
  }
  return Reply::Ack();
}

Reply ProbeCommands::SetUpRun(std::string_view setup) {
  ArgumentCursor cursor(setup);
  const auto modeOf = [](std::optional<char> c) -> std::optional<TriggerMode> {
    if (c == 'P') return TriggerMode::Pulse;
    if (c == 'T') return TriggerMode::Time;
    return std::nullopt;
  };
  RunSetup run;
  run.frequencyHz = state_.frequencyHz;
  run.inBits = state_.inBitSet;
  // FRINGES takes count, skip, interval, trigger letter and divide letter, each separated by one
  // space. Every field is read only if the one before it parsed, so divide is set only when all
  // are. That makes the dereferences in the check below valid.
  const bool isRun = cursor.Literal("FRINGES ");
  std::optional<int64_t> count;
  if (isRun) {
    count = cursor.Decimal();
    const bool blank1 = count && cursor.Literal(" ");
    const auto count2 = blank1 ? cursor.Decimal() : std::nullopt;
    const bool blank2 = count2 && cursor.Literal(" ");
    const auto interval = blank2 ? cursor.Decimal() : std::nullopt;
    const bool blank3 = interval && cursor.Literal(" ");
    const auto trigger = blank3 ? modeOf(cursor.Character()) : std::nullopt;
    const bool blank4 = trigger && cursor.Literal(" ");
    const auto divide = blank4 ? modeOf(cursor.Character()) : std::nullopt;
    if (!divide || !cursor.AtEnd() || !InRange(*count, 0, UINT32_MAX) || !InRange(*count2, 0, UINT32_MAX) ||
        !InRange(*interval, INT32_MIN, INT32_MAX)) {
      return BadArgument(setup);
    }
    // A count that passes the range check but exceeds the store gets its own message.
    if (*count > kMaxRunRecords) {
      return Reply::Error("A run of " + std::to_string(*count) + " records does not fit the store of " +
                          std::to_string(kMaxRunRecords));
    }
    run.trigger = *trigger;
    run.interval = *interval;
    run.skip = *count2;
    // A divide letter 'P' marks the skip count as divided.
    run.skipDivided = *divide == TriggerMode::Pulse;
  } else if (cursor.Literal("STREAM ")) {
    const auto interval = cursor.Decimal();
    const bool blank = interval && cursor.Literal(" ");
    const auto trigger = blank ? modeOf(cursor.Character()) : std::nullopt;
    if (!trigger || !cursor.AtEnd() || !InRange(*interval, INT32_MIN, INT32_MAX)) return BadArgument(setup);
    run.trigger = *trigger;
    run.interval = *interval;
  }
  // Pulse triggering needs an interval of at least 1, and no mode accepts a negative one: "STREAM
  // 0 T" passes, "STREAM 0 P" fails.
  if (run.trigger == TriggerMode::Pulse && run.interval < 1) {
    return Reply::Error("Pulse interval must be at least 1: " + PrintableArgument(setup));
  }
  if (run.interval < 0) return Reply::Error("Interval must not be negative: " + PrintableArgument(setup));

  // A run's store is read fresh at each UW, so the buffer starts empty and only the flag marks it.
  // A stream gets an empty buffer and no flag.
  if (isRun) {
    engine_.StartRun(static_cast<int32_t>(*count), run);
    StartUpload({});
    state_.uploadIsRunStore = true;
  } else {
    engine_.StartStream(run);
    StartUpload({});
  }
  return Reply::Ack();
}

Reply ProbeCommands::UploadWords(std::string_view argument) {
  if (!argument.empty()) return BadArgument(argument);
  // Refreshing the store also resets the position to 0, so blocks read after this UW start again
  // from the store's first byte.
  if (state_.uploadIsRunStore) {
    // What the run has collected by now; records that come later wait for
    // the next upload.
    engine_.CatchUp();
    state_.upload = engine_.StoreBytes();
    state_.uploadPosition = 0;
  }
  const std::size_t left = state_.upload.size() - state_.uploadPosition;
  // Bytes are rounded up to words: 5 bytes left gives 3.
  return Reply::Text(code_, std::to_string((left + 1) / 2));
}

Reply ProbeCommands::UploadBlock(std::string_view argument) {
  if (!argument.empty()) return BadArgument(argument);
  const std::size_t left = state_.upload.size() - state_.uploadPosition;
  if (left == 0) return Reply::Ack();
  // Blocks hold at most kMaxUploadBlockBytes. Once the buffer is used up, UB answers with a bare
  // acknowledgement.
  const std::size_t count = std::min(left, kMaxUploadBlockBytes);
  const auto begin = state_.upload.begin() + static_cast<std::ptrdiff_t>(state_.uploadPosition);
  std::vector<uint8_t> block(begin, begin + static_cast<std::ptrdiff_t>(count));
  state_.uploadPosition += count;
  return Reply::Bytes(code_, std::move(block));
}

// The run's store stays for an upload after the stop.
Reply ProbeCommands::Abort(std::string_view argument) {
  if (!argument.empty()) return BadArgument(argument);
  // The reply is the number that Stop returns.
  return Reply::Text(code_, std::to_string(engine_.Stop()));
}

// The counters are eight bits wide: X, Y and the measurement triggers.
Reply ProbeCommands::PulseCounts(std::string_view argument) {
  if (!argument.empty()) return BadArgument(argument);
  // Only the low 8 bits are kept, in two's complement for negative counts: -1 gives "FF", and 300
  // gives 0x2C, sent as "C2".
  const auto low8 = [](int64_t counts) { return static_cast<uint8_t>(static_cast<uint64_t>(counts) & 0xFFU); };
  return Reply::Text(code_, SwappedHexByte(low8(world_.X().EncoderCounts())) + " " +
                                SwappedHexByte(low8(world_.Y().EncoderCounts())) + " " +
                                SwappedHexByte(engine_.TriggerCount()));
}

Reply ProbeCommands::FormatEeprom(std::string_view argument) {
  ArgumentCursor cursor(argument);
  const auto serial = cursor.Decimal();
  const bool blank = serial && cursor.Literal(" ");
  const auto which = blank ? cursor.Character() : std::nullopt;
  // The serial is followed by one space and 'I' for the instrument memory or 'H' for the head
  // memory.
  if (!which || (*which != 'I' && *which != 'H') || !cursor.AtEnd() || !InRange(*serial, INT32_MIN, INT32_MAX)) {
    return BadArgument(argument);
  }
  ProbeHead& head = world_.Head();
  if (*which == 'I') {
    // The host writes the formatted contents line by line right after.
    head.instrumentEeprom.fill(0);
    PutU32(head.instrumentEeprom, 0, static_cast<uint32_t>(*serial));
    SwapInstrumentHalves(head.instrumentEeprom);
  } else {
    head.headEeprom.fill(0);
    PutU32(head.headEeprom, 0, static_cast<uint32_t>(*serial));
  }
  return HeadKept();
}

Reply ProbeCommands::ReadInstrument(std::string_view argument) {
  ArgumentCursor cursor(argument);
  const auto address = cursor.Hex(4);
  // The count must be exactly " 4". Addresses above kInstrumentWords minus 4 are refused, so all
  // four words lie inside the memory.
  if (!address || !cursor.Literal(" 4") || !cursor.AtEnd() || *address > kInstrumentWords - kInstrumentLineWords) {
    return BadArgument(argument);
  }
  // The reply repeats the address and count, then gives the four words.
  std::string text = HexWord(static_cast<uint16_t>(*address)) + " 4";
  for (uint32_t i = 0; i < kInstrumentLineWords; ++i) {
    text += " " + HexWord(GetU16(world_.Head().instrumentEeprom, 2 * (*address + i)));
  }
  return Reply::Text(code_, text);
}

Reply ProbeCommands::WriteInstrument(std::string_view argument) {
  ArgumentCursor cursor(argument);
  const auto address = cursor.Hex(4);
  if (!address || !cursor.Literal(" 4") || *address > kInstrumentWords - kInstrumentLineWords) {
    return BadArgument(argument);
  }
  // Each word must come after a single space. Every one of the five words is read before the end
  // is checked.
  std::array<uint32_t, kInstrumentLineWords + 1> words{};  // four data words and the check word
  for (uint32_t& word : words) {
    const auto value = cursor.Literal(" ") ? cursor.Hex(4) : std::nullopt;
    if (!value) return BadArgument(argument);
    word = *value;
  }
  if (!cursor.AtEnd()) return BadArgument(argument);
  // The check word is the address plus 4 plus the four data words, kept to 16 bits. For example,
  // address 0x0010 with words 1, 2, 3 and 4 needs the check 001E.
  uint32_t check = *address + kInstrumentLineWords;
  for (uint32_t i = 0; i < kInstrumentLineWords; ++i) check += words[i];
  if ((check & 0xFFFFU) != words[kInstrumentLineWords]) {
    return Reply::Error("Bad check word for WA: " + HexWord(static_cast<uint16_t>(words[kInstrumentLineWords])) +
                        ", expected " + HexWord(static_cast<uint16_t>(check)));
  }
  // Nothing is written unless the check matches, so a bad line leaves the memory as it was.
  for (uint32_t i = 0; i < kInstrumentLineWords; ++i) {
    PutU16(world_.Head().instrumentEeprom, 2 * (*address + i), static_cast<uint16_t>(words[i]));
  }
  return HeadKept();
}

void ProbeCommands::StartUpload(std::vector<uint8_t> bytes) {
  state_.upload = std::move(bytes);
  state_.uploadPosition = 0;
  // Clearing the flag stops a later UW from replacing this buffer with a run's store.
  state_.uploadIsRunStore = false;
}

// Uploads show the detector's last exposure; before the first "CA" the
// controller takes one and keeps it like any other.
const CapturedMeasurement& ProbeCommands::LastCapture() {
  // The first upload before any CA measures with the current in-bit set and keeps that result for
  // later uploads.
  if (!state_.captured) state_.captured = engine_.MeasureNow(state_.inBitSet);
  return *state_.captured;
}

}  // namespace station
