/*
 * Measurement commands of TFifoLoad: single captures, counted runs uploaded afterwards, and
 * streams whose records are read from the card while the controller keeps measuring. Most calls
 * report success by whether ErrorCode is still kErrorNone, so a failure anywhere in a sequence
 * reaches the return value. A pulse trigger writes a divider and a time trigger checks the
 * firmware and sends TT, both before UL starts the run. Busy refuses a new run, stream or count
 * query while a stream from BeginReadMeasurementStream is open, and AbortMeasurements clears it
 * and drains the card.
 */
#include <array>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "fifo_load.h"
#include "measurement_rules.h"

namespace fifo {
namespace {

constexpr uint16_t kMaxSnr = 1023;
constexpr uint16_t kMaxTotal = 32767;
constexpr uint8_t kRejected = 255;
constexpr int32_t kFirstTimeTriggerVersion = 262;
// Drain reads at most this many records, so a card that never reports drained cannot hold it
// forever.
constexpr int kDrainRecords = 33;

char TriggerLetter(uint8_t trigger) { return trigger == FIFO_TRIGGER_PULSE ? 'P' : 'T'; }

// Three hexadecimal numbers separated by blanks; false when any is missing.
bool ParseThreeHex(const char* text, std::array<uint16_t, 3>& values) {
  const char* p = text;
  for (uint16_t& value : values) {
    while (*p == ' ') ++p;
    // A missing number, such as a reply ending after two values, fails here instead of strtoul
    // returning 0.
    if (std::isxdigit(static_cast<unsigned char>(*p)) == 0) return false;
    char* end = nullptr;
    value = static_cast<uint16_t>(std::strtoul(p, &end, 16));
    p = end;
  }
  return true;
}

}  // namespace

void TFifoLoad::FilterRecord(FifoMeasurement& record) const {
  // A disabled filter never rejects, and bounds are inclusive, so a value equal to SnrLow or
  // SnrHigh is kept.
  const bool snrOut = SnrFilter && (record.Snr < SnrLow || record.Snr > SnrHigh);
  const bool totalOut = TotalFilter && (record.Total < TotalLow || record.Total > TotalHigh);
  // Rejection is marked in place by overwriting BitSet with 255; all other fields stay as read.
  if (snrOut || totalOut) record.BitSet = kRejected;
}

bool TFifoLoad::SetMeasurementFilter(uint8_t kind, uint16_t low, uint16_t high) {
  // Kind 1 sets the SNR window and kind 2 the total window, each leaving the other filter as it
  // was; any other kind switches both off and always succeeds.
  switch (kind) {
    case 1:
      // A window whose high bound is below its low bound or above the field's range is refused,
      // leaving the filter unchanged.
      if (high > kMaxSnr || high < low) break;
      SnrFilter = true;
      SnrLow = low;
      SnrHigh = high;
      return true;
    case 2:
      if (high > kMaxTotal || high < low) break;
      TotalFilter = true;
      TotalLow = low;
      TotalHigh = high;
      return true;
    default:
      SnrFilter = false;
      TotalFilter = false;
      return true;
  }
  ErrorCode = kErrorParameters;
  return false;
}

bool TFifoLoad::SetUpPulseDivider(int32_t& interval, uint16_t encoderMode, uint16_t* count2,
                                  bool divide) {
  const std::optional<PulseDivider> found = FindPulseDivider(interval);
  if (!found) {
    ErrorCode = kErrorParameters;
    return false;
  }
  const int32_t divider = found->divider;
  // The interval becomes the step the controller counts: 5000 pulses a record gives step 4 with
  // divider 1250, since steps 1 and 2 leave dividers above 2047 and 3 does not divide 5000.
  interval = found->step;
  // With divide set, the second count is scaled into divided pulses as well, rounding down.
  if (divide && count2 != nullptr) *count2 = static_cast<uint16_t>(*count2 / divider);
  WriteDivider(static_cast<uint16_t>(encoderMode | divider));
  return true;
}

bool TFifoLoad::PrepareTimeTrigger() {
  // Firmware below version 262 is refused with kErrorOldMcuVersion before TT is sent.
  if (QueryNumber("VE") < kFirstTimeTriggerVersion) {
    ErrorCode = kErrorOldMcuVersion;
    return false;
  }
  return CheckReply(Transact("TT", {}));
}

void TFifoLoad::Drain() {
  std::array<uint8_t, kRecordSize> discarded{};
  for (int i = 0; i < kDrainRecords; ++i) {
    // Stops as soon as the card reports drained, so an empty card costs one register read.
    if ((ReadCardRegister(kCardStatus) & kStatusDrained) != 0) return;
    ReadBlock(discarded.data(), discarded.size());
  }
}

bool TFifoLoad::ReadMeasurement(FifoMeasurement& record) {
  CheckReply(Transact("CA", "MAIN"));
  // The upload starts by clearing the error: its own result is the answer.
  Upload("FRINGE1", reinterpret_cast<uint8_t*>(&record), sizeof record, nullptr);
  // Filtering does not touch ErrorCode, so a rejected record still returns true and only BitSet
  // shows it.
  FilterRecord(record);
  return ErrorCode == kErrorNone;
}

bool TFifoLoad::Capture(bool reference) {
  return CheckReply(Transact("CA", reference ? "REF" : "MAIN"));
}

bool TFifoLoad::BeginReadMeasurements(uint16_t count, uint16_t count2, bool divide,
                                      int32_t interval, uint8_t trigger, uint16_t encoderMode) {
  if (Busy) {
    ErrorCode = kErrorReentrance;
    return false;
  }
  if (count > kMaxRunRecords) {
    ErrorCode = kErrorParameters;
    return false;
  }
  if (trigger == FIFO_TRIGGER_PULSE) {
    if (!SetUpPulseDivider(interval, encoderMode, &count2, divide)) return false;
  } else if (trigger == FIFO_TRIGGER_TIME_TRIGGER) {
    if (!PrepareTimeTrigger()) return false;
    // Time-triggered runs are never divided, so their last letter is always T.
    divide = false;
  }
  // For 100 records with a pulse interval of 5000 and divide set, this sends FRINGES 100 followed
  // by the scaled second count, step 4 and the letters P P.
  CheckReply(TransactText("UL", "FRINGES %u %u %i %c %c", unsigned{count}, unsigned{count2}, interval,
                          TriggerLetter(trigger), divide ? 'P' : 'T'));
  return ErrorCode == kErrorNone;
}

int32_t TFifoLoad::GetMeasurementsCount() {
  if (Busy) {
    ErrorCode = kErrorReentrance;
    return -1;
  }
  // Gives -1 while a stream is open; otherwise the count comes from UL STATUS.
  return QueryNumber("UL", "STATUS");
}

bool TFifoLoad::GetMeasurements(FifoMeasurement* records, uint16_t count) {
  if (count > kMaxRunRecords) {
    ErrorCode = kErrorParameters;
    return false;
  }
  // One upload fetches all records back to back; size_t keeps count * kRecordSize from being
  // computed in 16 bits.
  Upload(nullptr, reinterpret_cast<uint8_t*>(records), size_t{count} * kRecordSize, nullptr);
  for (uint16_t i = 0; i < count; ++i) FilterRecord(records[i]);
  return ErrorCode == kErrorNone;
}

int32_t TFifoLoad::AbortMeasurements() {
  // Busy is cleared first, so the stream counts as closed even when UA or draining fails.
  Busy = false;
  const int32_t measured = QueryNumber("UA");
  // Records still on the card are discarded so they are not read as part of the next run.
  Drain();
  return measured;
}

bool TFifoLoad::BeginReadMeasurementStream(int32_t interval, uint8_t trigger,
                                           uint16_t encoderMode) {
  if (Busy) {
    ErrorCode = kErrorReentrance;
    return false;
  }
  // Set before setup so a second call during setup is refused; each failing exit below clears it
  // again.
  Busy = true;
  if ((trigger == FIFO_TRIGGER_PULSE && !SetUpPulseDivider(interval, encoderMode, nullptr, false)) ||
      (trigger == FIFO_TRIGGER_TIME_TRIGGER && !PrepareTimeTrigger())) {
    Busy = false;
    return false;
  }
  // When FnAcknowledged is set, records left on the card are discarded before the stream starts.
  if (FnAcknowledged) Drain();
  if (CheckReply(TransactText("UL", "STREAM %i %c", interval, TriggerLetter(trigger)))) {
    // The stream gate is written only after the controller accepts STREAM.
    WriteCardRegister(kCardStreamGate, 0);
  }
  // On success Busy stays set until AbortMeasurements ends the stream.
  if (ErrorCode != kErrorNone) Busy = false;
  return ErrorCode == kErrorNone;
}

bool TFifoLoad::GetMeasurementStream(FifoMeasurement& record) {
  // Non-blocking: false means no record was waiting, not a failure, and ErrorCode is left as it
  // was.
  if ((ReadCardRegister(kCardStatus) & kStatusNoRecord) != 0) return false;
  ReadBlock(reinterpret_cast<uint8_t*>(&record), sizeof record);
  FilterRecord(record);
  return true;
}

bool TFifoLoad::ReadMeasurementStream(int32_t interval, uint8_t trigger,
                                      FifoStreamStartHandler onStart,
                                      FifoStreamMeasurementHandler onMeasurement,
                                      FifoStreamEndHandler onEnd, uint16_t encoderMode) {
  // count is the number of records received, while the indexer's index also counts those lost
  // between tags.
  int32_t count = 0;
  StreamIndexer indexer;
  if (onMeasurement == nullptr) {
    ErrorCode = kErrorParameters;
    return false;
  }
  if ((trigger == FIFO_TRIGGER_PULSE && !SetUpPulseDivider(interval, encoderMode, nullptr, false)) ||
      (trigger == FIFO_TRIGGER_TIME_TRIGGER && !PrepareTimeTrigger())) {
    return false;
  }
  if (FnAcknowledged) Drain();
  const bool accepted =
      CheckReply(TransactText("UL", "STREAM %i %c", interval, TriggerLetter(trigger)));
  if (accepted) {
    WriteCardRegister(kCardStreamGate, 0);
    if (onStart != nullptr) onStart();
    Clock& clock = GetClock();
    // The deadline moves with every record: only a gap longer than the
    // time-out ends the stream, which is how a scan line normally ends.
    int64_t deadline = clock.NowUs() + int64_t{TimeOut} * 1000;
    while (clock.NowUs() < deadline) {
      // While no record waits, the loop keeps polling until the deadline passes.
      if ((ReadCardRegister(kCardStatus) & kStatusNoRecord) != 0) continue;
      FifoMeasurement record{};
      ReadBlock(reinterpret_cast<uint8_t*>(&record), sizeof record);
      FilterRecord(record);
      // Tags 0, 1, 4 give indices 1, 2, 5, so the two lost records show as a gap.
      const int32_t index = indexer.Advance(record.Tag);
      ++count;
      // A handler returning 0 stops the stream, which then ends exactly as on a time-out.
      if (onMeasurement(index, &record) == 0) break;
      deadline = clock.NowUs() + int64_t{TimeOut} * 1000;
    }
    // Every accepted stream ends here, and onEnd gets the last index and the number of records
    // received.
    AbortMeasurements();
    if (onEnd != nullptr) onEnd(indexer.Index(), count);
  }
  return ErrorCode == kErrorNone;
}

bool TFifoLoad::ReadRawData(uint8_t kind, uint8_t* buffer, size_t bytes, uint16_t* words) {
  static constexpr std::array<const char*, 4> kSources{"RAWA", "RAWB", "RAWA_TRUNC", "RAWB_TRUNC"};
  // Kinds 0 to 2 select their own source; any larger kind uses the last entry.
  return Upload(kSources[kind < 3 ? kind : 3], buffer, bytes, words);
}

bool TFifoLoad::GetPulsesCount(uint16_t& first, uint16_t& second, uint16_t& third) {
  const char* reply = Query("RP");
  if (ErrorCode != kErrorNone) return false;
  // The controller sends each count's two digits in the opposite order.
  std::array<char, kTextBufferSize> text{};
  const size_t length = std::strlen(reply);
  std::memcpy(text.data(), reply, length);
  // Offsets 0, 3 and 6 start the three two-digit fields; a swap is skipped when its second
  // character lies past the reply's end.
  for (const size_t pair : {size_t{0}, size_t{3}, size_t{6}}) {
    if (pair + 1 < length) std::swap(text[pair], text[pair + 1]);
  }
  std::array<uint16_t, 3> counts{};
  if (!ParseThreeHex(text.data(), counts)) {
    // Three numbers that are not there must not reach the caller as zeros.
    ErrorCode = kErrorBadStatus;
    return false;
  }
  first = counts[0];
  second = counts[1];
  third = counts[2];
  return true;
}

}  // namespace fifo
