#pragma once

// A profile with objects and points for the profile dialogs' tests. A mark
// the core refuses throws, which fails the test in either framework.

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <vector>

#include "viewer/profile.h"
#include "viewer/profile_panel.h"
#include "viewer_ui/profile_work.h"

namespace viewer_ui::testing {

// A built one-line holder along X (or Y): abscissae 0, step, 2 step …,
// the other coordinate 3 mm, SNR 10 + i, total 1000 + i.
inline viewer::TProfile MakeProfile(const std::vector<float>& z, float step = 0.5f, int direction = viewer::kAlongX) {
  auto holder = std::make_unique<viewer::TZHolder>();
  viewer::THolderArrays& own = holder->Own();
  const auto n = static_cast<std::int32_t>(z.size());
  own.Z = z;
  own.Snr.resize(z.size());
  own.Total.resize(z.size());
  std::vector<float> along(z.size());
  for (std::size_t i = 0; i < z.size(); ++i) {
    along[i] = step * static_cast<float>(i);
    own.Snr[i] = static_cast<std::uint8_t>(10 + i);
    own.Total[i] = static_cast<std::uint16_t>(1000 + i);
  }
  if (direction == viewer::kAlongY) {
    own.Y = along;
    own.X.assign(z.size(), 3.0f);
    holder->PointsX = 1;
    holder->PointsY = n;
    holder->StepY = step;
    holder->WidthY = step * static_cast<float>(n - 1);
  } else {
    own.X = along;
    own.Y.assign(z.size(), 3.0f);
    holder->PointsX = n;
    holder->PointsY = 1;
    holder->StepX = step;
    holder->LengthX = step * static_cast<float>(n - 1);
  }
  viewer::TProfile profile(std::move(holder), direction);
  profile.Rebuild();
  return profile;
}

// A ridge with a rounded top: the faces z = x and z = 10 - x (x from 0 to
// 10 mm, 0.1 mm apart) meet at (5, 5) in a right angle, rounded by an arc of
// radius kRidgeRadius tangent to both. The corner the arc cuts off has the
// area r² (1 - π/4).
inline constexpr double kRidgeRadius = 2.0;
inline constexpr int kRidgePoints = 101;
inline double RidgeCentreZ() { return 5.0 - kRidgeRadius * std::sqrt(2.0); }
inline std::vector<float> RidgeHeights() {
  std::vector<float> z;
  const double tangent = kRidgeRadius / std::sqrt(2.0);
  for (int i = 0; i < kRidgePoints; ++i) {
    const double x = 0.1 * i;
    double height = std::min(x, 10.0 - x);
    if (std::abs(x - 5.0) < tangent)
      height = RidgeCentreZ() + std::sqrt(kRidgeRadius * kRidgeRadius - (x - 5) * (x - 5));
    z.push_back(static_cast<float>(height));
  }
  return z;
}
// Indexes of the ridge: the rising face, the falling face, the arc.
inline constexpr int kRiseFirst = 0, kRiseLast = 30;
inline constexpr int kFallFirst = 70, kFallLast = 100;
inline constexpr int kArcFirst = 40, kArcLast = 60;

// The panel's marks on one profile, and the work the dialogs get.
struct MarkedProfile {
  explicit MarkedProfile(viewer::TProfile p) : profile(std::move(p)) {}

  // An object over profile indexes first..last.
  viewer::TProfileObject& Object(viewer::ObjectKind kind, int first, int last) {
    const viewer::TObjectResult made = marks.Objects().CreateObjectOverRange(
        kind, first, last, profile.Holder(), profile.Direction(), viewer::ProfileSeries::Source, false, marks.Points());
    if (made.Object == nullptr) throw std::runtime_error("object refused: " + made.Refusal);
    return *made.Object;
  }
  // A point at a profile index, named by its place as a click names it.
  void Point(int index) {
    viewer::TPointEx point = viewer::ProfilePointAt(profile.Holder(), profile.Direction(), index);
    point.Name = viewer::PointLetter(marks.Points().Count());
    if (!marks.Points().Add(std::move(point))) throw std::runtime_error("the point list is full");
  }

  TProfileWork Work(const DisplayUnits& units = {}) { 
    return {&marks, &profile.Holder(), profile.Direction(), nullptr, units};
  }

  viewer::TProfile profile;
  viewer::TProfileMarks marks;
};

}  // namespace viewer_ui::testing
