/*
 * Emulates a probe's measurement sequences without ticking continuously: records are worked out
 * lazily from the world clock whenever CatchUp runs. MeasureNow takes one sample on demand.
 * StartRun and StartStream begin time- or encoder-triggered sequences. Each CatchUp, and each
 * Start and Stop, works out how many records are due, measures each one at its own due time, and
 * then either stores it in run mode or pushes its bytes into the host FIFO in stream mode, where
 * the fault plan may drop, corrupt or stall records. Start and Stop call CatchUp first, so records
 * due under the old setup are delivered before anything changes.
 */
#include "station/measurement_engine.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "station/controller_identity.h"

namespace station {
namespace {

constexpr uint16_t kDividerMask = 0x07FF;
constexpr uint8_t kBitSetValid = 0;
constexpr uint8_t kBitSetOutOfRange = 1;
// A corrupted record has the top byte of its distance spoiled: the value
// stays a number but an absurd one.
constexpr std::size_t kCorruptedByte = kRecordDistanceMm + 3;
constexpr uint8_t kNoiseMask = 0x5A;

// Keeps the low 16 bits in two's complement, so -1 becomes 0xFFFF and 65536 wraps to 0.
uint16_t Low16(int64_t counts) { return static_cast<uint16_t>(static_cast<uint64_t>(counts) & 0xFFFFU); }

}  // namespace

MeasurementEngine::MeasurementEngine(World& world, FaultPlan& faults, ByteFifo& toHost,
                                     std::function<uint16_t()> dividerWord)
    : world_(world), faults_(faults), toHost_(toHost), dividerWord_(std::move(dividerWord)) {}

// Uses tag 0 and the caller's input bits, and leaves any sequence in progress untouched.
CapturedMeasurement MeasurementEngine::MeasureNow(int32_t inBits) {
  const int64_t nowUs = world_.Clock().NowUs();
  CapturedMeasurement capture;
  capture.sample = world_.MeasureAt(nowUs);
  capture.record = MakeMeasurementRecord(world_, nowUs, capture.sample, 0, inBits);
  return capture;
}

void MeasurementEngine::StartRun(int32_t count, const RunSetup& setup) { Start(Mode::Run, count, setup); }

void MeasurementEngine::StartStream(const RunSetup& setup) { Start(Mode::Stream, 0, setup); }

void MeasurementEngine::Start(Mode mode, int32_t count, const RunSetup& setup) {
  CatchUp();
  mode_ = mode;
  running_ = true;
  setup_ = setup;
  // A negative count becomes zero, so such a run never has anything due.
  count_ = std::max(count, 0);
  setUpUs_ = world_.Clock().NowUs();
  measured_ = 0;
  lastDueUs_ = setUpUs_;
  stallCounted_ = false;
  store_.clear();
  if (mode == Mode::Run) store_.reserve(static_cast<std::size_t>(count_));

  if (setup.trigger == TriggerMode::Time) {
    // The interval is taken as a period in microseconds when positive; otherwise the frequency
    // sets it, so 250 Hz gives 4000 us. A frequency below 1 counts as 1 Hz, and the period is
    // never below kMinPeriodUs.
    int64_t periodUs = setup.interval;
    if (periodUs <= 0) periodUs = std::llround(1e6 / static_cast<double>(std::max(setup.frequencyHz, 1)));
    periodUs_ = std::max<int64_t>(periodUs, kMinPeriodUs);
    // When armed_, the start stays unset, and CatchUp starts timing at the X axis's first move
    // after set-up.
    startUs_.reset();
    if (!armed_) startUs_ = setUpUs_;
  } else {
    // Only the low eleven bits of the divider word count, and a divider of zero becomes 1.
    // Interval 3 with divider 4 gives one record every 12 counts, and the skip is scaled by the
    // divider only when skipDivided is set.
    const int64_t divider = std::max<int64_t>(dividerWord_() & kDividerMask, 1);
    pulsesPerRecord_ = std::max<int64_t>(setup.interval, 1) * divider;
    skipPulses_ = std::max<int64_t>(setup.skip, 0) * (setup.skipDivided ? divider : 1);
    startUs_ = setUpUs_;
  }
  // Arming applies to a single Start.
  armed_ = false;
}

// Delivers everything due up to now before stopping and returns the count.
int32_t MeasurementEngine::Stop() {
  CatchUp();
  running_ = false;
  return Progress();
}

// Unlike Stop, this does not catch up, so records due since the last CatchUp are never delivered.
void MeasurementEngine::Halt() { running_ = false; }

int32_t MeasurementEngine::Progress() const {
  // Run mode counts stored records; stream mode counts every measured record, lost ones included,
  // capped at INT32_MAX.
  if (mode_ == Mode::Run) return static_cast<int32_t>(store_.size());
  return static_cast<int32_t>(std::min<int64_t>(measured_, INT32_MAX));
}

std::vector<uint8_t> MeasurementEngine::StoreBytes() const {
  std::vector<uint8_t> bytes;
  bytes.reserve(store_.size() * kMeasurementRecordBytes);
  for (const MeasurementRecord& record : store_) bytes.insert(bytes.end(), record.begin(), record.end());
  return bytes;
}

void MeasurementEngine::CatchUp() {
  if (!running_) return;
  const int64_t nowUs = world_.Clock().NowUs();
  // With no start yet, nothing is due until the X axis has begun a move after set-up and that
  // move's start has passed.
  if (!startUs_) {
    const auto moveUs = world_.X().FirstMoveStartFrom(setUpUs_);
    if (!moveUs || *moveUs > nowUs) return;
    startUs_ = *moveUs;
  }
  int64_t due = DueBy(nowUs);
  // A run never measures past its count.
  if (mode_ == Mode::Run) due = std::min<int64_t>(due, count_);
  while (measured_ < due) {
    if (mode_ == Mode::Stream) {
      if (StreamStalled()) return;
      if (toHost_.Capacity() - toHost_.Size() < kMeasurementRecordBytes) {
        // The host is not reading: everything due by now finds the FIFO
        // full, since nothing leaves it between two looks.
        int64_t lost = due - measured_;
        // A planned stall caps the loss at the stall point, so StreamStalled still triggers
        // exactly there. Lost records count as measured but are never built.
        if (faults_.stallStreamAfter >= 0) lost = std::min<int64_t>(lost, faults_.stallStreamAfter - measured_);
        counters_.recordsMeasured += lost;
        counters_.recordsLost += lost;
        measured_ += lost;
        // The next due-time search then begins at now.
        lastDueUs_ = nowUs;
        continue;
      }
    }
    // Records are numbered from 1, and each record's due time becomes the lower bound of the next
    // search.
    const int64_t k = measured_ + 1;
    const int64_t timeUs = DueTimeOf(k, nowUs);
    Deliver(k, timeUs);
    measured_ = k;
    lastDueUs_ = timeUs;
  }
}

bool MeasurementEngine::StreamStalled() {
  // A negative stallStreamAfter means no stall; otherwise the stream delivers nothing once that
  // many records are measured.
  if (faults_.stallStreamAfter < 0 || measured_ < faults_.stallStreamAfter) return false;
  // The fault plan's stall counter rises once per Start, however often this is asked.
  if (!stallCounted_) {
    stallCounted_ = true;
    ++faults_.streamsStalled;
  }
  return true;
}

int64_t MeasurementEngine::DueBy(int64_t nowUs) const {
  // Counts whole elapsed periods: a start at 1000 us with a period of 4000 us gives 3 records due
  // at 13000 us. Encoder mode: a travel of 30 counts with a skip of 6 and 12 counts per record
  // gives (30 - 6) / 12 = 2.
  if (setup_.trigger == TriggerMode::Time) return (nowUs - *startUs_) / periodUs_;
  const int64_t travel = world_.X().TravelCountsBetween(*startUs_, nowUs);
  if (travel < skipPulses_) return 0;
  return (travel - skipPulses_) / pulsesPerRecord_;
}

int64_t MeasurementEngine::DueTimeOf(int64_t k, int64_t nowUs) const {
  // Time mode needs no search: record k is due k periods after the start.
  if (setup_.trigger == TriggerMode::Time) return *startUs_ + k * periodUs_;
  // The first microsecond at which the travel reaches the record's pulse:
  // travel only grows with time, so a bisection finds it.
  const int64_t threshold = skipPulses_ + k * pulsesPerRecord_;
  const auto reached = [&](int64_t t) { return world_.X().TravelCountsBetween(*startUs_, t) >= threshold; };
  int64_t low = lastDueUs_;
  int64_t high = nowUs;
  // When the previous due time already reaches the threshold, several records share one
  // microsecond.
  if (reached(low)) return low;
  // Keeps low below the threshold and high at or above it; high holds at nowUs because DueBy
  // counted record k as due.
  while (high - low > 1) {
    const int64_t middle = low + (high - low) / 2;
    if (reached(middle)) {
      high = middle;
    } else {
      low = middle;
    }
  }
  return high;
}

void MeasurementEngine::Deliver(int64_t k, int64_t timeUs) {
  ++counters_.recordsMeasured;
  const ProbeSample sample = world_.MeasureAt(timeUs);
  // The tag is the zero-based record index modulo 256, so record 257 gets tag 0.
  MeasurementRecord record = MakeMeasurementRecord(world_, timeUs, sample, static_cast<uint8_t>((k - 1) & 0xFF), setup_.inBits);
  // Stored run records are never faulted, and only streamed records count as streamed.
  if (mode_ == Mode::Run) {
    store_.push_back(record);
    return;
  }
  // A dropped record still counts as measured.
  if (faults_.dropRecord.Strikes()) return;
  if (faults_.corruptRecord.Strikes()) record[kCorruptedByte] ^= kNoiseMask;
  for (const uint8_t byte : record) toHost_.Push(byte);
  ++counters_.recordsStreamed;
}

MeasurementRecord MakeMeasurementRecord(const World& world, int64_t timeUs, const ProbeSample& sample, uint8_t tag,
                                        int32_t inBits) {
  MeasurementRecord record{};
  // With the rough-distance input bit set, the record carries the rough distance instead of the
  // two encoder counts.
  if ((inBits & kInBitRoughDistance) != 0) {
    PutF32(record, kRecordRoughDistanceMm, static_cast<float>(sample.roughDistanceMm));
  } else {
    PutU16(record, kRecordPulseX, Low16(world.X().EncoderCountsAtUs(timeUs)));
    PutU16(record, kRecordPulseY, Low16(world.Y().EncoderCountsAtUs(timeUs)));
  }
  // An invalid sample writes distance 0 and the out-of-range bit set.
  PutF32(record, kRecordDistanceMm, sample.valid ? static_cast<float>(sample.distanceMm) : 0.0F);
  PutU16(record, kRecordSnr, sample.snr);
  PutU16(record, kRecordSat, sample.sat);
  PutU16(record, kRecordTotal, sample.total);
  record[kRecordBitSet] = sample.valid ? kBitSetValid : kBitSetOutOfRange;
  record[kRecordTag] = tag;
  return record;
}

}  // namespace station
