/*
 * Tracks the cross-hair point and, while Control is held, locks it to one axis. The first move
 * after pressing Control picks the axis.
 */
#include "viewer_ui/cross_hair.h"

#include <algorithm>

namespace viewer_ui {

int ClampToControl(int value, int size) { return std::clamp(value, 0, std::max(0, size - 1)); }

TCrossHairLock::Point TCrossHairLock::Move(Point mouse, bool controlHeld) {
  if (!controlHeld) {
    axis_ = Axis::Free;
  } else if (axis_ == Axis::Free) {
    axis_ = Axis::Undecided;
  }
  if (axis_ == Axis::Undecided && position_.X >= 0) {
    // A move that keeps the stored Y locks to X, any other move to Y; while the stored X is
    // negative the choice waits.
    axis_ = mouse.Y == position_.Y ? Axis::XOnly : Axis::YOnly;
  }
  switch (axis_) {
    case Axis::XOnly:
      position_.X = mouse.X;
      break;
    case Axis::YOnly:
      position_.Y = mouse.Y;
      break;
    default:
      position_ = mouse;
      break;
  }
  return position_;
}

}  // namespace viewer_ui
