// Cost of the probe link on the virtual board: one port access, one command
// round trip and an upload, each measured in the same run so that the
// ratios (accesses per round trip, link efficiency against raw FIFO reads)
// hold on any machine.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include "fifo_load.h"
#include "station_port.h"

namespace {

using Clock = std::chrono::steady_clock;

// Best of several rounds: the least disturbed measurement of `work`,
// in nanoseconds per repetition.
double BestNsPerRep(int repetitions, const std::function<void()>& work) {
  double best = 1e300;
  for (int round = 0; round < 7; ++round) {
    const auto start = Clock::now();
    for (int i = 0; i < repetitions; ++i) work();
    const std::chrono::duration<double, std::nano> elapsed = Clock::now() - start;
    best = std::min(best, elapsed.count() / repetitions);
  }
  return best;
}

}  // namespace

int main() {
  station::StationConfig config;
  config.clockMode = station::ClockMode::Real;
  station::Station station(config);
  fifo::TFifoLoad load;
  load.SetPortOpener(fifo::inprocess::OpenerFor(station));
  if (!load.Init(0x378) || load.QueryNumber("VE") == 0) {
    std::fprintf(stderr, "bench_fifo_link: the virtual probe did not come up (error %u)\n",
                 load.ErrorCode);
    return 1;
  }

  const double accessNs = BestNsPerRep(200000, [&] { load.Poll(); });
  const double roundTripNs = BestNsPerRep(2000, [&] { load.QueryNumber("VE"); });

  // Raw FIFO reads: six port accesses a byte, no framing at all.
  load.SelectRegister(fifo::kReceiveFifo);
  const double rawByteNs = BestNsPerRep(100000, [&] { load.ReadByte(); });

  constexpr size_t kRawBytes = 4224;  // one raw signal: 2112 samples
  std::vector<uint8_t> raw(kRawBytes);
  uint16_t words = 0;
  const double uploadNs =
      BestNsPerRep(50, [&] { load.Upload("RAWA", raw.data(), raw.size(), &words); });
  if (load.ErrorCode != 0 || words == 0) {
    std::fprintf(stderr, "bench_fifo_link: the raw-signal upload failed (error %u)\n",
                 load.ErrorCode);
    return 1;
  }
  const double uploadBytes = 2.0 * words;
  const double linkBytesPerSecond = uploadBytes / (uploadNs * 1e-9);
  const double rawBytesPerSecond = 1.0 / (rawByteNs * 1e-9);

  std::printf("virtual board, real clock\n");
  std::printf("  port poll (status read)        %10.1f ns\n", accessNs);
  std::printf("  command round trip (\"VE\")      %10.2f us  = %6.0f polls\n", roundTripNs / 1e3,
              roundTripNs / accessNs);
  std::printf("  raw FIFO read                  %10.2f MB/s\n", rawBytesPerSecond / 1e6);
  std::printf("  upload of %5.0f bytes (\"RAWA\") %10.2f MB/s = %5.1f %% of raw FIFO reads\n",
              uploadBytes, linkBytesPerSecond / 1e6, 100.0 * linkBytesPerSecond / rawBytesPerSecond);
  return 0;
}
