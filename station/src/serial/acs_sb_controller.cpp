#include "station/serial/acs_sb_controller.h"

#include <cmath>
#include <cstdio>

#include "station/serial/command_numbers.h"

namespace station::serial {

AcsSbController::AcsSbController(StageAxis& x, StageAxis& y, double unitsPerMm)
    : drives_{Drive{&x}, Drive{&y}}, unitsPerMm_(unitsPerMm == 0.0 ? 1.0 : unitsPerMm) {}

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

std::string AcsSbController::Execute(const std::string& line) {
  constexpr const char* kPrompt = ":";
  if (line.empty() || line.rfind("AVSE", 0) == 0) return kPrompt;
  if (line == "T2") {
    std::string report;
    for (std::size_t i = 0; i < drives_.size(); ++i) {
      const bool moving = drives_[i].stalledMove || drives_[i].axis->IsMoving();
      report += std::string("E") + (i == 0 ? 'X' : 'Y') + (moving ? '0' : '1');
    }
    return report + "\r\n" + kPrompt;
  }
  Drive* drive = line.size() >= 2 ? DriveFor(line[1]) : nullptr;
  if (drive == nullptr) return std::string("?\r\n") + kPrompt;
  const std::string_view rest = std::string_view(line).substr(2);
  switch (line[0]) {
    case 'B':
      if (!rest.empty()) break;
      if (stalled_) {
        drive->stalledMove = true;
      } else {
        drive->axis->MoveTo(drive->axis->PositionMm() + drive->pendingMm, drive->velocityMmPerS);
      }
      return kPrompt;
    case 'K':
      if (!rest.empty()) break;
      drive->axis->Stop();
      drive->stalledMove = false;
      return kPrompt;
    case 'R':
      if (rest != "CP") break;
      {
        char text[40];
        const long units = std::lround((drive->axis->PositionMm() - drive->originMm) * unitsPerMm_);
        std::snprintf(text, sizeof text, "%cCP:%10ld\r\n", line[1], units);
        return text + std::string(kPrompt);
      }
    case 'S': {
      const auto value = ParseNumber(rest.substr(2));
      if (!value) break;
      if (rest.rfind("LV", 0) == 0 && *value != 0.0) {
        drive->velocityMmPerS = std::fabs(*value / unitsPerMm_);
        return kPrompt;
      }
      if (rest.rfind("RP", 0) == 0) {
        drive->pendingMm = *value / unitsPerMm_;
        return kPrompt;
      }
      break;
    }
    default: break;
  }
  return std::string("?\r\n") + kPrompt;
}

}  // namespace station::serial
