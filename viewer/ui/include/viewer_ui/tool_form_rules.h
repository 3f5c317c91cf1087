#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "viewer/profile_objects.h"
#include "viewer/value_format.h"

namespace viewer_ui {

// The docked forms that list marks or objects, one row each.
enum class ListForm { Points, Lines, Circles, Roughnesses, Curves, Levels };

// The object form of a kind and back; Base has none (Points stands in).
ListForm FormOfKind(viewer::ObjectKind kind);
viewer::ObjectKind KindOfForm(ListForm form);

// The column headers of an object form; "S (%s)" carries the fine unit.
// The circle's fitted radius is followed by the radius the job's radius
// factor corrects, so the drawn arc and the calibrated figure both show.
// The roughness form ends with the standard profile parameters
// (kIsoRoughnessColumns), led by the cut-off they were filtered with.
std::vector<std::string> ObjectFormColumns(ListForm form, const std::string& fineUnit);
inline constexpr std::array<const char*, 9> kIsoRoughnessColumns = {"λc", "ISO Ra", "ISO Rq", "ISO Rz", "Rp",
                                                                    "Rv", "Rt", "Rsk", "Rku"};
// The column drawn in red (the circle's radius), or -1.
int ObjectFormRedColumn(ListForm form);
// One row per object of the form's kind, in list order: the name, then the
// object's value line; a line's angle above 100° keeps one more digit; a
// roughness object's standard figures follow its own ("-" while it has
// none).
std::vector<std::vector<std::string>> ObjectRows(const viewer::TProfileObjectList& objects, ListForm form,
                                                 const viewer::DisplayUnits& units);
// Per row of the form, what its figures need said: why a roughness object's
// standard figures are unfiltered or missing; empty otherwise, and no
// notes at all for the other forms.
std::vector<std::string> ObjectRowNotes(const viewer::TProfileObjectList& objects, ListForm form);
// Which columns of an object form stay out of sight: the corrected radius
// while it equals the fitted one in every row (a radius factor of 1).
std::vector<bool> HiddenObjectColumns(ListForm form, const std::vector<std::vector<std::string>>& rows);
// The index in the list of the form's row `row`; none outside the rows.
std::optional<std::size_t> ObjectIndexOfRow(const viewer::TProfileObjectList& objects, ListForm form, int row);

// Column 0 of a list form in pixels: narrower once more than seven rows
// need the vertical scroll bar beside them.
int NameColumnWidthPx(ListForm form, int rowCount);
// The header column of a delta grid: narrower beyond five names, for the
// same reason.
int DeltaHeaderWidthPx(int nameCount);

// What a list form's popup can offer.
enum class PopupItem { Add, Delete, Clear, Export, Properties };

struct TPopupItemState {
  bool Shown = false;
  bool Enabled = false;
  std::string Tooltip;  // why a shown item is disabled for good
};

// Which items a form's popup has: objects offer all five, the points of a
// profile all but "&Export...", the area's points and the levels only
// "&Delete" and "&Clear".
enum class PopupSet { Objects, ProfilePoints, AreaMarks };

// "&Add..." works with an empty list; the items acting on rows only while
// the grid (some row) is shown. Objects are not exported yet, so
// "&Export..." stays disabled and says why.
TPopupItemState PopupState(PopupSet set, PopupItem item, bool gridShown);

inline constexpr const char* kExportLaterTip = "Exporting an object comes with a later version of the viewer.";

// The name of the abscissa in read-outs, the points' column and the first
// delta page: "L" along a free line across the map, else "X".
std::string AbscissaLetter(int direction);

}  // namespace viewer_ui

namespace viewer_ui {

// "Line(s) Delta": the pages under its grid.
enum class LinesDeltaPage { Angle = 0, Slope = 1 };

// A line object as the delta grid compares it.
struct TDeltaLine {
  std::string Name;
  double AngleDeg = 0;
  double Slope = 0;
};

// The line objects (roughness lines are not lines here) for the delta grid.
std::vector<TDeltaLine> DeltaLinesOf(const viewer::TProfileObjectList& objects);

// A square grid of differences: Cells[r][j] = item j minus item r, empty
// on the diagonal.
struct TDeltaTable {
  std::string Corner;
  std::vector<std::string> Names;
  std::vector<std::vector<std::string>> Cells;
};

// The angle page has "°" in its corner; "Sexagesimal" writes its angles in
// degrees, minutes and seconds and means nothing on the slope page.
TDeltaTable LinesDeltaTable(const std::vector<TDeltaLine>& lines, LinesDeltaPage page, bool sexagesimal);

// The grid compares lines once there are two.
inline bool LinesDeltaShown(std::size_t lineCount) { return lineCount >= 2; }

}  // namespace viewer_ui
