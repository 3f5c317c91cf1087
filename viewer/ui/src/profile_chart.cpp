/*
 * Shows one height profile, and optionally a second profile to compare, in a QCustomPlot chart
 * with the operator's points, objects, a cursor and mouse zoom. The chart either points at a
 * caller's TZHolder or owns a TProfile, and every draw reads holders through CurrentHolder or
 * HolderOf, while marks_ holds points, objects and begin markers for both series. Redraw rebuilds
 * the profile graphs, then RedrawOverProfiles redraws marks, objects, axis ranges and label
 * visibility before one replot. The cursor sits on the overlay layer and repaints alone. Mouse
 * events drive the cursor, rubber-band zoom, right-button drag scrolling and tool clicks, and
 * signals tell the window what changed.
 */
#include "viewer_ui/profile_chart.h"

#include <qcustomplot.h>

#include <QMenu>
#include <QPainter>
#include <QRubberBand>
#include <QShortcut>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "jobfile/job.h"
#include "viewer/profile_file.h"
#include "viewer/profile_job.h"
#include "viewer/z_holder.h"
#include "viewer_render/picture_file.h"
#include "viewer_ui/preview_control.h"
#include "viewer_ui/readout_bar.h"
#include "viewer_ui/tool_form_rules.h"

namespace viewer_ui {

namespace {

using viewer::ProfileSeries;

const QColor kSourceColor(220, 0, 0);
// A darker yellow than the pure colour, which a light background swallows.
const QColor kCompareColor(225, 175, 0);
const QColor kCursorColor(150, 120, 0);
const QColor kTickColor(0, 150, 0);
// Names of the two layers that DrawObjects and DrawMarks put their items on; the constructor
// creates both.
const QString kObjectsLayer = QStringLiteral("objects");
const QString kMarksLayer = QStringLiteral("marks");
// Gap in pixels between an object's end and its name drawn below it.
constexpr int kEndLabelGapPx = 3;

QColor ColorOf(std::uint32_t rgb) {
  // Pure yellow vanishes on the white plot: roughness lines take the
  // compare profile's darker yellow.
  if (rgb == 0xFFFF00u) return kCompareColor;
  // Other colours pass through as 0xRRGGBB; QColor::fromRgb(QRgb) ignores the alpha byte.
  return QColor::fromRgb(static_cast<QRgb>(rgb));
}
// Manhattan distance in pixels a left-button drag has to exceed before it counts as a zoom band
// rather than a click.
constexpr int kDragThresholdPx = 4;

// Every axis label in the viewer's one number format, so the axes read
// like the read-outs.
class TValueTicker : public QCPAxisTicker {
 protected:
  // The locale, format character and precision that QCustomPlot passes are ignored.
  QString getTickLabel(double tick, const QLocale&, QChar, int) override {
    return QString::fromStdString(viewer::FormatPlain(6, tick));
  }
};

// Letter for the bottom axis label; any direction other than along-Y and free is labelled X.
const char* DirectionName(int direction) {
  switch (direction) {
    case viewer::kAlongY:
      return "Y";
    case viewer::kFree:
      return "L";
    default:
      return "X";
  }
}

QString Sentence(const viewer::ProfileFileError& error) { return QString::fromStdString(error.Describe()); }

}  // namespace

TProfileChart::TProfileChart(QWidget* parent) : QWidget(parent), plot_(new QCustomPlot(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(plot_);
  plot_->setBackground(palette().window());
  plot_->axisRect()->setBackground(Qt::white);
  // A new top row holds the title element; ShowTitle and ShownTitle find it at cell (0, 0).
  plot_->plotLayout()->insertRow(0);
  plot_->plotLayout()->addElement(0, 0, new QCPTextElement(plot_, QString(), QFont(font().family(), 10, QFont::Bold)));
  // Drawn in this order: compare under source, the objects over both, and
  // the points and the marker on top of everything.
  compareGraph_ = plot_->addGraph();
  sourceGraph_ = plot_->addGraph();
  // The objects layer goes above main, where the profile graphs are, and the marks layer above
  // that; the points and marker graphs are then moved onto marks.
  plot_->addLayer(kObjectsLayer, plot_->layer(QStringLiteral("main")), QCustomPlot::limAbove);
  plot_->addLayer(kMarksLayer, plot_->layer(kObjectsLayer), QCustomPlot::limAbove);
  pointsGraph_ = plot_->addGraph();
  markerGraph_ = plot_->addGraph();
  pointsGraph_->setLayer(kMarksLayer);
  markerGraph_->setLayer(kMarksLayer);
  sourceGraph_->setPen(QPen(kSourceColor, 1));
  compareGraph_->setPen(QPen(kCompareColor, 1.5));
  // Adaptive sampling lets QCustomPlot thin long profiles where many samples fall on one pixel.
  for (QCPGraph* graph : {sourceGraph_, compareGraph_}) graph->setAdaptiveSampling(true);
  pointsGraph_->setLineStyle(QCPGraph::lsNone);
  pointsGraph_->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, QPen(Qt::black, 1.5), Qt::white, 7));
  markerGraph_->setLineStyle(QCPGraph::lsNone);
  markerGraph_->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssTriangle, QPen(Qt::blue, 1.5), Qt::NoBrush, 9));
  for (QCPAxis* axis : {plot_->xAxis, plot_->yAxis}) {
    axis->grid()->setPen(QPen(QColor(150, 150, 150), 1, Qt::DotLine));
    axis->setTicker(QSharedPointer<QCPAxisTicker>(new TValueTicker));
  }
  plot_->yAxis->setTickLabelRotation(-90);

  // The chart's top layer has a buffer of its own: moving the cursor
  // repaints two lines, not the profile, and a redraw costs no extra buffer.
  cursorLayer_ = plot_->layer(QStringLiteral("overlay"));
  // Both cursor lines use absolute pixel positions and are not clipped, because the horizontal one
  // starts 5 pixels left of the axis rect.
  cursorVertical_ = new QCPItemLine(plot_);
  cursorHorizontal_ = new QCPItemLine(plot_);
  cursorVertical_->setPen(QPen(kCursorColor, 1));
  cursorHorizontal_->setPen(QPen(kTickColor, 1));
  for (QCPItemLine* line : {cursorVertical_, cursorHorizontal_}) {
    line->setLayer(cursorLayer_);
    line->setClipToAxisRect(false);
    line->start->setType(QCPItemPosition::ptAbsolute);
    line->end->setType(QCPItemPosition::ptAbsolute);
    // Hidden until MoveCursorTo places them.
    line->setVisible(false);
  }

  band_ = new QRubberBand(QRubberBand::Rectangle, plot_);
  menu_ = new QMenu(this);
  menu_->addAction(QStringLiteral("RePaint"), this, [this] { Redraw(); });
  menu_->addAction(QStringLiteral("Clear all"), this, [this] { ClearAll(); });
  undoBegin_ = menu_->addAction(QStringLiteral("Undo (begin object)"), this, [this] { UndoBeginObject(); });
  menu_->addSeparator();
  // Cancel has no slot: choosing it just closes the menu.
  menu_->addAction(QStringLiteral("Cancel"));
  pointOnObjectMenu_ = new QMenu(this);

  auto* help = new QShortcut(QKeySequence::HelpContents, this);
  // The help key works while focus is on the chart or any of its children.
  help->setContext(Qt::WidgetWithChildrenShortcut);
  connect(help, &QShortcut::activated, this, [this] { emit HelpRequested(QStringLiteral("Profile_Panel")); });

  // The destructor clears this callback so that marks_ cannot call into a chart that is being
  // destroyed.
  marks_.Objects().OnChange = [this](viewer::ObjectKinds kinds) {
    // Circles add their centre point and removed objects take their points.
    emit PointsChanged();
    emit ObjectsChanged(kinds);
    // During a tool click ClickTool makes its own partial redraw, so the full Redraw is skipped
    // while clicking_ is set.
    if (!clicking_) Redraw();
  };

  plot_->setMouseTracking(true);
  connect(plot_, &QCustomPlot::mousePress, this, &TProfileChart::OnPress);
  connect(plot_, &QCustomPlot::mouseMove, this, &TProfileChart::OnMove);
  connect(plot_, &QCustomPlot::mouseRelease, this, &TProfileChart::OnRelease);
  connect(plot_, &QCustomPlot::mouseWheel, this, &TProfileChart::OnWheel);
  setMinimumSize(400, 300);
}

