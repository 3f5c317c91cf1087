/*
 * Builds the two tool bars and turns each click in them into a signal carrying an index. Each
 * TToolBox3D and TToolBox2D constructor creates the buttons, drop-down menus and checkable
 * QActionGroups, and connects each item to a signal. The lambdas capture the item's loop index, so
 * a signalled index equals that item's position in its group. The window keeps the check marks in
 * step through the Show*, Update* and Reset* methods. Those methods, the *Action lookups and the
 * Current* methods all address items by the same group positions.
 */
#include "viewer_ui/tool_boxes.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QShortcut>
#include <QToolButton>

#include "viewer_ui/view_geometry.h"

namespace viewer_ui {

namespace {
// These eight labels become zoom items 0 to 7 of the 3D tool box. Fit is added after them.
const char* const kZoomNames[] = {"25 %", "50 %", "75 %", "100 %", "200 %", "300 %", "400 %", "500 %"};
}

// InstantPopup opens the menu on a plain click, because the button has no action of its own.
QToolButton* TToolBox3D::MenuButton(const QString& text, QMenu* menu) {
  auto* button = new QToolButton(this);
  button->setText(text);
  button->setMenu(menu);
  button->setPopupMode(QToolButton::InstantPopup);
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  addWidget(button);
  return button;
}

TToolBox3D::TToolBox3D(QWidget* parent) : QToolBar(QStringLiteral("ToolBox 3D"), parent) {
  setObjectName(QStringLiteral("ToolBox3D"));
  setToolButtonStyle(Qt::ToolButtonTextOnly);
  // The group makes Point and Level Object exclusive. Point starts checked.
  auto* tools = new QActionGroup(this);
  const QString toolNames[] = {QStringLiteral("Point"), QStringLiteral("Level Object")};
  for (int i = 0; i < 2; ++i) {
    QAction* action = addAction(toolNames[i]);
    action->setCheckable(true);
    action->setChecked(i == 0);
    tools->addAction(action);
    connect(action, &QAction::triggered, this, [this, i] { emit ToolChosen(i); });
  }
  addSeparator();

  auto* flip = new QMenu(this);
  const QString flips[] = {QStringLiteral("&Horizontal"), QStringLiteral("&Vertical")};
  for (int i = 0; i < 2; ++i) {
    // The flip index is 0 for horizontal and 1 for vertical.
    connect(flip->addAction(flips[i]), &QAction::triggered, this, [this, i] { emit FlipChosen(i); });
  }
  MenuButton(QStringLiteral("Flip"), flip);

  auto* rotate = new QMenu(this);
  const QString rotations[] = {QStringLiteral("&90°"), QStringLiteral("&180°"), QStringLiteral("&270°")};
  for (int i = 0; i < 3; ++i) {
    connect(rotate->addAction(rotations[i]), &QAction::triggered, this, [this, i] { emit RotateChosen(i); });
  }
  MenuButton(QStringLiteral("Rotate"), rotate);

  auto* viewMode = new QMenu(this);
  viewModeGroup_ = new QActionGroup(this);
  const QString modes[] = {QStringLiteral("&Standard"), QStringLiteral("&Topographic")};
  for (int i = 0; i < 2; ++i) {
    QAction* action = viewMode->addAction(modes[i]);
    action->setCheckable(true);
    action->setChecked(i == 0);
    viewModeGroup_->addAction(action);
    // triggered fires only on user clicks, so ResetViewMode's setChecked emits no ViewModeChosen.
    connect(action, &QAction::triggered, this, [this, i] { emit ViewModeChosen(i); });
  }
  viewMode->addSeparator();
  invert_ = viewMode->addAction(QStringLiteral("&Invert Color"));
  invert_->setCheckable(true);
  // toggled fires on any change, including one made from code. This is why ResetViewMode blocks
  // its signals.
  connect(invert_, &QAction::toggled, this, &TToolBox3D::InvertColorChosen);
  viewMode->addSeparator();
  colorMapGroup_ = new QActionGroup(this);
  const QString maps[] = {QStringLiteral("&Shading"), QStringLiteral("&Grey"), QStringLiteral("&Viridis")};
  for (int i = 0; i < 3; ++i) {
    QAction* action = viewMode->addAction(maps[i]);
    action->setCheckable(true);
    action->setChecked(i == 0);
    colorMapGroup_->addAction(action);
    // The colour map index is 0 for Shading, 1 for Grey and 2 for Viridis. ShowColorMap checks
    // items by the same index.
    connect(action, &QAction::triggered, this, [this, i] { emit ColorMapChosen(i); });
  }
  MenuButton(QStringLiteral("View Mode"), viewMode);

  auto* zoom = new QMenu(this);
  zoomGroup_ = new QActionGroup(this);
  // No zoom item starts checked; UpdateZoomItems sets the check.
  for (int i = 0; i < 8; ++i) {
    QAction* action = zoom->addAction(QString::fromLatin1(kZoomNames[i]));
    action->setCheckable(true);
    zoomGroup_->addAction(action);
    connect(action, &QAction::triggered, this, [this, i] { emit ZoomChosen(i); });
  }
  zoom->addSeparator();
  QAction* fit = zoom->addAction(QStringLiteral("&Fit"));
  fit->setCheckable(true);
  fit->setToolTip(QStringLiteral("The whole map at its own aspect"));
  // Fit is the ninth action in the group, at position 8. Its signal sends kFitZoomIndex instead of
  // its position.
  zoomGroup_->addAction(fit);
  connect(fit, &QAction::triggered, this, [this] { emit ZoomChosen(kFitZoomIndex); });
  MenuButton(QStringLiteral("Zoom"), zoom);

  equalize_ = addAction(QStringLiteral("Equalize"));
  connect(equalize_, &QAction::triggered, this, &TToolBox3D::EqualizeChosen);
  addSeparator();
  filter_ = addAction(QStringLiteral("Filter"));
  connect(filter_, &QAction::triggered, this, &TToolBox3D::FilterChosen);
  auto* level = new QMenu(this);
  levelPlane_ = level->addAction(QStringLiteral("&Plane"));
  // Plane emits LevelPlaneChosen directly. Three Points only emits LevelThreePointsChosen, which
  // leaves the dialog to the receiver.
  levelPlane_->setToolTip(QStringLiteral("Subtract the least-squares plane of the good points"));
  connect(levelPlane_, &QAction::triggered, this, &TToolBox3D::LevelPlaneChosen);
  levelThreePoints_ = level->addAction(QStringLiteral("&Three Points..."));
  connect(levelThreePoints_, &QAction::triggered, this, &TToolBox3D::LevelThreePointsChosen);
  MenuButton(QStringLiteral("Level"), level);
  processingGet_ = addAction(QStringLiteral("Processing"));
  processingGet_->setToolTip(QStringLiteral("Results from the profile objects chosen for processing"));
  connect(processingGet_, &QAction::triggered, this, &TToolBox3D::ProcessingChosen);
}

// Actions are numbered by their position in the group, Fit included. The fits callback is asked
// once per item, and only the item at checkedIndex is left checked.
void TToolBox3D::UpdateZoomItems(int checkedIndex, const std::function<bool(int)>& fits) {
  const QList<QAction*> actions = zoomGroup_->actions();
  for (int i = 0; i < actions.size(); ++i) {
    actions[i]->setEnabled(fits(i));
    actions[i]->setChecked(i == checkedIndex);
  }
}

void TToolBox3D::ResetViewMode() {
  // A check set from code emits no triggered, so this reset sends no ViewModeChosen.
  viewModeGroup_->actions().at(0)->setChecked(true);
  // The blocker keeps the reset from emitting InvertColorChosen.
  const QSignalBlocker blocker(invert_);
  invert_->setChecked(false);
}

// QList::value returns nullptr for an index out of range, so ShowColorMap ignores a bad index.
QAction* TToolBox3D::ColorMapAction(int index) const { return colorMapGroup_->actions().value(index); }

void TToolBox3D::ShowColorMap(int index) {
  if (QAction* action = ColorMapAction(index)) action->setChecked(true);
}

QAction* TToolBox3D::ZoomAction(int index) const { return zoomGroup_->actions().value(index); }
QAction* TToolBox3D::ViewModeAction(int index) const { return viewModeGroup_->actions().value(index); }

QToolButton* TToolBox2D::MenuButton(const QString& text, QMenu* menu) {
  auto* button = new QToolButton(this);
  button->setText(text);
  button->setMenu(menu);
  button->setPopupMode(QToolButton::InstantPopup);
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  addWidget(button);
  return button;
}

// Builds an exclusive group of checkable menu items and checks the one at position checked. The
// caller connects the signals.
QActionGroup* TToolBox2D::RadioMenu(QMenu* menu, const QStringList& items, int checked) {
  auto* group = new QActionGroup(this);
  for (int i = 0; i < items.size(); ++i) {
    QAction* action = menu->addAction(items[i]);
    action->setCheckable(true);
    action->setChecked(i == checked);
    group->addAction(action);
  }
  return group;
}

TToolBox2D::TToolBox2D(QWidget* parent) : QToolBar(QStringLiteral("ToolBox 2D"), parent) {
  setObjectName(QStringLiteral("ToolBox2D"));
  setToolButtonStyle(Qt::ToolButtonTextOnly);
  tools_ = new QActionGroup(this);
  const QString names[] = {QStringLiteral("Point"),          QStringLiteral("Point on Object"),
                           QStringLiteral("Line Object"),    QStringLiteral("Circle Object"),
                           QStringLiteral("Roughness Object"), QStringLiteral("Curve Object")};
  for (int i = 0; i < kToolCount; ++i) {
    QAction* action = addAction(names[i]);
    action->setCheckable(true);
    action->setChecked(i == kPoint);
    // For example, the third tool reads "Line Object [Ctrl+3]".
    action->setToolTip(QStringLiteral("%1 [Ctrl+%2]").arg(names[i]).arg(i + 1));
    tools_->addAction(action);
    connect(action, &QAction::triggered, this, [this, i] { emit ToolChosen(i); });
    // The keys act only while this tool box is shown.
    auto* shortcut = new QShortcut(QKeySequence(QStringLiteral("Ctrl+%1").arg(i + 1)), this);
    // Window context lets the keys work wherever focus is in the window. The isVisible check
    // limits them to while this tool box is shown.
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, action, [this, action] {
      // trigger() checks the tool in its exclusive group and emits triggered, so a key behaves
      // exactly like a click.
      if (isVisible()) action->trigger();
    });
  }
  // The circle tool's own popup switches the panel's extended circles.
  extendedCircle_ = new QAction(QStringLiteral("&Extended"), this);
  extendedCircle_->setCheckable(true);
  connect(extendedCircle_, &QAction::toggled, this, &TToolBox2D::ExtendedCircleChosen);
  // widgetForAction gives the button created for the circle tool. Its right-click menu then holds
  // the Extended toggle.
  if (QWidget* circle = widgetForAction(ToolAction(kCircleObject))) {
    circle->setContextMenuPolicy(Qt::ActionsContextMenu);
    circle->addAction(extendedCircle_);
  }
  addSeparator();

