// The C face of the station's stage controller. No exception leaves these
// functions: a failure ends in -1 (or a floating bus) and a message.
#include "station/motion_space.h"

#include <cstring>
#include <exception>
#include <string>

#include "last_error.h"
#include "station/station.h"

namespace {

constexpr uint8_t kFloatingBus = 0xFF;

}  // namespace

extern "C" {

int32_t StationSerialDevice(int32_t comPort, char* path, int32_t size) {
  try {
    station::MotionRig* rig = station::Station::Instance().Motion();
    const std::string device = rig != nullptr ? rig->SerialDevice(comPort) : std::string();
    if (device.empty()) return 0;
    if (path == nullptr || size <= 0 || device.size() >= static_cast<std::size_t>(size)) {
      station::SetLastError("The device path " + device + " does not fit the caller's buffer.");
      return -1;
    }
    std::memcpy(path, device.c_str(), device.size() + 1);
    return static_cast<int32_t>(device.size());
  } catch (const std::exception& error) {
    station::SetLastError(error.what());
  } catch (...) {
    station::SetLastError("The virtual station could not be made.");
  }
  return -1;
}

uint8_t StationMotionIn(int32_t address) {
  try {
    station::MotionRig* rig = station::Station::Instance().Motion();
    if (rig == nullptr || address < 0 || address > 0xFFFF) return kFloatingBus;
    return rig->Bus().In(static_cast<uint16_t>(address));
  } catch (...) {
    return kFloatingBus;
  }
}

void StationMotionOut(int32_t address, uint8_t value) {
  try {
    station::MotionRig* rig = station::Station::Instance().Motion();
    if (rig == nullptr || address < 0 || address > 0xFFFF) return;
    rig->Bus().Out(static_cast<uint16_t>(address), value);
  } catch (...) {
    // A station that cannot be made takes no writes, like a missing port.
  }
}

}  // extern "C"
