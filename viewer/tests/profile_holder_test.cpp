#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "jobfile/job.h"
#include "viewer/profile.h"

namespace viewer {
namespace {

constexpr float kBad = jobfile::kBadZ;

// A built profile with the given abscissae and heights.
TProfile MakeProfile(int direction, const std::vector<float>& abscissae, const std::vector<float>& z) {
  auto holder = std::make_unique<TZHolder>();
  THolderArrays& own = holder->Own();
  const auto n = static_cast<std::int32_t>(z.size());
  own.Z = z;
  if (direction == kAlongY) {
    own.Y = abscissae;
    own.X.assign(z.size(), 7.0f);
    holder->PointsX = 1;
    holder->PointsY = n;
    holder->WidthY = abscissae.back() - abscissae.front();
    holder->LengthX = 1;
  } else {
    own.X = abscissae;
    own.Y.assign(z.size(), 7.0f);
    holder->PointsX = n;
    holder->PointsY = 1;
    holder->LengthX = abscissae.back() - abscissae.front();
  }
  TProfile profile(std::move(holder), direction);
  profile.Rebuild();
  return profile;
}

TEST(ProfileHolder, NearestIndexPicksTheNearerNeighbour) {
  const TProfile profile = MakeProfile(kAlongX, {0, 1, 2, 4}, {0, 0, 0, 0});
  struct Case {
    double value;
    std::int32_t expected;
  };
  const Case cases[] = {
      {-5, 0}, {0, 0}, {0.4, 0}, {0.5, 1},  // half way: the upper one
      {1.6, 2}, {3, 3}, {2.9, 2}, {4, 3}, {10, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(profile.NearestIndex(c.value), c.expected);
  }
  EXPECT_EQ(TProfile().NearestIndex(1.0), 0);
}

TEST(ProfileHolder, MoveLandsBOnA) {
  struct Case {
    const char* name;
    int direction;
    MoveAxes axes;
    std::vector<float> abscissae, z;
    float start;
  };
  // A = Home, B = the point at abscissa 2.5 and height 0.1.
  const Case cases[] = {
      {"X and Z", kAlongX, MoveAxes::Both, {-2.5f, -1.5f, 0}, {-0.1f, kBad, 0}, -2.5f},
      {"X only", kAlongX, MoveAxes::AbscissaOnly, {-2.5f, -1.5f, 0}, {0, kBad, 0.1f}, -2.5f},
      {"Z only", kAlongX, MoveAxes::HeightOnly, {0, 1, 2.5f}, {-0.1f, kBad, 0}, 0},
      {"along Y", kAlongY, MoveAxes::Both, {-2.5f, -1.5f, 0}, {-0.1f, kBad, 0}, -2.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TProfile profile = MakeProfile(c.direction, {0, 1, 2.5f}, {0, kBad, 0.1f});
    const TProfileAnchor b = profile.AnchorAt(2);
    ASSERT_TRUE(profile.MoveProfile(c.axes, std::nullopt, b));
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_FLOAT_EQ(profile.Abscissae()[i], c.abscissae[i]) << i;
      EXPECT_FLOAT_EQ(profile.Holder().Z()[i], c.z[i]) << i;
    }
    EXPECT_FLOAT_EQ(c.direction == kAlongY ? profile.Holder().StartY : profile.Holder().StartX, c.start);
    // The statistics follow the moved heights.
    EXPECT_FLOAT_EQ(profile.Holder().MaxZ, c.z[2]);
  }
  TProfile profile = MakeProfile(kAlongX, {0, 1}, {1, 2});
  EXPECT_FALSE(profile.MoveProfile(MoveAxes::Both, std::nullopt, std::nullopt));
  EXPECT_EQ(profile.Holder().Z(), (std::vector<float>{1, 2}));
}

TEST(ProfileHolder, RotateTurnsLineAOntoLineB) {
  // Heights rise by 1 per mm through P = (1, 1): slope 1 turned onto the
  // base line leaves them all at P's height, the abscissae stretched by
  // the square root of 2 about P.
  TProfile profile = MakeProfile(kFree, {0, 1, 2, 3, 4}, {0, 1, 2, 3, 4});
  ASSERT_TRUE(profile.RotateProfile(profile.AnchorAt(1), 1.0, std::nullopt));
  const double root2 = std::sqrt(2.0);
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_NEAR(profile.Holder().Z()[i], 1.0, 1e-6) << i;
    EXPECT_NEAR(profile.Abscissae()[i], 1.0 + (double(i) - 1.0) * root2, 1e-6) << i;
  }
  // Turning the base line onto slope 1 gives the rise back.
  ASSERT_TRUE(profile.RotateProfile(profile.AnchorAt(1), std::nullopt, 1.0));
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_NEAR(profile.Holder().Z()[i], double(i), 1e-5) << i;
    EXPECT_NEAR(profile.Abscissae()[i], double(i), 1e-5) << i;
  }
  EXPECT_FALSE(profile.RotateProfile(profile.AnchorAt(0), std::nullopt, std::nullopt));
}

// A bad point has no height to turn: it stays between its good neighbours
// (in proportion) or at its distance beyond the last one, so the
// abscissae keep their order and the nearest point is still found.
TEST(ProfileHolder, RotatedBadPointsKeepTheAbscissaeInOrder) {
  TProfile profile = MakeProfile(kAlongX, {0, 1, 2, 3, 4, 5}, {kBad, 0, kBad, 0.5f, 1, kBad});
  ASSERT_TRUE(profile.RotateProfile(profile.AnchorAt(1), 0.25, std::nullopt));
  const std::vector<double> x(profile.Abscissae().begin(), profile.Abscissae().end());
  EXPECT_TRUE(std::is_sorted(x.begin(), x.end()));
  const double c = std::cos(std::atan(0.25));
  EXPECT_NEAR(x[0], 1 - c, 1e-6);
  EXPECT_NEAR(x[2], (x[1] + x[3]) / 2, 1e-6);
  EXPECT_NEAR(x[5], x[4] + c, 1e-6);
  EXPECT_EQ(profile.NearestIndex(x[3] + 0.01), 3);
  EXPECT_EQ(profile.Holder().Z()[2], kBad);
}

TEST(ProfileHolder, OneUndoTakesBackAShowingOfTheTransformation) {
  TProfile profile = MakeProfile(kAlongX, {0, 1, 2}, {0.5f, kBad, 1.5f});
  const std::vector<float> x = profile.Abscissae();
  const std::vector<float> z = profile.Holder().Z();
  {
    TTransformationSession nothing(profile);
    EXPECT_FALSE(nothing.Move(MoveAxes::Both, std::nullopt, std::nullopt));
    EXPECT_FALSE(nothing.Changed());
  }
  EXPECT_FALSE(profile.UndoProfile());
  TTransformationSession session(profile);
  ASSERT_TRUE(session.Move(MoveAxes::Both, TProfileAnchor{3, 1}, profile.AnchorAt(0)));
  ASSERT_TRUE(session.Rotate(profile.AnchorAt(2), 0.5, 0.1));
  EXPECT_TRUE(session.Changed());
  ASSERT_TRUE(profile.UndoProfile());
  EXPECT_EQ(profile.Abscissae(), x);
  EXPECT_EQ(profile.Holder().Z(), z);
  EXPECT_EQ(profile.Holder().StartX, 0.0f);
  EXPECT_EQ(profile.Holder().MaxZ, 1.5f);
  EXPECT_FALSE(profile.UndoProfile());
}

}  // namespace
}  // namespace viewer
