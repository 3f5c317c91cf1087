// jobtool: shows a job file as JSON, rewrites it in the current version, or
// runs the viewer's statistics, filters and levelling on it. The first thing an engineer
// reaches for when a job will not open, and what scripts use to read job
// settings and data summaries and to time the filters.
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "jobfile/job_io.h"
#include "jobfile/job_summary.h"
#include "level_command.h"
#include "viewer/filters.h"
#include "viewer/z_holder.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

void PrintUsage() {
  std::fputs(
      "usage: jobtool [--password N] COMMAND\n"
      "  info FILE         print the job's version, settings, grid and a summary of\n"
      "                    each stored array as JSON\n"
      "  convert IN OUT    write IN as a job file of the current version to OUT\n"
      "  stats FILE        print the good and bad point counts, the lowest, highest\n"
      "                    and average height and the average SNR as JSON\n"
      "  filter average|median SIZE PASSES all|bad IN OUT\n"
      "                    smooth the heights over a SIZE x SIZE window (3, 5, 7, 9),\n"
      "                    PASSES times (1..10), or fill only the bad points\n"
      "  filter snr MIN MAX IN OUT      make points with SNR outside MIN..MAX bad\n"
      "  filter total MIN MAX IN OUT    the same with the total signal\n"
      "  level plane IN OUT\n"
      "                    subtract the least-squares plane of the good heights\n"
      "  level three-point X1,Y1 X2,Y2 X3,Y3 IN OUT\n"
      "                    subtract the plane through the grid points nearest to\n"
      "                    three points given in mm in the job's X and Y\n"
      "                    (level prints the plane as JSON: z = A + Bx x + By y)\n"
      "A protected job needs --password. Exit status 1 means the file was refused;\n"
      "the reason is on standard error.\n",
      stderr);
}

int Fail(std::string_view path, const jobfile::Error& error) {
  std::fprintf(stderr, "jobtool: %.*s: %s\n", static_cast<int>(path.size()), path.data(),
               error.Describe().c_str());
  return kExitFailure;
}

// Every probe type is shown and converted; the rest is what the viewer does.
jobfile::LoadOptions ToolLoadOptions(const std::optional<std::string>& password) {
  jobfile::LoadOptions options = jobfile::ViewerLoadOptions();
  options.acceptedProbeTypes = std::uint8_t{0xFF};
  options.askPassword = [password] { return password; };
  return options;
}

int Info(const char* path, const std::optional<std::string>& password) {
  const jobfile::Result<jobfile::TJob> job = jobfile::LoadJobFile(path, ToolLoadOptions(password));
  if (!job) return Fail(path, job.error());
  std::fputs(jobfile::JobInfoJson(*job, path).c_str(), stdout);
  return std::fflush(stdout) == 0 ? kExitOk : kExitFailure;
}

int Convert(const char* in, const char* out, const std::optional<std::string>& password) {
  jobfile::Result<jobfile::TJob> job = jobfile::LoadJobFile(in, ToolLoadOptions(password));
  if (!job) return Fail(in, job.error());
  // Unlike the viewer, keep the scanner's automatic-power settings: a
  // conversion must not lose anything the file held.
  jobfile::SaveOptions options = jobfile::ViewerSaveOptions();
  options.writeAutoPower = true;
  if (const jobfile::Status saved = jobfile::SaveToFile(*job, out, options); !saved) {
    return Fail(out, saved.error());
  }
  return kExitOk;
}

// The shortest text that reads back as the same float.
std::string FloatText(float value) {
  char text[32];
  const std::to_chars_result end = std::to_chars(text, text + sizeof text, value);
  return std::string(text, end.ptr);
}

int Stats(const char* path, const std::optional<std::string>& password) {
  jobfile::Result<jobfile::TJob> job = jobfile::LoadJobFile(path, ToolLoadOptions(password));
  if (!job) return Fail(path, job.error());
  viewer::TZHolder holder;
  holder.AttachJob(*job, job->PointsY == 1);
  std::printf(
      "{\n  \"Points\": %d,\n  \"GoodPoints\": %d,\n  \"BadPoints\": %d,\n  \"MinZ\": %s,\n"
      "  \"MaxZ\": %s,\n  \"AverageZ\": %s,\n  \"AverageSnr\": %d\n}\n",
      holder.Points, holder.GoodPoints, holder.BadPoints, FloatText(holder.MinZ).c_str(),
      FloatText(holder.MaxZ).c_str(), FloatText(holder.AverageZ).c_str(), holder.AverageSnr);
  return std::fflush(stdout) == 0 ? kExitOk : kExitFailure;
}

// A whole number within [low, high], or nothing.
std::optional<int> WholeNumber(const char* text, int low, int high) {
  int value = 0;
  const char* end = text + std::strlen(text);
  const std::from_chars_result parsed = std::from_chars(text, end, value);
  if (parsed.ec != std::errc{} || parsed.ptr != end || value < low || value > high) return std::nullopt;
  return value;
}

