/*
 * Qt forms that show marks as read-only grids. The shared list form holds a table, a note shown in
 * its place when there are no rows, and context-menu actions whose visibility, enabled state and
 * tips come from a popup set. The point and level forms turn their lists into row texts, pass them
 * through ShowRows and then colour some cells. The point delta form keeps a copy of the points and
 * units, so switching tabs can rebuild its pairwise grid without another Refresh.
 */
#include "viewer_ui/mark_tool_forms.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QTabBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include "tool_grid.h"
#include "viewer/area_levels.h"

namespace viewer_ui {

using tool_grid::FixedItem;
using tool_grid::kHeightColor;
using tool_grid::kSnrColor;

namespace {

QString Text(const std::string& text) { return QString::fromStdString(text); }

// A display colour keeps red in its low byte.
QColor DisplayColor(std::uint32_t color) {
  // Bits 8 to 15 give green, bits 16 to 23 give blue, and the top byte is dropped. For example,
  // 0x00FF8000 gives red 0, green 128 and blue 255.
  return QColor(static_cast<int>(color & 0xFFu), static_cast<int>((color >> 8) & 0xFFu),
                static_cast<int>((color >> 16) & 0xFFu));
}

}  // namespace

// The note's tooltip carries howToMake, so an empty list tells the user how to add marks. Ending
// with ShowRows({}) means a new form starts on the note with its popup rules already applied.
TMarkListForm::TMarkListForm(const QString& title, const QStringList& columns, ListForm form, PopupSet popup,
                             const QString& emptyNote, const QString& howToMake, QWidget* parent)
    : QWidget(parent), form_(form), popup_(popup) {
  setWindowTitle(title);
  grid_ = new QTableWidget(0, static_cast<int>(columns.size()), this);
  grid_->setHorizontalHeaderLabels(columns);
  grid_->verticalHeader()->hide();
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  // Single selection of items means at most one cell is selected, and SelectedRow reads the row of
  // that current cell.
  grid_->setSelectionBehavior(QAbstractItemView::SelectItems);
  grid_->horizontalHeader()->setStretchLastSection(true);
  tool_grid::MakeCompact(grid_);
  note_ = new QLabel(emptyNote, this);
  note_->setToolTip(howToMake);
  note_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  note_->setStyleSheet(QStringLiteral("color: #606060"));

  add_ = new QAction(QStringLiteral("&Add..."), this);
  delete_ = new QAction(QStringLiteral("&Delete"), this);
  delete_->setShortcut(QKeySequence(Qt::Key_Delete));
  clear_ = new QAction(QStringLiteral("&Clear"), this);
  clear_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
  export_ = new QAction(QStringLiteral("&Export..."), this);
  properties_ = new QAction(QStringLiteral("&Properties..."), this);
  // The note stands where the grid was, so "&Add..." is offered over it too.
  for (QWidget* holder : {static_cast<QWidget*>(grid_), static_cast<QWidget*>(note_)}) {
    holder->setContextMenuPolicy(Qt::ActionsContextMenu);
  }
  // The actions are attached to the grid so that its actions context menu lists them. The
  // widget-with-children context keeps Delete and Ctrl+Delete from firing when focus is outside
  // this form.
  for (QAction* action : {add_, delete_, clear_, export_, properties_}) {
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    grid_->addAction(action);
  }
  note_->addAction(add_);
  connect(add_, &QAction::triggered, this, &TMarkListForm::AddRequested);
  // Delete and Properties emit only when a cell is really selected, so a current row with nothing
  // selected does nothing.
  connect(delete_, &QAction::triggered, this, [this] {
    if (const int row = SelectedRow(); row >= 0) emit DeleteRequested(row);
  });
  connect(clear_, &QAction::triggered, this, &TMarkListForm::ClearRequested);
  connect(properties_, &QAction::triggered, this, [this] {
    if (const int row = SelectedRow(); row >= 0) emit PropertiesRequested(row);
  });

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->addWidget(grid_);
  layout->addWidget(note_);
  ShowRows({});
}

void TMarkListForm::ShowRows(const std::vector<std::vector<QString>>& rows) {
  // clearContents drops the old items but keeps the header items, so labels changed through
  // SetHeader survive a refresh.
  grid_->clearContents();
  grid_->setRowCount(static_cast<int>(rows.size()));
  for (int row = 0; row < grid_->rowCount(); ++row) {
    const std::vector<QString>& texts = rows[static_cast<std::size_t>(row)];
    // A row with fewer texts than columns leaves its trailing cells empty, and texts beyond the
    // last column are dropped.
    for (int column = 0; column < grid_->columnCount() && column < static_cast<int>(texts.size()); ++column) {
      grid_->setItem(row, column, FixedItem(texts[static_cast<std::size_t>(column)], column == 0));
    }
  }
  tool_grid::FitColumns(grid_, NameColumnWidthPx(form_, grid_->rowCount()));
  // Zero rows hide the grid and show the note in its place; any rows do the reverse.
  const bool shown = !rows.empty();
  grid_->setVisible(shown);
  note_->setVisible(!shown);
  // The popup rules depend on the row count, so they are applied again after every fill.
  ApplyPopupRules();
}

void TMarkListForm::SetPopupSet(PopupSet popup) {
  popup_ = popup;
  ApplyPopupRules();
}

void TMarkListForm::SetHeader(int column, const QString& text) {
  // A column with no header item is ignored without effect.
  if (QTableWidgetItem* header = grid_->horizontalHeaderItem(column)) header->setText(text);
}

void TMarkListForm::ApplyPopupRules() {
  // Whether rows exist is passed to PopupState, so each action's visibility, enabled state and tip
  // can differ between an empty and a filled list.
  const bool shown = grid_->rowCount() > 0;
  const std::pair<PopupItem, QAction*> items[] = {{PopupItem::Add, add_},
                                                  {PopupItem::Delete, delete_},
                                                  {PopupItem::Clear, clear_},
                                                  {PopupItem::Export, export_},
                                                  {PopupItem::Properties, properties_}};
  for (const auto& [item, action] : items) {
    const TPopupItemState state = PopupState(popup_, item, shown);
    action->setVisible(state.Shown);
    action->setEnabled(state.Enabled);
    action->setToolTip(Text(state.Tooltip));
    action->setStatusTip(Text(state.Tooltip));
  }
}

void TMarkListForm::SelectRow(int row) {
  if (row < 0 || row >= grid_->rowCount()) return;
  grid_->setCurrentCell(row, 0);
}

int TMarkListForm::SelectedRow() const {
  // currentRow can be zero or more while nothing is selected. Requiring the current item to be
  // selected turns that case into -1.
  const int row = grid_->currentRow();
  const QTableWidgetItem* item = grid_->currentItem();
  return row >= 0 && item != nullptr && item->isSelected() ? row : -1;
}

TPointsToolForm::TPointsToolForm(QWidget* parent)
    : TMarkListForm(QStringLiteral("Point(s)"),
                    {QStringLiteral("Name"), QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z"),
                     QStringLiteral("Snr"), QStringLiteral("Total")},
                    ListForm::Points, PopupSet::AreaMarks, QStringLiteral("No points."),
                    QStringLiteral("Choose the Point tool and click the map or the profile."), parent) {}

void TPointsToolForm::Refresh(const viewer::TPointExList& points, const DisplayUnits& units, int direction) {
  // A negative direction uses the area-mark popup set and any other value uses the profile-point
  // set. The header of column 1 follows the direction's abscissa letter.
  SetPopupSet(direction < 0 ? PopupSet::AreaMarks : PopupSet::ProfilePoints);
  SetHeader(1, Text(AbscissaLetter(direction)));
  std::vector<std::vector<QString>> rows;
  for (const viewer::TPointEx& point : points.Items()) {
    std::vector<QString> row;
    for (const std::string& text : viewer::PointRowTexts(point, units)) row.push_back(Text(text));
    rows.push_back(std::move(row));
  }
  ShowRows(rows);
  // This colouring runs after ShowRows because ShowRows recreates every item. Column 3 holds Z and
  // column 4 holds Snr.
  for (int row = 0; row < grid_->rowCount(); ++row) {
    grid_->item(row, 0)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    grid_->item(row, 3)->setForeground(kHeightColor);
    grid_->item(row, 4)->setForeground(kSnrColor);
  }
}

TLevelsToolForm::TLevelsToolForm(QWidget* parent)
    : TMarkListForm(QStringLiteral("Level(s)"),
                    {QStringLiteral("Color"), QStringLiteral("Z"), QStringLiteral("Delta Z"), QStringLiteral("Units")},
                    ListForm::Levels, PopupSet::AreaMarks, QStringLiteral("No levels."),
                    QStringLiteral("Choose the Level Object tool and click the map."), parent) {}

void TLevelsToolForm::Refresh(const viewer::TLevelList& levels, const DisplayUnits& units) {
  std::vector<std::vector<QString>> rows;
  for (const viewer::TLevel& level : levels.Items) {
    // The leading empty text fills the Color column, whose background is set below, so the level
    // texts start at column 1 (Z).
    std::vector<QString> row{QString()};
    for (const std::string& text : viewer::LevelRowTexts(level, units)) row.push_back(Text(text));
    rows.push_back(std::move(row));
  }
  ShowRows(rows);
  for (int row = 0; row < grid_->rowCount(); ++row) {
    // Row i matches levels.Items[i] because the rows were built in list order.
    grid_->item(row, 0)->setBackground(DisplayColor(levels.Items[static_cast<std::size_t>(row)].Color));
    grid_->item(row, 1)->setForeground(kHeightColor);
  }
}

TPointsDeltaToolForm::TPointsDeltaToolForm(QWidget* parent) : QWidget(parent) {
  setWindowTitle(QStringLiteral("Point(s) Delta"));
  grid_ = new QTableWidget(this);
  grid_->horizontalHeader()->hide();
  grid_->verticalHeader()->hide();
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setSelectionMode(QAbstractItemView::NoSelection);
  tool_grid::MakeCompact(grid_);
  pages_ = new QTabBar(this);
  pages_->setShape(QTabBar::RoundedSouth);
  // The tab order must follow the DeltaKind values, because Page, ChoosePage and PageText cast
  // directly between tab index and kind.
  for (const char* page : {"&X", "&Y", "&Z", "&Distance", "&Snr"}) pages_->addTab(QString::fromLatin1(page));
  pages_->setCurrentIndex(static_cast<int>(viewer::DeltaKind::Z));
  // Each tab change redraws from the copies stored by the last Refresh.
  connect(pages_, &QTabBar::currentChanged, this, [this] { Fill(); });
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(0);
  layout->addWidget(grid_, 1);
  layout->addWidget(pages_);
}

viewer::DeltaKind TPointsDeltaToolForm::Page() const { return static_cast<viewer::DeltaKind>(pages_->currentIndex()); }

void TPointsDeltaToolForm::ChoosePage(viewer::DeltaKind kind) { pages_->setCurrentIndex(static_cast<int>(kind)); }

QString TPointsDeltaToolForm::PageText(viewer::DeltaKind kind) const {
  return pages_->tabText(static_cast<int>(kind));
}

void TPointsDeltaToolForm::Refresh(const viewer::TPointExList& points, const DisplayUnits& units, int direction) {
  // The X tab is renamed to the direction's abscissa letter, and the "&" prefix keeps its keyboard
  // mnemonic.
  pages_->setTabText(static_cast<int>(viewer::DeltaKind::X), "&" + Text(AbscissaLetter(direction)));
  // The points and units are copied so that Fill can run again on a tab change without the caller.
  points_ = points;
  units_ = units;
  Fill();
}

void TPointsDeltaToolForm::Fill() {
  const std::vector<viewer::TPointEx>& items = points_.Items();
  const viewer::DeltaKind kind = Page();
  std::vector<QString> names;
  for (const viewer::TPointEx& point : items) names.push_back(Text(point.Name));
  // Z uses the height colour and Snr uses the SNR colour. X, Y and Distance get a
  // default-constructed QColor.
  const QColor foreground = kind == viewer::DeltaKind::Z     ? kHeightColor
                            : kind == viewer::DeltaKind::Snr ? kSnrColor
                                                             : QColor();
  tool_grid::FillDeltaGrid(
      grid_, Text(viewer::DeltaUnit(kind, units_)), names,
      [&](int j, int r) {
        return Text(viewer::DeltaText(items[static_cast<std::size_t>(j)], items[static_cast<std::size_t>(r)], kind,
                                      units_));
      },
      foreground, DeltaHeaderWidthPx(static_cast<int>(names.size())));
}

}  // namespace viewer_ui
