/*
 * Backs the add-object dialog with a model that needs no widgets: it builds lists of curves, lines
 * and points from the work's marks, keeps the chosen indexes, and turns the accepted page into one
 * call of the profile construction code. Each choice is an index into a TMarkChoices list and is
 * mapped back to a mark by id only at the moment of use, so a mark that has gone since just yields
 * no action. CalculateArea writes areaText_, which EffectiveRadius later parses, so that text
 * links those two steps. Every action reports back as a DialogOutcome: empty when there is nothing
 * to do, Refused with a message, or Done.
 */
#include "viewer_ui/add_object_rules.h"

#include <charconv>
#include <cmath>

#include "viewer/profile_constructions.h"
#include "viewer/profile_processing.h"

namespace viewer_ui {

const char* AddObjectPageTopic(AddObjectPage page) {
  switch (page) {
    case AddObjectPage::Join:
      return "Add_Object_Dialog_Join";
    case AddObjectPage::EffectiveRadius:
      return "Add_Object_Dialog_Effective_Radius";
    case AddObjectPage::LineThroughPoints:
      return "Add_Object_Line_Through_Points";
  }
  // Reached only for a value outside the three listed pages; the Join topic serves as the
  // fallback.
  return "Add_Object_Dialog_Join";
}

// Trims spaces and tabs at both ends, then requires from_chars to consume the rest exactly: " 2.5"
// with a trailing tab gives 2.5, while "2.5 m", an empty or blank text, zero, negatives and
// non-finite values such as "inf" give nullopt.
std::optional<double> ParseArea(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return std::nullopt;
  // find_last_not_of cannot fail here because a non-blank character was already found, so the kept
  // length is at least one.
  text = text.substr(first, text.find_last_not_of(" \t") - first + 1);
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (!std::isfinite(value) || value <= 0) return std::nullopt;
  return value;
}

namespace {

// Returns the line behind a list index, or null for a negative index, an id no longer in the list,
// or a mark that is not a Line.
const viewer::TProfileLineObject* LineOf(const viewer::TProfileObjectList& objects, const TMarkChoices& lines,
                                         int index) {
  const viewer::TProfileObject* object = index >= 0 ? objects.FindById(lines.IdAt(index)) : nullptr;
  if (object == nullptr || object->Kind() != viewer::ObjectKind::Line) return nullptr;
  return static_cast<const viewer::TProfileLineObject*>(object);
}

// A null object means the construction declined, and its refusal text is passed on for the
// operator.
DialogOutcome Made(const viewer::TObjectResult& result) {
  if (result.Object == nullptr) return {DialogOutcome::Kind::Refused, result.Refusal};
  return {DialogOutcome::Kind::Done, {}};
}

}  // namespace

// checked_ gets one false flag per curve choice, so Join and the check accessors can index it with
// the same index as curves_.
TAddObjectModel::TAddObjectModel(const TProfileWork& work)
    : work_(work),
      curves_(ObjectChoices(work.Marks->Objects(), viewer::kCurveKinds)),
      lines_(ObjectChoices(work.Marks->Objects(), viewer::kLineKinds)),
      points_(PointChoices(work.Marks->Points())),
      checked_(static_cast<std::size_t>(curves_.Count()), false),
      lineA_(lines_.Initial(0)),
      lineB_(lines_.Initial(1)),
      pointA_(points_.Initial(0)),
      pointB_(points_.Initial(1)) {}

// An index that curves_.Choice rejects reads as unchecked instead of indexing checked_.
bool TAddObjectModel::CurveChecked(int index) const {
  return curves_.Choice(index) >= 0 && checked_[static_cast<std::size_t>(index)];
}

void TAddObjectModel::SetCurveChecked(int index, bool checked) {
  if (curves_.Choice(index) >= 0) checked_[static_cast<std::size_t>(index)] = checked;
}

// Indexes outside kFinalObjectNames are ignored and the previous choice stays.
void TAddObjectModel::SetFinalObject(int index) {
  if (index >= 0 && index < static_cast<int>(std::size(kFinalObjectNames))) finalObject_ = index;
}

std::string TAddObjectModel::AreaUnit() const { return work_.Units.LengthUnit + "²"; }

void TAddObjectModel::SetRadiusType(int index) {
  if (index >= 0 && index < static_cast<int>(std::size(kRadiusTypeNames))) radiusType_ = index;
}

DialogOutcome TAddObjectModel::CalculateArea() {
  // Both lines must be chosen and differ, and a holder must be present; otherwise the empty
  // outcome means nothing happened.
  if (work_.Holder == nullptr || lineA_ < 0 || lineB_ < 0 || lineA_ == lineB_) return {};
  const viewer::TProfileObjectList& objects = work_.Marks->Objects();
  const viewer::TProfileLineObject* a = LineOf(objects, lines_, lineA_);
  const viewer::TProfileLineObject* b = LineOf(objects, lines_, lineB_);
  if (a == nullptr || b == nullptr) return {};
  const viewer::TAreaBetween area =
      viewer::AreaBetweenLines(*a, *b, *work_.Holder, work_.Direction, nullptr);
  // A failed area leaves areaText_ as it was and reports the message for the returned code.
  if (area.Code != viewer::AreaCode::Done) return {DialogOutcome::Kind::Refused, viewer::AreaErrorMessage(area.Code)};
  // The area is shown in the display unit squared: the factor applies twice.
  areaText_ = FormatValue(6, area.AreaMm2 * work_.Units.Factor, work_.Units);
  return {DialogOutcome::Kind::Done, {}};
}

DialogOutcome TAddObjectModel::Accept(AddObjectPage page) {
  if (work_.Holder == nullptr) return {};
  switch (page) {
    case AddObjectPage::Join:
      return Join();
    case AddObjectPage::EffectiveRadius:
      return EffectiveRadius();
    case AddObjectPage::LineThroughPoints:
      return LineThroughPoints();
  }
  return {};
}

DialogOutcome TAddObjectModel::Join() {
  std::vector<const viewer::TProfileObject*> joined;
  for (int i = 0; i < curves_.Count(); ++i) {
    if (!checked_[static_cast<std::size_t>(i)]) continue;
    // A curve that is checked but no longer found by id is left out rather than refusing the whole
    // join.
    if (const viewer::TProfileObject* curve = work_.Marks->Objects().FindById(curves_.IdAt(i))) joined.push_back(curve);
  }
  // With nothing checked, the empty outcome returns and no join is attempted.
  if (joined.empty()) return {};
  // The final-object index is shifted by one to form the kind: index 0 gives the ObjectKind with
  // value 1.
  const auto kind = static_cast<viewer::ObjectKind>(finalObject_ + 1);
  return Made(viewer::JoinCurves(PanelOf(work_), deleteCurves_, kind, joined));
}

DialogOutcome TAddObjectModel::EffectiveRadius() {
  if (lineA_ < 0 || lineB_ < 0 || lineA_ == lineB_) return {};
  const viewer::TProfileObjectList& objects = work_.Marks->Objects();
  const viewer::TProfileLineObject* a = LineOf(objects, lines_, lineA_);
  const viewer::TProfileLineObject* b = LineOf(objects, lines_, lineB_);
  if (a == nullptr || b == nullptr) return {};
  // The area is read back from the text, so either an operator edit or an earlier CalculateArea
  // feeds the radius.
  const std::optional<double> area = ParseArea(areaText_);
  if (!area) return {DialogOutcome::Kind::Refused, "The area must be a number greater than 0."};
  const double factor = work_.Units.Factor;
  // Radius type 0 means Convex; every other index means Concave.
  const auto type = radiusType_ == 0 ? viewer::EffectiveRadiusType::Convex : viewer::EffectiveRadiusType::Concave;
  // Dividing by the factor squared turns the entered area back from the display unit squared: with
  // a factor of 2, an entered area of 8 passes on as 2.
  return Made(viewer::EffectiveRadiusCircle(PanelOf(work_), type, *area / (factor * factor), *b, *a));
}

DialogOutcome TAddObjectModel::LineThroughPoints() {
  if (pointA_ < 0 || pointB_ < 0 || pointA_ == pointB_) return {};
  const viewer::TPointExList& points = work_.Marks->Points();
  const viewer::TPointEx* a = points.FindById(points_.IdAt(pointA_));
  const viewer::TPointEx* b = points.FindById(points_.IdAt(pointB_));
  if (a == nullptr || b == nullptr) return {};
  // Copies: the line's making may add to the point list they live in.
  const viewer::TPointEx pointA = *a;
  const viewer::TPointEx pointB = *b;
  return Made(viewer::LineThroughPoints(PanelOf(work_), pointB, pointA));
}

}  // namespace viewer_ui
