#pragma once

namespace viewer_ui {

// Where the cross-hair goes for a mouse position, with the axis lock of the
// Control key: the first move after the key went down decides the axis (a
// move that keeps the row lets only X follow, any other only Y) until the
// key is released.
class TCrossHairLock {
 public:
  struct Point {
    int X = -1;
    int Y = -1;
    bool operator==(const Point&) const = default;
  };

  // `mouse` already clamped to the control. Returns the new cross position
  // and remembers it.
  Point Move(Point mouse, bool controlHeld);
  Point Position() const { return position_; }
  void Forget() { position_ = {}; axis_ = Axis::Free; }

 private:
  enum class Axis { Free, Undecided, XOnly, YOnly };
  Point position_;
  Axis axis_ = Axis::Free;
};

// Clamps a mouse coordinate to a control of `size` pixels: negative to 0,
// beyond the edge to the last pixel.
int ClampToControl(int value, int size);

}  // namespace viewer_ui