  auto* profiles = new QActionGroup(this);
  source_ = addAction(QStringLiteral("Source Profile"));
  compare_ = addAction(QStringLiteral("Compare Profile"));
  // Source and Compare form an exclusive pair, and Source starts checked.
  for (QAction* action : {source_, compare_}) {
    action->setCheckable(true);
    profiles->addAction(action);
  }
  source_->setChecked(true);
  connect(source_, &QAction::triggered, this, [this] { emit SeriesChosen(false); });
  connect(compare_, &QAction::triggered, this, [this] { emit SeriesChosen(true); });
  // Each item goes into its button's right-click menu. The item is created even if there is no
  // button, so these pointers are never null.
  sourceSave_ = PopupItem(source_, QStringLiteral("&Save..."));
  sourceExport_ = PopupItem(source_, QStringLiteral("&Export..."));
  compareClear_ = PopupItem(compare_, QStringLiteral("&Clear"));
  compareExport_ = PopupItem(compare_, QStringLiteral("&Export..."));
  compareLoad_ = PopupItem(compare_, QStringLiteral("&Load..."));
  // Clear and Export start disabled. Load stays enabled throughout.
  ShowCompareLoaded(false);
  back_ = addAction(QStringLiteral("Back to 3D"));
  // Back to 3D starts disabled; nothing in this class enables it.
  back_->setEnabled(false);
  connect(back_, &QAction::triggered, this, &TToolBox2D::BackTo3DChosen);
  addSeparator();

