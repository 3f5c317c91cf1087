#pragma once

#include <string>
#include <vector>

#include "viewer_ui/mark_choices.h"
#include "viewer_ui/profile_work.h"

namespace viewer_ui {

// The "Add Point" dialog's pages, in tab order.
enum class AddPointPage { Linear = 0, LinearRelative = 1, LinesIntersection = 2, Radial = 3, Custom = 4 };
inline constexpr int kAddPointPageCount = 5;
const char* AddPointPageTopic(AddPointPage page);
// The read-only note that explains the page.
const char* AddPointNote(AddPointPage page);

// "Method:" of "Linear (relative)" and of "Custom", in list order.
inline constexpr const char* kLinePlaceNames[] = {"Begin", "Middle", "End"};
inline constexpr const char* kExtremeNames[] = {"Lowest", "Highest"};
// The last entry of "Curve:": the whole profile.
inline constexpr const char* kAbsoluteCurveName = "Absolute";

// Everything the "Add Point" dialog shows and decides for one showing. The
// lists are taken at the start of the showing.
class TAddPointModel {
 public:
  explicit TAddPointModel(const TProfileWork& work);

  std::vector<std::string> PointNames() const { return points_.Names(); }
  std::vector<std::string> LineNames() const { return lines_.Names(); }
  std::vector<std::string> CircleNames() const { return circles_.Names(); }
  // The curves, then "Absolute".
  std::vector<std::string> CurveNames() const;

  // "Linear": the perpendicular foot of a point on a line; the first of
  // each chosen.
  int FootPoint() const { return footPoint_; }
  int FootLine() const { return footLine_; }
  void SetFootPoint(int index) { footPoint_ = points_.Choice(index); }
  void SetFootLine(int index) { footLine_ = lines_.Choice(index); }

  // "Linear (relative)": a line's begin, middle or end; "Middle".
  int RelativeLine() const { return relativeLine_; }
  int LinePlace() const { return linePlace_; }
  void SetRelativeLine(int index) { relativeLine_ = lines_.Choice(index); }
  void SetLinePlace(int index);

  // "Lines (intersection)": the first and second line, both extended.
  int CrossLineA() const { return crossA_; }
  int CrossLineB() const { return crossB_; }
  void SetCrossLineA(int index) { crossA_ = lines_.Choice(index); }
  void SetCrossLineB(int index) { crossB_ = lines_.Choice(index); }
  bool ExtendA() const { return extendA_; }
  bool ExtendB() const { return extendB_; }
  void SetExtendA(bool on) { extendA_ = on; }
  void SetExtendB(bool on) { extendB_ = on; }

  // "Radial": a point and a circle; the first of each.
  int RadialPoint() const { return radialPoint_; }
  int RadialCircle() const { return radialCircle_; }
  void SetRadialPoint(int index) { radialPoint_ = points_.Choice(index); }
  void SetRadialCircle(int index) { radialCircle_ = circles_.Choice(index); }

  // "Custom": the first curve, "Absolute" when there is none; "Lowest".
  int Curve() const { return curve_; }
  void SetCurve(int index);
  int Extreme() const { return extreme_; }
  void SetExtreme(int index);

  // OK: Incomplete closes the dialog without a point (so does a full
  // list, which drops the point as Done); Refused names what the objects
  // do not allow (parallel lines, a point on a circle's centre).
  DialogOutcome Accept(AddPointPage page);

 private:
  TProfileWork work_;
  TMarkChoices points_;
  TMarkChoices lines_;
  TMarkChoices circles_;
  TMarkChoices curves_;
  int footPoint_ = -1;
  int footLine_ = -1;
  int relativeLine_ = -1;
  int linePlace_ = 1;
  int crossA_ = -1;
  int crossB_ = -1;
  bool extendA_ = true;
  bool extendB_ = true;
  int radialPoint_ = -1;
  int radialCircle_ = -1;
  int curve_ = 0;
  int extreme_ = 0;
};

}  // namespace viewer_ui
