/*
 * Holds the rules behind the Processing dialogs, free of widgets: the help topic for each
 * Calculate page, the sentences that report results, and the models that turn list indexes into
 * profile objects and run the viewer's processing calls. Each model builds its choice lists once
 * from the work's objects. It resolves an index back to an object by id each time it is used, so
 * an object removed in between is found missing. GetSphereCentre runs a two-step placement and
 * asks the operator before a confirmed second try.
 */
#include "viewer_ui/processing_rules.h"

namespace viewer_ui {

namespace {

// A negative index means nothing is chosen; an id with no object, or an object of another kind,
// also gives null, so the callers' static_casts below only receive the kind they asked for.
const viewer::TProfileObject* ObjectOf(const viewer::TProfileObjectList& objects, const TMarkChoices& choices,
                                       int index, viewer::ObjectKind kind) {
  const viewer::TProfileObject* object = index >= 0 ? objects.FindById(choices.IdAt(index)) : nullptr;
  return object != nullptr && object->Kind() == kind ? object : nullptr;
}

// An area is shown in the display unit squared: the factor applies twice.
std::string AreaValue(double areaMm2, const DisplayUnits& units) {
  return FormatValue(6, areaMm2 * units.Factor, units);
}

}  // namespace

// Maps each Calculate tab to its help topic; the return after the switch sends a value outside the
// enum to the Area topic.
const char* CalculatePageTopic(CalculatePage page) {
  switch (page) {
    case CalculatePage::Area:
      return "Processing_Calculate_Dialog_Area";
    case CalculatePage::Linearity:
      return "Processing_Calculate_Linearity";
    case CalculatePage::Circularity:
      return "Processing_Calculate_Circularity";
  }
  return "Processing_Calculate_Dialog_Area";
}

std::string AreaOutputText(double areaMm2, const DisplayUnits& units) {
  // The unit is written with a superscript two after the length unit, such as mm².
  return "The area bounded by Line A, Line B and a Profile is: " + AreaValue(areaMm2, units) + " " + units.LengthUnit +
         "²";
}

std::string LinearityOutputText(double totalMm, double upMm, double downMm, const DisplayUnits& units) {
  // Total, up and down all pass through FormatValueUnit, so all three share the display unit.
  return "Linearity of a Curve based on Line is: " + FormatValueUnit(6, totalMm, units) +
         " (Up: " + FormatValueUnit(6, upMm, units) + ", Down: " + FormatValueUnit(6, downMm, units) + ")";
}

std::string CircularityOutputText(double totalMm, double inMm, double outMm, const DisplayUnits& units) {
  return "Circularity of a Curve based on Circle is: " + FormatValueUnit(6, totalMm, units) +
         " (In: " + FormatValueUnit(6, inMm, units) + ", Out: " + FormatValueUnit(6, outMm, units) + ")";
}

TProcessingAddModel::TProcessingAddModel(const TProfileWork& work)
    : work_(work), objects_(ObjectChoices(work.Marks->Objects(), viewer::kShapeKinds)), chosen_(objects_.Initial(0)) {}

DialogOutcome TProcessingAddModel::Accept() {
  const viewer::TProfileObject* object =
      chosen_ >= 0 ? work_.Marks->Objects().FindById(objects_.IdAt(chosen_)) : nullptr;
  // No choice, a vanished object or no processing to add to returns a default-built outcome.
  if (object == nullptr || work_.Processing == nullptr) return {};
  const viewer::TObjectResult added = work_.Processing->Add(*object);
  // A null object in the result means the processing refused it, and its refusal text goes back to
  // the dialog.
  if (added.Object == nullptr) return {DialogOutcome::Kind::Refused, added.Refusal};
  return {DialogOutcome::Kind::Done, {}};
}

TProcessingCalculateModel::TProcessingCalculateModel(const TProfileWork& work)
    : work_(work),
      lines_(ObjectChoices(work.Marks->Objects(), viewer::kLineKinds)),
      curves_(ObjectChoices(work.Marks->Objects(), viewer::kCurveKinds)),
      circles_(ObjectChoices(work.Marks->Objects(), viewer::kCircleKinds)),
      areaA_(lines_.Initial(0)),
      areaB_(lines_.Initial(1)),
      linearityCurve_(curves_.Initial(0)),
      linearityLine_(lines_.Initial(0)),
      circularityCurve_(curves_.Initial(0)),
      circularityCircle_(circles_.Initial(0)) {}

std::optional<std::string> TProcessingCalculateModel::Calculate(CalculatePage page) {
  // Reset on each run, so a Linearity or Circularity run never reports points left over from an
  // earlier Area run.
  pointsAdded_ = false;
  const viewer::TProfileObjectList& objects = work_.Marks->Objects();
  using viewer::ObjectKind;
  switch (page) {
    case CalculatePage::Area: {
      // The same line twice bounds no area, and without a holder there is no profile, so both give
      // no result rather than an error text.
      if (areaA_ == areaB_ || work_.Holder == nullptr) return std::nullopt;
      const auto* a =
          static_cast<const viewer::TProfileLineObject*>(ObjectOf(objects, lines_, areaA_, ObjectKind::Line));
      const auto* b =
          static_cast<const viewer::TProfileLineObject*>(ObjectOf(objects, lines_, areaB_, ObjectKind::Line));
      if (a == nullptr || b == nullptr) return std::nullopt;
      viewer::TPointExList& points = work_.Marks->Points();
      // AreaBetweenLines adds triangle points only when handed the list, so the count before and
      // after tells whether it added any.
      const std::size_t before = points.Count();
      const viewer::TAreaBetween area = viewer::AreaBetweenLines(
          *a, *b, *work_.Holder, work_.Direction, trianglePoints_ ? &points : nullptr);
      // Recorded before the error check, so points added by a run that then fails are still
      // reported.
      pointsAdded_ = points.Count() != before;
      // Any code other than Done becomes its error message, which the dialog shows in the output
      // box like a result.
      if (area.Code != viewer::AreaCode::Done) return viewer::AreaErrorMessage(area.Code);
      return AreaOutputText(area.AreaMm2, work_.Units);
    }
    case CalculatePage::Linearity: {
      const viewer::TProfileObject* curve = ObjectOf(objects, curves_, linearityCurve_, ObjectKind::Curve);
      const auto* line =
          static_cast<const viewer::TProfileLineObject*>(ObjectOf(objects, lines_, linearityLine_, ObjectKind::Line));
      if (curve == nullptr || line == nullptr) return std::nullopt;
      const viewer::TLinearity linearity = viewer::Linearity(*curve, *line);
      // A non-empty refusal is shown instead of the result.
      if (!linearity.Refusal.empty()) return linearity.Refusal;
      return LinearityOutputText(linearity.Total, linearity.Up, linearity.Down, work_.Units);
    }
    case CalculatePage::Circularity: {
      const viewer::TProfileObject* curve = ObjectOf(objects, curves_, circularityCurve_, ObjectKind::Curve);
      const auto* circle = static_cast<const viewer::TProfileCircleObject*>(
          ObjectOf(objects, circles_, circularityCircle_, ObjectKind::Circle));
      if (curve == nullptr || circle == nullptr) return std::nullopt;
      const viewer::TCircularity circularity = viewer::Circularity(*curve, *circle);
      if (!circularity.Refusal.empty()) return circularity.Refusal;
      return CircularityOutputText(circularity.Total, circularity.In, circularity.Out, work_.Units);
    }
  }
  // Reached only for a page value outside the enum.
  return std::nullopt;
}

bool GetSphereCentre(const std::function<viewer::TSphereCentre(bool continueConfirmed)>& place,
                     OperatorDialogs& dialogs) {
  // The first call is unconfirmed; only AskToContinue leads to a question and a second, confirmed
  // call.
  viewer::TSphereCentre centre = place(false);
  if (centre.Outcome == viewer::SphereCentreOutcome::AskToContinue) {
    // Answering no stops before any second placement and returns false.
    if (!dialogs.WarningYesNo(QString::fromStdString(centre.Message))) return false;
    centre = place(true);
  }
  switch (centre.Outcome) {
    case viewer::SphereCentreOutcome::Added:
      return true;
    case viewer::SphereCentreOutcome::NotEnoughCircles:
    case viewer::SphereCentreOutcome::OutsideMap:
      dialogs.Information(QString::fromStdString(centre.Message));
      return false;
    // AskToContinue here means the confirmed call asked again; it and ListFull end with false and
    // no message.
    case viewer::SphereCentreOutcome::AskToContinue:
    case viewer::SphereCentreOutcome::ListFull:
      return false;
  }
  return false;
}

}  // namespace viewer_ui