  auto* scale = new QMenu(this);
  scales_ = RadioMenu(scale,
                      {QStringLiteral("1:1"), QStringLiteral("2:1"), QStringLiteral("5:1"), QStringLiteral("10:1"),
                       QStringLiteral("&Fit"), QStringLiteral("Fr&ee")},
                      kScaleFit);
  for (int i = 0; i < scales_->actions().size(); ++i) {
    // ScaleChosen carries the item's position, 0 to 5.
    connect(scales_->actions()[i], &QAction::triggered, this, [this, i] { emit ScaleChosen(i); });
  }
  scaleButton_ = MenuButton(QStringLiteral("Scale"), scale);
  auto* zoom = new QMenu(this);
  zooms_ = RadioMenu(zoom,
                     {QStringLiteral("25 %"), QStringLiteral("50 %"), QStringLiteral("100 %"), QStringLiteral("200 %"),
                      QStringLiteral("300 %"), QStringLiteral("400 %"), QStringLiteral("500 %"),
                      QStringLiteral("&Custom")},
                     kZoom100);
  for (int i = 0; i < zooms_->actions().size(); ++i) {
    connect(zooms_->actions()[i], &QAction::triggered, this, [this, i] { emit ZoomChosen(i); });
  }
  zoomButton_ = MenuButton(QStringLiteral("Zoom"), zoom);
  addSeparator();
  filter_ = addAction(QStringLiteral("Filter"));
  connect(filter_, &QAction::triggered, this, &TToolBox2D::FilterChosen);
  // Moves and rotations act on a profile of its own, cut from the map; the
  // window enables the item while one is shown.
  transformation_ = addAction(QStringLiteral("Transformation"));
  transformation_->setEnabled(false);
  connect(transformation_, &QAction::triggered, this, &TToolBox2D::TransformationChosen);
  auto* processing = new QMenu(this);
  processingAdd_ = processing->addAction(QStringLiteral("&Add..."));
  processingCalculate_ = processing->addAction(QStringLiteral("&Calculate..."));
  processingClear_ = processing->addAction(QStringLiteral("C&lear"));
  connect(processingAdd_, &QAction::triggered, this, &TToolBox2D::ProcessingAddChosen);
  connect(processingCalculate_, &QAction::triggered, this, &TToolBox2D::ProcessingCalculateChosen);
  connect(processingClear_, &QAction::triggered, this, &TToolBox2D::ProcessingClearChosen);
  // The tool tip is set on the button that MenuButton returns.
  MenuButton(QStringLiteral("Processing"), processing)->setToolTip(QStringLiteral("Processing of profile objects"));
}