TProfileChart::~TProfileChart() { marks_.Objects().OnChange = nullptr; }

// --- what is shown ----------------------------------------------------------------

void TProfileChart::ShowProfile(viewer::TZHolder& holder, int direction, const DisplayUnits& units,
                                const QString& title) {
  // The caller keeps ownership of holder; any profile the chart owned is dropped first.
  ownSource_.reset();
  source_ = &holder;
  direction_ = direction;
  ResetFor(units, title);
}

void TProfileChart::ShowProfile(viewer::TProfile profile, const DisplayUnits& units, const QString& title) {
  // The profile is moved into the chart and source_ points inside it, so source_ stays valid only
  // while ownSource_ holds it.
  ownSource_.emplace(std::move(profile));
  source_ = &ownSource_->Holder();
  direction_ = ownSource_->Direction();
  ResetFor(units, title);
}

// A new source drops the compare profile, all marks and the series choice, relabels the axes,
// resets the readouts and fits the axes, then emits every state signal so listeners start from the
// new profile.
void TProfileChart::ResetFor(const DisplayUnits& units, const QString& title) {
  units_ = units;
  title_ = title;
  compare_.reset();
  marks_.Clear();
  current_ = ProfileSeries::Source;
  const QString unit = QString::fromStdString(units_.LengthUnit);
  plot_->xAxis->setLabel(QStringLiteral("%1 %2").arg(QLatin1String(DirectionName(direction_)), unit));
  plot_->yAxis->setLabel(QStringLiteral("Z %1").arg(unit));
  if (readouts_ != nullptr) {
    for (const TReadoutBar::Field field : {TReadoutBar::X, TReadoutBar::Y, TReadoutBar::Z}) {
      readouts_->SetUnit(field, unit);
    }
    // Only the Snr field shows a percent unit; the Total field's unit is left as it was.
    readouts_->SetUnit(TReadoutBar::Snr, QStringLiteral("%"));
    readouts_->ClearValues();
  }
  ShowTitle();
  // Axes are fitted with the plot's present aspect; resizeEvent fits them again once the layout
  // settles.
  axes_.Show(*source_, direction_, PlotAspect());
  emit SeriesChanged(current_);
  emit CompareChanged();
  emit PointsChanged();
  emit ZoomChanged(axes_.RequestedZoom());
  emit ScaleChanged(static_cast<int>(axes_.Scale()));
  Redraw();
}

