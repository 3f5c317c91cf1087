/*
 * Turns a profile's object list into the texts the docked tool forms show: column headings, one
 * row of strings per object, per-row notes, flags for hidden columns, and a row-to-object index.
 * It also builds the line-difference tables, a few pixel widths and the popup item states.
 * FormOfKind and KindOfForm map between ListForm and viewer::ObjectKind, and each object function
 * picks its objects by that kind. ObjectRows builds each row to line up with the headings from
 * ObjectFormColumns. Nothing here keeps state; each result comes from the arguments alone.
 */
#include "viewer_ui/tool_form_rules.h"

#include <algorithm>
#include <cmath>

#include "viewer/line_delta.h"
#include "viewer/roughness_points.h"
#include "viewer/value_format.h"
#include "viewer/z_holder.h"

namespace viewer_ui {

// The deviation heading carries the caller's fine unit, e.g. fineUnit "um" gives "S (um)". Points
// and Levels get an empty vector.
std::vector<std::string> ObjectFormColumns(ListForm form, const std::string& fineUnit) {
  const std::string deviation = "S (" + fineUnit + ")";
  switch (form) {
    case ListForm::Lines:
      return {"Name", deviation, "Offset", "Slope", "Angle", "Point(s)"};
    case ListForm::Circles:
      return {"Name", deviation, "Offset", "Z", "Radius", "R corr.", "Point(s)"};
    case ListForm::Roughnesses: {
      std::vector<std::string> columns{"Name", "Ra", "Rq", "Rz", "Units", "Point(s)"};
      columns.insert(columns.end(), kIsoRoughnessColumns.begin(), kIsoRoughnessColumns.end());
      return columns;
    }
    case ListForm::Curves:
      return {"Name", "Point(s)"};
    case ListForm::Points:
    case ListForm::Levels:
      break;
  }
  return {};
}

int ObjectFormRedColumn(ListForm form) { return form == ListForm::Circles ? 4 : -1; }

ListForm FormOfKind(viewer::ObjectKind kind) {
  switch (kind) {
    case viewer::ObjectKind::Line:
      return ListForm::Lines;
    case viewer::ObjectKind::Circle:
      return ListForm::Circles;
    case viewer::ObjectKind::Roughness:
      return ListForm::Roughnesses;
    case viewer::ObjectKind::Curve:
      return ListForm::Curves;
    case viewer::ObjectKind::Base:
      break;
  }
  return ListForm::Points;
}

// Points and Levels map to Base, which the row and index functions below treat as "no object
// rows".
viewer::ObjectKind KindOfForm(ListForm form) {
  switch (form) {
    case ListForm::Lines:
      return viewer::ObjectKind::Line;
    case ListForm::Circles:
      return viewer::ObjectKind::Circle;
    case ListForm::Roughnesses:
      return viewer::ObjectKind::Roughness;
    case ListForm::Curves:
      return viewer::ObjectKind::Curve;
    default:
      return viewer::ObjectKind::Base;
  }
}

// Each row is the object's name followed by the strings from its Values(units), adjusted per kind
// so that cell i sits under heading i of ObjectFormColumns.
std::vector<std::vector<std::string>> ObjectRows(const viewer::TProfileObjectList& objects, ListForm form,
                                                 const viewer::DisplayUnits& units) {
  // Both indices count within Values, before the name is put in front, so value 3 is row column 4:
  // "Angle" for lines and "Radius" for circles.
  constexpr std::size_t kAngleField = 3;
  constexpr std::size_t kRadiusField = 3;
  std::vector<std::vector<std::string>> rows;
  const viewer::ObjectKind kind = KindOfForm(form);
  if (kind == viewer::ObjectKind::Base) return rows;
  for (const viewer::TProfileObject* object : objects.ObjectsOfKinds(viewer::KindBit(kind))) {
    std::vector<std::string> row{object->Name};
    std::vector<std::string> values = object->Values(units);
    if (kind == viewer::ObjectKind::Line && values.size() > kAngleField) {
      const double angle = static_cast<const viewer::TProfileLineObject*>(object)->Angle;
      // Only angles of magnitude above 100 are formatted again with FormatPlain at 7; e.g. -135.2
      // replaces value 3, while 45.0 keeps the text from Values.
      if (std::fabs(angle) > 100) values[kAngleField] = viewer::FormatPlain(7, angle);
    }
    if (kind == viewer::ObjectKind::Circle && values.size() > kRadiusField) {
      const auto* circle = static_cast<const viewer::TProfileCircleObject*>(object);
      // Inserting at value 4 puts the corrected radius right after the radius, under "R corr.",
      // and moves "Point(s)" one place right. The size check skips objects whose Values is too
      // short.
      values.insert(values.begin() + kRadiusField + 1, viewer::FormatValue(6, circle->CorrectedRadius(), units));
    }
    row.insert(row.end(), values.begin(), values.end());
    if (kind == viewer::ObjectKind::Roughness) {
      // The standard figures end with their cut-off; the form leads with it.
      std::vector<std::string> iso =
          viewer::IsoRoughnessValues(static_cast<const viewer::TProfileRoughnessObject*>(object)->Iso, units);
      // Rotating by one from the reverse end moves the last element to the front, e.g. {a, b, c,
      // d} becomes {d, a, b, c}.
      std::rotate(iso.rbegin(), iso.rbegin() + 1, iso.rend());
      row.insert(row.end(), iso.begin(), iso.end());
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<std::string> ObjectRowNotes(const viewer::TProfileObjectList& objects, ListForm form) {
  std::vector<std::string> notes;
  if (form != ListForm::Roughnesses) return notes;
  for (const viewer::TProfileObject* object : objects.ObjectsOfKinds(viewer::kRoughnessKinds)) {
    const viewer::TRoughnessResult& iso = static_cast<const viewer::TProfileRoughnessObject*>(object)->Iso;
    notes.push_back(iso.Values ? iso.Values->Note : iso.Refusal);
  }
  return notes;
}

// There is one flag per heading, all false except the circles' "R corr." column. That column is
// hidden when no row shows a corrected radius that differs from the plain one. With no rows,
// all_of is true and the column is hidden; rows too short to hold it count as matching.
std::vector<bool> HiddenObjectColumns(ListForm form, const std::vector<std::vector<std::string>>& rows) {
  constexpr std::size_t kRadiusColumn = 4;
  constexpr std::size_t kCorrectedColumn = 5;
  std::vector<bool> hidden(ObjectFormColumns(form, "").size(), false);
  if (form == ListForm::Circles) {
    hidden[kCorrectedColumn] = std::all_of(rows.begin(), rows.end(), [](const std::vector<std::string>& row) {
      return row.size() <= kCorrectedColumn || row[kRadiusColumn] == row[kCorrectedColumn];
    });
  }
  return hidden;
}

// Scans the list in order for the row-th object whose Kind() equals the form's kind; e.g. with
// kinds Line, Circle, Line, row 1 of Lines gives index 2. A negative row, a row past the last
// match, and the Points and Levels forms all give nullopt.
std::optional<std::size_t> ObjectIndexOfRow(const viewer::TProfileObjectList& objects, ListForm form, int row) {
  const viewer::ObjectKind kind = KindOfForm(form);
  if (kind == viewer::ObjectKind::Base || row < 0) return std::nullopt;
  int seen = 0;
  for (std::size_t index = 0; index < objects.Count(); ++index) {
    if (objects.At(index).Kind() != kind) continue;
    if (seen++ == row) return index;
  }
  return std::nullopt;
}

std::vector<TDeltaLine> DeltaLinesOf(const viewer::TProfileObjectList& objects) {
  std::vector<TDeltaLine> lines;
  for (const viewer::TProfileObject* object : objects.ObjectsOfKinds(viewer::kLineKinds)) {
    const auto* line = static_cast<const viewer::TProfileLineObject*>(object);
    lines.push_back({line->Name, line->Angle, line->Slope});
  }
  return lines;
}

// Past 7 rows every value is 17 px narrower, e.g. Lines with 8 rows gets 44 instead of 61. A value
// outside the enum also gets 61.
int NameColumnWidthPx(ListForm form, int rowCount) {
  constexpr int kRowsWithoutScrollBar = 7;
  const bool scrolls = rowCount > kRowsWithoutScrollBar;
  switch (form) {
    case ListForm::Points:
      return scrolls ? 66 : 83;
    case ListForm::Lines:
      return scrolls ? 44 : 61;
    case ListForm::Circles:
    case ListForm::Roughnesses:
    case ListForm::Curves:
      return scrolls ? 46 : 63;
    case ListForm::Levels:
      return scrolls ? 132 : 149;
  }
  return 61;
}

int DeltaHeaderWidthPx(int nameCount) { return nameCount > 5 ? 36 : 52; }

TPopupItemState PopupState(PopupSet set, PopupItem item, bool gridShown) {
  TPopupItemState state;
  switch (item) {
    case PopupItem::Add:
    case PopupItem::Properties:
      state.Shown = set != PopupSet::AreaMarks;
      break;
    case PopupItem::Delete:
    case PopupItem::Clear:
      state.Shown = true;
      break;
    case PopupItem::Export:
      state.Shown = set == PopupSet::Objects;
      state.Tooltip = kExportLaterTip;
      return state;
  }
  // Shown items are enabled only for Add or when the grid is shown; e.g. Delete with gridShown
  // false stays visible but disabled. Export returned above, so its Enabled is whatever
  // TPopupItemState starts with.
  state.Enabled = state.Shown && (item == PopupItem::Add || gridShown);
  return state;
}

std::string AbscissaLetter(int direction) { return direction == viewer::kFree ? "L" : "X"; }

}  // namespace viewer_ui

namespace viewer_ui {

// Builds an n-by-n table in which cell [r][j] holds the difference of line j against line r for
// the page's kind. The diagonal cells stay empty strings.
TDeltaTable LinesDeltaTable(const std::vector<TDeltaLine>& lines, LinesDeltaPage page, bool sexagesimal) {
  TDeltaTable table;
  const auto kind = page == LinesDeltaPage::Angle ? viewer::LineDeltaKind::Angle : viewer::LineDeltaKind::Slope;
  table.Corner = viewer::LineDeltaCorner(kind);
  for (const TDeltaLine& line : lines) table.Names.push_back(line.Name);
  table.Cells.resize(lines.size(), std::vector<std::string>(lines.size()));
  for (std::size_t r = 0; r < lines.size(); ++r) {
    for (std::size_t j = 0; j < lines.size(); ++j) {
      if (r == j) continue;
      // The column line's angle and slope go first and the row line's second, the same (j, r)
      // order in which FillDeltaGrid asks cellText.
      const double delta =
          viewer::LineDelta(lines[j].AngleDeg, lines[j].Slope, lines[r].AngleDeg, lines[r].Slope, kind);
      table.Cells[r][j] = viewer::LineDeltaText(delta, kind, sexagesimal);
    }
  }
  return table;
}

}  // namespace viewer_ui
