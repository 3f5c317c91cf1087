/*
 * Runs jobtool's "level" command. It checks the kind, the argument count, the OUT name and, for
 * three-point, the three X,Y points before any file is touched. It then takes the lock on OUT,
 * loads IN and attaches its heights to a TZHolder at the file's own scale. Next it fits either a
 * least-squares plane or a plane through three grid points, subtracts it and saves to OUT. Usage
 * errors go through the caller's refuseUsage. File errors print to standard error and return 1,
 * and a refused three-point argument returns 2. The plane's JSON is printed only after the save
 * succeeds.
 */
#include "level_command.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "cli/arguments.h"
#include "jobfile/job_lock.h"
#include "viewer/plane_level.h"
#include "viewer/z_holder.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
// Returned directly when a three-point request names a point that cannot be used.
constexpr int kExitUsage = 2;

// The shortest text that reads back as the same double.
std::string Number(double value) {
  char text[32];
  const std::to_chars_result end = std::to_chars(text, text + sizeof text, value);
  return std::string(text, end.ptr);
}

// The whole text must parse: "12.5x" and "" are refused. std::from_chars accepts neither leading
// whitespace nor a '+' sign.
std::optional<double> Coordinate(std::string_view text) {
  double value = 0;
  const std::from_chars_result parsed = std::from_chars(text.data(), text.data() + text.size(), value);
  if (parsed.ec != std::errc{} || parsed.ptr != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// "X,Y" in mm.
std::optional<viewer::TMapPoint> MapPoint(std::string_view text) {
  // Only the first comma splits. For "1,2,3" the Y text is "2,3", which Coordinate refuses.
  const std::size_t comma = text.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  const std::optional<double> x = Coordinate(text.substr(0, comma));
  const std::optional<double> y = Coordinate(text.substr(comma + 1));
  if (!x || !y) return std::nullopt;
  return viewer::TMapPoint{*x, *y};
}

int RefuseFile(const char* path, const std::string& why) {
  std::fprintf(stderr, "jobtool: %s: %s\n", path, why.c_str());
  return kExitFailure;
}

std::string PlaneJson(const viewer::TPlane& plane) {
  return "  \"A\": " + Number(plane.A) + ",\n  \"Bx\": " + Number(plane.Bx) + ",\n  \"By\": " + Number(plane.By);
}

// Values outside the four cases also give "none". The plane branch refuses None before this is
// called.
const char* ShapeName(viewer::TPlaneShape shape) {
  switch (shape) {
    case viewer::TPlaneShape::Point: return "point";
    case viewer::TPlaneShape::Line: return "line";
    case viewer::TPlaneShape::Plane: return "plane";
    case viewer::TPlaneShape::None: break;
  }
  return "none";
}

}  // namespace

int RunLevelCommand(int count, char** args, const jobfile::LoadOptions& load,
                    int (*refuseUsage)(std::string_view message)) {
  // With no words, the empty kind falls through to the choice error.
  const std::string_view kind = count > 0 ? args[0] : "";
  if (kind != "plane" && kind != "three-point") {
    return refuseUsage(cli::ChoiceError("level KIND", kind, {"plane", "three-point"}));
  }
  const bool plane = kind == "plane";
  const bool threePoint = !plane;
  // The counts include IN and OUT: plane is kind, IN and OUT; three-point adds the three points,
  // making 6.
  if (plane && count != 3) return refuseUsage("level plane takes IN OUT");
  if (threePoint && count != 6) return refuseUsage("level three-point takes X1,Y1 X2,Y2 X3,Y3 IN OUT");
  // OUT's name is checked before any point is parsed or any file opened.
  if (!cli::IsJobFileName(args[count - 1])) {
    return refuseUsage("OUT \"" + std::string(args[count - 1]) +
                       "\" must be a job file name ending in .job (the only format jobtool writes)");
  }
  // Stays zeroed for "plane", which never reads it.
  std::array<viewer::TMapPoint, 3> points{};
  for (int p = 0; threePoint && p < 3; ++p) {
    const std::optional<viewer::TMapPoint> point = MapPoint(args[1 + p]);
    if (!point) {
      return refuseUsage("point " + std::to_string(p + 1) + " \"" + std::string(args[1 + p]) +
                         "\" is not X,Y in mm (for example 12.5,3)");
    }
    points[static_cast<std::size_t>(p)] = *point;
  }

  const char* in = args[count - 2];
  const char* out = args[count - 1];
  // OUT is held from before IN is read to the save (see jobtool's other
  // writing commands).
  jobfile::Result<jobfile::JobLock> hold = jobfile::JobLock::Take(out);
  if (!hold) {
    std::fprintf(stderr, "jobtool: %s\n", hold.error().Describe().c_str());
    return kExitFailure;
  }
  jobfile::Result<jobfile::TJob> job = jobfile::LoadJobFile(in, load);
  if (!job) return RefuseFile(in, job.error().Describe());
  // The file's heights stay in the file's scale (see the filter command):
  // the plane is printed in it too.
  const float zFactor = job->ZFactor;
  job->ZFactor = 1.0f;
  viewer::TZHolder holder;
  holder.AttachJob(*job, job->PointsY == 1);
  // Restored before the save, so OUT stores the Z factor IN had.
  job->ZFactor = zFactor;

  std::string json;
  if (plane) {
    const viewer::TPlaneFit fit = viewer::FitPlane(holder);
    // None means there are no good points. Point and Line are still subtracted.
    if (fit.Shape == viewer::TPlaneShape::None) return RefuseFile(in, "the map has no good point to level");
    const double rms = viewer::SubtractPlaneHeights(holder, fit.Plane);
    json = "{\n  \"Shape\": \"" + std::string(ShapeName(fit.Shape)) + "\",\n" + PlaneJson(fit.Plane) +
           ",\n  \"GoodPoints\": " + std::to_string(fit.GoodPoints) + ",\n  \"ResidualRms\": " + Number(rms) +
           "\n}\n";
  } else {
    const viewer::TThreePointPlane through = viewer::FitPlaneThroughPoints(holder, points);
    if (!through.Plane) {
      const viewer::TPointRefusal& refusal = *through.Refusal;
      if (refusal.Why == viewer::TPointRefusal::Reason::EmptyMap) return RefuseFile(in, "the map has no points");
      // Point 0..2 names the argument args[1 + Point]. A negative value means no single point is
      // at fault.
      const std::string named = refusal.Point >= 0 ? std::string(args[1 + refusal.Point]) + ": " : std::string();
      std::fprintf(stderr, "jobtool: %s%s\n", named.c_str(), viewer::DescribeRefusal(refusal).c_str());
      return kExitUsage;
    }
    const double rms = viewer::SubtractPlaneHeights(holder, *through.Plane);
    json = "{\n  \"Shape\": \"plane\",\n" + PlaneJson(*through.Plane) + ",\n  \"ResidualRms\": " + Number(rms) +
           ",\n  \"Points\": [";
    // The first entry follows a bare newline and later ones ",\n", so the list has no trailing
    // comma.
    const char* separator = "\n";
    for (const viewer::TGridPoint& p : through.Points) {
      json += separator;
      json += "    {\"Column\": " + std::to_string(p.Column) + ", \"Line\": " + std::to_string(p.Line) +
              ", \"X\": " + Number(p.X) + ", \"Y\": " + Number(p.Y) + ", \"Z\": " + Number(p.Z) + "}";
      separator = ",\n";
    }
    json += "\n  ]\n}\n";
  }

  // The scanner's automatic-power settings are written too, as in convert and filter.
  jobfile::SaveOptions options = jobfile::ViewerSaveOptions();
  options.writeAutoPower = true;
  if (const jobfile::Status saved = jobfile::SaveToFile(*job, out, options); !saved) {
    return RefuseFile(out, saved.error().Describe());
  }
  // Nothing reaches standard output unless OUT was saved. A failed flush gives exit status 1.
  std::fputs(json.c_str(), stdout);
  return std::fflush(stdout) == 0 ? kExitOk : kExitFailure;
}
