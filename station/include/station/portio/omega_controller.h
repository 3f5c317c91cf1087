// The Omega two-channel stepper controller on the port space, driving the
// world's X (channel A) and Y (channel B). It knows positions only as steps
// it was told to make; homing runs to the negative switch.
//
// Registers: base + 0 control (reads back what was written; 0x04 selects
// channel A, 0x08 channel B, bit 0 set makes base + 1 a command register,
// clear a data register); base + 1 status of the selected channel when
// read: 0x04 busy, 0x20 the last step run was cut short by a switch.
// base + 2 .. base + 5 take the per-axis reset writes and are ignored.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "station/portio/port_bus.h"
#include "station/world.h"

namespace station::portio {

struct OmegaSettings {
  std::uint16_t baseAddress = 0x300;
  double stepsPerMm = 100.0;
};

class OmegaController final : public PortController {
 public:
  // The world must outlive the controller.
  OmegaController(World& world, OmegaSettings settings);

  bool Claims(std::uint16_t address) const override;
  std::uint8_t In(std::uint16_t address) override;
  void Out(std::uint16_t address, std::uint8_t value) override;

  static constexpr std::uint8_t kBusy = 0x04;
  static constexpr std::uint8_t kLimit = 0x20;

  // The velocity a rate code gives, mm/s.
  static double VelocityForRateCode(std::uint8_t code);

 private:
  struct Channel {
    std::uint8_t command = 0;        // what the data bytes that follow belong to
    std::vector<std::uint8_t> data;  // collected so far
    std::size_t expected = 0;        // data bytes the command takes
    double velocityMmPerS = 1.0;
    bool stalled = false;
    bool limitHit = false;
  };

  std::size_t Selected() const { return (control_ & 0x08) != 0 ? 1 : 0; }
  StageAxis& AxisOf(std::size_t channel) { return channel == 0 ? world_.X() : world_.Y(); }
  void Command(std::size_t channel, std::uint8_t value);
  void Data(std::size_t channel, std::uint8_t value);
  void Execute(std::size_t channel);

  World& world_;
  OmegaSettings settings_;
  std::uint8_t control_ = 0;
  std::array<Channel, 2> channels_{};
};

}  // namespace station::portio
