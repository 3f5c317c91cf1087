// The profile holder: nearest points, moves, rotations and their undo.
#include "viewer/profile.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "jobfile/job.h"
#include "viewer/profile_panel.h"

namespace viewer {

TProfile::TProfile() : holder_(std::make_unique<TZHolder>()) {}

TProfile::TProfile(std::unique_ptr<TZHolder> holder, int direction)
    : holder_(std::move(holder)), direction_(direction) {}

const std::vector<float>& TProfile::Abscissae() const {
  // holder_ is reached through a pointer even in a const method, so std::as_const is what picks
  // the holder's const accessors.
  return direction_ == kAlongY ? std::as_const(*holder_).Y() : std::as_const(*holder_).X();
}

std::vector<float>& TProfile::AbscissaArray() { return direction_ == kAlongY ? holder_->Y() : holder_->X(); }

std::int32_t TProfile::NearestIndex(double value) const {
  return NearestIndexOn(Abscissae(), Points(), direction_, value);
}

TProfileAnchor TProfile::AnchorAt(std::int32_t index) const {
  const auto i = static_cast<std::size_t>(index);
  // at() throws std::out_of_range on an index past either array; a negative index converts to a
  // huge one and throws too.
  return {static_cast<double>(Abscissae().at(i)), static_cast<double>(std::as_const(*holder_).Z().at(i))};
}

bool TProfile::MoveProfile(MoveAxes axes, std::optional<TProfileAnchor> a, std::optional<TProfileAnchor> b) {
  if (!a && !b) return false;
  const TProfileAnchor to = a.value_or(TProfileAnchor{});
  const TProfileAnchor from = b.value_or(TProfileAnchor{});
  // Bit 1 of axes moves along the profile and bit 2 moves in height, each by to minus from: a =
  // (5, 2) and b = (3, 1) move by 2 and by 1.
  const auto bits = static_cast<std::uint8_t>(axes);
  if ((bits & 1u) != 0) {
    const double d = to.Abscissa - from.Abscissa;
    for (float& x : AbscissaArray()) x = static_cast<float>(static_cast<double>(x) + d);
    float& start = direction_ == kAlongY ? holder_->StartY : holder_->StartX;
    start = static_cast<float>(static_cast<double>(start) + d);
  }
  if ((bits & 2u) != 0) {
    const double d = to.Height - from.Height;
    // Bad heights are skipped, so they stay bad.
    for (float& z : holder_->Z()) {
      if (!jobfile::IsBadZ(z)) z = static_cast<float>(static_cast<double>(z) + d);
    }
  }
  Rebuild();
  return true;
}

bool TProfile::RotateProfile(TProfileAnchor p, std::optional<double> slopeA, std::optional<double> slopeB) {
  if (!slopeA && !slopeB) return false;
  // A missing slope counts as level. Slopes 0 then 1 turn by atan(1), 45 degrees,
  // counter-clockwise about p in the abscissa-height plane.
  const double phi = std::atan(slopeB.value_or(0.0)) - std::atan(slopeA.value_or(0.0));
  const double c = std::cos(phi);
  const double s = std::sin(phi);
  std::vector<float>& abscissae = AbscissaArray();
  std::vector<float>& heights = holder_->Z();
  const std::size_t count = std::min(abscissae.size(), heights.size());
  // The old abscissae are kept because the loop below overwrites them, and the second pass places
  // bad points by them.
  const std::vector<double> old(abscissae.begin(), abscissae.begin() + static_cast<std::ptrdiff_t>(count));
  std::vector<std::size_t> good;
  for (std::size_t i = 0; i < count; ++i) {
    // A bad height is neither rotated nor changed; its point only gets a new abscissa in the pass
    // below.
    if (jobfile::IsBadZ(heights[i])) continue;
    good.push_back(i);
    const double u = old[i] - p.Abscissa;
    const double w = static_cast<double>(heights[i]) - p.Height;
    abscissae[i] = static_cast<float>(p.Abscissa + u * c - w * s);
    heights[i] = static_cast<float>(p.Height + u * s + w * c);
  }
  // Bad points between good ones, then beyond the first and the last.
  std::size_t next = 0;  // index into `good` of the first good point after i
  for (std::size_t i = 0; i < count; ++i) {
    if (next < good.size() && good[next] == i) {
      ++next;
      continue;
    }
    const bool hasBefore = next > 0;
    const bool hasAfter = next < good.size();
    const double x = old[i];
    if (hasBefore && hasAfter) {
      const std::size_t l = good[next - 1];
      const std::size_t r = good[next];
      // Between good points l and r, a bad point keeps its share of the old gap: old abscissae 0
      // and 10 with x 4 put it 0.4 of the way between their new abscissae.
      const double share = (x - old[l]) / (old[r] - old[l]);
      const auto left = static_cast<double>(abscissae[l]);
      const auto right = static_cast<double>(abscissae[r]);
      abscissae[i] = static_cast<float>(left + share * (right - left));
    } else if (hasBefore || hasAfter) {
      // Beyond the ends a bad point keeps its old distance to the nearest good point, shortened by
      // cos phi; with no good point at all, it scales about p.
      const std::size_t g = hasBefore ? good[next - 1] : good[next];
      abscissae[i] = static_cast<float>(static_cast<double>(abscissae[g]) + (x - old[g]) * c);
    } else {
      abscissae[i] = static_cast<float>(p.Abscissa + (x - p.Abscissa) * c);
    }
  }
  Rebuild();
  return true;
}

bool TProfile::UndoProfile() {
  // When Undo returns false, nothing is rebuilt.
  if (!holder_->Undo()) return false;
  Rebuild();
  return true;
}

void TTransformationSession::TakeUndoOnce() {
  // Only the session's first transformation saves undo, so one undo returns to the state before
  // the whole session.
  if (undoTaken_) return;
  profile_.Holder().SaveUndo();
  undoTaken_ = true;
}

bool TTransformationSession::Move(MoveAxes axes, std::optional<TProfileAnchor> a, std::optional<TProfileAnchor> b) {
  // Checked before the undo is taken, so a call that changes nothing saves no undo.
  if (!a && !b) return false;
  TakeUndoOnce();
  return profile_.MoveProfile(axes, a, b);
}

bool TTransformationSession::Rotate(TProfileAnchor p, std::optional<double> slopeA, std::optional<double> slopeB) {
  if (!slopeA && !slopeB) return false;
  TakeUndoOnce();
  return profile_.RotateProfile(p, slopeA, slopeB);
}

}  // namespace viewer
