// The profile objects' fits on a 4096-point profile, each as a ratio to one
// pass over the same points measured in the same run:
//
//   circle ratio     a circle fit (centre, radius, side, deviation) over
//                    one pass summing the points' abscissae and heights
//                    (goal: at most 5)
//   line ratio       a line fit over the same pass (for comparison)
//   extended ratio   a circle fit with the extended radius search, which
//                    scores 500 candidate radii (shown, no goal)
//
// --points=N changes the profile's length (quick checks).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "median_time.h"
#include "viewer/profile_objects.h"

namespace {

// A measured-looking arc: the lower half of a 5 mm circle with a few
// micrometres of roughness, 1 µm between points.
std::vector<viewer::TPointEx> Arc(int points) {
  std::vector<viewer::TPointEx> arc(static_cast<std::size_t>(points));
  for (int i = 0; i < points; ++i) {
    const double x = -2.0 + 4.0 * i / points;
    viewer::TPointEx& p = arc[static_cast<std::size_t>(i)];
    p.Index = i;
    p.Abscissa = static_cast<float>(x);
    p.X = p.Abscissa;
    p.Z = static_cast<float>(5.0 - std::sqrt(25.0 - x * x) + 0.002 * std::sin(x * 40.0));
  }
  return arc;
}

volatile double sink = 0;

}  // namespace

int main(int argc, char** argv) {
  int points = 4096;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--points=", 9) == 0) points = std::atoi(argv[i] + 9);
  }
  if (points < 3) {
    std::fprintf(stderr, "bench_profile_fits: --points must be at least 3\n");
    return 2;
  }
  const std::vector<viewer::TPointEx> arc = Arc(points);
  const viewer::TObjectContext context{4.0 / points, 0, 0};
  constexpr int kRepetitions = 301;

  const double passMs = MedianMs(kRepetitions, [&] {
    double sum = 0;
    for (const viewer::TPointEx& p : arc) sum += static_cast<double>(p.Abscissa) + static_cast<double>(p.Z);
    sink = sum;
  });
  // A fit without resampling leaves the points as they were: the same
  // object is fitted again and again.
  const auto fitMs = [&](viewer::ObjectKind kind, bool extended, int repetitions) {
    std::unique_ptr<viewer::TProfileObject> object = viewer::MakeObject(kind);
    if (auto* circle = dynamic_cast<viewer::TProfileCircleObject*>(object.get())) circle->ExtendedMode = extended;
    object->FitPoints = arc;
    return MedianMs(repetitions, [&] {
      if (!object->Compute(context, false).empty()) std::abort();
    });
  };
  const double circleMs = fitMs(viewer::ObjectKind::Circle, false, kRepetitions);
  const double lineMs = fitMs(viewer::ObjectKind::Line, false, kRepetitions);
  const double extendedMs = fitMs(viewer::ObjectKind::Circle, true, 21);

  std::printf("points              %d\n", points);
  std::printf("one pass            %.4f ms\n", passMs);
  std::printf("circle fit          %.4f ms\n", circleMs);
  std::printf("circle ratio        %.2f (goal <= 5)\n", circleMs / passMs);
  std::printf("line ratio          %.2f\n", lineMs / passMs);
  std::printf("extended ratio      %.1f (500 candidate radii)\n", extendedMs / passMs);
  return 0;
}
