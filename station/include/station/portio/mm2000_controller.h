// The MM2000 controller on the port space: text commands, each prefixed by
// an axis digit ('1' the world's X, '2' its Y) and ended by a carriage
// return, moved one byte at a time over a handshake.
//
// Handshake as the host sees base + 1: 0x80 while the controller waits for
// a byte; a host strobe (0x80 written) takes the byte at base + 0 and the
// status drops to 0 until the host clears its strobe. A command with an
// answer shows 0x80 once more (it has taken the command), then 0 while a
// byte of the answer is pending; the host's strobe then shows 0x80 with the
// byte at base + 0, and clearing the strobe moves to the next byte. After
// the line feed it waits for a byte again.
//
// Answers: "VE" the version ("NEWPORT MM2000"), "TP" the position in
// steps from the origin "DH" set, "MS" one status character with bit 0 set
// while the axis moves.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>

#include "station/portio/port_bus.h"
#include "station/world.h"

namespace station::portio {

struct MM2000Settings {
  std::uint16_t baseAddress = 832;
  double stepsPerMm = 1000.0;
};

class MM2000Controller final : public PortController {
 public:
  // The world must outlive the controller.
  MM2000Controller(World& world, MM2000Settings settings);

  bool Claims(std::uint16_t address) const override;
  std::uint8_t In(std::uint16_t address) override;
  void Out(std::uint16_t address, std::uint8_t value) override;

 private:
  struct Axis {
    double originMm = 0.0;
    double velocityMmPerS = 1.0;
    bool stalled = false;
  };

  void Execute(const std::string& line);
  std::string Answer(std::size_t axis, const std::string& command, const std::string& argument);
  StageAxis& AxisOf(std::size_t axis) { return axis == 0 ? world_.X() : world_.Y(); }

  World& world_;
  MM2000Settings settings_;
  std::array<Axis, 2> axes_{};
  std::uint8_t data_ = 0;     // the host's byte, or the answer's byte on offer
  bool strobe_ = false;       // the host's flag at base + 1
  bool taking_ = false;       // a host byte is being taken (until its strobe ends)
  std::string line_;          // command being received
  std::deque<char> answer_;   // bytes still to hand over
  bool announced_ = false;    // the ready after a command with an answer was shown
};

}  // namespace station::portio
