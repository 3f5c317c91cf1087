#include "viewer_ui/profile_chart.h"

#include <qcustomplot.h>

#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>

#include "jobfile/job.h"
#include "viewer/z_holder.h"
#include "viewer_ui/value_format.h"

namespace viewer_ui {

TProfileChart::TProfileChart(QWidget* parent) : QWidget(parent), plot_(new QCustomPlot(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(plot_);
  plot_->plotLayout()->insertRow(0);
  plot_->plotLayout()->addElement(0, 0, new QCPTextElement(plot_, QString(), QFont(font().family(), 10, QFont::Bold)));
  plot_->addGraph();
  plot_->graph(0)->setPen(QPen(QColor(200, 0, 0), 1));
  plot_->graph(0)->setAdaptiveSampling(true);
  for (QCPAxis* axis : {plot_->xAxis, plot_->yAxis}) {
    axis->grid()->setPen(QPen(QColor(170, 170, 170), 1, Qt::DotLine));
  }
  plot_->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
  plot_->axisRect()->setRangeZoom(Qt::Horizontal);
  plot_->axisRect()->setRangeDrag(Qt::Horizontal);
  setMinimumSize(480, 360);
}

void TProfileChart::ShowProfile(const viewer::TZHolder& holder, const DisplayUnits& units,
                                const QString& title, int direction) {
  const bool alongY = direction == viewer::kAlongY;
  const std::vector<float>& abscissae = alongY ? holder.Y() : holder.X();
  const auto count = static_cast<std::size_t>(std::max(0, alongY ? holder.PointsY : holder.PointsX));
  QVector<double> keys;
  QVector<double> values;
  keys.reserve(static_cast<qsizetype>(count));
  values.reserve(static_cast<qsizetype>(count));
  for (std::size_t i = 0; i < count && i < holder.Z().size() && i < abscissae.size(); ++i) {
    keys.push_back(static_cast<double>(abscissae[i]) * units.Factor);
    const float z = holder.Z()[i];
    // A NaN value makes a gap in the line where the point is bad.
    values.push_back(jobfile::IsBadZ(z) ? std::numeric_limits<double>::quiet_NaN() : static_cast<double>(z) * units.Factor);
  }
  plot_->graph(0)->setData(keys, values, true);
  const QString unit = QString::fromStdString(units.LengthUnit);
  const QString axis = alongY                        ? QStringLiteral("Y")
                       : direction == viewer::kFree ? QStringLiteral("L")
                                                    : QStringLiteral("X");
  plot_->xAxis->setLabel(QStringLiteral("%1 [%2]").arg(axis, unit));
  plot_->yAxis->setLabel(QStringLiteral("Z [%1]").arg(unit));
  title_ = title;
  ShowTitle();
  // The ranges come from the data itself: the chart's own rescale keeps the
  // previous span for a flat line, which would leave a filtered profile
  // drawn at the scale of the spike it no longer has.
  double low = std::numeric_limits<double>::infinity();
  double high = -low;
  for (const double value : values) {
    if (std::isnan(value)) continue;
    low = std::min(low, value);
    high = std::max(high, value);
  }
  if (low > high) {
    low = 0;
    high = 1;
  }
  // A little air above and below, so the line never sits on the frame.
  const double margin = high > low ? (high - low) * 0.05 : std::max(std::fabs(high) * 0.01, 0.001);
  plot_->yAxis->setRange(low - margin, high + margin);
  if (!keys.isEmpty()) plot_->xAxis->setRange(keys.front(), keys.back() > keys.front() ? keys.back() : keys.front() + 1);
  plot_->replot();
}

void TProfileChart::Clear() {
  plot_->graph(0)->data()->clear();
  title_.clear();
  ShowTitle();
  plot_->replot();
}

void TProfileChart::ShowTitle() {
  auto* text = qobject_cast<QCPTextElement*>(plot_->plotLayout()->element(0, 0));
  if (text == nullptr) return;
  const QFontMetrics metrics(text->font());
  text->setText(metrics.elidedText(title_, Qt::ElideMiddle, std::max(40, width() - 12)));
}

QString TProfileChart::ShownTitle() const {
  const auto* text = qobject_cast<const QCPTextElement*>(plot_->plotLayout()->element(0, 0));
  return text != nullptr ? text->text() : QString();
}

void TProfileChart::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  ShowTitle();
  plot_->replot();
}

int TProfileChart::PointCount() const { return plot_->graph(0)->dataCount(); }

}  // namespace viewer_ui