QAction* TToolBox2D::PopupItem(QAction* button, const QString& text) {
  auto* item = new QAction(text, this);
  if (QWidget* widget = widgetForAction(button)) {
    widget->setContextMenuPolicy(Qt::ActionsContextMenu);
    widget->addAction(item);
  }
  return item;
}

void TToolBox2D::ShowZoom(int zoom) {
  // A zoom index out of range finds no action and changes nothing. Checking from code emits no
  // ZoomChosen.
  if (QAction* action = ZoomAction(zoom)) action->setChecked(true);
}

void TToolBox2D::ShowScale(int scale) {
  if (QAction* action = ScaleAction(scale)) action->setChecked(true);
}

// Checking from code emits no SeriesChosen.
void TToolBox2D::ShowSeries(bool compare) { (compare ? compare_ : source_)->setChecked(true); }

void TToolBox2D::ShowCompareLoaded(bool loaded) {
  // Load is left as it is; only Clear and Export follow the loaded state.
  compareClear_->setEnabled(loaded);
  compareExport_->setEnabled(loaded);
}

QAction* TToolBox2D::ToolAction(int tool) const { return tools_->actions().value(tool); }
QAction* TToolBox2D::ScaleAction(int scale) const { return scales_->actions().value(scale); }
QAction* TToolBox2D::ZoomAction(int zoom) const { return zooms_->actions().value(zoom); }

// With nothing checked, checkedAction() is null and indexOf returns -1.
int TToolBox2D::CurrentTool() const { return static_cast<int>(tools_->actions().indexOf(tools_->checkedAction())); }
int TToolBox2D::CurrentScale() const { return static_cast<int>(scales_->actions().indexOf(scales_->checkedAction())); }
int TToolBox2D::CurrentZoom() const { return static_cast<int>(zooms_->actions().indexOf(zooms_->checkedAction())); }

}  // namespace viewer_ui
