/*
 * Builds and holds the process-wide simulated station. The config comes from the file named by
 * STATION_CONFIG, or from defaults, and the clock-speed variable may override it. It becomes a
 * clock, a world with an optional part, I/O boards at port bases, an optional double-peak link,
 * and a motion rig built on first use. Port reads and writes go, inside WithWorld, to the board
 * whose three registers cover the address; any other address reads 0 and only advances the stepped
 * clock. Instance creates the station on first use under a mutex, and ResetInstance and
 * DiscardInstance replace or delete it.
 */
#include "station/station.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <utility>

#include "station/demo_part.h"
#include "station/grid_part.h"
#include "station/holed_part.h"
#include "station/part_loader.h"
#include "station/placed_part.h"
#include "station/steep_part.h"
#include "station/probe_state_file.h"

namespace station {
namespace {

// A board occupies base, base + 1 and base + 2.
constexpr int32_t kPortRegisters = 3;

std::mutex& InstanceMutex() {
  static std::mutex mutex;
  return mutex;
}

// Deliberately never destroyed: libraries that hold ports may still reach
// the station while the process shuts down.
Station*& InstanceSlot() {
  static Station* station = nullptr;
  return station;
}

StationConfig ConfigFromFile() {
  const char* path = std::getenv("STATION_CONFIG");
  // An unset or empty variable means defaults, with only the probe state path filled in.
  if (path == nullptr || *path == '\0') {
    StationConfig config;
    config.stateFile = DefaultProbeStatePath();
    return config;
  }
  ConfigResult result = LoadStationConfig(path);
  if (!result) throw StationError(result.error);
  return std::move(result.config);
}

StationConfig ConfigFromEnvironment() {
  StationConfig config = ConfigFromFile();
  const char* speed = std::getenv(kClockSpeedVariable);
  if (speed != nullptr && *speed != '\0') {
    if (const auto problem = OverrideClockSpeed(config, speed)) throw StationError(*problem);
  }
  return config;
}

// A job file the loader cannot turn into a part is as fatal as a bad config
// file: a station that silently scanned the demo part instead would lie.
std::shared_ptr<const PartModel> PartFromConfig(const StationConfig& config) {
  // With no job file there is no part unless X, Y or the steep shape is set. In that case the demo
  // or steep shape is placed at X and Y, and a missing coordinate counts as 0.
  if (config.partFile.empty()) {
    if (!config.partXMm && !config.partYMm && !config.steepPart) return nullptr;
    std::shared_ptr<const PartModel> shape;
    if (config.steepPart) {
      shape = std::make_shared<SteepPart>();
    } else {
      shape = std::make_shared<DemoPart>();
    }
    return std::make_shared<PlacedPart>(std::move(shape), config.partXMm.value_or(0.0), config.partYMm.value_or(0.0));
  }
  PartLoadResult loaded = LoadJobPart(config.partFile);
  if (!loaded.part) throw StationError(loaded.error);
  // A loaded part with no placement is used as it is. With only one coordinate given, the other
  // keeps the part's own start.
  if (!config.partXMm && !config.partYMm) return loaded.part;
  return std::make_shared<GridPart>(loaded.part->PlacedAt(config.partXMm.value_or(loaded.part->StartXMm()),
                                                          config.partYMm.value_or(loaded.part->StartYMm())));
}

}  // namespace

Station::Station(StationConfig config)
    : config_(std::move(config)),
      clock_(config_.clockMode, config_.clockSpeed),
      world_(std::make_unique<station::World>(clock_, WorldSettings{.pulsesPerMm = config_.pulsesPerMm,
                                                                    .stateFile = config_.stateFile,
                                                                    .doublePeak = config_.doublePeak,
                                                                    .layerMm = config_.layerMm,
                                                                    .startDelayUs = int64_t{config_.startDelayMs} * 1000})) {
  std::shared_ptr<const PartModel> part = PartFromConfig(config_);
  // A hole is cut into the configured part, or into the demo part when none is configured.
  if (config_.partHole) {
    part = std::make_shared<HoledPart>(part ? part : std::make_shared<DemoPart>(), *config_.partHole);
  }
  if (part) world_->SetPart(std::move(part));
  for (const int32_t base : config_.boardBases) {
    for (const auto& board : boards_) {
      // Two bases closer than 3 would share a register: 768 and 770 conflict, while 768 and 771 do
      // not. The check is repeated here because ResetInstance takes a config that has not passed
      // through the file reader.
      if (base > board->Base() - kPortRegisters && base < board->Base() + kPortRegisters) {
        throw std::invalid_argument("boards at " + std::to_string(base) + " and " + std::to_string(board->Base()) +
                                    " share port addresses");
      }
    }
    boards_.push_back(std::make_unique<Board>(base, clock_, *world_, config_.faults));
  }
  // The link reads the frequency of the first board's probe controller each time it asks, and it
  // reaches the world only through WithWorld.
  if (config_.doublePeak && !boards_.empty()) {
    Board& probe = *boards_.front();
    doublePeakLink_ = std::make_unique<DoublePeakLink>(
        *world_, [&probe] { return probe.ProbeController().Commands().State().frequencyHz; },
        [this](const std::function<void()>& f) { WithWorld(f); });
  }
}

Board* Station::BoardAt(int32_t base) {
  for (const auto& board : boards_) {
    if (board->Base() == base) return board.get();
  }
  return nullptr;
}

// No rig exists for None or for the library-backed controllers. For every other controller, a
// single rig is built on the first call and returned from then on.
MotionRig* Station::Motion() {
  switch (config_.motion.controller) {
    case MotionController::None:
    case MotionController::CardLibrary:
    case MotionController::AcsLibrary:
      return nullptr;
    default:
      break;
  }
  if (!motion_) motion_ = std::make_unique<MotionRig>(*world_, config_.motion);
  return motion_.get();
}

uint8_t Station::In(int32_t address) {
  return WithWorld([&]() -> uint8_t {
    // The board receives the offset from its own base, from 0 to 2.
    if (Board* board = BoardHolding(address)) return board->In(address - board->Base());
    clock_.OnPortAccess();
    return 0x00;
  });
}

void Station::Out(int32_t address, uint8_t value) {
  WithWorld([&] {
    if (Board* board = BoardHolding(address)) {
      board->Out(address - board->Base(), value);
      return;
    }
    clock_.OnPortAccess();
  });
}

Board* Station::BoardHolding(int32_t address) {
  for (const auto& board : boards_) {
    if (address >= board->Base() && address < board->Base() + kPortRegisters) return board.get();
  }
  return nullptr;
}

Station& Station::Instance() {
  const std::lock_guard lock(InstanceMutex());
  Station*& slot = InstanceSlot();
  if (slot == nullptr) {
    // If construction throws, the slot stays null, so the next call tries again and throws again.
    slot = new Station(ConfigFromEnvironment());
    // The operator of a program on the virtual station has no other way
    // to learn that the lenses written earlier are gone.
    const std::string& problem = slot->World().StateFileProblem();
    // Reported once, when the station is created.
    if (!problem.empty()) std::fprintf(stderr, "virtual station: %s\n", problem.c_str());
  }
  return *slot;
}

Station& Station::ResetInstance(StationConfig config) {
  // Built before the lock is taken and before the old station is deleted, so a failing config
  // leaves the old station in place.
  auto fresh = std::make_unique<Station>(std::move(config));
  const std::lock_guard lock(InstanceMutex());
  Station*& slot = InstanceSlot();
  delete slot;
  slot = fresh.release();
  return *slot;
}

void Station::DiscardInstance() {
  const std::lock_guard lock(InstanceMutex());
  Station*& slot = InstanceSlot();
  delete slot;
  slot = nullptr;
}

}  // namespace station
