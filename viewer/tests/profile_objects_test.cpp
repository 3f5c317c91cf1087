/*
 * Checks each kind of profile object on its own: line, circle and roughness fits against exact
 * reference values, the refusals for degenerate ranges, the angle range, resampling of points, the
 * circle's radius factor and its extended search, the display texts in each unit, drawing with
 * extensions, and cloning. PointsOf turns (abscissa, height) pairs into fit points along X at Y 3
 * with indexes from 0, and Step makes the context that Compute and Drawing read. Compute returns
 * an empty string when the fit succeeds and otherwise the refusal text. The reference tables come
 * from the included data file and fill the three structures declared first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <utility>
#include <vector>

#include "jobfile/job.h"
#include "viewer/profile_objects.h"

namespace viewer {
namespace {

// Points are (abscissa, height) pairs; the rest are the expected fit results, with SMm the spread
// in millimetres.
struct TLineReference {
  const char* Name;
  std::vector<std::pair<double, double>> Points;
  double Offset, Slope, Angle, SMm;
};
struct TCircleReference {
  const char* Name;
  std::vector<std::pair<double, double>> Points;
  double CentreX, CentreZ, Radius, SMm;
  // Side is +1 for a lower arc and −1 for an upper one, as the bowl and upper-arc tests show.
  int Side;
};
struct TRoughnessReference {
  const char* Name;
  std::vector<std::pair<double, double>> Points;
  // Expected roughness values in millimetres.
  double RaMm, RqMm, RzMm;
};

#include "data/profile_fit_reference.inc"

std::vector<TPointEx> PointsOf(const std::vector<std::pair<double, double>>& pairs) {
  std::vector<TPointEx> points;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    TPointEx p;
    p.Index = static_cast<std::int32_t>(i);
    p.Abscissa = static_cast<float>(pairs[i].first);
    p.X = p.Abscissa;
    p.Y = 3.0f;
    p.Z = static_cast<float>(pairs[i].second);
    points.push_back(p);
  }
  return points;
}

// ProfileStep is the spacing of resampled points: with 0.25 the points 2 and 3 give five points
// 0.25 apart.
TObjectContext Step(double step) {
  TObjectContext context;
  context.ProfileStep = step;
  context.FirstY = 3.0f;
  return context;
}

TEST(ProfileFits, LinesMatchTheExactReference) {
  for (const TLineReference& c : kLineReferences) {
    SCOPED_TRACE(c.Name);
    TProfileLineObject line;
    line.FitPoints = PointsOf(c.Points);
    ASSERT_EQ(line.Compute(Step(0.1), false), "");
    // The offset tolerance grows with the offset once its size passes 1.
    EXPECT_NEAR(line.Offset, c.Offset, 1e-9 * std::max(1.0, std::fabs(c.Offset)));
    EXPECT_NEAR(line.Slope, c.Slope, 1e-9);
    EXPECT_NEAR(line.Angle, c.Angle, 1e-7);
    EXPECT_NEAR(line.SMm, c.SMm, 1e-10);
  }
}

TEST(ProfileFits, CirclesMatchTheExactReference) {
  for (const TCircleReference& c : kCircleReferences) {
    SCOPED_TRACE(c.Name);
    TProfileCircleObject circle;
    circle.FitPoints = PointsOf(c.Points);
    ASSERT_EQ(circle.Compute(Step(0.1), false), "");
    EXPECT_NEAR(circle.CentreX, c.CentreX, 1e-7);
    EXPECT_NEAR(circle.CentreZ, c.CentreZ, 1e-7);
    EXPECT_NEAR(circle.Radius, c.Radius, 1e-7);
    EXPECT_NEAR(circle.SMm, c.SMm, 1e-9);
    EXPECT_EQ(circle.Side, c.Side);
    // The drawn half is the one the points lie on.
    const double middle = c.Points[c.Points.size() / 2].first;
    // The height at the middle point may differ from the fit by up to ten times the spread, plus a
    // small floor for exact fits.
    EXPECT_NEAR(circle.ValueAt(middle), c.Points[c.Points.size() / 2].second, 10 * c.SMm + 1e-6);
  }
}

TEST(ProfileFits, RoughnessMatchesTheExactReference) {
  for (const TRoughnessReference& c : kRoughnessReferences) {
    SCOPED_TRACE(c.Name);
    TProfileRoughnessObject roughness;
    roughness.FitPoints = PointsOf(c.Points);
    // Even when asked to resample, roughness keeps the measured points, as the next check shows.
    ASSERT_EQ(roughness.Compute(Step(0.01), true), "");
    EXPECT_NEAR(roughness.RaMm, c.RaMm, 1e-10);
    EXPECT_NEAR(roughness.RqMm, c.RqMm, 1e-10);
    EXPECT_NEAR(roughness.RzMm, c.RzMm, 1e-10);
    // Roughness is never read off resampled points.
    EXPECT_EQ(roughness.FitPoints.size(), c.Points.size());
  }
}

// Rz is peak to valley: taking magnitudes would put every "lowest" value
// near zero and give A instead of 2A.
TEST(ProfileFits, RzOfASineIsTwiceItsAmplitude) {
  const double amplitude = 0.003;
  std::vector<double> deviations;
  // Period 8 samples and phase π/2 make the samples cosines, hitting +A and −A exactly over five
  // periods.
  for (int i = 0; i < 40; ++i) deviations.push_back(amplitude * std::sin(2 * std::numbers::pi * i / 8 + 0.5 * std::numbers::pi));
  const TRoughnessValues values = RoughnessOf(deviations, 0);
  EXPECT_NEAR(values.RzMm, 2 * amplitude, 1e-15);
  // With only nine deviations RoughnessOf reports Rz 0.
  EXPECT_EQ(RoughnessOf({1, -1, 2, -2, 3, -3, 4, -4, 5}, 0).RzMm, 0) << "nine points give no Rz";
}

TEST(ProfileFits, DegenerateRangesAreRefusedAndKeepTheObject) {
  struct Case {
    const char* name;
    ObjectKind kind;
    std::vector<std::pair<double, double>> points;
    const char* refusal;
  };
  const Case cases[] = {
      {"line of one point", ObjectKind::Line, {{1, 1}}, "A line needs at least two good points."},
      {"line of no point", ObjectKind::Roughness, {}, "A line needs at least two good points."},
      {"line at one abscissa", ObjectKind::Line, {{1, 1}, {1, 2}, {1, 3}},
       "A line needs good points at two different places at least."},
      {"circle of two points", ObjectKind::Circle, {{0, 0}, {1, 1}}, "A circle needs at least three good points."},
      {"circle on a slope", ObjectKind::Circle, {{0, 0}, {1, 0.5}, {2, 1}, {3, 1.5}},
       "The points lie on a straight line: no circle fits them."},
      {"circle on a level line", ObjectKind::Circle, {{0, 2}, {1, 2}, {2, 2}},
       "The points lie on a straight line: no circle fits them."},
      {"circle of one place", ObjectKind::Circle, {{1, 2}, {1, 2}, {1, 2}},
       "The points lie on a straight line: no circle fits them."},
      {"empty curve", ObjectKind::Curve, {}, "A curve needs at least one good point."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<TProfileObject> object = MakeObject(c.kind);
    object->FitPoints = PointsOf(c.points);
    // Computed with resampling asked for, to show a refusal leaves the points as they were.
    EXPECT_EQ(object->Compute(Step(0.1), true), c.refusal);
    EXPECT_EQ(object->FitPoints.size(), c.points.size()) << "a refused fit resamples nothing";
    for (const std::string& value : object->Values({})) {
      // Printed values must contain no "n" or "i", the letters of nan and inf.
      EXPECT_EQ(value.find_first_of("ni"), std::string::npos) << value;  // no nan or inf
    }
  }
}

TEST(ProfileFits, AngleStaysInTheHalfTurn) {
  const struct {
    double slope;
    double angle;
  } cases[] = {{-1, 135}, {1, 45}, {0, 0}, {-0.0001, 179.99427042}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.slope);
    TProfileLineObject line;
    line.FitPoints = PointsOf({{0, 0}, {1, c.slope}});
    ASSERT_EQ(line.Compute(Step(0.1), false), "");
    EXPECT_NEAR(line.Angle, c.angle, 1e-6);
  }
}

TEST(ProfileFits, ResampledPointsLieOnTheShapeAndKeepTheirCoordinateAcross) {
  // A profile along Y at X = 7.5: resampling must not move the points onto
  // the diagonal X = Y.
  TProfileLineObject line;
  line.ProfileDirection = kAlongY;
  for (const auto& [y, z] : std::vector<std::pair<float, float>>{{2.0f, 1.0f}, {3.0f, 1.5f}}) {
    TPointEx p;
    p.PointKind = 1;
    p.Index = 40 + static_cast<std::int32_t>(y);
    p.X = 7.5f;
    p.Y = y;
    p.Abscissa = y;
    p.Z = z;
    line.FitPoints.push_back(p);
  }
  line.SkippedPoints.push_back(line.FitPoints.front());
  // Slope 0.5 from (2, 1) to (3, 1.5) at step 0.25 gives five points on the line, indexes 42 to 46
  // counted on from the first point's 42; the skipped list empties and OnSamples turns false.
  ASSERT_EQ(line.Compute(Step(0.25), true), "");
  EXPECT_DOUBLE_EQ(line.SMm, 0);
  ASSERT_EQ(line.FitPoints.size(), 5u);
  EXPECT_TRUE(line.SkippedPoints.empty());
  EXPECT_FALSE(line.OnSamples);
  for (std::size_t c = 0; c < line.FitPoints.size(); ++c) {
    SCOPED_TRACE(c);
    const TPointEx& p = line.FitPoints[c];
    EXPECT_FLOAT_EQ(p.Abscissa, 2.0f + 0.25f * static_cast<float>(c));
    // Along Y the abscissa is the Y coordinate, while X keeps 7.5.
    EXPECT_FLOAT_EQ(p.Y, p.Abscissa);
    EXPECT_FLOAT_EQ(p.X, 7.5f);
    EXPECT_FLOAT_EQ(p.Z, 1.0f + 0.5f * (p.Abscissa - 2.0f));
    EXPECT_EQ(p.Index, 42 + static_cast<std::int32_t>(c));
    EXPECT_EQ(p.PointKind, 1);
  }
}

TEST(ProfileFits, AResampledCurveFollowsItsPoints) {
  TProfileCurveObject curve;
  curve.FitPoints = PointsOf({{0, 0}, {1, 2}, {2, 0}});
  // Step 0.5 puts points at 0 to 2, with heights taken on the straight pieces between the given
  // points.
  ASSERT_EQ(curve.Compute(Step(0.5), true), "");
  std::vector<float> heights;
  for (const TPointEx& p : curve.FitPoints) heights.push_back(p.Z);
  EXPECT_EQ(heights, (std::vector<float>{0, 1, 2, 1, 0}));
}

// The radius factor used to scale the radius but not the centre, so that
// the arc missed its own points.
TEST(ProfileFits, TheRadiusFactorCorrectsTheRadiusShownNotTheArcDrawn) {
  TProfileCircleObject circle;
  circle.RadiusFactor = 1.5;
  for (int i = 0; i <= 20; ++i) {
    const double x = -2 + 0.2 * i;
    // Lower arc of a circle centred (0, 10) with radius 4, over x −2 to 2.
    circle.FitPoints.push_back(PointsOf({{x, 10 - std::sqrt(16 - x * x)}}).front());
  }
  ASSERT_EQ(circle.Compute(Step(0.2), false), "");
  EXPECT_NEAR(circle.Radius, 4, 2e-6);
  EXPECT_DOUBLE_EQ(circle.CorrectedRadius(), 1.5 * circle.Radius);
  EXPECT_LT(circle.SMm, 1e-6);
  const TObjectDrawing drawing = circle.Drawing(Step(0.2));
  ASSERT_EQ(drawing.Trace.size(), circle.FitPoints.size());
  for (std::size_t i = 0; i < drawing.Trace.size(); ++i) {
    // The trace still passes through the fit points, so the drawing uses the fitted radius, not
    // the corrected one.
    EXPECT_NEAR(drawing.Trace[i].Height, circle.FitPoints[i].Z, 1e-5);
  }
}

TEST(ProfileFits, UpperHalfCircleHasNoValueBesideIt) {
  TProfileCircleObject circle;
  for (int i = 0; i <= 10; ++i) {
    // Upper arc: the heights rise above the centre, so Side is −1.
    const double x = 1 + 0.3 * i;  // centre (2.5, 0), radius 2
    circle.FitPoints.push_back(PointsOf({{x, std::sqrt(4 - (x - 2.5) * (x - 2.5))}}).front());
  }
  ASSERT_EQ(circle.Compute(Step(0.3), false), "");
  EXPECT_EQ(circle.Side, -1);
  EXPECT_NEAR(circle.ValueAt(2.5), 2, 1e-5);
  // The circle spans abscissae 0.5 to 4.5, so 4.6 and 0.4 have no height, and such a value prints
  // as kBadValueText.
  EXPECT_EQ(circle.ValueAt(4.6), kNoValue);
  EXPECT_EQ(circle.ValueAt(0.4), kNoValue);
  EXPECT_EQ(FormatValue(6, circle.ValueAt(0.4), {}), kBadValueText);
}

// A half circle reaches the ends of its diagonal, where the height of the
// drawn half is undefined: the deviation is measured from the circle.
TEST(ProfileFits, AHalfCircleHasNoDeviation) {
  TProfileCircleObject circle;
  for (int i = 0; i <= 18; ++i) {
    const double a = std::numbers::pi * i / 18;
    // Nineteen points on the lower half of a radius 3 circle about the origin, both ends (±3, 0)
    // included.
    circle.FitPoints.push_back(PointsOf({{3 * std::cos(a), -3 * std::sin(a)}}).front());
  }
  ASSERT_EQ(circle.Compute(Step(0.1), false), "");
  EXPECT_LT(circle.SMm, 1e-6);
}

TEST(ProfileFits, TheExtendedSearchKeepsTheExtremePointAndFitsNoWorse) {
  // A lower arc of radius 4 measured with a radius 0.1 too small about the
  // same lowest point: the algebraic fit gives about 3.9; the search, in
  // steps of 1 µm about it, finds the radius again.
  TProfileCircleObject plain;
  plain.ExtendedMode = false;
  for (int i = 0; i <= 40; ++i) {
    const double x = -1.5 + 0.075 * i;
    const double truth = 4 - std::sqrt(16 - x * x);
    // The skew is 0.02 at the ends and nearly zero in the middle.
    const double skew = 0.02 * std::pow(x / 1.5, 4);  // a bias the algebraic fit takes in
    plain.FitPoints.push_back(PointsOf({{x, truth + skew}}).front());
  }
  TProfileCircleObject extended = plain;
  extended.ExtendedMode = true;
  ASSERT_EQ(plain.Compute(Step(0.075), false), "");
  ASSERT_EQ(extended.Compute(Step(0.075), false), "");
  EXPECT_NEAR(extended.CentreZ - extended.Radius, plain.CentreZ - plain.Radius, 1e-9) << "the lowest point stays";
  EXPECT_NE(extended.Radius, plain.Radius);
  // The two radii differ by a whole number of micrometres.
  EXPECT_NEAR(std::fabs(extended.Radius - plain.Radius) * 1000, std::round(std::fabs(extended.Radius - plain.Radius) * 1000), 1e-6);
  // The search scores the spread of the height differences about their mean.
  const auto spread = [](const TProfileCircleObject& circle) {
    double sum = 0, squares = 0;
    for (const TPointEx& p : circle.FitPoints) {
      const double r = circle.ValueAt(p.Abscissa) - static_cast<double>(p.Z);
      sum += r;
      squares += r * r;
    }
    const auto n = static_cast<double>(circle.FitPoints.size());
    // Sample variance of the height differences, dividing by n − 1.
    return (squares - sum * sum / n) / (n - 1);
  };
  EXPECT_LT(spread(extended), spread(plain));
}

TEST(ProfileObjects, TextsFollowTheUnits) {
  TProfileLineObject line;
  line.FitPoints = PointsOf({{0, 3}, {1, 2}, {2, 1}});
  ASSERT_EQ(line.Compute(Step(0.1), false), "");
  TProfileCircleObject circle;
  circle.FitPoints = PointsOf({{-1, 1}, {0, 0}, {1, 1}});
  ASSERT_EQ(circle.Compute(Step(0.1), false), "");
  TProfileRoughnessObject roughness;
  roughness.FitPoints = PointsOf({{0, 0}, {1, 0.002}, {2, 0.002}, {3, 0}});
  ASSERT_EQ(roughness.Compute(Step(0.1), false), "");
  TProfileCurveObject curve;
  curve.FitPoints = PointsOf({{0, 3}, {1, 2}});
  const TProfileObject base;
  const DisplayUnits mm = UnitsFor(jobfile::kUnitsMillimetres);
  const DisplayUnits um = UnitsFor(jobfile::kUnitsMicrometres);
  const struct {
    const char* name;
    const TProfileObject& object;
    DisplayUnits units;
    const char* captions;
    const char* values;
  } cases[] = {
      {"line", line, mm, "S (µm)@Offset@Slope@Angle@Point(s)", "0@3@-1@135@3"},
      {"line in µm", line, um, "S (nm)@Offset@Slope@Angle@Point(s)", "0@3000@-1@135@3"},
      {"circle", circle, mm, "S (µm)@Offset@Z@R@Point(s)", "0@0@1@1@3"},
      {"roughness", roughness, mm, "Ra@Rq@Rz@Units@Point(s)", "1@1.1547@0@µm@4"},
      {"curve", curve, mm, "Point(s)", "2"},
      {"base", base, mm, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.object.CaptionsText(c.units), c.captions);
    EXPECT_EQ(c.object.ValuesText(c.units), c.values);
  }
}

TEST(ProfileObjects, ExtensionDrawsBeyondTheSpanInBlack) {
  TProfileLineObject line;
  line.Name = "A";
  line.FitPoints = PointsOf({{4, 1}, {2, 0}, {6, 2}});
  ASSERT_EQ(line.Compute(Step(0.5), false), "");
  const struct {
    int extension;
    double left, right;  // where the black pieces end; NaN for none
  } cases[] = {{100, NAN, NAN}, {200, 0, 8}, {1000, -16, 24}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.extension);
    line.Extension = c.extension;
    const TObjectDrawing drawing = line.Drawing(Step(0.5));
    EXPECT_EQ(drawing.ColorRgb, 0x008000u);
    ASSERT_EQ(drawing.Trace.size(), 3u);
    // The trace is sorted by abscissa although the points were given unsorted.
    EXPECT_EQ(drawing.Trace.front(), (TTracePoint{2, 0}));
    EXPECT_EQ(drawing.Trace.back(), (TTracePoint{6, 2}));
    if (std::isnan(c.left)) {
      EXPECT_TRUE(drawing.LeftExtension.empty());
      EXPECT_TRUE(drawing.RightExtension.empty());
      continue;
    }
    ASSERT_EQ(drawing.LeftExtension.size(), 2u);
    ASSERT_EQ(drawing.RightExtension.size(), 2u);
    EXPECT_NEAR(drawing.LeftExtension.front().Abscissa, c.left, 1e-9);
    EXPECT_NEAR(drawing.LeftExtension.front().Height, line.ValueAt(c.left), 1e-9);
    EXPECT_EQ(drawing.LeftExtension.back(), drawing.Trace.front());
    EXPECT_EQ(drawing.RightExtension.front(), drawing.Trace.back());
    EXPECT_NEAR(drawing.RightExtension.back().Abscissa, c.right, 1e-9);
  }
  // The labels sit at the first and the last point made, not sorted.
  const std::vector<TEndLabel> labels = line.Drawing(Step(0.5)).EndLabels;
  ASSERT_EQ(labels.size(), 2u);
  EXPECT_EQ(labels[0].Name, "A");
  EXPECT_EQ(labels[0].At, (TTracePoint{4, 1}));
  EXPECT_EQ(labels[1].At, (TTracePoint{6, 2}));
}

TEST(ProfileObjects, ClonesAreIndependentCopies) {
  TProfileCircleObject circle;
  circle.Name = "C";
  circle.Id = 7;
  circle.FitPoints = PointsOf({{-1, 1}, {0, 0}, {1, 1}});
  ASSERT_EQ(circle.Compute(Step(0.1), false), "");
  const std::unique_ptr<TProfileObject> copy = circle.Clone();
  ASSERT_EQ(copy->Kind(), ObjectKind::Circle);
  // Only the clone reports being a copy; it keeps the id and shows the same values.
  EXPECT_TRUE(copy->IsCopy());
  EXPECT_FALSE(circle.IsCopy());
  EXPECT_EQ(copy->Id, 7);
  EXPECT_EQ(copy->ValuesText({}), circle.ValuesText({}));
  copy->FitPoints.clear();
  // Clearing the copy's points leaves the original's three.
  EXPECT_EQ(circle.FitPoints.size(), 3u);
  const std::unique_ptr<TProfileObject> rough = TProfileRoughnessObject().Clone();
  EXPECT_EQ(rough->Kind(), ObjectKind::Roughness);
  // A clone keeps its concrete type.
  EXPECT_NE(dynamic_cast<TProfileRoughnessObject*>(rough.get()), nullptr);
}

}  // namespace
}  // namespace viewer
