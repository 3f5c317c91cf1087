// The C face of the station for the probe library's virtual port backend.
// No exception leaves these functions: a failure to make the station ends in
// NULL and a message, a failed access reads as a floating bus.
#include "station/port_space.h"

#include <exception>
#include <string>

#include "last_error.h"
#include "station/station.h"

struct StationPort {
  int32_t base = 0;
};

namespace {

constexpr uint8_t kFloatingBus = 0xFF;
constexpr int64_t kControllerAnswersWithinUs = 10000;

bool OwnsAddress(const StationPort* port, int32_t address) {
  return port != nullptr && address >= port->base && address - port->base <= 2;
}

}  // namespace

extern "C" {

StationPort* StationPortOpen(int32_t base) {
  try {
    station::Station::Instance();
    return new StationPort{base};
  } catch (const std::exception& error) {
    station::SetLastError(error.what());
  } catch (...) {
    station::SetLastError("The virtual station could not be made.");
  }
  return nullptr;
}

void StationPortClose(StationPort* port) { delete port; }

uint8_t StationPortIn(StationPort* port, int32_t address) {
  if (!OwnsAddress(port, address)) return kFloatingBus;
  try {
    return station::Station::Instance().In(address);
  } catch (...) {
    return kFloatingBus;
  }
}

void StationPortOut(StationPort* port, int32_t address, uint8_t value) {
  if (!OwnsAddress(port, address)) return;
  try {
    station::Station::Instance().Out(address, value);
  } catch (...) {
    // A station that cannot be made takes no writes, like a missing port.
  }
}

int64_t StationClockNowUs(void) {
  try {
    return station::Station::Instance().Clock().NowUs();
  } catch (...) {
    return 0;
  }
}

void StationClockSleepUs(int64_t microseconds) {
  try {
    station::Station& station = station::Station::Instance();
    // A host pauses this long after a command to let the controller answer,
    // as a real one does within a few milliseconds. On a clock faster than
    // real time the pause may be shorter in real time than the emulated
    // controller's thread needs, so the controller answers first.
    if (microseconds >= kControllerAnswersWithinUs) {
      if (station::MotionRig* rig = station.Motion()) rig->Settle(false);
    }
    station.Clock().SleepUs(microseconds);
  } catch (...) {
    // Without a station there is nothing to wait for.
  }
}

const char* StationLastError(void) { return station::LastErrorText(); }

}  // extern "C"
