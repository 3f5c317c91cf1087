// The viewer's drawing of a 4096 x 4096 map, as ratios measured in one run:
//
//   redraw ratio   a full redraw of the top view and the thumbnail (recolour
//                  the holder, rebuild its bitmap, re-stretch the thumbnail,
//                  redraw the top view's window) over one plain colour-lookup
//                  pass over the same heights (goal: at most 3)
//   start ratio    from the start (before QApplication) to the first painted
//                  main window with the job open, over loading the job file
//                  alone (goal: at most 2); as in the program, the file is
//                  read on a worker thread while Qt and the window are made
//
// The lines under the ratios split the start into its parts, so that a miss
// names its cause.
//
// --points=N changes the map size (quick checks).
#include <QApplication>
#include <QEvent>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "median_time.h"
#include "jobfile/job_io.h"
#include "viewer/parallel_for.h"
#include "viewer/z_holder.h"
#include "viewer_ui/area_view.h"
#include "viewer_ui/main_window.h"
#include "viewer_ui/operator_dialogs.h"
#include "viewer_ui/render_control.h"
#include "viewer_ui/thumbnail_control.h"
#include "viewer_ui/viewer_factory.h"

namespace {

class SilentDialogs final : public viewer_ui::OperatorDialogs {
 public:
  void Information(const QString& text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
  void Error(const QString& text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
  bool WarningYesNo(const QString& text) override {
    Error(text);
    return false;
  }
  std::optional<QString> OpenFileName(const QString&, const QString&, const QString&) override { return {}; }
  std::optional<QString> SaveFileName(const QString&, const QString&, const QString&) override { return {}; }
};

// Waits for the first paint of one widget.
class PaintWatch final : public QObject {
 public:
  bool painted = false;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) painted = true;
    return QObject::eventFilter(watched, event);
  }
};

jobfile::TJob MakeMap(int n) {
  jobfile::TJob job = jobfile::MakeJob(std::chrono::system_clock::now());
  job.Name = "Render bench";
  job.ScanTableKind = jobfile::kKindTwoAxes;
  job.LengthX = 40;
  job.WidthY = 40;
  job.SetPointsX(n);
  job.SetPointsY(n);
  job.UpdateStepX();
  job.UpdateStepY();
  job.DataFlags = jobfile::kDataZ | jobfile::kDataSnr | jobfile::kDataTotal;
  const auto points = static_cast<std::size_t>(n) * static_cast<std::size_t>(n);
  job.Z.resize(points);
  job.Snr.assign(points, 90);
  job.Total.assign(points, 10000);
  for (std::size_t i = 0; i < points; ++i) {
    const double x = static_cast<double>(i % static_cast<std::size_t>(n)) / n;
    const double y = static_cast<double>(i / static_cast<std::size_t>(n)) / n;
    job.Z[i] = static_cast<float>(0.1 + 0.2 * x * y + 0.01 * std::sin(40 * x) * std::cos(30 * y));
  }
  job.Z[points / 3] = jobfile::kBadZ;
  return job;
}

// One colour per point from a table of 8070 shades by height bin: the least
// any colour-coded redraw of the whole map has to do.
void PlainColourPass(const std::vector<float>& z, float minZ, float binWidth,
                     const std::vector<std::uint32_t>& table, std::vector<std::uint32_t>& out) {
  const float scale = 1.0f / binWidth;
  const int last = static_cast<int>(table.size()) - 1;
  for (std::size_t i = 0; i < z.size(); ++i) {
    if (jobfile::IsBadZ(z[i])) {
      out[i] = viewer::kBadPointColor;
      continue;
    }
    const int bin = std::clamp(static_cast<int>(std::nearbyint((z[i] - minZ) * scale)), 0, last);
    out[i] = table[static_cast<std::size_t>(bin)];
  }
}

}  // namespace

