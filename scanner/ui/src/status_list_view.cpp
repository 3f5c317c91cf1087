#include "scanner_ui/status_list_view.h"

#include <QHeaderView>
#include <QStyle>

namespace scanner_ui {
namespace {

QString Text(const std::string& text) { return QString::fromStdString(text); }

// Column widths at the default font, in its average character widths so a
// larger font widens them alike: Task, Information, Time left, Status.
constexpr std::array<int, 4> kColumnChars = {42, 26, 10, 13};

}  // namespace

int TStatusListView::ColumnsWidth() const {
  int width = header()->minimumSectionSize();
  for (int column = 0; column < 3; ++column) width += columnWidth(column);
  return width;
}

TStatusListView::TStatusListView(QWidget* parent) : QTreeWidget(parent) {
  setObjectName(QStringLiteral("StatusListView"));
  setColumnCount(4);
  setHeaderLabels({QStringLiteral("Task"), QStringLiteral("Information"), QStringLiteral("Time left"),
                   QStringLiteral("Status")});
  setRootIsDecorated(false);
  setSelectionMode(QAbstractItemView::NoSelection);
  setFocusPolicy(Qt::NoFocus);
  setUniformRowHeights(true);
  const int charWidth = fontMetrics().averageCharWidth();
  for (std::size_t column = 0; column < 3; ++column) {
    setColumnWidth(static_cast<int>(column), kColumnChars[column] * charWidth);
  }
  header()->setStretchLastSection(true);
  header()->setMinimumSectionSize(kColumnChars[3] * charWidth);
  const int side = style()->pixelMetric(QStyle::PM_SmallIconSize);
  setIconSize(QSize(side, side));
  QStyle* s = style();
  icons_ = {s->standardIcon(QStyle::SP_BrowserReload), s->standardIcon(QStyle::SP_MediaStop),
            s->standardIcon(QStyle::SP_DialogApplyButton), s->standardIcon(QStyle::SP_MediaSkipForward),
            s->standardIcon(QStyle::SP_MessageBoxCritical)};
}

QIcon TStatusListView::StatusIcon(scanner::TaskStatus status) const {
  return icons_[static_cast<std::size_t>(status)];
}

void TStatusListView::Show(const scanner::TStatusList& list) {
  const std::vector<scanner::StatusRow>& rows = list.Rows();
  const int shown = topLevelItemCount();
  const bool grew = static_cast<int>(rows.size()) > shown;
  while (topLevelItemCount() > static_cast<int>(rows.size())) delete takeTopLevelItem(topLevelItemCount() - 1);
  while (topLevelItemCount() < static_cast<int>(rows.size())) addTopLevelItem(new QTreeWidgetItem);
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
    const scanner::StatusRow& row = rows[static_cast<std::size_t>(i)];
    QTreeWidgetItem* item = topLevelItem(i);
    // Only the rows that changed are written: a scan rewrites its row at
    // every line.
    if (item->text(0) != Text(row.task)) item->setText(0, Text(row.task));
    if (item->text(1) != Text(row.information)) item->setText(1, Text(row.information));
    if (item->text(2) != Text(row.timeLeft)) item->setText(2, Text(row.timeLeft));
    if (item->text(3) != Text(row.status)) item->setText(3, Text(row.status));
    const int image = static_cast<int>(row.image);
    if (item->data(0, Qt::UserRole).toInt() != image || item->icon(0).isNull()) {
      item->setData(0, Qt::UserRole, image);
      item->setIcon(0, StatusIcon(row.image));
    }
  }
  // A text wider than its column widens it rather than being cut short;
  // the list scrolls sideways when the window is too narrow for all.
  for (int column = 0; column < 3; ++column) {
    const int needed = sizeHintForColumn(column);
    if (needed > columnWidth(column)) setColumnWidth(column, needed);
  }
  if (grew && !rows.empty()) scrollToItem(topLevelItem(topLevelItemCount() - 1));
}

}  // namespace scanner_ui
