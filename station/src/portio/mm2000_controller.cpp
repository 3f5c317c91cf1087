/*
 * Emulates a parallel-port stage controller with two registers. The host writes a character to the
 * data register and toggles the strobe bit in the status register. Each rising strobe takes one
 * byte, and a carriage return runs the collected line. A line is an axis digit, 1 or 2, then a
 * two-letter command and an optional number. A query leaves an answer that the host reads a byte
 * at a time through the same strobe handshake, and no command byte is taken until that answer is
 * drained.
 */
#include "station/portio/mm2000_controller.h"

#include <charconv>
#include <cmath>

namespace station::portio {
namespace {

// The host's strobe and the controller's ready flag share this top status bit.
constexpr std::uint8_t kReady = 0x80;
// ML aims this far below the axis minimum.
constexpr double kPastSwitchMm = 1000.0;

}  // namespace

MM2000Controller::MM2000Controller(World& world, MM2000Settings settings)
    : world_(world), settings_(settings) {}

bool MM2000Controller::Claims(std::uint16_t address) const {
  return address == settings_.baseAddress || address == settings_.baseAddress + 1;
}

std::uint8_t MM2000Controller::In(std::uint16_t address) {
  if (address == settings_.baseAddress) {
    // While an answer is pending, the data register shows its front byte; otherwise it shows what
    // the host last wrote.
    return answer_.empty() ? data_ : static_cast<std::uint8_t>(answer_.front());
  }
  // While a byte is being taken or nothing is pending, status shows the strobe inverted.
  if (taking_ || answer_.empty()) return strobe_ ? 0 : kReady;
  if (strobe_) return kReady;  // the answer's byte is valid
  // A pending answer is announced by one ready read; after that, ready shows only while the host's
  // strobe is high.
  if (!announced_) {
    announced_ = true;
    return kReady;
  }
  return 0;
}

void MM2000Controller::Out(std::uint16_t address, std::uint8_t value) {
  if (address == settings_.baseAddress) {
    data_ = value;
    return;
  }
  const bool strobe = (value & kReady) != 0;
  // Only a change of level acts, so each byte needs one rise and one fall of the strobe.
  if (strobe == strobe_) return;
  strobe_ = strobe;
  if (taking_) {
    // The rise took the byte, and this fall finishes the take.
    taking_ = strobe_;  // the strobe of the command's last byte ends here
    return;
  }
  if (!answer_.empty()) {
    if (!strobe_) answer_.pop_front();  // the host has read the byte on offer
    return;
  }
  if (!strobe_) return;
  taking_ = true;
  const char c = static_cast<char>(data_);
  if (c == '\r') {
    Execute(line_);
    line_.clear();
  } else if (line_.size() < 256) {
    line_ += c;
  }
}

void MM2000Controller::Execute(const std::string& line) {
  // For example, "1PR+400" gives axis 0, command PR and argument "+400"; lines shorter than three
  // characters are ignored.
  if (line.size() < 3 || (line[0] != '1' && line[0] != '2')) return;
  const std::size_t axis = line[0] == '1' ? 0 : 1;
  const std::string command = line.substr(1, 2);
  const std::string argument = line.substr(3);
  const std::string answer = Answer(axis, command, argument);
  if (answer.empty()) return;
  answer_.assign(answer.begin(), answer.end());
  announced_ = false;
}

std::string MM2000Controller::Answer(std::size_t index, const std::string& command,
                                     const std::string& argument) {
  Axis& state = axes_[index];
  StageAxis& axis = AxisOf(index);
  const double stepsPerMm = settings_.stepsPerMm;
  long number = 0;
  const char* begin = argument.data();
  // The plus sign is skipped because from_chars does not accept one; a minus is parsed, and text
  // after the digits is ignored.
  if (!argument.empty() && argument[0] == '+') ++begin;
  const bool hasNumber =
      std::from_chars(begin, argument.data() + argument.size(), number).ec == std::errc();

  if (command == "VE") return "NEWPORT MM2000 1.0\r\n";
  if (command == "TP") {
    // Steps from the origin DH set: 12.5 mm with the origin at 2.5 mm, at 1000 steps/mm, gives
    // 10000.
    const double steps = std::round((axis.PositionMm() - state.originMm) * stepsPerMm);
    return std::to_string(static_cast<long long>(steps)) + "\r\n";
  }
  // A stalled or moving axis answers "A", an idle one "@".
  if (command == "MS") return std::string(state.stalled || axis.IsMoving() ? "A" : "@") + "\r\n";
  // A velocity of zero or below is ignored.
  if (command == "VA" && hasNumber && number > 0) {
    state.velocityMmPerS = static_cast<double>(number) / stepsPerMm;
  } else if (command == "PR" && hasNumber) {
    // A stall fault marks the axis stalled instead of moving it, so MS reports busy until ST
    // clears it.
    if (Fault() == PortFault::Stall) {
      state.stalled = true;
    } else {
      axis.MoveTo(axis.PositionMm() + static_cast<double>(number) / stepsPerMm, state.velocityMmPerS);
    }
  } else if (command == "ML") {
    if (Fault() == PortFault::Stall) {
      state.stalled = true;
    } else {
      axis.MoveTo(axis.Settings().minMm - kPastSwitchMm, state.velocityMmPerS);
    }
  } else if (command == "DH") {
    state.originMm = axis.PositionMm();
  } else if (command == "ST") {
    state.stalled = false;
    axis.Stop();
  }
  return {};
}

}  // namespace station::portio
