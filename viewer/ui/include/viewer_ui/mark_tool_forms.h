#pragma once

#include <QWidget>

#include "viewer/area_points.h"
#include "viewer/levels.h"
#include "viewer/value_format.h"

class QAction;
class QLabel;
class QTabBar;
class QTableWidget;

namespace viewer_ui {

using viewer::DisplayUnits;

// A tool form listing marks of the map, one row each, with a popup of
// "&Delete" (Del) for the selected row and "&Clear" (Ctrl+Del). Without
// marks the grid gives way to a short note whose tooltip says how to make
// one, and the popup items are disabled. Only the first column can be
// selected.
class TMarkListForm : public QWidget {
  Q_OBJECT

 public:
  TMarkListForm(const QString& title, const QStringList& columns, const QString& emptyNote,
                const QString& howToMake, QWidget* parent);

  const QTableWidget* Grid() const { return grid_; }
  QAction* DeleteAction() const { return delete_; }
  QAction* ClearAction() const { return clear_; }
  // Selects row `row`'s first cell, as the operator's click does.
  void SelectRow(int row);

 signals:
  void DeleteRequested(int row);
  void ClearRequested();

 protected:
  // Fills the grid with `rows` rows of texts; an empty list hides it.
  void ShowRows(const std::vector<std::vector<QString>>& rows);
  QTableWidget* grid_;

 private:
  QLabel* note_;
  QAction* delete_;
  QAction* clear_;
};

// "Point(s)": the area points with their X, Y, height (red), SNR (blue)
// and total.
class TPointsToolForm : public TMarkListForm {
  Q_OBJECT

 public:
  explicit TPointsToolForm(QWidget* parent = nullptr);
  void Refresh(const viewer::TPointExList& points, const DisplayUnits& units);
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
// the unit and the diagonal is hatched.
class TPointsDeltaToolForm : public QWidget {
  Q_OBJECT

 public:
  explicit TPointsDeltaToolForm(QWidget* parent = nullptr);
  void Refresh(const viewer::TPointExList& points, const DisplayUnits& units);
  void ChoosePage(viewer::DeltaKind kind);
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
