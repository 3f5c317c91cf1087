// The emulated I/O port space of the motion controllers that sit on the PC's
// bus. Kept apart from the probe board's registers so that board's
// behaviour stays exactly as it is; addresses nobody claims read as an
// empty bus (0xFF) and swallow writes, as on a real PC.
#pragma once

#include <cstdint>
#include <vector>

namespace station::portio {

// What an emulated controller answers at the addresses it claims.
// Faults every controller can show.
enum class PortFault : std::uint8_t {
  None,
  NoAnswer,  // the controller is unplugged: its addresses read as an empty bus
  Stall,     // moves are accepted and reported busy, but the drive never turns
};

class PortController {
 public:
  virtual ~PortController() = default;
  virtual bool Claims(std::uint16_t address) const = 0;
  virtual std::uint8_t In(std::uint16_t address) = 0;
  virtual void Out(std::uint16_t address, std::uint8_t value) = 0;

  void SetFault(PortFault fault) { fault_ = fault; }
  PortFault Fault() const { return fault_; }

 private:
  PortFault fault_ = PortFault::None;
};

class PortBus {
 public:
  // Not owned; each must outlive the bus. The first claimant of an address wins.
  void Attach(PortController& controller) { controllers_.push_back(&controller); }

  std::uint8_t In(std::uint16_t address);
  void Out(std::uint16_t address, std::uint8_t value);

  static constexpr std::uint8_t kEmptyBus = 0xFF;

 private:
  PortController* Owner(std::uint16_t address);
  std::vector<PortController*> controllers_;
};

}  // namespace station::portio
