/*
 * Levels the current height map by subtracting a plane. The plane is either fitted through all
 * good points or built from three points the user types into a reusable dialog. Both paths go
 * through Level, which saves an undo copy first and reports the slopes and residual RMS through
 * the optional OnLevelled callback.
 */
#include "viewer_ui/level_commands.h"

#include "viewer/z_holder.h"
#include "viewer_ui/operator_dialogs.h"
#include "viewer_ui/three_points_dialog.h"
#include "viewer_ui/value_format.h"
#include "viewer_ui/viewer_factory.h"

namespace viewer_ui {

TLevelCommands::TLevelCommands(TViewerFactory& factory, OperatorDialogs& dialogs, QWidget* dialogParent)
    : QObject(dialogParent), factory_(factory), dialogs_(dialogs), dialog_(new TThreePointsDialog(dialogParent)) {
  connect(dialog_, &TThreePointsDialog::LevelRequested, this, &TLevelCommands::LevelThroughPoints);
}

void TLevelCommands::LevelByFit() {
  const viewer::TPlaneFit fit = viewer::FitPlane(factory_.Holder());
  // A fit of shape None means there is no good point, so nothing is subtracted and no undo copy is
  // saved.
  if (fit.Shape == viewer::TPlaneShape::None) {
    dialogs_.Information(QStringLiteral("The map has no good point to level."));
    return;
  }
  Level(fit.Plane, QStringLiteral("Levelled by the plane of %1 good points").arg(fit.GoodPoints));
}

void TLevelCommands::AskThreePoints() {
  dialog_->SetTexts(CornerTexts(factory_.Holder(), factory_.Units()),
                    QString::fromStdString(factory_.Units().LengthUnit));
  dialog_->show();
  dialog_->raise();
}

void TLevelCommands::LevelThroughPoints(const ThreePointTexts& texts) {
  const ThreePointCheck check = CheckThreePoints(texts, factory_.Holder(), factory_.Units());
  // A failed check leaves the dialog open and hands the refusal text and the field concerned back
  // to it.
  if (!check.Plane) {
    dialog_->ShowRefusal(QString::fromStdString(check.Refusal), check.Field);
    return;
  }
  dialog_->hide();
  Level(*check.Plane, QStringLiteral("Levelled through three points"));
}

void TLevelCommands::Level(const viewer::TPlane& plane, const QString& how) {
  viewer::TZHolder& holder = factory_.Holder();
  // The undo copy is taken before the subtraction, so Undo brings back the unlevelled heights.
  holder.SaveUndo();
  const double rms = viewer::SubtractPlaneHeights(holder, plane);
  // OnLevelled is optional; without it the levelling still happens but nothing is reported.
  if (OnLevelled) {
    OnLevelled(QStringLiteral("%1: slope X %2, Y %3 (mm/mm), residual RMS %4")
                   .arg(how, QString::fromStdString(FormatPlain(10, plane.Bx)),
                        QString::fromStdString(FormatPlain(10, plane.By)),
                        QString::fromStdString(FormatValueUnit(8, rms, factory_.Units()))));
  }
}

}  // namespace viewer_ui