void TProfileChart::Clear() {
  // With source_ null, every mouse handler and axis call returns early until a profile is shown
  // again.
  source_ = nullptr;
  ownSource_.reset();
  compare_.reset();
  marks_.Clear();
  current_ = ProfileSeries::Source;
  title_.clear();
  ShowTitle();
  Redraw();
}

std::optional<QString> TProfileChart::LoadCompare(const std::filesystem::path& path) {
  // A compare profile is read in the source's direction, so it cannot load before a source.
  if (source_ == nullptr) return QStringLiteral("There is no profile to compare with.");
  viewer::TProfileRead read = viewer::LoadProfile(path, direction_);
  if (!read.Profile) {
    // A failed read returns its own error sentence, or the generic not-a-profile message when the
    // reader gave none.
    return read.Error ? Sentence(*read.Error) : QString::fromLatin1(viewer::kNotProfileFileMessage.data());
  }
  compare_.emplace(std::move(*read.Profile));
  emit CompareChanged();
  // A newly loaded compare becomes the current series.
  SetCurrentSeries(ProfileSeries::Compare);
  return std::nullopt;
}

void TProfileChart::ClearCompare() {
  // Only the compare's begin marker is cleared here; DrawObjects skips objects on the compare
  // series once it has no holder.
  marks_.ClearBeginMarker(ProfileSeries::Compare);
  compare_.reset();
  emit CompareChanged();
  SetCurrentSeries(ProfileSeries::Source);
}

void TProfileChart::SetCurrentSeries(ProfileSeries series) {
  // Asking for Compare with no compare loaded falls back to Source.
  if (series == ProfileSeries::Compare && !compare_) series = ProfileSeries::Source;
  current_ = series;
  HideCursor();
  if (source_ == nullptr) return;
  // The scale choice is kept but recomputed for the new holder's heights.
  axes_.SetScale(axes_.Scale(), *CurrentHolder(), direction_, PlotAspect());
  emit SeriesChanged(current_);
  Redraw();
}

// Null only when no source is shown; Compare without a compare loaded gives the source.
viewer::TZHolder* TProfileChart::CurrentHolder() {
  if (current_ == ProfileSeries::Compare && compare_) return &compare_->Holder();
  return source_;
}

void TProfileChart::FollowTransformation() {
  // Marks follow the current holder's samples after a transformation; with no holder only the
  // signal and the redraw happen.
  if (viewer::TZHolder* holder = CurrentHolder()) marks_.FollowSamples(*holder, direction_, current_);
  emit PointsChanged();
  Redraw();
}

viewer::TProfile* TProfileChart::CurrentProfile() {
  // Null for a source shown by reference, because only an owned source exists as a TProfile.
  if (current_ == ProfileSeries::Compare) return compare_ ? &*compare_ : nullptr;
  return ownSource_ ? &*ownSource_ : nullptr;
}

// --- files -------------------------------------------------------------------------

const viewer::TZHolder* TProfileChart::HolderOf(ProfileSeries series) const {
  // Unlike CurrentHolder, Compare never falls back to the source here.
  if (series == ProfileSeries::Compare) return compare_ ? &compare_->Holder() : nullptr;
  return source_;
}

namespace {

const QString kNoProfile = QStringLiteral("There is no profile to write.");

}  // namespace

std::optional<QString> TProfileChart::SaveProfile(ProfileSeries series, const std::filesystem::path& path) const {
  const viewer::TZHolder* holder = HolderOf(series);
  if (holder == nullptr) return kNoProfile;
  // The profile is copied out of the holder in the chart's direction before writing, and a
  // returned error becomes its sentence.
  if (const auto error = viewer::SaveProfile(viewer::CopyProfile(*holder, direction_), path)) return Sentence(*error);
  return std::nullopt;
}

