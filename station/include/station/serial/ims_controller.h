// An IMS step-motor controller on one stage axis. Language, one command a
// line, every command echoed with "\r\n":
//   "#"          attention, no action       "O"    origin here
//   "F <v> <d>"  home search at v steps/s   "V<v>" velocity, steps/s
//   "<n>"        relative move of n steps   "@", ESC   stop at once
//   "Z"          position: "Z" + 11 characters (a blank and the step count
//                in 10) + "\r\n", instead of the echo
//   "^"          status: "^" + 4 characters (the status right-aligned) +
//                "\r\n"; bit 0 moving, bit 1 homing
// Anything else is answered "?\r\n".
#pragma once

#include <string>

#include "station/serial/serial_controller.h"
#include "station/stage_axis.h"

namespace station::serial {

class ImsController final : public SerialController {
 public:
  // stepsPerMm: controller steps per millimetre of the carriage (its sign
  // is the controller's sense). The axis must outlive the controller.
  ImsController(StageAxis& axis, double stepsPerMm);

  std::string Receive(std::string_view bytes) override;

 private:
  std::string Execute(const std::string& line);
  bool Moving() const;
  void StartMove(double targetMm, double velocityMmPerS);

  StageAxis& axis_;
  double stepsPerMm_;
  double velocityMmPerS_ = 10.0;
  double originMm_ = 0.0;
  bool homing_ = false;
  bool stalledMove_ = false;
  LineAssembler lines_;
};

}  // namespace station::serial
