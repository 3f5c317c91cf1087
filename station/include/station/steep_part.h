// A part whose heights change as steeply as a scan must still place right:
// a point a little off its place reads a wrong height here, so a scan of
// it shows where each point was measured. Along X, on a plate:
//
//   height
//     |            ramp /|          block  ___
//     |                / |    groove      |   |         cap .-.
//   --+---------------/  +---- \/ -------+   +--------- .'   '. ----
//     0               2  6     8 9 10    13  16         18 20 22   x (mm)
//
// the ramp rises kSlope per mm and ends in a step down, the groove falls
// and rises kSlope per mm, the block has sharp steps, the cap's flanks
// reach kSlope at its rim. All of it over Y 0..kDepthMm (the cap and the
// block less); no roughness, so a height is known to the nanometre.
#pragma once

#include "station/part_model.h"

namespace station {

class SteepPart final : public PartModel {
 public:
  static constexpr double kBaseMm = 0.1;
  static constexpr double kWidthMm = 24.0;  // X from 0
  static constexpr double kDepthMm = 14.0;  // Y from 0
  static constexpr double kSlope = 0.05;

  static constexpr double kRampStartXMm = 2.0;
  static constexpr double kRampEndXMm = 6.0;  // kSlope x 4 mm = 0.2 mm up, then the step down
  static constexpr double kGrooveStartXMm = 8.0;
  static constexpr double kGrooveEndXMm = 10.0;  // 0.05 mm deep at its middle
  static constexpr double kBlockMinXMm = 13.0;
  static constexpr double kBlockMaxXMm = 16.0;
  static constexpr double kBlockMinYMm = 3.0;
  static constexpr double kBlockMaxYMm = 11.0;
  static constexpr double kBlockStepMm = 0.15;
  static constexpr double kCapCentreXMm = 20.0;
  static constexpr double kCapCentreYMm = 7.0;
  static constexpr double kCapRadiusOfCurvatureMm = 40.0;
  static constexpr double kCapHeightMm = 0.05;  // base radius 2 mm, rim slope 0.05

  // Always a height; outside the part's area the plate's.
  std::optional<double> HeightAtMm(double xMm, double yMm) const override;
};

}  // namespace station
