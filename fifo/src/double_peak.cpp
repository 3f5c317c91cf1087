#include "double_peak.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "error_codes.h"
#include "fifo_load.h"
#include "record_bytes.h"

namespace fifo {
namespace {

// How often a wait for a reply looks whether the program still runs: a
// program that died will not answer, and its caller need not sit out the
// whole wait to learn that.
constexpr int32_t kLivenessSliceMs = 50;
// How long Terminate gives a killed program to let go of its presence file.
constexpr int32_t kPresenceReleaseMs = 500;
// How long a request waits for the program to take in one before it that
// has no reply.
constexpr int32_t kTakeUpMs = 200;

constexpr int32_t kMinRunPeriodUs = 1000;
constexpr int32_t kMaxRunPeriodUs = 100000;
constexpr uint16_t kRunCountLimit = 12500;

std::array<uint8_t, 4> Int32Bytes(int32_t value) {
  std::array<uint8_t, 4> bytes{};
  PutInt32(bytes.data(), 0, value);
  return bytes;
}

std::array<uint8_t, 4> FloatBytes(float value) {
  uint32_t bits = 0;
  static_assert(sizeof bits == sizeof value);
  std::memcpy(&bits, &value, sizeof bits);
  return Int32Bytes(static_cast<int32_t>(bits));
}

int32_t NextSequence(int32_t sequence, uint32_t step) {
  return static_cast<int32_t>(static_cast<uint32_t>(sequence) + step);
}

}  // namespace

TFifoDP::TFifoDP(TFifoLoad* load) : Load(load) {}

TFifoDP::~TFifoDP() { Terminate(); }

bool TFifoDP::Init() {
  if (Initialised) return true;
  const bool objects = InitiateEvent.Open(DoublePeakObjectName(kInitiateEventName)) &&
                       ReturnEvent.Open(DoublePeakObjectName(kReturnEventName)) &&
                       Mapping.Open(DoublePeakObjectName(kDataChannelName), kDoublePeakBlockBytes);
  bool ready = objects;
  if (ready) {
    if (Process.FindRunning()) {
      // A greeting to a program that was already there; it need not answer.
      Send(kRequestHello);
      WaitForReply({kReplyHello}, kHelloStepMs);
    } else {
      ready = Process.Start(DoublePeakProgramPath(), HostProgramFolder());
    }
  }
  if (!ready) {
    Terminate();
    return Fail(kErrorDoublePeakInit);
  }
  Initialised = true;
  return true;
}

bool TFifoDP::Terminate() {
  if (Mapping.IsOpen() && InitiateEvent.IsOpen() && Process.Exists()) Send(kRequestEnd);
  bool allClosed = true;
  CloseChannel(allClosed);
  if (Process.Exists()) {
    Process.Terminate();
    RemoveStalePresenceFile(kPresenceReleaseMs);
  }
  Initialised = false;
  if (!allClosed) Fail(kErrorDoublePeakUninitialised);
  return allClosed;
}

bool TFifoDP::SetLens() {
  if (!Initialised) return Fail(kErrorDoublePeakUninitialised);
  bool answered = false;
  for (int32_t attempt = 0; attempt < kHelloAttempts && !answered; ++attempt) {
    Send(kRequestHello);
    answered = WaitSignalled(kHelloAttemptMs);
  }
  if (!answered) return Fail(kErrorDoublePeakInit);
  // Takes up a greeting answered late, so that it cannot pass for the
  // reply to the lens.
  WaitForReply({kReplyHello}, kHelloStepMs);

  std::array<uint8_t, kLensRecordSize> lens{};
  const auto active = static_cast<uint8_t>(Load->QueryNumber("LA"));
  if (!Load->GetLens(active, lens.data())) return false;

  Send(kRequestLens, {lens});
  if (!WaitForReply({kReplyLens}, kLensStepMs)) return Fail(kErrorDoublePeakTimeout);
  const uint8_t code = DecodeStatusReply(ReplyData());
  return code == kErrorNone || Fail(code);
}

bool TFifoDP::GetMaxFrequency(int32_t argument, int32_t* maximum) {
  if (maximum == nullptr) return Fail(kErrorParameters);
  if (!Initialised) return Fail(kErrorDoublePeakUninitialised);
  Send(kRequestMaxFrequency, {Int32Bytes(argument)});
  for (;;) {
    const auto id = WaitForReply({kReplySetFrequency, kReplyMaxFrequency}, kMaxFrequencyStepMs);
    if (!id) return Fail(kErrorDoublePeakTimeout);
    if (*id == kReplySetFrequency) {
      int32_t hertz = 0;
      const uint8_t code = DecodeFrequencyRequest(ReplyData(), hertz);
      if (code != kErrorNone) return Fail(code);
      // The program goes on with its answer whatever the probe made of it.
      SetProbeFrequency(hertz);
      continue;
    }
    int32_t found = 0;
    const uint8_t code = DecodeMaxFrequencyReply(ReplyData(), found);
    if (code != kErrorNone) return Fail(code);
    *maximum = found;
    return true;
  }
}

bool TFifoDP::BeginReadMeasurements(uint16_t count, int32_t periodUs, uint8_t flag) {
  if (!Initialised) return Fail(kErrorDoublePeakUninitialised);
  if (!Load->GetInBitSetAvailability(kInBitDoublePeak)) return Fail(kErrorOldMcuVersion);
  return StartRun(count, periodUs, flag);
}

bool TFifoDP::StartRun(uint16_t count, int32_t periodUs, uint8_t flag) {
  if (!Initialised) return Fail(kErrorDoublePeakUninitialised);
  if (flag != 0 || periodUs < kMinRunPeriodUs || periodUs > kMaxRunPeriodUs || count >= kRunCountLimit) {
    return Fail(kErrorParameters);
  }
  if (!SetProbeFrequency(1000000 / periodUs)) return false;
  Send(kRequestBeginRun, {Int32Bytes(count)});
  if (!WaitForReply({kReplyBeginRun}, kBeginRunStepMs)) return Fail(kErrorDoublePeakTimeout);
  const uint8_t code = DecodeStatusReply(ReplyData());
  return code == kErrorNone || Fail(code);
}

bool TFifoDP::GetMeasurementsNum(int32_t* count) {
  if (count == nullptr) return Fail(kErrorParameters);
  if (!Initialised) return Fail(kErrorDoublePeakUninitialised);
  Send(kRequestRecordsAvailable);
  if (!WaitForReply({kReplyRecordsAvailable}, kRecordsAvailableStepMs)) return Fail(kErrorDoublePeakTimeout);
  int32_t available = 0;
  const uint8_t code = DecodeRecordsAvailableReply(ReplyData(), available);
  if (code != kErrorNone) return Fail(code);
  *count = available;
  return true;
}

bool TFifoDP::GetMeasurements(FifoMeasurement* records, uint16_t count, int32_t* first, int32_t* second) {
  if (records == nullptr || first == nullptr || second == nullptr) return Fail(kErrorParameters);
  if (!Initialised) return Fail(kErrorDoublePeakUninitialised);
  Send(kRequestRecords, {Int32Bytes(count)});
  if (!WaitForReply({kReplyRecords}, kRecordsStepMs)) return Fail(kErrorDoublePeakTimeout);
  int32_t firstResult = 0;
  int32_t secondResult = 0;
  const uint8_t code = DecodeRecordsReply(ReplyData(), count, records, firstResult, secondResult);
  if (code != kErrorNone) return Fail(code);
  *first = firstResult;
  *second = secondResult;
  return true;
}

bool TFifoDP::ShowGraph(float startX, float stepX) {
  if (!Initialised) return false;
  Send(kRequestShowGraph, {FloatBytes(startX), FloatBytes(stepX)});
  return true;
}

// --- private helpers ---

bool TFifoDP::Fail(uint8_t code) {
  Load->ErrorCode = code;
  return false;
}

void TFifoDP::Send(uint8_t id, std::initializer_list<std::span<const uint8_t>> pieces) {
  // A request without a reply is taken in only when the program gets to
  // it; the next request must not overwrite it before then.
  if (awaitingTakeUp_) InitiateEvent.WaitUntilTaken(kTakeUpMs);
  awaitingTakeUp_ = id == kRequestShowGraph;
  Sequence = NextSequence(Sequence, 2);
  WriteDoublePeakMessage(Mapping.View(), id, Sequence, pieces);
  InitiateEvent.Signal();
}

std::optional<uint8_t> TFifoDP::WaitForReply(std::initializer_list<uint8_t> ids, int32_t stepMs) {
  const int32_t answering = NextSequence(Sequence, 1);
  for (;;) {
    if (!WaitSignalled(stepMs)) return std::nullopt;
    const auto header = ReadDoublePeakHeader(Mapping.View());
    if (header && header->sequence == answering && std::find(ids.begin(), ids.end(), header->id) != ids.end()) {
      return header->id;
    }
  }
}

bool TFifoDP::WaitSignalled(int32_t timeoutMs) {
  // A reply the program signalled before it ended still counts.
  if (Process.Exists() && !Process.IsRunning()) return ReturnEvent.Wait(0);
  for (int32_t left = timeoutMs;;) {
    const int32_t slice = std::min(left, kLivenessSliceMs);
    if (ReturnEvent.Wait(slice)) return true;
    left -= slice;
    if (left <= 0) return false;
    if (Process.Exists() && !Process.IsRunning()) return false;
  }
}

std::span<const uint8_t> TFifoDP::ReplyData() {
  // The size field cannot reach past the block: 16 bits against 200000 bytes.
  return DoublePeakData(Mapping.View()).value_or(std::span<const uint8_t>{});
}

bool TFifoDP::SetProbeFrequency(int32_t hertz) { return Load->CheckReply(Load->TransactText("UF", "%i", hertz)); }

void TFifoDP::CloseChannel(bool& allClosed) {
  allClosed = Mapping.Close() && allClosed;
  allClosed = InitiateEvent.Close() && allClosed;
  allClosed = ReturnEvent.Close() && allClosed;
}

}  // namespace fifo