std::optional<QString> TProfileChart::ExportJob(ProfileSeries series, const std::filesystem::path& path,
                                                const jobfile::TJob& job) const {
  const viewer::TZHolder* holder = HolderOf(series);
  if (holder == nullptr) return kNoProfile;
  const jobfile::Status saved = viewer::SaveProfileAsJob(viewer::CopyProfile(*holder, direction_), job, path);
  if (!saved) return QString::fromStdString(saved.error().message);
  return std::nullopt;
}

std::optional<QString> TProfileChart::ExportBitmap(ProfileSeries series, const std::filesystem::path& path) const {
  const viewer::TZHolder* holder = HolderOf(series);
  if (holder == nullptr) return kNoProfile;
  // OutlineOf can refuse a holder, and its refusal is returned as the text.
  const viewer::TOutlineResult result = viewer::OutlineOf(*holder, direction_);
  if (!result.Outline) return QString::fromStdString(result.Refusal);
  const viewer::TProfileOutline& outline = *result.Outline;
  // Mono images take no painter: the outline is drawn in grey levels and
  // thresholded to black and white.
  QImage canvas(outline.WidthPx, outline.HeightPx, QImage::Format_Grayscale8);
  canvas.fill(Qt::white);
  QPainter painter(&canvas);
  painter.setPen(QPen(Qt::black, 1));
  for (const viewer::TProfileOutline::Segment& s : outline.Segments) painter.drawLine(s.X1, s.Y1, s.X2, s.Y2);
  painter.end();
  // ThresholdDither maps each grey level to black or white by a fixed threshold instead of a
  // dither pattern.
  const QImage picture = canvas.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
  const jobfile::Status written = viewer_render::WriteBmp(picture, path);
  if (!written) return QString::fromStdString(written.error().message);
  return std::nullopt;
}

// --- changes of the heights --------------------------------------------------------

void TProfileChart::Rebuild() {
  // Building recomputes the profile from the holder, which moves the samples that marks refer to,
  // so marks on both series are cleared.
  viewer::TZHolder* holder = CurrentHolder();
  if (holder == nullptr) return;
  holder->Build(direction_);
  marks_.Clear();
  emit PointsChanged();
  axes_.SetScale(axes_.Scale(), *holder, direction_, PlotAspect());
  Redraw();
}

bool TProfileChart::CanUndo() {
  const viewer::TZHolder* holder = CurrentHolder();
  return holder != nullptr && holder->HasUndo();
}

bool TProfileChart::Undo() {
  viewer::TZHolder* holder = CurrentHolder();
  // Only an undo the holder actually performs leads to a rebuild, which also clears every mark.
  if (holder == nullptr || !holder->Undo()) return false;
  Rebuild();
  return true;
}

// --- axes --------------------------------------------------------------------------

void TProfileChart::SetScale(int scaleIndex) {
  // Indexes outside the scale list are ignored.
  if (source_ == nullptr || scaleIndex < 0 || scaleIndex >= viewer::kProfileScaleCount) return;
  axes_.SetScale(static_cast<viewer::ProfileScale>(scaleIndex), *CurrentHolder(), direction_, PlotAspect());
  Redraw();
}

void TProfileChart::SetZoom(int zoomIndex) {
  if (source_ == nullptr) return;
  // The zoom is emitted after axes_ applies it, so listeners read the zoom actually requested.
  axes_.SetZoom(zoomIndex, *CurrentHolder(), direction_, PlotAspect());
  emit ZoomChanged(axes_.RequestedZoom());
  Redraw();
}

// Height over width of the axis rect, which axes_ uses to size ranges; 1.0 while the rect has no
// width yet.
double TProfileChart::PlotAspect() const {
  const QRect rect = plot_->axisRect()->rect();
  return rect.width() > 0 ? static_cast<double>(rect.height()) / rect.width() : 1.0;
}

// Every profile, along Y too, runs along the bottom axis.
int TProfileChart::PlotLengthPx() const { return plot_->axisRect()->rect().width(); }

// axes_ works in millimetres and the chart shows display units, so both ranges are multiplied by
// the unit factor.
void TProfileChart::ApplyAxes() {
  const double factor = units_.Factor;
  plot_->xAxis->setRange(axes_.Bottom().Min * factor, axes_.Bottom().Max * factor);
  plot_->yAxis->setRange(axes_.Left().Min * factor, axes_.Left().Max * factor);
}

// --- drawing -----------------------------------------------------------------------

void TProfileChart::DrawSeries(QCPGraph* graph, const viewer::TZHolder* holder) {
  // A null holder empties the graph, as for the compare graph when no compare is loaded.
  if (holder == nullptr) {
    graph->data()->clear();
    return;
  }
  // TraceOf receives the plot width in pixels as the length to trace for.
  const viewer::TProfileTrace trace = viewer::TraceOf(*holder, direction_, PlotLengthPx());
  QVector<QCPGraphData> points(static_cast<qsizetype>(trace.Keys.size()));
  const double factor = units_.Factor;
  for (std::size_t i = 0; i < trace.Keys.size(); ++i) {
    points[static_cast<qsizetype>(i)] = QCPGraphData(trace.Keys[i] * factor, trace.Values[i] * factor);
  }
  // In the order of the profile: a turned profile's abscissae need not rise.
  graph->data()->set(points, true);
}

