// linescan: one line over the virtual station's part, measured through the
// probe library in both ways a scan reads the probe (a buffered run and a
// stream, in pulse mode), with a short summary of each.  It moves the
// virtual stage itself, which the scanner will do through its motion
// drivers; until then it is how a new station shows that probe, part and
// library agree.  The station comes from STATION_CONFIG, as for fifotool.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cli/arguments.h"
#include "fifo_load.h"
#include "station/station.h"
#include "station_port.h"

namespace {

constexpr const char* kUsage =
    "usage: linescan [--help]\n"
    "  Measures one line at Y = 15 mm over the virtual station's part, once as a\n"
    "  buffered run and once as a stream, and prints how many records came and\n"
    "  how far their heights lie from the part. STATION_CONFIG names the\n"
    "  station's ini file (default: the demo part, real time). Exit status 1 when\n"
    "  the probe or a run failed, 2 on an argument.\n";
// The line is 40 mm long, driven at 20 mm/s, with one record every 100 encoder pulses, using the
// same board address and encoder mode as the end-to-end tests.
constexpr int32_t kBase = 0x378;
constexpr double kLineYMm = 15.0;
constexpr double kLineLengthMm = 40.0;
constexpr double kVelocityMmPerS = 20.0;
constexpr int32_t kPulsesPerRecord = 100;
constexpr uint16_t kEncoderMode = 0x8000;

// The extremes start far out of range so the first valid height replaces both. The error sum
// covers only records where the part has a true height.
struct Summary {
  size_t records = 0;
  size_t valid = 0;
  double minHeight = 1e300;
  double maxHeight = -1e300;
  double sumSquaredError = 0;
};

// Records with any BitSet bit are counted but skipped. A record's x position is its pulse count
// divided by pulses per millimetre. A valid record where the part has no true height counts as
// valid but adds no error.
Summary Summarise(const std::vector<FifoMeasurement>& records, station::World& world, double distanceMax) {
  Summary summary;
  summary.records = records.size();
  const double pulsesPerMm = world.X().Settings().pulsesPerMm;
  for (const FifoMeasurement& record : records) {
    if (record.BitSet != 0) continue;
    const double height = distanceMax - static_cast<double>(record.Distance);
    summary.minHeight = std::min(summary.minHeight, height);
    summary.maxHeight = std::max(summary.maxHeight, height);
    const double x = record.PulseX / pulsesPerMm;
    if (const auto truth = world.TrueHeightAt(x, kLineYMm)) {
      summary.sumSquaredError += (height - *truth) * (height - *truth);
    }
    ++summary.valid;
  }
  return summary;
}

// Returning early when nothing is valid avoids dividing by zero in both the percentage and the
// rms. The rms is printed in micrometres, which is why it is multiplied by 1000.
void Print(const char* how, const Summary& s) {
  if (s.valid == 0) {
    std::printf("%-14s %6zu records, none valid\n", how, s.records);
    return;
  }
  std::printf("%-14s %6zu records, %5.1f %% valid, heights %.4f .. %.4f mm, %.2f um rms from the part\n",
              how, s.records, 100.0 * static_cast<double>(s.valid) / static_cast<double>(s.records),
              s.minHeight, s.maxHeight, 1000.0 * std::sqrt(s.sumSquaredError / static_cast<double>(s.valid)));
}

// The stream's handlers are plain functions with no context, so they reach the world and the
// collected records through this global.
struct StreamSink {
  station::World* world = nullptr;
  std::vector<FifoMeasurement> records;
} gSink;

// This is the stream's start handler. The buffered run leaves the stage at 40 mm, so the stream
// measures the line on the way back to 0.
void StartStage() { gSink.world->X().MoveTo(0.0, kVelocityMmPerS); }

// The handler always returns 1, so it never asks to stop and the library alone ends the stream.
FifoBool Keep(int32_t, FifoMeasurement* record) {
  gSink.records.push_back(*record);
  return 1;
}

// Fail prints the library's error code and text, then returns the exit status 1.
int Fail(const char* what, fifo::TFifoLoad& load) {
  std::fprintf(stderr, "linescan: %s failed, error %u: %s\n", what, load.ErrorCode, load.ErrorString());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  // --help or -h is accepted only as the sole argument; any other argument is a usage error.
  if (argc == 2 && cli::IsHelp(argv[1])) return cli::PrintHelp(kUsage);
  if (argc > 1) {
    return cli::RefuseUsage("linescan", "\"" + std::string(argv[1]) + "\": linescan takes no arguments", kUsage);
  }
  station::StationConfig config;
  // An unset or empty STATION_CONFIG keeps the default configuration; a file that fails to load
  // ends the program with its error.
  if (const char* path = std::getenv("STATION_CONFIG"); path != nullptr && *path != '\0') {
    station::ConfigResult loaded = station::LoadStationConfig(path);
    if (!loaded) {
      std::fprintf(stderr, "linescan: %s\n", loaded.error.c_str());
      return 1;
    }
    config = loaded.config;
  }
  // A board is added at kBase if the configuration has none there, so Init has something to open.
  if (std::find(config.boardBases.begin(), config.boardBases.end(), kBase) == config.boardBases.end()) {
    config.boardBases.push_back(kBase);
  }
  station::Station station(config);
  station::World& world = station.World();

  fifo::TFifoLoad load;
  load.SetPortOpener(fifo::inprocess::OpenerFor(station));
  // A controller that answers VE with 0 is treated as not brought up.
  if (!load.Init(kBase) || load.QueryNumber("VE") == 0) return Fail("Bringing up the probe", load);
  std::array<uint8_t, fifo::kLensRecordSize> lens{};
  if (!load.GetLens(static_cast<uint32_t>(load.QueryNumber("LA")), lens.data())) return Fail("Reading the lens", load);
  float distanceMax = 0;
  // The lens record holds a float at byte offset 12, and each height is computed as that value
  // minus the record's Distance.
  std::memcpy(&distanceMax, lens.data() + 12, sizeof distanceMax);

  std::printf("Line at Y = %.1f mm over %.1f mm, a record every %d pulses, lens range ends at %.3f mm\n",
              kLineYMm, kLineLengthMm, kPulsesPerRecord, static_cast<double>(distanceMax));
  // Both axes are placed before the run starts, so the run's pulses count up from x = 0.
  world.Y().PlaceAtMm(kLineYMm);
  world.X().PlaceAtMm(0.0);

  if (!load.BeginReadMeasurements(fifo::kMaxRunRecords, 0, false, kPulsesPerRecord, FIFO_TRIGGER_PULSE,
                                  kEncoderMode)) {
    return Fail("Starting the buffered run", load);
  }
  world.X().MoveTo(kLineLengthMm, kVelocityMmPerS);
  // The station sleeps until the carriage arrives plus 1000 us, so the last record is in before
  // the run is ended.
  station.Clock().SleepUs(world.X().ArrivalUs() - station.Clock().NowUs() + 1000);
  // AbortMeasurements returns the collected count. Clamping it at zero keeps a negative result
  // from sizing the vector.
  const int32_t collected = load.AbortMeasurements();
  if (load.ErrorCode != fifo::kErrorNone) return Fail("Ending the buffered run", load);
  std::vector<FifoMeasurement> run(static_cast<size_t>(std::max(collected, 0)));
  if (!load.GetMeasurements(run.data(), static_cast<uint16_t>(run.size()))) return Fail("Uploading the run", load);
  Print("Buffered run", Summarise(run, world, static_cast<double>(distanceMax)));

  gSink.world = &world;
  // The 200 ms reply time-out lets the stream end soon after the stage stops and records stop
  // arriving.
  load.TimeOut = 200;
  if (!load.ReadMeasurementStream(kPulsesPerRecord, FIFO_TRIGGER_PULSE, StartStage, Keep, nullptr, kEncoderMode)) {
    return Fail("The stream", load);
  }
  Print("Stream", Summarise(gSink.records, world, static_cast<double>(distanceMax)));
  // The exit status is 1 when either the run or the stream yielded no records.
  return run.empty() || gSink.records.empty() ? 1 : 0;
}
