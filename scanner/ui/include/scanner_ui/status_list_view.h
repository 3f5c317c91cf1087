// The task list of the main window: shows the status list's rows with the
// columns "Task", "Information", "Time left" and "Status" and an image per
// status.
#pragma once

#include <QIcon>
#include <QTreeWidget>
#include <array>

#include "scanner/status_list.h"

namespace scanner_ui {

class TStatusListView : public QTreeWidget {
  Q_OBJECT

 public:
  explicit TStatusListView(QWidget* parent = nullptr);
  // Brings the rows on show in line with list; a new last row is scrolled
  // into view.
  void Show(const scanner::TStatusList& list);
  QIcon StatusIcon(scanner::TaskStatus status) const;
  // The columns' width at the list's font.
  int ColumnsWidth() const;

 private:
  std::array<QIcon, 5> icons_;
};

}  // namespace scanner_ui
