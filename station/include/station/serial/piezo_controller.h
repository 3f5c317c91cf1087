// A piezo stage controller with SCPI-style commands on one axis. Positions
// are in the controller's units (unitsPerMm of them per millimetre of the
// carriage); the piezo settles within a command's time, so a new position
// is taken at once, clamped to the range [0, rangeUnits].
//   "DEV:CONT REM"   remote control            "DEV:CONT?"  "Remote: Interface commands\r\n"
//                                                            or "Local: Front panel\r\n"
//   "POS:LIM:HIGH?"  the range's top           "POS:LIM:LOW?"  0
//   "POS <p>"        go to p (remote only)     "POS?"  the position
// Replies are a number with three decimals and "\r\n"; other commands get none.
#pragma once

#include <string>

#include "station/serial/serial_controller.h"
#include "station/stage_axis.h"

namespace station::serial {

class PiezoController final : public SerialController {
 public:
  PiezoController(StageAxis& axis, double unitsPerMm, double rangeUnits);

  std::string Receive(std::string_view bytes) override;

 private:
  std::string Execute(const std::string& line);

  StageAxis& axis_;
  double unitsPerMm_;
  double rangeUnits_;
  bool remote_ = false;
  LineAssembler lines_;
};

}  // namespace station::serial