void TProfileChart::DrawMarks() {
  // Point labels are deleted and made again on every draw, so labels_ holds only the current
  // draw's items.
  for (QCPItemText* label : labels_) plot_->removeItem(label);
  labels_.clear();
  pointsGraph_->data()->clear();
  markerGraph_->data()->clear();
  const double factor = units_.Factor;
  const auto label = [&](const viewer::TPointEx& point, const QColor& color) {
    auto* text = new QCPItemText(plot_);
    text->position->setCoords(static_cast<double>(point.Abscissa) * factor, static_cast<double>(point.Z) * factor);
    // Beside the point, so that a point at the top of the plot keeps its name.
    text->setPositionAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    text->setPadding(QMargins(7, 0, 0, 0));
    text->setText(QString::fromStdString(point.Name));
    text->setColor(color);
    labels_.push_back(text);
  };
  for (const viewer::TPointEx& point : marks_.Points().Items()) {
    pointsGraph_->addData(static_cast<double>(point.Abscissa) * factor, static_cast<double>(point.Z) * factor);
    label(point, Qt::black);
  }
  // Point labels move to the marks layer here; the marker label is made after this loop and moved
  // on its own below.
  for (QCPItemText* text : labels_) text->setLayer(kMarksLayer);
  // Only the current series' begin marker is drawn, and the menu's undo entry shows only while it
  // exists.
  if (const std::optional<viewer::TPointEx>& marker = marks_.BeginMarker(current_)) {
    markerGraph_->addData(static_cast<double>(marker->Abscissa) * factor, static_cast<double>(marker->Z) * factor);
    label(*marker, Qt::blue);
    labels_.back()->setLayer(kMarksLayer);
  }
  undoBegin_->setVisible(marks_.BeginMarker(current_).has_value());
}

void TProfileChart::DrawObjects() {
  // Every object graph and label from the previous draw is removed before the objects are drawn
  // again from marks_.
  for (QCPGraph* graph : objectGraphs_) plot_->removeGraph(graph);
  objectGraphs_.clear();
  for (const auto& [label, at] : objectLabels_) plot_->removeItem(label);
  objectLabels_.clear();
  const double factor = units_.Factor;
  const auto addGraph = [&](const std::vector<viewer::TTracePoint>& trace, const QColor& color) {
    // An empty trace, such as an absent extension, adds no graph.
    if (trace.empty()) return;
    QCPGraph* graph = plot_->addGraph();
    graph->setLayer(kObjectsLayer);
    graph->setPen(QPen(color, 1.5));
    QVector<QCPGraphData> points;
    points.reserve(static_cast<qsizetype>(trace.size()));
    for (const viewer::TTracePoint& point : trace) points.push_back({point.Abscissa * factor, point.Height * factor});
    // A curve keeps the order of its points; the others come sorted.
    graph->data()->set(points, true);
    objectGraphs_.push_back(graph);
  };
  const viewer::TProfileObjectList& objects = marks_.Objects();
  for (std::size_t i = 0; i < objects.Count(); ++i) {
    const viewer::TProfileObject& object = objects.At(i);
    const viewer::TZHolder* holder = HolderOf(object.Series);
    // Objects on the compare series are skipped while no compare is loaded.
    if (holder == nullptr) continue;
    const viewer::TObjectDrawing drawing = object.Drawing(viewer::ContextOf(*holder));
    addGraph(drawing.Trace, ColorOf(drawing.ColorRgb));
    addGraph(drawing.LeftExtension, ColorOf(viewer::kExtensionColorRgb));
    addGraph(drawing.RightExtension, ColorOf(viewer::kExtensionColorRgb));
    for (const viewer::TEndLabel& end : drawing.EndLabels) {
      auto* text = new QCPItemText(plot_);
      text->setLayer(kObjectsLayer);
      // A label under an end at the bottom of the plot still reads whole.
      text->setClipToAxisRect(false);
      text->position->setCoords(end.At.Abscissa * factor, end.At.Height * factor);
      text->setPositionAlignment(Qt::AlignHCenter | Qt::AlignTop);
      text->setPadding(QMargins(0, kEndLabelGapPx, 0, 0));
      text->setText(QString::fromStdString(end.Name));
      text->setColor(ColorOf(viewer::kEndLabelColorRgb));
      // Each label keeps its anchor in display units so DrawObjectLabels can hide it when the
      // anchor leaves the visible ranges.
      objectLabels_.emplace_back(text, QPointF(end.At.Abscissa * factor, end.At.Height * factor));
    }
  }
}

