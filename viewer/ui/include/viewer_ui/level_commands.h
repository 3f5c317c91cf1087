#pragma once

#include <QObject>
#include <functional>

#include "viewer/plane_level.h"
#include "viewer_ui/three_point_input.h"

class QWidget;

namespace viewer_ui {

class OperatorDialogs;
class TThreePointsDialog;
class TViewerFactory;

// The "Level" commands on the main holder: the least-squares plane, or the
// plane through three points the operator gives. Like a 3D filter they take
// the holder's undo copy first; the window then rebuilds and refreshes.
class TLevelCommands : public QObject {
  Q_OBJECT

 public:
  TLevelCommands(TViewerFactory& factory, OperatorDialogs& dialogs, QWidget* dialogParent);

  TThreePointsDialog* ThreePointsDialog() const { return dialog_; }
  // After the heights changed and the undo copy was taken: rebuild, redraw,
  // enable Undo. The text sums the plane up for the status bar.
  std::function<void(const QString& summary)> OnLevelled;

 public slots:
  void LevelByFit();
  // Shows the dialog with three corners of the map.
  void AskThreePoints();

 private:
  void LevelThroughPoints(const ThreePointTexts& texts);
  // `how` opens the status text that sums the plane and its residual up.
  void Level(const viewer::TPlane& plane, const QString& how);

  TViewerFactory& factory_;
  OperatorDialogs& dialogs_;
  TThreePointsDialog* dialog_;
};

}  // namespace viewer_ui
