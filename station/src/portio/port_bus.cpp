/*
 * Routes port reads and writes to the first attached controller that claims the address. A
 * controller under the no-answer fault is skipped, so its addresses read as an empty bus and drop
 * writes.
 */
#include "station/portio/port_bus.h"

namespace station::portio {

PortController* PortBus::Owner(std::uint16_t address) {
  for (PortController* controller : controllers_) {
    if (controller->Claims(address) && controller->Fault() != PortFault::NoAnswer) return controller;
  }
  return nullptr;
}

std::uint8_t PortBus::In(std::uint16_t address) {
  PortController* owner = Owner(address);
  return owner != nullptr ? owner->In(address) : kEmptyBus;
}

void PortBus::Out(std::uint16_t address, std::uint8_t value) {
  if (PortController* owner = Owner(address)) owner->Out(address, value);
}

}  // namespace station::portio
