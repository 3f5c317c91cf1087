#include "station/station.h"

#include <cstdlib>
#include <mutex>
#include <string>
#include <utility>

namespace station {
namespace {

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

StationConfig ConfigFromEnvironment() {
  const char* path = std::getenv("STATION_CONFIG");
  if (path == nullptr || *path == '\0') return StationConfig{};
  ConfigResult result = LoadStationConfig(path);
  if (!result) throw StationError(result.error);
  return std::move(result.config);
}

}  // namespace

Station::Station(StationConfig config)
    : config_(std::move(config)), clock_(config_.clockMode, config_.clockSpeed) {
  for (const int32_t base : config_.boardBases) {
    for (const auto& board : boards_) {
      if (base > board->Base() - kPortRegisters && base < board->Base() + kPortRegisters) {
        throw std::invalid_argument("boards at " + std::to_string(base) + " and " + std::to_string(board->Base()) +
                                    " share port addresses");
      }
    }
    boards_.push_back(std::make_unique<Board>(base, clock_, config_.faults));
  }
}

Board* Station::BoardAt(int32_t base) {
  for (const auto& board : boards_) {
    if (board->Base() == base) return board.get();
  }
  return nullptr;
}

uint8_t Station::In(int32_t address) {
  if (Board* board = BoardHolding(address)) return board->In(address - board->Base());
  clock_.OnPortAccess();
  return 0x00;
}

void Station::Out(int32_t address, uint8_t value) {
  if (Board* board = BoardHolding(address)) {
    board->Out(address - board->Base(), value);
    return;
  }
  clock_.OnPortAccess();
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
  if (slot == nullptr) slot = new Station(ConfigFromEnvironment());
  return *slot;
}

Station& Station::ResetInstance(StationConfig config) {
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
