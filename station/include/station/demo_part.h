// The built-in demo part: a flat plate with the features a scan should show
// (a raised block with sharp steps, a spherical cap, a tilted face) and a
// fine roughness, all inside the working range of the default lens.
//
//   y (mm)
//   30 +------------------------------------------+
//      |                      +-----------------+ |  tilted face, rising
//      |   +-------+          |  / / / / / / /  | |  along +X
//   20 |   |       |          +-----------------+ |
//      |   | block |                              |
//      |   |       |               .---.          |
//   10 |   |       |             (  cap  )        |
//      |   +-------+               '---'          |
//    0 +------------------------------------------+ 40  x (mm)
#pragma once

#include "station/part_model.h"

namespace station {

class DemoPart final : public PartModel {
 public:
  // The plate and everything around it.
  static constexpr double kBaseMm = 0.1;
  static constexpr double kRegionWidthMm = 40.0;   // X from 0
  static constexpr double kRegionDepthMm = 30.0;   // Y from 0

  // Raised block: X 5..15, Y 5..25, edges included, kStepMm above the plate.
  static constexpr double kBlockMinXMm = 5.0;
  static constexpr double kBlockMaxXMm = 15.0;
  static constexpr double kBlockMinYMm = 5.0;
  static constexpr double kBlockMaxYMm = 25.0;
  static constexpr double kStepMm = 0.2;

  // Spherical cap rising kCapHeightMm above the plate at its centre.
  static constexpr double kCapCentreXMm = 27.0;
  static constexpr double kCapCentreYMm = 10.0;
  static constexpr double kCapRadiusOfCurvatureMm = 100.0;
  static constexpr double kCapHeightMm = 0.3;

  // Tilted face: X 20..38, Y 20..28, rising kTiltSlope per mm of X from the
  // plate at X = 20 (so it ends in a step down at X = 38).
  static constexpr double kTiltMinXMm = 20.0;
  static constexpr double kTiltMaxXMm = 38.0;
  static constexpr double kTiltMinYMm = 20.0;
  static constexpr double kTiltMaxYMm = 28.0;
  static constexpr double kTiltSlope = 0.01;

  // The roughness, a fixed sum of sines over the whole region (not outside
  // it), never exceeds this in either direction.
  static constexpr double kRoughnessAmplitudeMm = 0.0035;

  // Always a height: the demo part has no holes. Outside the region the
  // plate's height kBaseMm, exactly.
  std::optional<double> HeightAtMm(double xMm, double yMm) const override;
};

}  // namespace station