// Builds the filter named by the arguments before IN and OUT; nothing when
// they do not describe one.
std::unique_ptr<viewer::TCustomFilter> MakeFilter(viewer::TZHolder& holder, int count, char** args) {
  const std::string_view kind = args[0];
  if ((kind == "average" || kind == "median") && count == 4) {
    const std::optional<int> size = WholeNumber(args[1], 3, 9);
    const std::optional<int> passes = WholeNumber(args[2], 1, 10);
    const std::string_view apply = args[3];
    if (!size || *size % 2 == 0 || !passes || (apply != "all" && apply != "bad")) return nullptr;
    std::unique_ptr<viewer::TWindowFilter> filter;
    if (kind == "average") {
      filter = std::make_unique<viewer::TAverageFilter>(holder);
    } else {
      filter = std::make_unique<viewer::TMedianFilter>(holder);
    }
    filter->Radius = *size / 2;
    filter->Passes = static_cast<std::uint8_t>(*passes);
    filter->BadPointsOnly = apply == "bad";
    return filter;
  }
  if (kind == "snr" && count == 3) {
    const std::optional<int> low = WholeNumber(args[1], 0, 255);
    const std::optional<int> high = WholeNumber(args[2], 0, 255);
    if (!low || !high) return nullptr;
    auto filter = std::make_unique<viewer::TSnrFilter>(holder);
    filter->MinSnr = static_cast<std::uint8_t>(*low);
    filter->MaxSnr = static_cast<std::uint8_t>(*high);
    return filter;
  }
  if (kind == "total" && count == 3) {
    const std::optional<int> low = WholeNumber(args[1], 0, 65535);
    const std::optional<int> high = WholeNumber(args[2], 0, 65535);
    if (!low || !high) return nullptr;
    auto filter = std::make_unique<viewer::TTotalFilter>(holder);
    filter->MinTotal = static_cast<std::uint16_t>(*low);
    filter->MaxTotal = static_cast<std::uint16_t>(*high);
    return filter;
  }
  return nullptr;
}

// `args` holds the filter's words followed by IN and OUT.
int Filter(int count, char** args, const std::optional<std::string>& password) {
  const char* in = args[count - 2];
  const char* out = args[count - 1];
  jobfile::Result<jobfile::TJob> job = jobfile::LoadJobFile(in, ToolLoadOptions(password));
  if (!job) return Fail(in, job.error());
  // The file's heights stay in the file's scale: the viewer multiplies them
  // by the Z factor for display, which written back would apply it twice.
  const float zFactor = job->ZFactor;
  job->ZFactor = 1.0f;
  viewer::TZHolder holder;
  holder.AttachJob(*job, job->PointsY == 1);
  job->ZFactor = zFactor;
  const std::unique_ptr<viewer::TCustomFilter> filter = MakeFilter(holder, count - 2, args);
  if (!filter) {
    PrintUsage();
    return kExitUsage;
  }
  const bool gate = filter->Kind == viewer::TCustomFilter::FilterKind::Snr ||
                    filter->Kind == viewer::TCustomFilter::FilterKind::Total;
  const std::size_t values = filter->Kind == viewer::TCustomFilter::FilterKind::Snr ? job->Snr.size()
                                                                                   : job->Total.size();
  if (gate && values == 0) {
    std::fprintf(stderr, "jobtool: %s: the job holds no %s values\n", in,
                 filter->Kind == viewer::TCustomFilter::FilterKind::Snr ? "SNR" : "total");
    return kExitFailure;
  }
  filter->Execute();
  jobfile::SaveOptions options = jobfile::ViewerSaveOptions();
  options.writeAutoPower = true;
  if (const jobfile::Status saved = jobfile::SaveToFile(*job, out, options); !saved) {
    return Fail(out, saved.error());
  }
  return kExitOk;
}

}  // namespace

int main(int argc, char** argv) {
  int next = 1;
  std::optional<std::string> password;
  if (next + 1 < argc && std::strcmp(argv[next], "--password") == 0) {
    password = argv[next + 1];
    next += 2;
  }
  const int left = argc - next;
  if (left == 2 && std::strcmp(argv[next], "info") == 0) return Info(argv[next + 1], password);
  if (left == 3 && std::strcmp(argv[next], "convert") == 0) {
    return Convert(argv[next + 1], argv[next + 2], password);
  }
  if (left == 2 && std::strcmp(argv[next], "stats") == 0) return Stats(argv[next + 1], password);
  if (left >= 6 && std::strcmp(argv[next], "filter") == 0) {
    return Filter(left - 1, argv + next + 1, password);
  }
  if (left >= 2 && std::strcmp(argv[next], "level") == 0) {
    return RunLevelCommand(left - 1, argv + next + 1, ToolLoadOptions(password), PrintUsage);
  }
  PrintUsage();
  return kExitUsage;
}