void TProfileChart::DrawObjectLabels() {
  for (const auto& [label, at] : objectLabels_) {
    // Labels are not clipped, so an end outside the ranges would otherwise keep its label drawn
    // outside the plot.
    label->setVisible(plot_->xAxis->range().contains(at.x()) && plot_->yAxis->range().contains(at.y()));
  }
}

void TProfileChart::Redraw() {
  DrawSeries(sourceGraph_, source_);
  DrawSeries(compareGraph_, compare_ ? &compare_->Holder() : nullptr);
  RedrawOverProfiles();
}

void TProfileChart::RedrawOverProfiles() {
  // The cursor is hidden here; RedrawMarks and ClickTool store its pixel beforehand and move it
  // back afterwards.
  HideCursor();
  DrawMarks();
  DrawObjects();
  // Ranges are applied only when a source exists, and label visibility is then judged against
  // them.
  if (source_ != nullptr) ApplyAxes();
  DrawObjectLabels();
  plot_->replot();
}

void TProfileChart::RedrawMarks() {
  const std::optional<QPoint> at = cursor_;
  Redraw();
  if (at) MoveCursorTo(*at);
}

void TProfileChart::ShowTitle() {
  auto* text = qobject_cast<QCPTextElement*>(plot_->plotLayout()->element(0, 0));
  if (text == nullptr) return;
  const QFontMetrics metrics(text->font());
  // The title is shortened in the middle to the widget width less 12 pixels, and never to less
  // than 40.
  text->setText(metrics.elidedText(title_, Qt::ElideMiddle, std::max(40, width() - 12)));
}

QString TProfileChart::ShownTitle() const {
  const auto* text = qobject_cast<const QCPTextElement*>(plot_->plotLayout()->element(0, 0));
  return text != nullptr ? text->text() : QString();
}

void TProfileChart::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  ShowTitle();
  if (source_ == nullptr) {
    plot_->replot();
    return;
  }
  // The layout settles the plot's size on the next replot; the scale and
  // the end point depend on it.
  plot_->replot();
  axes_.SetScale(axes_.Scale(), *CurrentHolder(), direction_, PlotAspect());
  Redraw();
}

// Counts the source graph's data, which after a draw are the trace points rather than the holder's
// samples.
int TProfileChart::PointCount() const { return sourceGraph_->dataCount(); }

// --- cursor ----------------------------------------------------------------------------

void TProfileChart::HideCursor() {
  cursor_.reset();
  cursorVertical_->setVisible(false);
  cursorHorizontal_->setVisible(false);
}

// Converts a plot pixel to millimetres along the profile by undoing the unit factor.
double TProfileChart::MmOfPixelX(int x) const { return plot_->xAxis->pixelToCoord(x) / units_.Factor; }

QPoint TProfileChart::PixelOfAbscissa(double abscissaMm) const {
  const QRect rect = plot_->axisRect()->rect();
  // The vertical centre of the axis rect is used, since only the abscissa matters here.
  return {static_cast<int>(std::lround(plot_->xAxis->coordToPixel(abscissaMm * units_.Factor))), rect.center().y()};
}

void TProfileChart::MoveCursorTo(QPoint pixel) {
  const QRect rect = plot_->axisRect()->rect();
  viewer::TZHolder* holder = CurrentHolder();
  // Hiding first means a pixel off the plot, or one with no readout, leaves the cursor hidden and
  // the readouts as they were.
  HideCursor();
  // The frame's right and bottom lines belong to the plot: the last point
  // of a profile shown edge to edge lies on them.
  if (holder != nullptr && rect.adjusted(0, 0, 1, 1).contains(pixel)) {
    if (const auto readout = viewer::ReadoutAt(*holder, direction_, MmOfPixelX(pixel.x()), units_)) {
      // cursorIndex_ keeps the sample index for ClickTool and OfferObjects.
      cursorIndex_ = readout->Index;
      cursor_ = pixel;
      cursorVertical_->start->setCoords(pixel.x(), rect.top());
      cursorVertical_->end->setCoords(pixel.x(), rect.bottom());
      cursorVertical_->setVisible(true);
      // With no height at this place only the vertical line shows, and cursor_ keeps the mouse's
      // y.
      if (readout->HeightMm) {
        const double y = plot_->yAxis->coordToPixel(*readout->HeightMm * units_.Factor);
        // cursor_ is snapped to the profile height so a later redraw can put it back on the curve.
        cursor_->setY(static_cast<int>(std::lround(y)));
        cursorHorizontal_->start->setCoords(rect.left() - 5, y);
        cursorHorizontal_->end->setCoords(rect.right(), y);
        // The horizontal line is hidden when the height lies outside the visible vertical range.
        cursorHorizontal_->setVisible(y >= rect.top() && y <= rect.bottom());
      }
      if (readouts_ != nullptr) {
        readouts_->SetValue(TReadoutBar::X, QString::fromStdString(readout->X));
        readouts_->SetValue(TReadoutBar::Y, QString::fromStdString(readout->Y));
        readouts_->SetValue(TReadoutBar::Z, QString::fromStdString(readout->Z));
        readouts_->SetValue(TReadoutBar::Snr, QString::fromStdString(readout->Snr));
        readouts_->SetValue(TReadoutBar::Total, QString::fromStdString(readout->Total));
      }
      if (preview_ != nullptr && preview_->isVisible()) preview_->SetPosition(readout->Position);
    }
  }
  // Only the overlay layer repaints, not the profile graphs.
  cursorLayer_->replot();
}

