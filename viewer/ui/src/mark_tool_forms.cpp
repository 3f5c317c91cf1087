#include "viewer_ui/mark_tool_forms.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QTabBar>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "viewer/area_levels.h"

namespace viewer_ui {

namespace {

QString Text(const std::string& text) { return QString::fromStdString(text); }

const QColor kHeightColor(200, 0, 0);
const QColor kSnrColor(0, 0, 200);

QTableWidgetItem* FixedItem(const QString& text, bool selectable) {
  auto* item = new QTableWidgetItem(text);
  item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  item->setFlags(selectable ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::ItemIsEnabled);
  return item;
}

// Six values side by side fit the tool column of the station's 800 x 600
// screen only with tight cells: the texts still get their whole width.
void MakeCompact(QTableWidget* grid) {
  grid->horizontalHeader()->setMinimumSectionSize(12);
  grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
  grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
}

// Each column as wide as its widest text (header included) and a little
// room; the style's own sizes leave room for decorations these grids lack.
void FitColumns(QTableWidget* grid) {
  constexpr int kRoomPx = 10;
  const QFontMetrics metrics(grid->font());
  QFont bold = grid->font();
  bold.setBold(true);
  const QFontMetrics boldMetrics(bold);
  for (int column = 0; column < grid->columnCount(); ++column) {
    int widest = 0;
    if (const QTableWidgetItem* header = grid->horizontalHeaderItem(column)) {
      widest = boldMetrics.horizontalAdvance(header->text());
    }
    for (int row = 0; row < grid->rowCount(); ++row) {
      if (const QTableWidgetItem* item = grid->item(row, column)) {
        widest = std::max(widest, QFontMetrics(item->font()).horizontalAdvance(item->text()));
      }
    }
    grid->setColumnWidth(column, widest + kRoomPx);
  }
}

// A display colour keeps red in its low byte.
QColor DisplayColor(std::uint32_t color) {
  return QColor(static_cast<int>(color & 0xFFu), static_cast<int>((color >> 8) & 0xFFu),
                static_cast<int>((color >> 16) & 0xFFu));
}

}  // namespace

TMarkListForm::TMarkListForm(const QString& title, const QStringList& columns, const QString& emptyNote,
                             const QString& howToMake, QWidget* parent)
    : QWidget(parent) {
  setWindowTitle(title);
  grid_ = new QTableWidget(0, static_cast<int>(columns.size()), this);
  grid_->setHorizontalHeaderLabels(columns);
  grid_->verticalHeader()->hide();
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->setSelectionBehavior(QAbstractItemView::SelectItems);
  grid_->horizontalHeader()->setStretchLastSection(true);
  grid_->setContextMenuPolicy(Qt::ActionsContextMenu);
  MakeCompact(grid_);
  note_ = new QLabel(emptyNote, this);
  note_->setToolTip(howToMake);
  note_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  note_->setStyleSheet(QStringLiteral("color: #606060"));

  delete_ = new QAction(QStringLiteral("&Delete"), this);
  delete_->setShortcut(QKeySequence(Qt::Key_Delete));
  clear_ = new QAction(QStringLiteral("&Clear"), this);
  clear_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
  for (QAction* action : {delete_, clear_}) {
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    grid_->addAction(action);
  }
  connect(delete_, &QAction::triggered, this, [this] {
    const int row = grid_->currentRow();
    if (row >= 0 && grid_->currentItem() != nullptr && grid_->currentItem()->isSelected()) emit DeleteRequested(row);
  });
  connect(clear_, &QAction::triggered, this, &TMarkListForm::ClearRequested);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->addWidget(grid_);
  layout->addWidget(note_);
  ShowRows({});
}

void TMarkListForm::ShowRows(const std::vector<std::vector<QString>>& rows) {
  grid_->clearContents();
  grid_->setRowCount(static_cast<int>(rows.size()));
  for (int row = 0; row < grid_->rowCount(); ++row) {
    const std::vector<QString>& texts = rows[static_cast<std::size_t>(row)];
    for (int column = 0; column < grid_->columnCount() && column < static_cast<int>(texts.size()); ++column) {
      grid_->setItem(row, column, FixedItem(texts[static_cast<std::size_t>(column)], column == 0));
    }
  }
  FitColumns(grid_);
  const bool shown = !rows.empty();
  grid_->setVisible(shown);
  note_->setVisible(!shown);
  delete_->setEnabled(shown);
  clear_->setEnabled(shown);
}

void TMarkListForm::SelectRow(int row) {
  if (row < 0 || row >= grid_->rowCount()) return;
  grid_->setCurrentCell(row, 0);
}

TPointsToolForm::TPointsToolForm(QWidget* parent)
    : TMarkListForm(QStringLiteral("Point(s)"),
                    {QStringLiteral("Name"), QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z"),
                     QStringLiteral("Snr"), QStringLiteral("Total")},
                    QStringLiteral("No points."), QStringLiteral("Choose the Point tool and click the map."), parent) {}

void TPointsToolForm::Refresh(const viewer::TPointExList& points, const DisplayUnits& units) {
  std::vector<std::vector<QString>> rows;
  for (const viewer::TPointEx& point : points.Items()) {
    std::vector<QString> row;
    for (const std::string& text : viewer::PointRowTexts(point, units)) row.push_back(Text(text));
    rows.push_back(std::move(row));
  }
  ShowRows(rows);
  for (int row = 0; row < grid_->rowCount(); ++row) {
    grid_->item(row, 0)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    grid_->item(row, 3)->setForeground(kHeightColor);
    grid_->item(row, 4)->setForeground(kSnrColor);
  }
}

TLevelsToolForm::TLevelsToolForm(QWidget* parent)
    : TMarkListForm(QStringLiteral("Level(s)"),
                    {QStringLiteral("Color"), QStringLiteral("Z"), QStringLiteral("Delta Z"), QStringLiteral("Units")},
                    QStringLiteral("No levels."), QStringLiteral("Choose the Level Object tool and click the map."),
                    parent) {}

void TLevelsToolForm::Refresh(const viewer::TLevelList& levels, const DisplayUnits& units) {
  std::vector<std::vector<QString>> rows;
  for (const viewer::TLevel& level : levels.Items) {
    std::vector<QString> row{QString()};
    for (const std::string& text : viewer::LevelRowTexts(level, units)) row.push_back(Text(text));
    rows.push_back(std::move(row));
  }
  ShowRows(rows);
  for (int row = 0; row < grid_->rowCount(); ++row) {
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
  MakeCompact(grid_);
  pages_ = new QTabBar(this);
  pages_->setShape(QTabBar::RoundedSouth);
  for (const char* page : {"&X", "&Y", "&Z", "&Distance", "&Snr"}) pages_->addTab(QString::fromLatin1(page));
  pages_->setCurrentIndex(static_cast<int>(viewer::DeltaKind::Z));
  connect(pages_, &QTabBar::currentChanged, this, [this] { Fill(); });
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(0);
  layout->addWidget(grid_, 1);
  layout->addWidget(pages_);
}

viewer::DeltaKind TPointsDeltaToolForm::Page() const { return static_cast<viewer::DeltaKind>(pages_->currentIndex()); }

void TPointsDeltaToolForm::ChoosePage(viewer::DeltaKind kind) { pages_->setCurrentIndex(static_cast<int>(kind)); }

void TPointsDeltaToolForm::Refresh(const viewer::TPointExList& points, const DisplayUnits& units) {
  points_ = points;
  units_ = units;
  Fill();
}

void TPointsDeltaToolForm::Fill() {
  const std::vector<viewer::TPointEx>& items = points_.Items();
  const int n = static_cast<int>(items.size());
  const viewer::DeltaKind kind = Page();
  grid_->clearContents();
  grid_->setRowCount(n + 1);
  grid_->setColumnCount(n + 1);
  const QBrush headerBrush(grid_->palette().color(QPalette::Button));
  const auto header = [&](int row, int column, const QString& text) {
    QTableWidgetItem* item = FixedItem(text, false);
    item->setTextAlignment(Qt::AlignCenter);
    item->setBackground(headerBrush);
    QFont bold = item->font();
    bold.setBold(true);
    item->setFont(bold);
    grid_->setItem(row, column, item);
  };
  header(0, 0, Text(viewer::DeltaUnit(kind, units_)));
  for (int i = 0; i < n; ++i) {
    header(0, i + 1, Text(items[static_cast<std::size_t>(i)].Name));
    header(i + 1, 0, Text(items[static_cast<std::size_t>(i)].Name));
  }
  for (int r = 0; r < n; ++r) {
    for (int j = 0; j < n; ++j) {
      QTableWidgetItem* item;
      if (r == j) {
        item = FixedItem(QString(), false);
        item->setBackground(QBrush(QColor(192, 192, 192), Qt::DiagCrossPattern));
      } else {
        item = FixedItem(Text(viewer::DeltaText(items[static_cast<std::size_t>(j)], items[static_cast<std::size_t>(r)],
                                                kind, units_)),
                         false);
        if (kind == viewer::DeltaKind::Z) item->setForeground(kHeightColor);
        if (kind == viewer::DeltaKind::Snr) item->setForeground(kSnrColor);
      }
      grid_->setItem(r + 1, j + 1, item);
    }
  }
  FitColumns(grid_);
}

}  // namespace viewer_ui
