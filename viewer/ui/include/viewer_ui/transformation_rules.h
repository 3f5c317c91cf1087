#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "viewer/profile.h"

namespace viewer_ui {

// A point placed on the shown profile, as the Transformation dialog lists it.
struct TransformPoint {
  std::string Name;
  std::int32_t Index = 0;  // the profile point it sits on
  double Abscissa = 0;     // mm
  double Height = 0;       // mm
};

// A line object fitted on the shown profile.
struct TransformLine {
  std::string Name;
  double Slope = 0;  // height per abscissa
};

struct TransformChoices {
  std::vector<TransformPoint> Points;
  std::vector<TransformLine> Lines;
};

// Asked on each showing for the profile's points and line objects.
using TransformChoicesProvider = std::function<TransformChoices()>;

enum class TransformPage { Move = 0, Rotate = 1 };
const char* TransformPageTopic(TransformPage page);

// "Method:" in list order.
inline constexpr viewer::MoveAxes kMoveMethods[] = {viewer::MoveAxes::Both, viewer::MoveAxes::AbscissaOnly,
                                                    viewer::MoveAxes::HeightOnly};

inline constexpr const char* kRotateNote =
    "Rotate the profile to angle between Line A and Line B\naround the given Point. (in clockwise direction)";

// Everything the "Transformation" dialog shows and decides, for one
// showing: the lists with their first choices, and OK, which moves or
// rotates the profile through one undo session, so that the first
// accepted OK stores the undo copy and one Undo takes the showing back.
class TTransformationModel {
 public:
  TTransformationModel(viewer::TProfile& profile, TransformChoices choices);

  // "Point A:", "Point B:": the points, then "Home" (the last entry).
  std::vector<std::string> MovePointNames() const;
  // "Point:": the points.
  std::vector<std::string> RotatePointNames() const;
  // "Line A:", "Line B:": the line objects, then "Base".
  std::vector<std::string> LineNames() const;

  // -1 is no choice.
  int MovePointA() const { return moveA_; }
  int MovePointB() const { return moveB_; }
  int Method() const { return method_; }
  int RotatePoint() const { return rotatePoint_; }
  int LineA() const { return lineA_; }
  int LineB() const { return lineB_; }
  void SetMovePointA(int index) { moveA_ = InRange(index, MovePointNames().size()); }
  void SetMovePointB(int index) { moveB_ = InRange(index, MovePointNames().size()); }
  void SetMethod(int index) { method_ = InRange(index, std::size(kMoveMethods)); }
  void SetRotatePoint(int index) { rotatePoint_ = InRange(index, choices_.Points.size()); }
  void SetLineA(int index) { lineA_ = InRange(index, LineNames().size()); }
  void SetLineB(int index) { lineB_ = InRange(index, LineNames().size()); }

  enum class OkResult {
    Refused,    // a choice is missing: nothing happens
    Unchanged,  // "Home" with "Home", or "Base" with "Base"
    Changed,
  };
  OkResult Accept(TransformPage page);
  // True once this showing changed the profile: Undo is offered.
  bool UndoOffered() const { return session_.Changed(); }

 private:
  static int InRange(int index, std::size_t count);
  // Each list starts on the entry of its own place (first, second), or on
  // its last entry when it is shorter.
  static int Initial(int place, std::size_t count);

  TransformChoices choices_;
  viewer::TTransformationSession session_;
  int moveA_ = -1;
  int moveB_ = -1;
  int method_ = 0;
  int rotatePoint_ = -1;
  int lineA_ = -1;
  int lineB_ = -1;
};

}  // namespace viewer_ui