// --- mouse -------------------------------------------------------------------------------

void TProfileChart::OnPress(QMouseEvent* event) {
  if (source_ == nullptr) return;
  // A left press starts either a click or a zoom band; OnMove decides which by the distance moved.
  if (event->button() == Qt::LeftButton) {
    pressAt_ = event->pos();
    banding_ = false;
  } else if (event->button() == Qt::RightButton) {
    const bool shift = (event->modifiers() & Qt::ShiftModifier) != 0;
    const bool ctrl = (event->modifiers() & Qt::ControlModifier) != 0;
    // A right press with Shift or Ctrl starts a scroll drag; a plain right press does nothing here
    // and opens the menu on release.
    if (shift || ctrl) {
      HideCursor();
      cursorLayer_->replot();
      marks_.BeginDrag(shift, ctrl);
      dragAt_ = event->pos();
    }
  }
}

void TProfileChart::OnMove(QMouseEvent* event) {
  if (source_ == nullptr) return;
  if (marks_.Dragging() && dragAt_) {
    // Moving right gives a negative delta, so the profile moves with the mouse.
    const double delta = MmOfPixelX(dragAt_->x()) - MmOfPixelX(event->pos().x());
    dragAt_ = event->pos();
    axes_.Scroll(delta, *CurrentHolder(), direction_, PlotAspect());
    Redraw();
    return;
  }
  if (pressAt_ && (event->buttons() & Qt::LeftButton) != 0) {
    // Once past the threshold the drag stays a band until release, even if the mouse comes back
    // near the press point.
    if (!banding_ && (event->pos() - *pressAt_).manhattanLength() > kDragThresholdPx) banding_ = true;
    if (banding_) {
      const QRect rect = plot_->axisRect()->rect();
      // The band spans the plot's full height because zoom acts only along the bottom axis.
      band_->setGeometry(QRect(QPoint(pressAt_->x(), rect.top()), QPoint(event->pos().x(), rect.bottom())).normalized());
      band_->show();
      return;
    }
  }
  MoveCursorTo(event->pos());
}

void TProfileChart::OnRelease(QMouseEvent* event) {
  if (source_ == nullptr) return;
  if (event->button() == Qt::RightButton) {
    dragAt_.reset();
    // EndDrag tells whether a drag was under way; a right click without one opens the menu
    // instead.
    if (marks_.EndDrag()) {
      Redraw();
      MoveCursorTo(event->pos());
    } else {
      PopupMenu(event->globalPosition().toPoint());
    }
    return;
  }
  if (event->button() != Qt::LeftButton || !pressAt_) return;
  const QPoint from = *pressAt_;
  pressAt_.reset();
  // Without a band the press was a click: the tool applies only if the cursor landed on the
  // profile.
  if (!banding_) {
    MoveCursorTo(event->pos());
    if (cursor_) ClickTool();
    return;
  }
  banding_ = false;
  band_->hide();
  // A band drawn right to left undoes the last mouse zoom; left to right zooms to the band's
  // range.
  if (event->pos().x() < from.x()) {
    axes_.UndoMouseZoom(*CurrentHolder(), direction_, PlotAspect());
  } else if (!axes_.MouseZoom({MmOfPixelX(from.x()), MmOfPixelX(event->pos().x())}, *CurrentHolder(), direction_,
                              PlotAspect())) {
    // MouseZoom refuses ranges narrower than one step of the profile, and the message gives that
    // step in display units.
    emit Info(QStringLiteral("The zoom is not narrowed below one step of the profile (%1 %2).")
                  .arg(QString::fromStdString(viewer::FormatPlain(6, axes_.MinRangeX() * units_.Factor)),
                       QString::fromStdString(units_.LengthUnit)));
    return;
  }
  emit ZoomChanged(axes_.RequestedZoom());
  Redraw();
}

void TProfileChart::OnWheel(QWheelEvent* event) {
  if (source_ == nullptr) return;
  // One step per 120 units of wheel angle, and smaller deltas are dropped; a delta of +240 gives 2
  // steps and scrolls back by two tenths of the visible width.
  const int steps = event->angleDelta().y() / 120;
  if (steps == 0) return;
  axes_.Scroll(-steps * axes_.Bottom().Width() / 10, *CurrentHolder(), direction_, PlotAspect());
  Redraw();
}

