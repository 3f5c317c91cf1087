// The viewer's height-map passes on N x N maps, timed the way the peer
// benchmark times Gwyddion's (best and median of REPS runs, data restored
// outside the timed region), one thread and all cores. Prints JSON; the
// script scripts/run-holder-bench.sh sets it beside Gwyddion's figures and
// the memcpy floor of the same run.
//
// --ops= runs only the named operations (quick checks while tuning).
//
// Each operation's extra memory is counted by this program's own operator
// new: the highest number of live bytes during the operation, less what was
// live before it, as a multiple of the map's height array.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "median_time.h"
#include "allocation_counter.h"
#include "viewer/filters.h"
#include "peer_surface.h"
#include "viewer/parallel_for.h"
#include "viewer/plane_level.h"
#include "viewer/profile_cut.h"
#include "viewer/z_holder.h"

namespace {

// CPU time of all the process's threads: beside the wall time it tells how
// many cores a run really had, on a machine other work shares.
double CpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

struct Result {
  std::string op;
  int n;
  double bestMs;
  double medianMs;
  double extraMemory;  // peak extra bytes / height array bytes
  double coresBusy;    // CPU time / wall time of the best run
};

// Operations to run; empty = all.
std::vector<std::string> gOps;

bool Wanted(const char* name) {
  return gOps.empty() || std::find(gOps.begin(), gOps.end(), name) != gOps.end();
}

// Times `op` reps times; `prepare` restores the data outside the timing.
void Time(std::vector<Result>& results, const char* name, int n, int reps, const std::function<void()>& prepare,
          const std::function<void()>& op) {
  if (!Wanted(name)) return;
  std::vector<double> times;
  double extra = 0;
  double bestMs = 0;
  double coresBusy = 0;
  for (int r = 0; r < reps; ++r) {
    prepare();
    const std::size_t before = bench::ResetPeak();
    const double cpuStart = CpuMs();
    const double start = NowMs();
    op();
    const double ms = NowMs() - start;
    const double cpuMs = CpuMs() - cpuStart;
    times.push_back(ms);
    if (r == 0 || ms < bestMs) {
      bestMs = ms;
      // The CPU clock's steps make runs of a few microseconds say nothing.
      coresBusy = ms >= 0.05 ? cpuMs / ms : 0;
    }
    extra = std::max(extra, double(bench::PeakBytes() - before));
  }
  std::sort(times.begin(), times.end());
  const double mapBytes = double(n) * double(n) * sizeof(float);
  results.push_back({name, n, times.front(), times[times.size() / 2], extra / mapBytes, coresBusy});
}

std::vector<Result> RunSize(int n, int reps) {
  std::vector<Result> results;
  const std::vector<float> surface = bench::MakePeerSurface(n);
  viewer::TZHolder holder;
  bench::PlaceOnPeerSquare(holder, n, surface);
  viewer::THolderArrays& own = holder.Own();
  holder.Build(viewer::kAlongX);
  auto none = [] {};
  auto restore = [&] { std::copy(surface.begin(), surface.end(), own.Z.begin()); };

  // The floor of the memory-bound passes: a copy of the height bytes, one
  // memcpy per thread, timed beside them so that a machine loaded by other
  // work slows both alike.
  std::vector<float> copy(surface.size(), 1.0f);
  Time(results, "memcpy", n, reps, none, [&] {
    const std::size_t threads = viewer::ThreadCount();
    const std::size_t share = (surface.size() + threads - 1) / threads;
    viewer::ParallelFor(surface.size(), share, [&](std::size_t, std::size_t begin, std::size_t end) {
      std::memcpy(copy.data() + begin, surface.data() + begin, (end - begin) * sizeof(float));
    });
  });

  // The statistics pass gathers the plane's sums on a map with a complete
  // grid; beside it the same pass on the same heights without coordinates,
  // which gathers none: the difference is what a built holder's free plane
  // fit costs every build.
  Time(results, "stats", n, reps, none, [&] { holder.ComputeStatistics(); });
  {
    viewer::TZHolder heightsOnly;
    heightsOnly.Own().Z = surface;
    heightsOnly.PointsX = n;
    heightsOnly.PointsY = n;
    heightsOnly.Points = n * n;
    Time(results, "stats_without_plane", n, reps, none, [&] { heightsOnly.ComputeStatistics(); });
  }
  Time(results, "histogram", n, reps, none, [&] {
    holder.ComputeHistograms();
    holder.ComputeCumulative();
  });
  Time(results, "colors", n, reps, none, [&] { holder.UpdateColors(); });
  // The linear colour maps share the shading's pass; only their table
  // differs, so they should cost the same.
  auto colorMap = [&](viewer::ColorMap map) {
    return [&holder, map] {
      holder.ColorMap = map;
      holder.UpdateColors();
    };
  };
  Time(results, "colors_grey", n, reps, none, colorMap(viewer::ColorMap::Grey));
  Time(results, "colors_viridis", n, reps, none, colorMap(viewer::ColorMap::Viridis));
  holder.ColorMap = viewer::ColorMap::Shading;
  Time(results, "bitmap", n, reps, none, [&] { holder.UpdateBitmap(); });
  // The flip leaves the image's reversal to its next reader; each run starts
  // from an image in step, or a second flip would cancel the first's.
  auto imageInStep = [&] { (void)holder.Bitmap(); };
  Time(results, "flip_horizontal", n, reps, imageInStep, [&] { holder.Flip(viewer::FlipKind::Horizontal); });
  // With the first read: what a flip costs the viewer before it can redraw.
  Time(results, "flip_and_image", n, reps, imageInStep, [&] {
    holder.Flip(viewer::FlipKind::Horizontal);
    (void)holder.Bitmap();
  });
  Time(results, "rotate90", n, reps, none, [&] { holder.Rotate(viewer::RotateKind::Quarter); });
  auto window = [&](bool median, int radius) {
    return [&holder, median, radius] {
      std::unique_ptr<viewer::TWindowFilter> filter;
      if (median) {
        filter = std::make_unique<viewer::TMedianFilter>(holder);
      } else {
        filter = std::make_unique<viewer::TAverageFilter>(holder);
      }
      filter->Radius = radius;
      filter->Execute();
    };
  };
  Time(results, "average_3x3", n, reps, restore, window(false, 1));
  // The widest window: what a wider window adds to the average's cost.
  Time(results, "average_9x9", n, reps, restore, window(false, 4));
  Time(results, "median_3x3", n, reps, restore, window(true, 1));
  Time(results, "median_5x5", n, reps, restore, window(true, 2));
  Time(results, "build", n, reps, restore, [&] { holder.Build(viewer::kAlongX); });
  // What levelling costs a caller on a built holder: the fit from the sums
  // the statistics pass gathered, and the subtraction's pass, on one thread
  // whatever the run's thread count; the undo copy and the rebuild that
  // follow in the viewer are timed above as a copy and "build". Beside it
  // the same on a holder whose heights changed since its build: the fit
  // reads them itself.
  auto restoreBuilt = [&] {
    restore();
    holder.ComputeStatistics();
  };
  auto level = [&] {
    const viewer::TPlaneFit fit = viewer::FitPlane(holder);
    viewer::SubtractPlaneHeights(holder, fit.Plane);
  };
  Time(results, "plane_level", n, reps, restoreBuilt, level);
  Time(results, "plane_level_unbuilt", n, reps, restore, level);
  // The same square placed where a scan that starts off the origin puts
  // it: its columns' offsets from the first one miss digits in float.
  const std::vector<float> onOrigin = own.X;
  for (float& x : own.X) x += 18.05f;
  Time(results, "plane_level_off_origin", n, reps, restoreBuilt, level);
  own.X = onOrigin;
  // The peer's profile: corner to corner, one sample per column, the
  // profile's holder built. Beside it a line that falls half as steeply,
  // so that every other sample lies between two lines and is interpolated.
  restore();
  auto profile = [&holder, n](viewer::TGridSpot to) {
    return [&holder, to] {
      const viewer::TCutResult cut = viewer::ProfileBetweenPoints(
          holder, viewer::BadNeighbour::MakesBad, viewer::ProfileInterpolation::Auto, to, {0, 0});
      if (!cut.Cut) std::abort();
    };
  };
  Time(results, "profile_diag", n, reps, none, profile({n - 1, n - 1}));
  Time(results, "profile_half_slope", n, reps, none, profile({n - 1, (n - 1) / 2}));
  return results;
}

// Each linear map's colouring against the shading's, best against best.
void PrintColorMapRatios(const std::vector<Result>& results, const char* threads) {
  auto best = [&](const char* op) {
    const auto found = std::find_if(results.begin(), results.end(), [op](const Result& r) { return r.op == op; });
    return found == results.end() ? 0.0 : found->bestMs;
  };
  const double shading = best("colors");
  for (const char* op : {"colors_grey", "colors_viridis"}) {
    if (shading > 0 && best(op) > 0) {
      std::fprintf(stderr, "%s %s / colors (shading): %.2f\n", threads, op, best(op) / shading);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes = {1024, 4096};
  int reps = 5;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--sizes=", 8) == 0) {
      sizes.clear();
      for (const char* p = argv[i] + 8; *p != '\0';) {
        char* end = nullptr;
        sizes.push_back(static_cast<int>(std::strtol(p, &end, 10)));
        p = *end == ',' ? end + 1 : end;
        if (end == p && *p != '\0') break;
      }
    } else if (std::strncmp(argv[i], "--ops=", 6) == 0) {
      for (const char* p = argv[i] + 6; *p != '\0';) {
        const char* end = std::strchr(p, ',');
        const std::size_t length = end == nullptr ? std::strlen(p) : static_cast<std::size_t>(end - p);
        gOps.emplace_back(p, length);
        p += length;
        if (*p == ',') ++p;
      }
    } else if (std::strncmp(argv[i], "--reps=", 7) == 0) {
      reps = std::max(1, std::atoi(argv[i] + 7));
    } else {
      std::fputs("usage: bench_holder [--sizes=1024,4096] [--reps=5] [--ops=stats,histogram,...]\n", stderr);
      return 2;
    }
  }
  std::printf("{\"threads_all\": %u, \"runs\": {", viewer::ThreadCount());
  const char* separator = "";
  for (const unsigned threads : {1u, 0u}) {
    viewer::SetThreadCount(threads);
    std::printf("%s\n\"%s\": [", separator, threads == 1 ? "st" : "mt");
    separator = ",";
    const char* item = "";
    for (int n : sizes) {
      const std::vector<Result> results = RunSize(n, reps);
      for (const Result& r : results) {
        std::printf(
            "%s\n  {\"op\": \"%s\", \"N\": %d, \"best_ms\": %.4f, \"median_ms\": %.4f, \"extra_memory\": %.3f, "
            "\"cores_busy\": %.2f}",
            item, r.op.c_str(), r.n, r.bestMs, r.medianMs, r.extraMemory, r.coresBusy);
        item = ",";
        std::fprintf(stderr, "%s %-16s N=%5d best %9.3f ms  median %9.3f ms  extra memory %.2f x map  cores %.2f\n",
                     threads == 1 ? "st" : "mt", r.op.c_str(), r.n, r.bestMs, r.medianMs, r.extraMemory,
                     r.coresBusy);
      }
      PrintColorMapRatios(results, threads == 1 ? "st" : "mt");
    }
    std::printf("]");
  }
  std::printf("}}\n");
  return 0;
}
