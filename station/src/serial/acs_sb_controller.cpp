/*
 * Simulates a two-axis motion controller driven by text lines over a serial link. Receive splits
 * the incoming bytes into lines, and Execute answers each one; nearly every reply ends with the
 * ":" prompt. Each Drive keeps its own origin, target, soft limits and velocity, and positions are
 * converted between controller units and millimetres through unitsPerMm_. The limited_ flag
 * records whether the latest move was clipped or refused, and AIRE0 reads it back.
 */
#include "station/serial/acs_sb_controller.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "station/serial/command_numbers.h"

namespace station::serial {
namespace {

constexpr const char* kPrompt = ":";

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// "AVSE0 1 2 3": the blank-separated numbers after the command word.
std::optional<std::vector<double>> Numbers(std::string_view text) {
  // Any word that is not a number makes the whole result nullopt; text with no words gives an
  // empty vector.
  std::vector<double> numbers;
  for (;;) {
    const std::string_view word = FirstWord(text);
    if (word.empty()) return numbers;
    const auto value = ParseNumber(word);
    if (!value) return std::nullopt;
    numbers.push_back(*value);
    // word is a view into text, so its pointer offset plus its length skips past it.
    text = text.substr(static_cast<std::size_t>(word.data() - text.data()) + word.size());
  }
}

}  // namespace

// A zero scale is replaced by 1 so that the divisions by unitsPerMm_ stay finite.
AcsSbController::AcsSbController(StageAxis& x, StageAxis& y, double unitsPerMm)
    : drives_{Drive{&x}, Drive{&y}}, unitsPerMm_(unitsPerMm == 0.0 ? 1.0 : unitsPerMm) {}

// A line split across calls is held in lines_ until it is complete; the replies of all completed
// lines are joined.
std::string AcsSbController::Receive(std::string_view bytes) {
  std::string reply;
  lines_.Feed(bytes, [&](const std::string& line) { reply += Execute(line); });
  return reply;
}

AcsSbController::Drive* AcsSbController::DriveFor(char letter) {
  if (letter == 'X') return &drives_[0];
  if (letter == 'Y') return &drives_[1];
  return nullptr;
}

// Measured from the origin set by ZP: at 10 mm with origin 9.5 and 1000 units/mm it gives 500.
double AcsSbController::UnitsOf(const Drive& drive) const {
  return (drive.axis->PositionMm() - drive.originMm) * unitsPerMm_;
}

// Clears limited_ for each new move. A stalled move leaves the axis where it is but reports it as
// moving. Targets are clipped to the PL/PH limits in units, so with PL -100 a target of -150
// becomes -100 and sets limited_.
void AcsSbController::Start(Drive& drive, double targetUnits, double velocityMmPerS) {
  limited_ = false;
  if (StallsNow()) {
    drive.stalledMove = true;
    return;
  }
  if (drive.lowUnits && targetUnits < *drive.lowUnits) {
    targetUnits = *drive.lowUnits;
    limited_ = true;
  }
  if (drive.highUnits && targetUnits > *drive.highUnits) {
    targetUnits = *drive.highUnits;
    limited_ = true;
  }
  const double velocity = velocityMmPerS > 0.0 ? velocityMmPerS : drive.velocityMmPerS;
  if (!drive.axis->MoveTo(drive.originMm + targetUnits / unitsPerMm_, velocity)) limited_ = true;
}

std::string AcsSbController::Execute(const std::string& line) {
  const std::string_view text(line);
  if (text.empty()) return kPrompt;
  if (StartsWith(text, "AVSE")) {
    const auto numbers = Numbers(text.substr(5));
    // Fewer than four numbers, or a word that is not a number, leaves the previous vector
    // unchanged.
    if (numbers && numbers->size() >= 4) {
      vectorTargetUnits_ = {(*numbers)[0], (*numbers)[1]};
      vectorVelocityUnits_ = {(*numbers)[2], (*numbers)[3]};
    }
    return kPrompt;
  }
  if (text == "PX VECTOR") {
    for (std::size_t i = 0; i < drives_.size(); ++i) {
      // The velocity component in units is converted to mm/s.
      const double velocity = std::fabs(vectorVelocityUnits_[i] / unitsPerMm_);
      // A component of 0 is an axis that does not need to travel.
      if (velocity > 0.0) Start(drives_[i], vectorTargetUnits_[i], velocity);
    }
    return kPrompt;
  }
  if (text == "AIRE0") {
    char code[16];
    // Zero-padded to six digits, for example "\r\n000001\r\n" after a clipped move.
    std::snprintf(code, sizeof code, "\r\n%06d\r\n", limited_ ? 1 : 0);
    return code + std::string(kPrompt);
  }
  if (text == "SHT2" || text == "BC" || StartsWith(text, "SRA") || StartsWith(text, "SVA") ||
      StartsWith(text, "SVV")) {
    return kPrompt;
  }
  if (text == "T2") {
    std::string report;
    for (std::size_t i = 0; i < drives_.size(); ++i) {
      const bool moving = drives_[i].stalledMove || drives_[i].axis->IsMoving();
      // "0" means moving and "1" means idle, for example "EX0EY1".
      report += std::string("E") + (i == 0 ? 'X' : 'Y') + (moving ? '0' : '1');
    }
    return report + "\r\n" + kPrompt;
  }
  // The remaining commands are a command letter followed by an axis letter, as in "BX", "KY",
  // "RXCP" or "SXAP100".
  Drive* drive = text.size() >= 2 ? DriveFor(text[1]) : nullptr;
  if (drive == nullptr) return std::string("?\r\n") + kPrompt;
  const std::string_view rest = text.substr(2);
  switch (text[0]) {
    case 'B':
      if (!rest.empty()) break;
      // A relative target is added to the current position in units.
      Start(*drive, drive->targetAbsolute ? drive->targetUnits : UnitsOf(*drive) + drive->targetUnits, 0.0);
      return kPrompt;
    case 'K':
      if (!rest.empty()) break;
      drive->axis->Stop();
      drive->stalledMove = false;
      return kPrompt;
    case 'R':
      if (rest != "CP") break;
      {
        char reply[40];
        const long units = std::lround(UnitsOf(*drive));
        std::snprintf(reply, sizeof reply, "%cCP:%10ld\r\n", text[1], units);
        return reply + std::string(kPrompt);
      }
    case 'S': return ExecuteAxisSetting(*drive, rest);
    default: break;
  }
  return std::string("?\r\n") + kPrompt;
}

std::string AcsSbController::ExecuteAxisSetting(Drive& drive, std::string_view rest) {
  // Everything after the two-letter name is the value; for example, "AP100" gives name "AP" and
  // value 100.
  const auto value = ParseNumber(rest.substr(rest.size() >= 2 ? 2 : rest.size()));
  if (!value || rest.size() < 2) return std::string("?\r\n") + kPrompt;
  const std::string_view name = rest.substr(0, 2);
  // LV0 is accepted but leaves the velocity as it was.
  if (name == "LV" && *value != 0.0) {
    drive.velocityMmPerS = std::fabs(*value / unitsPerMm_);
  } else if (name == "RP" || name == "AP") {
    drive.targetUnits = *value;
    drive.targetAbsolute = name == "AP";
  } else if (name == "PL") {
    drive.lowUnits = *value;
  } else if (name == "PH") {
    drive.highUnits = *value;
  } else if (name == "ZP") {
    // Moves the origin so that the current position reads as value: at 10 mm with 1000 units/mm,
    // ZP500 puts the origin at 9.5.
    drive.originMm = drive.axis->PositionMm() - *value / unitsPerMm_;
  } else if (name != "MO" && name != "MM" && name != "CC") {
    return std::string("?\r\n") + kPrompt;
  }
  return kPrompt;
}

}  // namespace station::serial
