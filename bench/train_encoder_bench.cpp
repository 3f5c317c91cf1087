// A train table's external encoders: what one reading takes, as a ratio
// to the time its reply alone needs on the line (goal: at most 3), and a
// PI stage that never comes to rest, whose homing must end within its
// bound and say so.
//
//   bench_train_encoder [--readings N]
//
// The readings run in real time against the emulated instruments on
// pseudo-terminals, which pass bytes without the line's pace, so the
// figure is the software's own cost (request, wait, parse) beside the
// reply's byte time. The homing runs on the station's stepped clock; its
// figure is station time against the bound.
#include <dlfcn.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "scanner/motion/train_tables.h"
#include "station/c842_sim.h"
#include "station/encoder_rig.h"
#include "station/stage_api.h"
#include "station/station.h"
#include "station_motion_clock.h"

namespace {

struct Instrument {
  const char* name;
  station::EncoderKind stationKind;
  scanner::TEncoderKind kind;
  int replyBytes;
  int bitsPerByte;  // start, data, parity and stop bits
};

// Mean milliseconds of one GetEncoderPosition, or a negative number when a reading failed.
double ReadingMs(const Instrument& instrument, int readings) {
  station::EncoderConfig config;
  config.kind = instrument.stationKind;
  config.comPort = 2;
  station::EncoderRig rig(config, [] { return 12.345; });
  scanner::SteadyMotionClock clock;
  scanner::TableEnvironment environment(clock);
  environment.SerialPorts.devices = {"", rig.SerialDevice(2), "", ""};
  // No motor line: the piezo model without homing sends nothing to its motor.
  scanner::TTrainTablePZT table(environment, 1, instrument.kind, 2, false);
  if (!table.Initialized) {
    std::fprintf(stderr, "%s: %s\n", instrument.name, table.FailureText().c_str());
    return -1.0;
  }
  for (int i = 0; i < 10; ++i) table.GetEncoderPosition(scanner::TAxis::aX);
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < readings; ++i) {
    if (!table.GetEncoderPosition(scanner::TAxis::aX)) {
      std::fprintf(stderr, "%s: %s\n", instrument.name, table.FailureText().c_str());
      return -1.0;
    }
  }
  const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
  return spent.count() / readings;
}

// The PI stage with a servo that never settles: station ms until the
// homing gave up, or a negative number when it did not fail as it should.
double StalledHomingMs(std::string& failure) {
  station::StationConfig config;
  config.boardBases.clear();
  config.clockMode = station::ClockMode::Stepped;
  config.stateFile.clear();
  station::Station& station = station::Station::ResetInstance(config);
  void* card = ::dlopen(C842SIM_FILE, RTLD_NOW | RTLD_LOCAL);
  auto setFault = card != nullptr ? reinterpret_cast<std::int32_t (*)(std::int32_t, std::int32_t)>(
                                        ::dlsym(card, "C842SimSetFault"))
                                  : nullptr;
  if (setFault == nullptr) {
    failure = "the emulated card library did not load";
    return -1.0;
  }
  setFault(C842SimDrift, 1);

  station::EncoderConfig encoderConfig;
  encoderConfig.kind = station::EncoderKind::Heidenhain;
  encoderConfig.comPort = 1;
  station::EncoderRig rig(encoderConfig, [] { return StationStagePositionMm(0); });
  scanner::testing_support::StationMotionClock clock(station.Clock(),
                                                     [&rig](bool afterWrite) { rig.Settle(afterWrite); });
  scanner::TableEnvironment environment(clock);
  environment.SerialPorts.devices = {rig.SerialDevice(1), "", "", ""};
  const std::int64_t startUs = station.Clock().NowUs();
  const scanner::TTrainTablePI table(environment, 0x300, scanner::TEncoderKind::ekHeidenhain, 1, true);
  const std::int64_t spentUs = station.Clock().NowUs() - startUs;
  setFault(C842SimDrift, 0);
  failure = table.FailureText();
  if (table.Initialized || table.Error != scanner::TTrainTableError::tteMotor) return -1.0;
  return static_cast<double>(spentUs) / 1000.0;
}

}  // namespace

int main(int argc, char** argv) {
  int readings = 200;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--readings") == 0 && i + 1 < argc) {
      readings = std::atoi(argv[++i]);
    } else {
      std::fprintf(stderr, "usage: bench_train_encoder [--readings N]\n");
      return 2;
    }
  }
  if (readings < 1) readings = 1;
  ::setenv(scanner::TQflWrapper::kLibraryVariable, C842SIM_FILE, 1);

  const Instrument instruments[] = {
      {"interferometer", station::EncoderKind::Interferometer, scanner::TEncoderKind::ekInterferometer, 6, 10},
      {"Heidenhain display", station::EncoderKind::Heidenhain, scanner::TEncoderKind::ekHeidenhain, 12, 11},
  };
  bool good = true;
  std::printf("one reading against the reply's time on a 9600 baud line (goal <= 3), %d readings each\n", readings);
  for (const Instrument& instrument : instruments) {
    const double ms = ReadingMs(instrument, readings);
    const double replyMs = instrument.replyBytes * instrument.bitsPerByte * 1000.0 / 9600.0;
    if (ms < 0.0) {
      good = false;
      continue;
    }
    const double ratio = ms / replyMs;
    good = good && ratio <= 3.0;
    std::printf("  %-20s %.3f ms a reading, reply %.3f ms: ratio %.2f\n", instrument.name, ms, replyMs, ratio);
  }

  std::string failure;
  const double homingMs = StalledHomingMs(failure);
  const double boundMs = scanner::TPiCardTrainTable::kSettleLimitMs;
  if (homingMs < 0.0) {
    std::printf("stalled homing: not reported as a failure (%s)\n", failure.c_str());
    return 1;
  }
  // The bound is the wait for rest; the moves before it take their own time.
  const double ratio = homingMs / boundMs;
  good = good && ratio <= 1.5;
  std::printf("stalled PI homing: gave up after %.0f ms of station time, bound %.0f ms: ratio %.2f (\"%s\")\n",
              homingMs, boundMs, ratio, failure.c_str());
  return good ? 0 : 1;
}
