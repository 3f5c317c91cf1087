#pragma once

#include <QWidget>

#include "viewer/area_points.h"
#include "viewer/levels.h"
#include "viewer/value_format.h"
#include "viewer_ui/tool_form_rules.h"

class QAction;
class QLabel;
class QTabBar;
class QTableWidget;

namespace viewer_ui {

using viewer::DisplayUnits;

// A tool form listing marks or objects, one row each, with a popup whose
// items follow PopupState: "&Add...", "&Delete" (Del) for the selected
// row, "&Clear" (Ctrl+Del), "&Export..." and "&Properties..." for the
// selected row, as far as the form's popup set has them. Without rows the
// grid gives way to a short note whose tooltip says how to make one. Only
// the first column can be selected.
class TMarkListForm : public QWidget {
  Q_OBJECT

 public:
  TMarkListForm(const QString& title, const QStringList& columns, ListForm form, PopupSet popup,
                const QString& emptyNote, const QString& howToMake, QWidget* parent);

  const QTableWidget* Grid() const { return grid_; }
  ListForm Form() const { return form_; }
  QAction* AddAction() const { return add_; }
  QAction* DeleteAction() const { return delete_; }
  QAction* ClearAction() const { return clear_; }
  QAction* ExportAction() const { return export_; }
  QAction* PropertiesAction() const { return properties_; }
  // Selects row `row`'s first cell, as the operator's click does.
  void SelectRow(int row);
  // The selected row, or -1.
  int SelectedRow() const;

 signals:
  void AddRequested();
  void DeleteRequested(int row);
  void ClearRequested();
  void PropertiesRequested(int row);

 protected:
  // Fills the grid with `rows` rows of texts; an empty list hides it.
  void ShowRows(const std::vector<std::vector<QString>>& rows);
  void SetPopupSet(PopupSet popup);
  void SetHeader(int column, const QString& text);
  QTableWidget* grid_;

 private:
  void ApplyPopupRules();

  ListForm form_;
  PopupSet popup_;
  QLabel* note_;
  QAction* add_;
  QAction* delete_;
  QAction* clear_;
  QAction* export_;
  QAction* properties_;
};

// "Point(s)": the area's or the profile's points with their X, Y, height
// (red), SNR (blue) and total. In profile analysis the popup also adds
// points and edits one, and along a free line the abscissa is "L".
class TPointsToolForm : public TMarkListForm {
  Q_OBJECT

 public:
  explicit TPointsToolForm(QWidget* parent = nullptr);
  // `direction`: the profile's, or -1 for the area's points.
  void Refresh(const viewer::TPointExList& points, const DisplayUnits& units, int direction = -1);
};

// "Level(s)": each level's colour, centre height (red), half width and unit.
class TLevelsToolForm : public TMarkListForm {
  Q_OBJECT

 public:
  explicit TLevelsToolForm(QWidget* parent = nullptr);
  void Refresh(const viewer::TLevelList& levels, const DisplayUnits& units);
};

// "Point(s) Delta": cell (column j, row r) holds point j minus point r for
// the page chosen under the grid (X, Y, Z, distance, SNR); the corner shows
// the unit and the diagonal is hatched. Along a free profile line the
// first page is "&L".
class TPointsDeltaToolForm : public QWidget {
  Q_OBJECT

 public:
  explicit TPointsDeltaToolForm(QWidget* parent = nullptr);
  // `direction`: the profile's, or -1 for the area's points.
  void Refresh(const viewer::TPointExList& points, const DisplayUnits& units, int direction = -1);
  void ChoosePage(viewer::DeltaKind kind);
  QString PageText(viewer::DeltaKind kind) const;
  viewer::DeltaKind Page() const;
  const QTableWidget* Grid() const { return grid_; }

 private:
  void Fill();

  QTableWidget* grid_;
  QTabBar* pages_;
  viewer::TPointExList points_;
  DisplayUnits units_;
};

}  // namespace viewer_ui
