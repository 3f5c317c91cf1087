// A Faulhaber motion controller on one axis. Commands without a reply are
// not answered; queries answer a number and "\r\n".
//   "SOR0"     velocity from the line      "SP<rpm>"  maximum speed
//   "LA<c>"    absolute target, counts     "LR<c>"    target relative to the position
//   "M"        start the move to the target
//   "POS"      position in counts          "GN"       speed in rpm (signed)
//   "GMOTTYP"  motor type, 1
// Counts are millimetres times countsPerMm; one revolution is 1000 counts.
#pragma once

#include <string>

#include "station/serial/serial_controller.h"
#include "station/stage_axis.h"

namespace station::serial {

class FaulhaberController final : public SerialController {
 public:
  // The axis and the clock it moves on must outlive the controller.
  FaulhaberController(StageAxis& axis, SimClock& clock, double countsPerMm);

  std::string Receive(std::string_view bytes) override;

  static constexpr double kCountsPerRevolution = 1000.0;

 private:
  std::string Execute(const std::string& line);
  double SpeedRpm() const;

  StageAxis& axis_;
  SimClock& clock_;
  double countsPerMm_;
  double velocityMmPerS_ = 10.0;
  double targetMm_ = 0.0;
  bool stalledMove_ = false;
  LineAssembler lines_;
};

}  // namespace station::serial
