#pragma once

#include <QWidget>
#include <string>
#include <vector>

#include "viewer_ui/mark_tool_forms.h"
#include "viewer_ui/tool_form_rules.h"

class QAction;
class QTabBar;
class QTableWidget;

namespace viewer_ui {

// One of "Line(s)", "Circle(s)", "Roughness(es)", "Curve(s)": the objects of
// its kind, one row of texts each, with the full popup.
class TObjectToolForm : public TMarkListForm {
  Q_OBJECT

 public:
  TObjectToolForm(ListForm form, const QString& title, const QStringList& columns, QWidget* parent = nullptr);
  // Row texts in column order; `redColumn` (if any) is drawn in red; a
  // row's note (ObjectRowNotes) is its tooltip.
  void ShowObjects(const std::vector<std::vector<std::string>>& rows, int redColumn,
                   const std::vector<bool>& hiddenColumns, const std::vector<std::string>& notes);
  // Headers that carry a unit name change with the job's units.
  void SetHeaders(const std::vector<std::string>& columns);
};

// "Line(s) Delta": the angle or slope differences of the line objects, the
// page chosen under the grid; on the angle page the popup writes them in
// degrees, minutes and seconds.
class TLinesDeltaToolForm : public QWidget {
  Q_OBJECT

 public:
  explicit TLinesDeltaToolForm(QWidget* parent = nullptr);
  void Refresh(const std::vector<TDeltaLine>& lines);
  void ChoosePage(LinesDeltaPage page);
  LinesDeltaPage Page() const;
  QAction* SexagesimalAction() const { return sexagesimal_; }
  const QTableWidget* Grid() const { return grid_; }

 private:
  void Fill();

  QTableWidget* grid_;
  QTabBar* pages_;
  QAction* sexagesimal_;
  std::vector<TDeltaLine> lines_;
};

}  // namespace viewer_ui
