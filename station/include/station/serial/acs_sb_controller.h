// An ACS SB-series controller with axes X and Y, speaking ACSPL. Every
// command line is answered, after its reply if it has one, with the prompt
// ":"; unknown lines get "?" before the prompt. Numbers are controller
// units (unitsPerMm per millimetre) from the controller's zero.
//   ""                     prompt only
//   "AVSE0 x y vx vy a d"  vector target and velocity components; with all
//                          zeros it only clears the error state
//   "PX VECTOR"            runs both axes to the vector target
//   "AIRE0"                "\r\n" + six-digit end code of the last move + "\r\n":
//                          0 reached, 1 stopped by a limit (switch or software)
//   "SHT2"                 accepted
//   "S<a>LV<v>"            velocity, units/s
//   "S<a>RP<d>"            relative target        "S<a>AP<p>"  absolute target
//   "S<a>PL<p>"/"S<a>PH<p>" software limits: a move stops at them
//   "S<a>ZP<p>"            the carriage's present place is now p
//   "S<a>MO<n>", "S<a>MM<n>", "S<a>CC<p>", "SRA<r>", "SVA<a>", "SVV<v>",
//   "BC"                   accepted (motor state, motion mode, circle set-up;
//                          a circle ends where it starts, so none is traced)
//   "B<a>"                 begin the move          "K<a>"       kill (stop)
//   "R<a>CP"               "<a>CP:" + the position in 10 characters + "\r\n"
//   "T2"                   "EX<m>EY<m>\r\n", m '0' while the axis moves, else '1'
#pragma once

#include <array>
#include <optional>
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
    double targetUnits = 0.0;     // of the next "B": relative or absolute
    bool targetAbsolute = false;
    double originMm = 0.0;        // world position of unit 0
    std::optional<double> lowUnits = std::nullopt;
    std::optional<double> highUnits = std::nullopt;
    bool stalledMove = false;
  };
  std::string Execute(const std::string& line);
  std::string ExecuteAxisSetting(Drive& drive, std::string_view rest);
  Drive* DriveFor(char letter);
  double UnitsOf(const Drive& drive) const;
  // Starts a move to targetUnits, stopped short at a software limit.
  void Start(Drive& drive, double targetUnits, double velocityMmPerS);

  std::array<Drive, 2> drives_;
  double unitsPerMm_;
  std::array<double, 2> vectorTargetUnits_{};
  std::array<double, 2> vectorVelocityUnits_{};
  bool limited_ = false;  // the last move was cut short by a limit
  LineAssembler lines_;
};

}  // namespace station::serial
