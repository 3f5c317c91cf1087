// A PI card table on the virtual station: the card library loaded by file
// name as the scanner loads it (SCANNER_C842_LIBRARY names the emulated
// card), the process-wide station behind it (STATION_CONFIG, a stepped
// clock), and an X motor on the card, homed the way the table homes it.
// Card axis 1 drives the world's X.
#pragma once

#include <dlfcn.h>
#include <poll.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

#include "scanner/motion/c842_motor.h"
#include "scanner/motion/qfl_wrapper.h"
#include "station/c842_sim.h"
#include "station/stage_api.h"

namespace scanner::testing_support {

// The station's own clock, reached through its C functions as the card
// library reaches it.
class StationApiClock final : public MotionClock {
 public:
  std::uint32_t TickMs() override {
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(StationClockNowUs() / 1000));
  }
  void SleepMs(std::int32_t ms) override { StationClockSleepUs(static_cast<std::int64_t>(ms) * 1000); }
  void SleepUs(std::int64_t us) override { StationClockSleepUs(us); }
  bool WaitReadable(int fd, std::int32_t ms) override {
    pollfd entry{fd, POLLIN, 0};
    if (::poll(&entry, 1, 0) > 0) return true;
    SleepMs(ms);
    return false;
  }
};

// The emulated card's test controls, in the copy of the library the
// wrapper loaded (dlopen of the same file gives the same copy).
class CardControls {
 public:
  CardControls() {
    const char* file = std::getenv(TQflWrapper::kLibraryVariable);
    if (file == nullptr) throw std::runtime_error("SCANNER_C842_LIBRARY is not set");
    handle_ = ::dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) throw std::runtime_error(std::string("cannot load ") + file);
    setFault_ = reinterpret_cast<std::int32_t (*)(std::int32_t, std::int32_t)>(::dlsym(handle_, "C842SimSetFault"));
    reset_ = reinterpret_cast<void (*)()>(::dlsym(handle_, "C842SimReset"));
    if (setFault_ == nullptr || reset_ == nullptr) throw std::runtime_error("no card test controls");
  }
  CardControls(const CardControls&) = delete;
  CardControls& operator=(const CardControls&) = delete;
  ~CardControls() { ::dlclose(handle_); }
  void SetFault(C842SimFault fault, bool on) { setFault_(fault, on ? 1 : 0); }
  void Reset() { reset_(); }

 private:
  void* handle_ = nullptr;
  std::int32_t (*setFault_)(std::int32_t, std::int32_t) = nullptr;
  void (*reset_)() = nullptr;
};

struct PiRig {
  static constexpr std::int32_t kBaseAddress = 0x300;
  static constexpr float kStepsPerMm = 10000.0F;
  // Where homing leaves the card's zero: one millimetre off the low limit.
  static double CardZeroWorldMm() { return -10.0 + 1.0; }

  // The carriage starts at startWorldMm with the card fresh.
  explicit PiRig(double startWorldMm) : context(clock) {
    controls.Reset();
    StationStageStop(0);
    StationStagePlaceMm(0, startWorldMm);
    card = MakeQflWrapper(clock);
    motor = std::make_unique<TC842Motor>(context, *card, TAxis::aX, 10, kStepsPerMm, kStepsPerMm,
                                         205.0F, 0.1F, 40.0F, 60.0F, 0);
  }
  ~PiRig() { StationStageStop(0); }

  // The table's start-up: open, find the board and its axes, set the
  // gains, drive into the low end, define home a millimetre off it, then
  // bring the motor into service. False where the table's Init would be.
  bool HomeLikeTheTable() {
    if (!card->C842Open()) return false;
    card->SetBaseAddress(kBaseAddress);
    if (!card->BoardInstalled()) return false;
    if (card->AutoDetect() < 0) return false;
    card->InitBoard(9);
    if (card->AutoDetect() < 0) return false;
    card->Exec({"DP30", "DI5", "DD200", "DL2000", "DF0", "SA1200", "SV200000", "SOP"});
    card->MoveR(0, -3000000);
    card->Exec({"DH"});
    card->MoveR(0, 10000);
    card->Exec({"DH"});
    return motor->Init(true);
  }

  static double WorldXMm() { return StationStagePositionMm(0); }
  static std::int64_t NowMs() { return StationClockNowUs() / 1000; }
  // Where a driver position lies on the world's X axis once homed.
  static double WorldMm(double driverMm) { return driverMm + CardZeroWorldMm(); }

  StationApiClock clock;
  MotionContext context;
  CardControls controls;
  std::unique_ptr<TQflWrapper> card;
  std::unique_ptr<TC842Motor> motor;
};

}  // namespace scanner::testing_support
