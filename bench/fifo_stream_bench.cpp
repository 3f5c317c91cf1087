// Streaming from the virtual probe at its maximum frequency: what the
// library costs a record, as a fraction of the probe's period, and whether
// a simulated minute arrives without losing a record.  Both figures come
// from the same run, so they hold on any machine.
#include <fifo/fifo.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "library.h"
#include "station/controller_identity.h"
#include "station_port.h"

namespace {

using WallClock = std::chrono::steady_clock;
constexpr int32_t kBase = 0x378;
constexpr int32_t kPeriodUs = 1000000 / station::kMaxFrequencyHz;

// What the measurement handler sees; a plain C handler has no context.
struct StreamSink {
  std::vector<FifoMeasurement> records;
  station::SimClock* clock = nullptr;
  int64_t endUs = 0;
  int32_t lastIndex = 0;
} gSink;

FifoBool StoreRecord(int32_t index, FifoMeasurement* record) {
  gSink.records.push_back(*record);
  gSink.lastIndex = index;
  return gSink.clock->NowUs() < gSink.endUs ? 1 : 0;
}

bool BringUp(station::Station& station) {
  fifo::Library().Load.SetPortOpener(fifo::inprocess::OpenerFor(station));
  return FifoInit(kBase) != 0 && FifoGetMCUVersion() > 0 &&
         FifoSetFrequency(station::kMaxFrequencyHz) != 0;
}

// Nanoseconds the library takes for one record: the receive FIFO is filled
// while nobody reads, then emptied through the caller-read stream with the
// wall clock running.  Polling for records that have not come yet is not
// part of the figure.
double LibraryNsPerRecord(int64_t& recordsRead) {
  station::StationConfig config = fifo::inprocess::SteppedStation();
  station::Station station(config);
  if (!BringUp(station) || FifoBeginReadMeasurementStream(0, FIFO_TRIGGER_TIME, 0) == 0) return -1;
  constexpr int kRounds = 400;
  constexpr int kRecordsPerRound = 200;  // fits the 4096-byte FIFO
  double busyNs = 0;
  FifoMeasurement record{};
  for (int round = 0; round < kRounds; ++round) {
    station.Clock().AdvanceUs(int64_t{kRecordsPerRound} * kPeriodUs);
    station.In(kBase + 1);  // lets the due records into the FIFO before the clock starts
    const auto start = WallClock::now();
    while (FifoGetMeasurementStream(&record) != 0) ++recordsRead;
    busyNs += std::chrono::duration<double, std::nano>(WallClock::now() - start).count();
  }
  FifoAbortMeasurements();
  return recordsRead > 0 ? busyNs / static_cast<double>(recordsRead) : -1;
}

}  // namespace

int main() {
  int64_t drained = 0;
  const double nsPerRecord = LibraryNsPerRecord(drained);
  if (nsPerRecord <= 0) {
    std::fprintf(stderr, "bench_fifo_stream: the virtual probe did not stream: %s\n", FifoGetErrorString());
    return 1;
  }

  // One simulated minute on a clock running ten times faster than real
  // time, read by the handler-driven stream as a scan line is.
  constexpr double kSpeed = 10.0;
  constexpr int64_t kMinuteUs = 60'000'000;
  station::StationConfig config;
  config.clockMode = station::ClockMode::Real;
  config.clockSpeed = kSpeed;
  station::Station station(config);
  if (!BringUp(station)) {
    std::fprintf(stderr, "bench_fifo_stream: the virtual probe did not come up: %s\n", FifoGetErrorString());
    return 1;
  }
  gSink.records.reserve(static_cast<size_t>(kMinuteUs / kPeriodUs + 1000));
  gSink.clock = &station.Clock();
  const int64_t startUs = station.Clock().NowUs();
  gSink.endUs = startUs + kMinuteUs;
  const auto wallStart = WallClock::now();
  const bool ok = FifoReadMeasurementStream(0, FIFO_TRIGGER_TIME, nullptr, StoreRecord, nullptr, 0) != 0;
  const double wallSeconds = std::chrono::duration<double>(WallClock::now() - wallStart).count();
  const double simSeconds = static_cast<double>(station.Clock().NowUs() - startUs) / 1e6;
  const auto received = static_cast<int64_t>(gSink.records.size());
  // The first record has index tag + 1; every index up to the last one not
  // received is a record lost on the way.
  const int64_t lost = received == 0 ? 0 : gSink.lastIndex - gSink.records.front().Tag - received;

  std::printf("virtual probe at %d Hz (period %d us)\n", station::kMaxFrequencyHz, kPeriodUs);
  std::printf("  library cost a record            %8.0f ns  = 1/%.0f of the period (goal: at most 1/10)\n",
              nsPerRecord, kPeriodUs * 1000.0 / nsPerRecord);
  std::printf("  records a second it could take   %8.0f      = %.1f x the probe's maximum\n",
              1e9 / nsPerRecord, 1e9 / nsPerRecord / station::kMaxFrequencyHz);
  std::printf("  one simulated minute             %8.1f s simulated in %.1f s real (clock x%.0f)%s\n",
              simSeconds, wallSeconds, kSpeed, ok ? "" : ", stream reported an error");
  std::printf("  records received                 %8lld      = %.0f a simulated second\n",
              static_cast<long long>(received), static_cast<double>(received) / simSeconds);
  std::printf("  records lost                     %8lld      (goal: 0)\n", static_cast<long long>(lost));
  return ok && lost == 0 ? 0 : 1;
}
