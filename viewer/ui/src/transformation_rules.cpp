/*
 * Holds the transformation dialog's selections as indices into the given points and lines, and
 * turns them into a Move or Rotate on a profile session. The move lists offer the points plus a
 * trailing "Home", and the line lists the lines plus a trailing "Base"; the rotate-point list has
 * the points alone. Accept reads an index past the real entries as no anchor or no slope.
 */
#include "viewer_ui/transformation_rules.h"

#include <optional>

namespace viewer_ui {

const char* TransformPageTopic(TransformPage page) {
  return page == TransformPage::Move ? "Transformation_Dialog_Move" : "Transformation_Dialog_Rotate";
}

TTransformationModel::TTransformationModel(viewer::TProfile& profile, TransformChoices choices)
    : choices_(std::move(choices)), session_(profile) {
  // The extra entry is for "Home" and "Base". So with no points the move lists still hold one
  // name, while the rotate-point list is empty and starts at -1.
  const std::size_t movePoints = choices_.Points.size() + 1;
  const std::size_t lines = choices_.Lines.size() + 1;
  moveA_ = Initial(0, movePoints);
  moveB_ = Initial(1, movePoints);
  rotatePoint_ = Initial(0, choices_.Points.size());
  lineA_ = Initial(0, lines);
  lineB_ = Initial(1, lines);
}

int TTransformationModel::InRange(int index, std::size_t count) {
  return index >= 0 && static_cast<std::size_t>(index) < count ? index : -1;
}

// Gives `place` if the list has it, else the last entry, and -1 for an empty list. E.g. moveB_
// with only "Home" gets 0, the same entry as moveA_.
int TTransformationModel::Initial(int place, std::size_t count) {
  if (count == 0) return -1;
  return static_cast<std::size_t>(place) < count ? place : static_cast<int>(count) - 1;
}

std::vector<std::string> TTransformationModel::RotatePointNames() const {
  std::vector<std::string> names;
  for (const TransformPoint& point : choices_.Points) names.push_back(point.Name);
  return names;
}

std::vector<std::string> TTransformationModel::MovePointNames() const {
  std::vector<std::string> names = RotatePointNames();
  names.emplace_back("Home");
  return names;
}

std::vector<std::string> TTransformationModel::LineNames() const {
  std::vector<std::string> names;
  for (const TransformLine& line : choices_.Lines) names.push_back(line.Name);
  names.emplace_back("Base");
  return names;
}

TTransformationModel::OkResult TTransformationModel::Accept(TransformPage page) {
  // Maps the session's bool result to Changed or Unchanged.
  const auto changed = [](bool done) { return done ? OkResult::Changed : OkResult::Unchanged; };
  if (page == TransformPage::Move) {
    // Any -1 selection refuses without touching the session.
    if (moveA_ < 0 || moveB_ < 0 || method_ < 0) return OkResult::Refused;
    // The entry after the points is "Home": no anchor.
    const auto anchor = [this](int index) -> std::optional<viewer::TProfileAnchor> {
      if (static_cast<std::size_t>(index) >= choices_.Points.size()) return std::nullopt;
      const TransformPoint& point = choices_.Points[static_cast<std::size_t>(index)];
      return viewer::TProfileAnchor{point.Abscissa, point.Height};
    };
    return changed(session_.Move(kMoveMethods[method_], anchor(moveA_), anchor(moveB_)));
  }
  if (rotatePoint_ < 0 || lineA_ < 0 || lineB_ < 0) return OkResult::Refused;
  const TransformPoint& centre = choices_.Points[static_cast<std::size_t>(rotatePoint_)];
  const auto slope = [this](int index) -> std::optional<double> {
    // An index past the lines is "Base" and is passed as no slope.
    if (static_cast<std::size_t>(index) >= choices_.Lines.size()) return std::nullopt;
    return choices_.Lines[static_cast<std::size_t>(index)].Slope;
  };
  return changed(session_.Rotate({centre.Abscissa, centre.Height}, slope(lineA_), slope(lineB_)));
}

}  // namespace viewer_ui
