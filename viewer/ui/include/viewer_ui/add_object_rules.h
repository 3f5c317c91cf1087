#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "viewer_ui/mark_choices.h"
#include "viewer_ui/profile_work.h"

namespace viewer_ui {

// The "Add Object" dialog's pages, in tab order.
enum class AddObjectPage { Join = 0, EffectiveRadius = 1, LineThroughPoints = 2 };
inline constexpr int kAddObjectPageCount = 3;
const char* AddObjectPageTopic(AddObjectPage page);

// "Final Object:" in list order; entry i makes an object of kind i + 1.
inline constexpr const char* kFinalObjectNames[] = {"Line", "Circle", "Roughness"};
// "Type:" in list order.
inline constexpr const char* kRadiusTypeNames[] = {"Convex", "Cocave"};

// The area the operator typed, in the display unit squared: a finite
// number above 0 with blanks around it allowed, else nothing.
std::optional<double> ParseArea(std::string_view text);

// Everything the "Add Object" dialog shows and decides for one showing:
// the curves to join, the two lines and the area of an effective-radius
// circle, the two points of a line. The lists are taken at the start of
// the showing.
class TAddObjectModel {
 public:
  explicit TAddObjectModel(const TProfileWork& work);

  // "Join": every curve unchecked, "Line", curves kept.
  std::vector<std::string> CurveNames() const { return curves_.Names(); }
  bool CurveChecked(int index) const;
  void SetCurveChecked(int index, bool checked);
  int FinalObject() const { return finalObject_; }
  void SetFinalObject(int index);
  bool DeleteCurves() const { return deleteCurves_; }
  void SetDeleteCurves(bool on) { deleteCurves_ = on; }

  // "Effective Radius": the first and second line chosen, no area,
  // "Convex".
  std::vector<std::string> LineNames() const { return lines_.Names(); }
  int LineA() const { return lineA_; }
  int LineB() const { return lineB_; }
  void SetLineA(int index) { lineA_ = lines_.Choice(index); }
  void SetLineB(int index) { lineB_ = lines_.Choice(index); }
  const std::string& AreaText() const { return areaText_; }
  void SetAreaText(std::string text) { areaText_ = std::move(text); }
  // The label after "Area:", "mm²" for millimetres.
  std::string AreaUnit() const;
  int RadiusType() const { return radiusType_; }
  void SetRadiusType(int index);
  // The "..." button: with two different lines, the area between them and
  // the profile goes into AreaText (Done) or its error is the Message
  // (Refused); with fewer, Incomplete.
  DialogOutcome CalculateArea();

  // "Line (through points)": the first and second point chosen.
  std::vector<std::string> PointNames() const { return points_.Names(); }
  int PointA() const { return pointA_; }
  int PointB() const { return pointB_; }
  void SetPointA(int index) { pointA_ = points_.Choice(index); }
  void SetPointB(int index) { pointB_ = points_.Choice(index); }

  // OK: Incomplete closes the dialog without an object; Refused keeps it
  // open (an area that is no positive number, lines without a corner).
  DialogOutcome Accept(AddObjectPage page);

 private:
  DialogOutcome Join();
  DialogOutcome EffectiveRadius();
  DialogOutcome LineThroughPoints();

  TProfileWork work_;
  TMarkChoices curves_;
  TMarkChoices lines_;
  TMarkChoices points_;
  std::vector<bool> checked_;
  int finalObject_ = 0;
  bool deleteCurves_ = false;
  int lineA_ = -1;
  int lineB_ = -1;
  std::string areaText_;
  int radiusType_ = 0;
  int pointA_ = -1;
  int pointB_ = -1;
};

}  // namespace viewer_ui
