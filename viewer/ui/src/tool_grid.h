#pragma once

#include <QColor>
#include <QString>
#include <functional>
#include <vector>

class QTableWidget;
class QTableWidgetItem;

// Cells and widths shared by the docked tool forms' grids.
namespace viewer_ui::tool_grid {

inline const QColor kHeightColor(200, 0, 0);
inline const QColor kSnrColor(0, 0, 200);

// A right-aligned cell that cannot be edited; selectable or not.
QTableWidgetItem* FixedItem(const QString& text, bool selectable);

// Six values side by side fit the tool column of the station's 800 x 600
// screen only with tight cells in a smaller type: the texts still get their
// whole width.
void MakeCompact(QTableWidget* grid);

// Each column as wide as its widest text (header included) and a little
// room; column 0 at least `firstColumnPx`.
void FitColumns(QTableWidget* grid, int firstColumnPx = 0);

// A square grid of differences: `corner` top left, the names along row 0
// and column 0, cell (column j, row r) = cellText(j, r) in `foreground`,
// the diagonal hatched. Column 0 at least `headerPx` wide.
void FillDeltaGrid(QTableWidget* grid, const QString& corner, const std::vector<QString>& names,
                   const std::function<QString(int j, int r)>& cellText, const QColor& foreground, int headerPx);

}  // namespace viewer_ui::tool_grid