void TProfileChart::ClickTool() {
  viewer::TZHolder* holder = CurrentHolder();
  if (holder == nullptr) return;
  // clicking_ stops the objects' change callback from running a full Redraw while marks_ handles
  // the click.
  clicking_ = true;
  const viewer::ClickOutcome outcome = marks_.Click(tool_, *holder, direction_, current_, cursorIndex_);
  clicking_ = false;
  switch (outcome) {
    case viewer::ClickOutcome::PointAdded:
      emit PointsChanged();
      emit Info(QStringLiteral("Point %1 added.")
                    .arg(QString::fromStdString(marks_.Points().Items().back().Name)));
      break;
    case viewer::ClickOutcome::BeginMarked:
      emit Info(QStringLiteral("First end \"%1\" marked: click the other end.")
                    .arg(QString::fromStdString(marks_.BeginMarker(current_)->Name)));
      break;
    case viewer::ClickOutcome::ObjectAdded:
      emit Info(QStringLiteral("Object %1 added.")
                    .arg(QString::fromStdString(marks_.Objects().At(marks_.Objects().Count() - 1).Name)));
      break;
    case viewer::ClickOutcome::ObjectRefused:
      emit Info(QString::fromStdString(marks_.Refusal()));
      break;
    case viewer::ClickOutcome::NoObjectHere:
      emit Info(QStringLiteral("No object holds this point."));
      // These outcomes return before the redraw, because nothing changed or a menu will offer the
      // choice.
      return;
    case viewer::ClickOutcome::ObjectChoice:
      OfferObjects(*cursor_, cursorIndex_);
      return;
    case viewer::ClickOutcome::Ignored:
      return;
  }
  // A click changes marks and objects, never the profiles' own lines.
  const QPoint at = *cursor_;
  RedrawOverProfiles();
  MoveCursorTo(at);
}

void TProfileChart::OfferObjects(QPoint at, std::int32_t index) {
  pointOnObjectMenu_->clear();
  // Ids are captured rather than objects, so each choice is looked up again when it is made.
  for (const std::int32_t id : marks_.ObjectChoices()) {
    const viewer::TProfileObject* object = marks_.Objects().FindById(id);
    if (object == nullptr) continue;
    // The sample index is captured at the click, so the point goes where the operator clicked even
    // after the cursor has moved.
    pointOnObjectMenu_->addAction(QString::fromStdString(object->Name), this, [this, id, index] {
      viewer::TZHolder* holder = CurrentHolder();
      if (holder == nullptr || !marks_.AddPointOnObject(id, *holder, direction_, index)) return;
      emit PointsChanged();
      emit Info(QStringLiteral("Point %1 added.").arg(QString::fromStdString(marks_.Points().Items().back().Name)));
      RedrawMarks();
    });
  }
  emit Info(QStringLiteral("Several objects hold this point: choose one."));
  pointOnObjectMenu_->popup(plot_->mapToGlobal(at));
}

void TProfileChart::PopupMenu(QPoint at) {
  // The undo entry is refreshed here as well, because the begin marker may have changed since the
  // last draw.
  undoBegin_->setVisible(marks_.BeginMarker(current_).has_value());
  menu_->popup(at);
}

bool TProfileChart::DeletePoint(int index) {
  // Negative indexes are refused before the cast to size_t.
  if (index < 0 || !marks_.DeletePoint(static_cast<std::size_t>(index))) return false;
  emit PointsChanged();
  Redraw();
  return true;
}

void TProfileChart::ClearPoints() {
  marks_.ClearPoints();
  emit PointsChanged();
  Redraw();
}

void TProfileChart::ClearAll() {
  marks_.ClearPoints();
  // Unlike ClearPoints, this also removes objects of every kind along with the points they hold.
  marks_.Objects().ClearKinds(viewer::kAllKinds, marks_.Points());
  emit PointsChanged();
  Redraw();
}

viewer::TObjectContext TProfileChart::ObjectContext() {
  const viewer::TZHolder* holder = CurrentHolder();
  // With no holder a default context is returned.
  return holder != nullptr ? viewer::ContextOf(*holder) : viewer::TObjectContext{};
}

bool TProfileChart::DeleteObject(viewer::ObjectKind kind, int row) {
  // The row counts within the kind's list form, so it is turned into the object's index in the
  // whole list first.
  const std::optional<std::size_t> index = ObjectIndexOfRow(marks_.Objects(), FormOfKind(kind), row);
  return index && marks_.Objects().DeleteObject(*index, marks_.Points());
}

void TProfileChart::ClearObjects(viewer::ObjectKinds kinds) { marks_.Objects().ClearKinds(kinds, marks_.Points()); }

void TProfileChart::UndoBeginObject() {
  // Only the current series' begin marker is removed.
  marks_.ClearBeginMarker(current_);
  Redraw();
}

}  // namespace viewer_ui
