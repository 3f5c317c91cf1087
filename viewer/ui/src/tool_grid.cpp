/*
 * Helpers for the tool forms' QTableWidget grids: read-only right-aligned cells, a compact
 * small-type setup, columns fitted to their texts, and a filler for square difference tables.
 * FillDeltaGrid builds its cells with FixedItem and ends with FitColumns, and the fixed resize
 * modes set by MakeCompact keep those widths as set.
 */
#include "tool_grid.h"

#include <QHeaderView>
#include <QTableWidget>
#include <algorithm>

namespace viewer_ui::tool_grid {

namespace {
// The tool column beside the chart is narrow: the grids read in a smaller
// type than the dialogs.
constexpr double kSmallFontScale = 0.85;
}  // namespace

QTableWidgetItem* FixedItem(const QString& text, bool selectable) {
  auto* item = new QTableWidgetItem(text);
  item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // Leaving out Qt::ItemIsEditable makes the cell read-only; an unselectable cell keeps only
  // ItemIsEnabled.
  item->setFlags(selectable ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::ItemIsEnabled);
  return item;
}

void MakeCompact(QTableWidget* grid) {
  QFont small = grid->font();
  // E.g. a 10 pt grid font becomes 8.5 pt.
  small.setPointSizeF(small.pointSizeF() * kSmallFontScale);
  grid->setFont(small);
  grid->horizontalHeader()->setFont(small);
  grid->horizontalHeader()->setMinimumSectionSize(12);
  grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // This is measured after setFont, so each row is the small type's height plus 6 px.
  grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
  grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
}

void FitColumns(QTableWidget* grid, int firstColumnPx) {
  constexpr int kRoomPx = 8;
  QFont bold = grid->font();
  bold.setBold(true);
  const QFontMetrics boldMetrics(bold);
  for (int column = 0; column < grid->columnCount(); ++column) {
    int widest = 0;
    if (const QTableWidgetItem* header = grid->horizontalHeaderItem(column)) {
      // Headings are measured in bold so a bold heading is not clipped; cells are measured in
      // their own item font.
      widest = boldMetrics.horizontalAdvance(header->text());
    }
    for (int row = 0; row < grid->rowCount(); ++row) {
      if (const QTableWidgetItem* item = grid->item(row, column)) {
        widest = std::max(widest, QFontMetrics(item->font()).horizontalAdvance(item->text()));
      }
    }
    const int width = widest + kRoomPx;
    // E.g. a widest text of 40 px gives 48; column 0 with firstColumnPx 52 gets 52.
    grid->setColumnWidth(column, column == 0 ? std::max(width, firstColumnPx) : width);
  }
}

void FillDeltaGrid(QTableWidget* grid, const QString& corner, const std::vector<QString>& names,
                   const std::function<QString(int j, int r)>& cellText, const QColor& foreground, int headerPx) {
  const int n = static_cast<int>(names.size());
  // clearContents drops the old items but keeps the counts, which are then set to n + 1 for the
  // heading row and column. With no names only the corner cell remains.
  grid->clearContents();
  grid->setRowCount(n + 1);
  grid->setColumnCount(n + 1);
  const QBrush headerBrush(grid->palette().color(QPalette::Button));
  const auto header = [&](int row, int column, const QString& text) {
    QTableWidgetItem* item = FixedItem(text, false);
    item->setTextAlignment(Qt::AlignCenter);
    item->setBackground(headerBrush);
    QFont boldFont = item->font();
    boldFont.setBold(true);
    item->setFont(boldFont);
    grid->setItem(row, column, item);
  };
  header(0, 0, corner);
  for (int i = 0; i < n; ++i) {
    header(0, i + 1, names[static_cast<std::size_t>(i)]);
    header(i + 1, 0, names[static_cast<std::size_t>(i)]);
  }
  for (int r = 0; r < n; ++r) {
    for (int j = 0; j < n; ++j) {
      QTableWidgetItem* item;
      if (r == j) {
        item = FixedItem(QString(), false);
        // A diagonal cell compares a name with itself, so it is left empty and hatched grey.
        item->setBackground(QBrush(QColor(192, 192, 192), Qt::DiagCrossPattern));
      } else {
        item = FixedItem(cellText(j, r), false);
        // An invalid colour, such as a default QColor, keeps the item's default text colour.
        if (foreground.isValid()) item->setForeground(foreground);
      }
      grid->setItem(r + 1, j + 1, item);
    }
  }
  FitColumns(grid, headerPx);
}

}  // namespace viewer_ui::tool_grid
