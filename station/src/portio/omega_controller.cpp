/*
 * Emulates a step controller mapped on six port addresses, of which only the first two act. Offset
 * 0 is a control register, and its low bit makes a write to offset 1 a command rather than data
 * for the channel Selected picks. A command sets how many data bytes must follow, and when the
 * last one arrives, Execute acts on that channel's axis. A read from offset 1 gives the channel's
 * busy and limit status, and the other offsets read as 0.
 */
#include "station/portio/omega_controller.h"

#include <algorithm>
#include <cmath>

namespace station::portio {
namespace {

constexpr std::uint8_t kInitCommand = 2;  // the rate set-up: four data bytes follow
constexpr std::uint8_t kManySteps = 3;
constexpr std::uint8_t kMoveLimit = 5;
constexpr std::uint8_t kMoveLimitHigh = 6;
constexpr std::uint8_t kEmergencyStop = 0;
constexpr std::uint8_t kDeceleratingStop = 1;
// Beyond either switch: a run there ends at the switch.
constexpr double kPastSwitchMm = 1000.0;

}  // namespace

OmegaController::OmegaController(World& world, OmegaSettings settings)
    : world_(world), settings_(settings) {}

bool OmegaController::Claims(std::uint16_t address) const {
  return address >= settings_.baseAddress && address <= settings_.baseAddress + 5;
}

double OmegaController::VelocityForRateCode(std::uint8_t code) {
  // The rate code is a divider falling with speed over the controller's
  // range; solve the host's quadratic for its lower root.
  const double a = 2.82925;
  const double b = -30.7091875;
  const double c = 100.18009375 - code;
  const double disc = b * b - 4.0 * a * c;
  // A negative discriminant falls back to the parabola's vertex, and the result is never below
  // 0.1.
  const double v = disc < 0.0 ? -b / (2.0 * a) : (-b - std::sqrt(disc)) / (2.0 * a);
  return std::max(v, 0.1);
}

std::uint8_t OmegaController::In(std::uint16_t address) {
  const int offset = address - settings_.baseAddress;
  if (offset == 0) return control_;
  if (offset != 1) return 0;
  const std::size_t channel = Selected();
  const Channel& state = channels_[channel];
  std::uint8_t status = 0;
  // A stalled channel reads busy even while its axis is still.
  if (state.stalled || AxisOf(channel).IsMoving()) status |= kBusy;
  if (state.limitHit) status |= kLimit;
  return status;
}

void OmegaController::Out(std::uint16_t address, std::uint8_t value) {
  const int offset = address - settings_.baseAddress;
  if (offset == 0) {
    control_ = value;
    return;
  }
  if (offset != 1) return;
  if ((control_ & 0x01) != 0) {
    Command(Selected(), value);
  } else {
    Data(Selected(), value);
  }
}

void OmegaController::Command(std::size_t channel, std::uint8_t value) {
  Channel& state = channels_[channel];
  // Any command byte discards partially collected data, even one that is then ignored as not a
  // command.
  state.data.clear();
  state.expected = 0;
  // Init is tested before the command-bit check because its value lacks bit 0x40.
  if (value == kInitCommand) {
    state.command = kInitCommand;
    state.expected = 4;
    return;
  }
  if ((value & 0x40) == 0) return;  // not a command byte
  state.command = value;
  // The low three bits choose the action: many steps takes three data bytes, both limit runs take
  // one, and both stops act at once and clear a stall.
  switch (value & 0x07) {
    case kManySteps: state.expected = 3; break;
    case kMoveLimit:
    case kMoveLimitHigh: state.expected = 1; break;
    case kEmergencyStop:
    case kDeceleratingStop:
      state.stalled = false;
      AxisOf(channel).Stop();
      break;
    default: break;
  }
}

void OmegaController::Data(std::size_t channel, std::uint8_t value) {
  Channel& state = channels_[channel];
  // Data with no command waiting is ignored.
  if (state.expected == 0) return;
  state.data.push_back(value);
  if (state.data.size() == state.expected) {
    Execute(channel);
    state.expected = 0;
    state.data.clear();
  }
}

void OmegaController::Execute(std::size_t channel) {
  Channel& state = channels_[channel];
  StageAxis& axis = AxisOf(channel);
  if (state.command == kInitCommand) {
    // Only the second of the four init bytes sets the velocity.
    state.velocityMmPerS = VelocityForRateCode(state.data[1]);
    return;
  }
  // Bit 0x08 picks the negative direction, and for the limit runs it alone sets which end is
  // sought.
  const bool negative = (state.command & 0x08) != 0;
  // Under a stall fault the move is not made, and the channel reads busy until a stop command.
  if (Fault() == PortFault::Stall) {
    state.stalled = true;
    return;
  }
  state.limitHit = false;
  // A 24-bit little-endian count of n+1 steps: bytes 0x63, 0, 0 at 100 steps/mm move 1 mm. A false
  // result from MoveTo sets the limit flag.
  if ((state.command & 0x07) == kManySteps) {
    const std::uint32_t n = static_cast<std::uint32_t>(state.data[0]) | (static_cast<std::uint32_t>(state.data[1]) << 8) |
                            (static_cast<std::uint32_t>(state.data[2]) << 16);
    const double distanceMm = (static_cast<double>(n) + 1.0) / settings_.stepsPerMm;
    const double target = axis.PositionMm() + (negative ? -distanceMm : distanceMm);
    state.limitHit = !axis.MoveTo(target, state.velocityMmPerS);
    return;
  }
  // A run to an end stops at its switch by design; that is no cut-short run.
  const double speedMmPerS = std::max(1.0, state.data[0] / 5.0);
  axis.MoveTo(negative ? axis.Settings().minMm - kPastSwitchMm : axis.Settings().maxMm + kPastSwitchMm,
              speedMmPerS);
}

}  // namespace station::portio
