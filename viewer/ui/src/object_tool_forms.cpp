/*
 * Builds the tool windows that list profile objects and the table of deltas between lines.
 * TObjectToolForm hands its list form, a fixed empty text and a hint chosen by form to
 * TMarkListForm. It then converts std::string headers, rows and notes to QString before they reach
 * the inherited grid. TLinesDeltaToolForm keeps the last lines given to Refresh and rebuilds its
 * whole grid through Fill whenever the lines, the tab page or the sexagesimal toggle change.
 */
#include "viewer_ui/object_tool_forms.h"

#include <QAction>
#include <QHeaderView>
#include <QTabBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include "tool_grid.h"

namespace viewer_ui {

namespace {

// Shared conversion for every string passed from the viewer model to Qt; fromStdString reads the
// bytes as UTF-8.
QString Text(const std::string& text) { return QString::fromStdString(text); }

// Gives the hint shown under an empty list; any form other than Lines, Circles and Roughnesses
// takes the Curve text through the default branch.
QString HowToMake(ListForm form) {
  switch (form) {
    case ListForm::Lines:
      return QStringLiteral("Choose the Line Object tool and click the two ends on the profile.");
    case ListForm::Circles:
      return QStringLiteral("Choose the Circle Object tool and click the two ends on the profile.");
    case ListForm::Roughnesses:
      return QStringLiteral("Choose the Roughness Object tool and click the two ends on the profile.");
    default:
      return QStringLiteral("Choose the Curve Object tool and click the two ends on the profile.");
  }
}

}  // namespace

// The popup set is always Objects for these forms and the hint follows the form, so forms differ
// only in title, columns and that hint.
TObjectToolForm::TObjectToolForm(ListForm form, const QString& title, const QStringList& columns, QWidget* parent)
    : TMarkListForm(title, columns, form, PopupSet::Objects, QStringLiteral("No objects."), HowToMake(form), parent) {}

// Header i takes columns[i]; a shorter vector leaves the remaining headers as they were, and the
// count is not checked against the grid's columns here.
void TObjectToolForm::SetHeaders(const std::vector<std::string>& columns) {
  for (std::size_t column = 0; column < columns.size(); ++column) {
    SetHeader(static_cast<int>(column), Text(columns[column]));
  }
}

void TObjectToolForm::ShowObjects(const std::vector<std::vector<std::string>>& rows, int redColumn,
                                  const std::vector<bool>& hiddenColumns, const std::vector<std::string>& notes) {
  // Rows are converted and shown first because the hiding, alignment, colour and tooltip steps
  // below work on the items ShowRows creates.
  std::vector<std::vector<QString>> texts;
  for (const std::vector<std::string>& row : rows) {
    std::vector<QString> cells;
    for (const std::string& text : row) cells.push_back(Text(text));
    texts.push_back(std::move(cells));
  }
  ShowRows(texts);
  // A column is hidden only when hiddenColumns has an entry for it that is true; columns past the
  // end of the vector stay shown, so an empty vector shows every column.
  for (int column = 0; column < grid_->columnCount(); ++column) {
    const auto index = static_cast<std::size_t>(column);
    grid_->setColumnHidden(column, index < hiddenColumns.size() && hiddenColumns[index]);
  }
  for (int row = 0; row < grid_->rowCount(); ++row) {
    // The first column is left-aligned, overriding whatever alignment ShowRows gave it.
    grid_->item(row, 0)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // redColumn picks the column drawn in the height colour; an index with no item, such as -1,
    // gives a null item and is skipped.
    if (QTableWidgetItem* item = grid_->item(row, redColumn)) item->setForeground(tool_grid::kHeightColor);
    const auto at = static_cast<std::size_t>(row);
    // notes[i] becomes the tooltip of every cell in row i; rows beyond the notes vector get none,
    // so 3 rows with 2 notes give tooltips to rows 0 and 1 only.
    if (at >= notes.size()) continue;
    for (int column = 0; column < grid_->columnCount(); ++column) {
      if (QTableWidgetItem* item = grid_->item(row, column)) item->setToolTip(Text(notes[at]));
    }
  }
}

// The grid has no headers, no editing and no selection; the sexagesimal action lives in its
// context menu, so right-clicking the grid is the only way to toggle it.
TLinesDeltaToolForm::TLinesDeltaToolForm(QWidget* parent) : QWidget(parent) {
  setWindowTitle(QStringLiteral("Line(s) Delta"));
  grid_ = new QTableWidget(this);
  grid_->horizontalHeader()->hide();
  grid_->verticalHeader()->hide();
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setSelectionMode(QAbstractItemView::NoSelection);
  grid_->setContextMenuPolicy(Qt::ActionsContextMenu);
  tool_grid::MakeCompact(grid_);
  sexagesimal_ = new QAction(QStringLiteral("&Sexagesimal"), this);
  sexagesimal_->setCheckable(true);
  grid_->addAction(sexagesimal_);
  // Toggling reformats the current table at once from the stored lines.
  connect(sexagesimal_, &QAction::toggled, this, [this] { Fill(); });
  pages_ = new QTabBar(this);
  pages_->setShape(QTabBar::RoundedSouth);
  // Tab order must match LinesDeltaPage, because Page casts the tab index straight to that enum.
  pages_->addTab(QStringLiteral("&Angle"));
  pages_->addTab(QStringLiteral("&Slope"));
  connect(pages_, &QTabBar::currentChanged, this, [this] {
    // The sexagesimal choice only affects angles, so the action is hidden on the Slope page before
    // the grid refills for the new page.
    sexagesimal_->setVisible(Page() == LinesDeltaPage::Angle);
    Fill();
  });
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(0);
  layout->addWidget(grid_, 1);
  layout->addWidget(pages_);
}

// Relies on tab 0 being Angle and tab 1 Slope.
LinesDeltaPage TLinesDeltaToolForm::Page() const { return static_cast<LinesDeltaPage>(pages_->currentIndex()); }

void TLinesDeltaToolForm::ChoosePage(LinesDeltaPage page) { pages_->setCurrentIndex(static_cast<int>(page)); }

// The lines are stored so that later page or format changes can rebuild the table without the
// caller.
void TLinesDeltaToolForm::Refresh(const std::vector<TDeltaLine>& lines) {
  lines_ = lines;
  Fill();
}

void TLinesDeltaToolForm::Fill() {
  const LinesDeltaPage page = Page();
  // Sexagesimal output is asked for only on the Angle page, even if the action is still checked
  // from an earlier visit.
  const TDeltaTable table =
      LinesDeltaTable(lines_, page, page == LinesDeltaPage::Angle && sexagesimal_->isChecked());
  std::vector<QString> names;
  for (const std::string& name : table.Names) names.push_back(Text(name));
  // The cell lambda takes column j and row r and reads Cells[r][j], so each table row holds one
  // string per name; the header width comes from the number of names.
  tool_grid::FillDeltaGrid(
      grid_, Text(table.Corner), names,
      [&](int j, int r) { return Text(table.Cells[static_cast<std::size_t>(r)][static_cast<std::size_t>(j)]); },
      QColor(), DeltaHeaderWidthPx(static_cast<int>(names.size())));
}

}  // namespace viewer_ui
