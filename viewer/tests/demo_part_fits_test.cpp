// The fits on profiles the virtual station's probe measures over its demo
// part: the numbers an engineer reads off the part come out as the part was
// made, within what the probe noise and the part's fine roughness explain.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "station/demo_part.h"
#include "station/probe_head.h"
#include "station/probe_model.h"
#include "viewer/profile_objects.h"
#include "viewer/profile_panel.h"

namespace viewer {
namespace {

constexpr float kStepMm = 0.01f;

// A profile along X at y, from x0 to x1, measured point by point with the
// station's probe model (its noise included), heights as the scanner
// derives them from the distance.
struct TMeasuredProfile {
  std::unique_ptr<TZHolder> Holder = std::make_unique<TZHolder>();
  double LargestSigmaMm = 0;
};

TMeasuredProfile Measure(double yMm, double x0Mm, double x1Mm) {
  const station::DemoPart part;
  const station::ProbeHead head;
  station::ProbeModel probe;
  TMeasuredProfile measured;
  THolderArrays& own = measured.Holder->Own();
  const auto n = static_cast<std::int32_t>(std::lround((x1Mm - x0Mm) / static_cast<double>(kStepMm))) + 1;
  for (std::int32_t i = 0; i < n; ++i) {
    const double x = x0Mm + i * static_cast<double>(kStepMm);
    const station::ProbeSample sample = probe.Measure(part, head, x, yMm, 0);
    EXPECT_TRUE(sample.valid) << x;
    own.X.push_back(static_cast<float>(x));
    own.Y.push_back(static_cast<float>(yMm));
    own.Z.push_back(static_cast<float>(head.ActiveRange().highMm - sample.distanceMm));
    own.Snr.push_back(static_cast<std::uint8_t>(sample.snr / 4));
    own.Total.push_back(sample.total);
    measured.LargestSigmaMm =
        std::max(measured.LargestSigmaMm, station::ProbeModel::ExpectedSigma(part, head, x, yMm));
  }
  measured.Holder->PointsX = n;
  measured.Holder->PointsY = 1;
  measured.Holder->StepX = kStepMm;
  measured.Holder->LengthX = kStepMm * static_cast<float>(n - 1);
  measured.Holder->StartX = static_cast<float>(x0Mm);
  measured.Holder->Build(kAlongX);
  return measured;
}

// The index of the point nearest to x on a profile made by Measure.
std::int32_t IndexAt(const TZHolder& holder, double xMm) {
  return NearestIndexOn(holder.X(), holder.Points, kAlongX, xMm);
}

template <typename Object>
const Object& Fit(TProfileObjectList& list, ObjectKind kind, const TZHolder& holder, double fromMm, double toMm) {
  TPointExList points;
  const TObjectResult made = list.CreateObjectOverRange(kind, IndexAt(holder, fromMm), IndexAt(holder, toMm), holder,
                                                        kAlongX, ProfileSeries::Source, false, points);
  EXPECT_NE(made.Object, nullptr) << made.Refusal;
  return static_cast<const Object&>(*made.Object);
}

// The part's roughness reaches kRoughnessAmplitudeMm either way; the probe
// adds noise of LargestSigmaMm at most (one sigma). Over hundreds of points
// both average down, so each tolerance below is a share of what the worst
// single point could be off by.
TEST(DemoPartFits, TheCapsRadiusOfCurvature) {
  // Through the cap's centre along X its section is a circle of the cap's
  // radius of curvature; its rim lies about 7.7 mm from the centre.
  const TMeasuredProfile cap = Measure(station::DemoPart::kCapCentreYMm, 19, 35);
  TProfileObjectList list;
  const auto& circle = Fit<TProfileCircleObject>(list, ObjectKind::Circle, *cap.Holder, 21.5, 32.5);
  EXPECT_EQ(circle.Side, -1) << "the cap rises: its circle's upper half";
  // A sagitta of 0.15 mm over the 11 mm fitted: a radius 1 % off would move
  // it by 1.5 µm, more than the averaged roughness and noise can.
  EXPECT_NEAR(circle.Radius, station::DemoPart::kCapRadiusOfCurvatureMm, 1.0);
  EXPECT_NEAR(circle.CentreX, station::DemoPart::kCapCentreXMm, 0.05);
  EXPECT_LT(circle.SMm, station::DemoPart::kRoughnessAmplitudeMm + 3 * cap.LargestSigmaMm);
}

TEST(DemoPartFits, TheTiltedFacesSlope) {
  const TMeasuredProfile face = Measure(24, 19, 39);
  TProfileObjectList list;
  const auto& line = Fit<TProfileLineObject>(list, ObjectKind::Line, *face.Holder, 20.5, 37.5);
  // Roughness of 3.5 µm at the most cannot tilt a line over 17 mm by more
  // than 2 × 3.5 µm / 17 mm; averaged over 1700 points it tilts it far less.
  EXPECT_NEAR(line.Slope, station::DemoPart::kTiltSlope, 1e-4);
  EXPECT_NEAR(line.ValueAt(20), station::DemoPart::kBaseMm, 0.003);
}

TEST(DemoPartFits, TheBlocksStepHeight) {
  const TMeasuredProfile block = Measure(15, 0.5, 20);
  TProfileObjectList list;
  const auto& top = Fit<TProfileLineObject>(list, ObjectKind::Line, *block.Holder, 6, 14);
  const auto& plate = Fit<TProfileLineObject>(list, ObjectKind::Line, *block.Holder, 16, 19.5);
  const auto& roughness = Fit<TProfileRoughnessObject>(list, ObjectKind::Roughness, *block.Holder, 6, 14);
  // Measured where the two meet, so that neither line's slope error weighs.
  const double stepMm = top.ValueAt(15) - plate.ValueAt(15);
  EXPECT_NEAR(stepMm, station::DemoPart::kStepMm, 0.002);
  EXPECT_LT(std::fabs(top.Slope), 2e-4);
  // The fine roughness is a sum of waves bounded by its amplitude: its
  // peak to valley cannot exceed twice that (plus the noise), and an
  // honest Rz of such waves is not far below it.
  EXPECT_LT(roughness.RzMm, 2 * station::DemoPart::kRoughnessAmplitudeMm + 6 * block.LargestSigmaMm);
  EXPECT_GT(roughness.RzMm, station::DemoPart::kRoughnessAmplitudeMm);
  EXPECT_LT(roughness.RaMm, roughness.RqMm);
}

}  // namespace
}  // namespace viewer
