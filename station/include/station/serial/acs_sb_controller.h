// An ACS SB-series controller with axes X and Y, speaking ACSPL. Every
// command line is answered, after its reply if it has one, with the prompt
// ":"; unknown lines get "?" before the prompt.
//   ""                     prompt only
//   "AVSE..."              clears the error state
//   "S<a>LV<v>"            velocity, units/s       "S<a>RP<d>"  relative target
//   "B<a>"                 begin the move          "K<a>"       kill (stop)
//   "R<a>CP"               "<a>CP:" + the position in 10 characters + "\r\n"
//   "T2"                   "EX<m>EY<m>\r\n", m '0' while the axis moves, else '1'
#pragma once

#include <array>
#include <string>

#include "station/serial/serial_controller.h"
#include "station/stage_axis.h"

namespace station::serial {

class AcsSbController final : public SerialController {
 public:
  // unitsPerMm: controller units per millimetre of each carriage (sign:
  // the controller's sense). The axes must outlive the controller.
  AcsSbController(StageAxis& x, StageAxis& y, double unitsPerMm);

  std::string Receive(std::string_view bytes) override;

 private:
  struct Drive {
    StageAxis* axis;
    double velocityMmPerS = 10.0;
    double pendingMm = 0.0;
    double originMm = 0.0;
    bool stalledMove = false;
  };
  std::string Execute(const std::string& line);
  Drive* DriveFor(char letter);

  std::array<Drive, 2> drives_;
  double unitsPerMm_;
  LineAssembler lines_;
};

}  // namespace station::serial