int main(int argc, char** argv) {
  int n = 4096;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--points=", 9) == 0) n = std::max(16, std::atoi(argv[i] + 9));
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");

  QTemporaryDir folder;
  const std::string jobPath = folder.filePath(QStringLiteral("map.job")).toStdString();
  {
    jobfile::TJob job = MakeMap(n);
    if (!jobfile::SaveToFile(job, jobPath)) {
      std::fprintf(stderr, "cannot write %s\n", jobPath.c_str());
      return 1;
    }
  }

  // Start to first paint, once: QApplication can be made only once.
  // The program starts reading the job named on its command line, and
  // building its holder, before Qt is up; the bench does the same. "rest of
  // the load and build" below is the wait for that worker.
  const double startMs = NowMs();
  auto preloaded = viewer_ui::TMainWindow::PreloadJob(QString::fromStdString(jobPath));
  int appArgc = 1;
  QApplication application(appArgc, argv);
  const double applicationMs = NowMs() - startMs;
  SilentDialogs dialogs;
  viewer_ui::TViewerFactory factory;
  viewer_ui::TMainWindow window(factory, dialogs,
                                viewer_ui::WorkingFolders((folder.path() + "/").toStdString(),
                                                          (folder.path() + "/").toStdString()));
  const double windowMs = NowMs() - startMs - applicationMs;
  PaintWatch watch;
  window.Area()->TopView()->installEventFilter(&watch);
  const double beforeOpenMs = NowMs();
  if (!window.OpenJob(QString::fromStdString(jobPath), std::move(preloaded))) return 1;
  const double windowOpenMs = NowMs() - beforeOpenMs;
  window.show();
  while (!watch.painted) QApplication::processEvents(QEventLoop::AllEvents, 10);
  const double firstPaintMs = NowMs() - startMs;

  const double loadMs = MedianMs(3, [&] {
    jobfile::Result<jobfile::TJob> loaded = jobfile::LoadJobFile(jobPath);
    if (!loaded) std::abort();
  });

  // Where the start goes: the holder's build after the load, and the window.
  viewer::TZHolder& built = factory.Holder();
  const double buildMs = MedianMs(3, [&] { built.Build(viewer::kAlongX); });
  const double statisticsMs = MedianMs(3, [&] { built.ComputeStatistics(); });
  const double histogramsMs = MedianMs(3, [&] { built.ComputeHistograms(); built.ComputeCumulative(); });
  const double coloursMs = MedianMs(3, [&] { built.UpdateColors(); });
  const double bitmapMs = MedianMs(3, [&] { built.UpdateBitmap(); });
  const double openMs = MedianMs(3, [&] {
    if (!factory.Open(jobPath)) std::abort();
  });

  // The redraw against the plain pass over the same heights.
  viewer::TZHolder& holder = factory.Holder();
  std::vector<std::uint32_t> table(viewer::kHistogramBins);
  for (std::size_t i = 0; i < table.size(); ++i) {
    table[i] = viewer::RgbPixel(static_cast<std::uint32_t>(i % 256), 128, 64);
  }
  std::vector<std::uint32_t> plainOut(holder.Z().size());
  const double plainMs = MedianMs(5, [&] { PlainColourPass(holder.Z(), holder.MinZ, holder.BinWidth, table, plainOut); });
  viewer_ui::TThumbNailControl* thumbnail = window.Thumbnail();
  viewer_ui::TRenderControl* topView = window.Area()->TopView();
  const double viewsMs = MedianMs(5, [&] {
    thumbnail->Restretch();
    topView->Refresh();
    thumbnail->repaint();
    topView->repaint();
  });
  const double redrawMs = MedianMs(5, [&] {
    holder.UpdateColors();
    holder.UpdateBitmap();
    thumbnail->Restretch();
    topView->Refresh();
    thumbnail->repaint();
    topView->repaint();
  });

  const double reopenMs = MedianMs(3, [&] {
    if (!window.OpenJob(QString::fromStdString(jobPath))) std::abort();
    QApplication::processEvents();
  });
  std::printf("map %d x %d points, %u worker threads in the holder\n", n, n, viewer::ThreadCount());
  std::printf("plain colour pass          %9.1f ms\n", plainMs);
  std::printf("views only (thumb + top)   %9.1f ms   ratio %.2f\n", viewsMs, viewsMs / plainMs);
  std::printf("full redraw                %9.1f ms   ratio %.2f   (goal <= 3)\n", redrawMs, redrawMs / plainMs);
  std::printf("job load alone             %9.1f ms\n", loadMs);
  std::printf("holder build alone         %9.1f ms\n", buildMs);
  std::printf("  statistics %.1f, histograms %.1f, colours %.1f, bitmap %.1f ms\n", statisticsMs, histogramsMs,
              coloursMs, bitmapMs);
  std::printf("load and build (open)      %9.1f ms\n", openMs);
  std::printf("open again in the window   %9.1f ms\n", reopenMs);
  std::printf("  start: application %.1f ms, window %.1f ms, rest of the load and build %.1f ms, show and paint %.1f ms\n",
              applicationMs, windowMs, windowOpenMs, firstPaintMs - applicationMs - windowMs - windowOpenMs);
  std::printf("start to first paint       %9.1f ms   ratio %.2f   (goal <= 2)\n", firstPaintMs, firstPaintMs / loadMs);
  return 0;
}
