#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "viewer/profile_point_ops.h"
#include "viewer/profile_processing.h"
#include "viewer_ui/mark_choices.h"
#include "viewer_ui/operator_dialogs.h"
#include "viewer_ui/profile_work.h"

namespace viewer_ui {

inline constexpr const char* kProcessingAddTopic = "Processing_Add_Dialog_Add_Object";
inline constexpr const char* kProcessingGetTopic = "Processing_Get_Dialog_Get";

// "Processing Calculate"'s pages, in tab order.
enum class CalculatePage { Area = 0, Linearity = 1, Circularity = 2 };
inline constexpr int kCalculatePageCount = 3;
const char* CalculatePageTopic(CalculatePage page);

// "Result:" of "Processing Get": its one entry.
inline constexpr const char* kSphereCentreResult = "Sphere Center";

// The output lines, each value in the shared format with the length unit.
std::string AreaOutputText(double areaMm2, const DisplayUnits& units);
std::string LinearityOutputText(double totalMm, double upMm, double downMm, const DisplayUnits& units);
std::string CircularityOutputText(double totalMm, double inMm, double outMm, const DisplayUnits& units);

// "Processing Add": the lines, circles, roughness objects and curves; the
// first chosen.
class TProcessingAddModel {
 public:
  explicit TProcessingAddModel(const TProfileWork& work);

  std::vector<std::string> ObjectNames() const { return objects_.Names(); }
  int Chosen() const { return chosen_; }
  void SetChosen(int index) { chosen_ = objects_.Choice(index); }
  // A copy of the chosen object joins the processing list; Refused when
  // the list is full.
  DialogOutcome Accept();

 private:
  TProfileWork work_;
  TMarkChoices objects_;
  int chosen_ = -1;
};

// "Processing Calculate": the chosen objects of each page and the text its
// computation writes into "Output:".
class TProcessingCalculateModel {
 public:
  explicit TProcessingCalculateModel(const TProfileWork& work);

  std::vector<std::string> LineNames() const { return lines_.Names(); }
  std::vector<std::string> CurveNames() const { return curves_.Names(); }
  std::vector<std::string> CircleNames() const { return circles_.Names(); }

  // "Area (lines && profile)": the first and second line; no points.
  int AreaLineA() const { return areaA_; }
  int AreaLineB() const { return areaB_; }
  void SetAreaLineA(int index) { areaA_ = lines_.Choice(index); }
  void SetAreaLineB(int index) { areaB_ = lines_.Choice(index); }
  bool TrianglePoints() const { return trianglePoints_; }
  void SetTrianglePoints(bool on) { trianglePoints_ = on; }

  // "Linearity": the first curve and the first line.
  int LinearityCurve() const { return linearityCurve_; }
  int LinearityLine() const { return linearityLine_; }
  void SetLinearityCurve(int index) { linearityCurve_ = curves_.Choice(index); }
  void SetLinearityLine(int index) { linearityLine_ = lines_.Choice(index); }

  // "Circularity": the first curve and the first circle.
  int CircularityCurve() const { return circularityCurve_; }
  int CircularityCircle() const { return circularityCircle_; }
  void SetCircularityCurve(int index) { circularityCurve_ = curves_.Choice(index); }
  void SetCircularityCircle(int index) { circularityCircle_ = circles_.Choice(index); }

  // The page's result for "Output:", or nothing when its choice is
  // incomplete (two lines must differ).
  std::optional<std::string> Calculate(CalculatePage page);
  // True when the last computation added points to the panel.
  bool PointsAdded() const { return pointsAdded_; }

 private:
  TProfileWork work_;
  TMarkChoices lines_;
  TMarkChoices curves_;
  TMarkChoices circles_;
  int areaA_ = -1;
  int areaB_ = -1;
  bool trianglePoints_ = false;
  int linearityCurve_ = -1;
  int linearityLine_ = -1;
  int circularityCurve_ = -1;
  int circularityCircle_ = -1;
  bool pointsAdded_ = false;
};

// "Processing Get" → "Sphere Center": `place` adds the area point (told
// whether the operator agreed to go on with few circles); the operator is
// told why none was placed, or asked first. True when a point was placed.
bool GetSphereCentre(const std::function<viewer::TSphereCentre(bool continueConfirmed)>& place,
                     OperatorDialogs& dialogs);

}  // namespace viewer_ui
