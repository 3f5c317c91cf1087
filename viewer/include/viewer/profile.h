#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "viewer/z_holder.h"

namespace viewer {

// A place on a profile that moves and rotations refer to: a profile point's
// abscissa and height, or the origin (0, 0) that the dialogs call "Home".
struct TProfileAnchor {
  double Abscissa = 0;  // mm
  double Height = 0;    // mm
};

// What a move shifts: the abscissae, the heights, or both.
enum class MoveAxes : std::uint8_t { Both = 3, AbscissaOnly = 1, HeightOnly = 2 };

// One line of heights in a holder of its own: along X (PointsY 1), along Y
// (PointsX 1), or free, across the map at any angle (PointsY 1). Point i has
// its abscissa (X[i], or Y[i] along Y), the map coordinates X[i] and Y[i],
// the height Z[i] (jobfile::kBadZ when bad) and, when the source had them,
// SNR[i] and total[i]. The holder's statistics describe the heights as they
// are after every operation here.
class TProfile {
 public:
  TProfile();  // an empty profile along X
  TProfile(std::unique_ptr<TZHolder> holder, int direction);

  TZHolder& Holder() { return *holder_; }
  const TZHolder& Holder() const { return *holder_; }
  int Direction() const { return direction_; }
  std::int32_t Points() const { return holder_->Points; }
  // X for the directions along X and free, Y along Y.
  const std::vector<float>& Abscissae() const;
  // Builds the holder in the profile's direction.
  void Rebuild() { holder_->Build(direction_); }

  // The point nearest to an abscissa value: the first point whose abscissa
  // is at least `value` (the last point when none is), or the one before it
  // when that one is strictly nearer (a tie keeps the later point); 0 for an
  // empty profile. Works on abscissae in any order, rotated profiles too.
  std::int32_t NearestIndex(double value) const;
  // Point i's abscissa and height.
  TProfileAnchor AnchorAt(std::int32_t index) const;

  // Moves the profile so that B lands on A: abscissae (and the origin along
  // the profile) by A - B, good heights by A's height - B's. No anchor
  // means Home; two Homes change nothing (false). Rebuilds.
  bool MoveProfile(MoveAxes axes, std::optional<TProfileAnchor> a, std::optional<TProfileAnchor> b);
  // Turns the profile about P by atan(slope B) - atan(slope A), so that a
  // line of slope A takes the direction of a line of slope B. No slope means
  // the base line (slope 0); two base lines change nothing (false). A bad
  // point keeps no height to turn: its abscissa is placed between the new
  // abscissae of its nearest good neighbours, in proportion to where it lay
  // between them (beyond the last good point: at its old distance along
  // the turned line), so that the abscissae stay in the order the heights
  // allow. Rebuilds.
  bool RotateProfile(TProfileAnchor p, std::optional<double> slopeA, std::optional<double> slopeB);

  // The holder's undo (abscissae, map coordinates, heights, geometry), then
  // a rebuild; false, changing nothing, without an undo copy.
  bool UndoProfile();

 private:
  std::vector<float>& AbscissaArray();

  std::unique_ptr<TZHolder> holder_;
  int direction_ = kAlongX;
};

// The Transformation dialog's rule for undo: the first move or rotation
// accepted after the dialog is shown takes the undo copy, so that one Undo
// takes back everything done in one showing. Make one per showing.
class TTransformationSession {
 public:
  explicit TTransformationSession(TProfile& profile) : profile_(profile) {}
  bool Move(MoveAxes axes, std::optional<TProfileAnchor> a, std::optional<TProfileAnchor> b);
  bool Rotate(TProfileAnchor p, std::optional<double> slopeA, std::optional<double> slopeB);
  // True once a change was made: the window then offers Undo.
  bool Changed() const { return undoTaken_; }

 private:
  void TakeUndoOnce();

  TProfile& profile_;
  bool undoTaken_ = false;
};

}  // namespace viewer
