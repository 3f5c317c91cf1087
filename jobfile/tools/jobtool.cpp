// jobtool: shows a job file as JSON, rewrites it in the current version, or
// runs the viewer's statistics, filters and levelling on it. The first thing an engineer
// reaches for when a job will not open, and what scripts use to read job
// settings and data summaries and to time the filters.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cli/arguments.h"
#include "cli/program_guard.h"
#include "jobfile/job_io.h"
#include "jobfile/job_lock.h"
#include "jobfile/job_summary.h"
#include "level_command.h"
#include "viewer/filters.h"
#include "viewer/z_holder.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;

constexpr const char* kProgram = "jobtool";
constexpr const char* kUsage =
    "usage: jobtool [--password N] COMMAND\n"
    "  info FILE         print the job's version, settings, grid and a summary of\n"
    "                    each stored array as JSON\n"
    "  convert IN OUT    write IN as a job file of the current version to OUT\n"
    "                    (OUT ends in .job)\n"
    "  stats FILE        print the good and bad point counts, the lowest, highest\n"
    "                    and average height and the average SNR as JSON (null, with\n"
    "                    a note, when the job holds no good points)\n"
    "  filter average|median SIZE PASSES POINTS IN OUT\n"
    "                    smooth the heights over a SIZE x SIZE window (3, 5, 7, 9),\n"
    "                    PASSES times (1..10); POINTS all, or bad to fill only the\n"
    "                    bad points\n"
    "  filter snr MIN MAX IN OUT      make points with SNR outside MIN..MAX bad\n"
    "                                 (0..100 %)\n"
    "  filter total MIN MAX IN OUT    the same with the total signal (0..32767)\n"
    "  level plane IN OUT\n"
    "                    subtract the least-squares plane of the good heights\n"
    "  level three-point X1,Y1 X2,Y2 X3,Y3 IN OUT\n"
    "                    subtract the plane through the grid points nearest to\n"
    "                    three points given in mm in the job's X and Y\n"
    "                    (level prints the plane as JSON: z = A + Bx x + By y)\n"
    "  --help, -h        print this text\n"
    "A protected job needs --password. Exit status 1 means the file was refused;\n"
    "the reason is on standard error. 2 means a bad argument.\n";

// The ranges the job's values take: SNR in per cent of the probe's full
// scale, the total signal as the probe reports it.
constexpr std::int64_t kSnrMax = 100;
constexpr std::int64_t kTotalMax = 32767;

int Refuse(std::string_view message) { return cli::RefuseUsage(kProgram, message, kUsage); }

// Every file jobtool writes is a job file; the other formats are the
// viewer's exports.
std::optional<std::string> OutputNameError(std::string_view path) {
  if (cli::IsJobFileName(path)) return std::nullopt;
  return "OUT \"" + std::string(path) + "\" must be a job file name ending in .job (the only format jobtool writes)";
}

int Fail(std::string_view path, const jobfile::Error& error) {
  std::fprintf(stderr, "jobtool: %.*s: %s\n", static_cast<int>(path.size()), path.data(),
               error.Describe().c_str());
  return kExitFailure;
}

// OUT is held from before IN is read to the save: a scanner or another
// jobtool writing it meanwhile would lose its work or this one's. Empty
// (and the refusal said) when another program holds it.
std::optional<jobfile::JobLock> HoldOutput(const char* out) {
  jobfile::Result<jobfile::JobLock> hold = jobfile::JobLock::Take(out);
  if (hold) return std::move(*hold);
  std::fprintf(stderr, "jobtool: %s\n", hold.error().Describe().c_str());
  return std::nullopt;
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
  const std::optional<jobfile::JobLock> hold = HoldOutput(out);
  if (!hold) return kExitFailure;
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

// A statistic of the good points; null when there are none, since 0
// would read as a measured height.
std::string GoodPointValue(const viewer::TZHolder& holder, std::string text) {
  return holder.GoodPoints > 0 ? text : "null";
}

int Stats(const char* path, const std::optional<std::string>& password) {
  jobfile::Result<jobfile::TJob> job = jobfile::LoadJobFile(path, ToolLoadOptions(password));
  if (!job) return Fail(path, job.error());
  viewer::TZHolder holder;
  holder.AttachJob(*job, job->PointsY == 1);
  std::printf(
      "{\n  \"Points\": %d,\n  \"GoodPoints\": %d,\n  \"BadPoints\": %d,\n  \"MinZ\": %s,\n"
      "  \"MaxZ\": %s,\n  \"AverageZ\": %s,\n  \"AverageSnr\": %s%s\n}\n",
      holder.Points, holder.GoodPoints, holder.BadPoints, GoodPointValue(holder, FloatText(holder.MinZ)).c_str(),
      GoodPointValue(holder, FloatText(holder.MaxZ)).c_str(),
      GoodPointValue(holder, FloatText(holder.AverageZ)).c_str(),
      GoodPointValue(holder, std::to_string(holder.AverageSnr)).c_str(),
      holder.GoodPoints > 0 ? "" : ",\n  \"Note\": \"The job holds no good points: there are no heights to describe.\"");
  return std::fflush(stdout) == 0 ? kExitOk : kExitFailure;
}

// What the words before IN and OUT of "filter" ask for, checked before
// any file is read.
struct FilterRequest {
  viewer::TCustomFilter::FilterKind kind = viewer::TCustomFilter::FilterKind::Average;
  int size = 3;
  int passes = 1;
  bool badPointsOnly = false;
  int low = 0;
  int high = 0;
};

// The request, or the text of the usage error in it. `words` holds the
// filter's name and its values, without IN and OUT.
std::variant<FilterRequest, std::string> ReadFilterRequest(const std::vector<std::string_view>& words) {
  using Kind = viewer::TCustomFilter::FilterKind;
  const std::optional<std::size_t> kind = cli::Choice(words[0], {"average", "median", "snr", "total"});
  if (!kind) return cli::ChoiceError("filter", words[0], {"average", "median", "snr", "total"});
  FilterRequest request;
  if (*kind < 2) {
    if (words.size() != 4) return "filter " + std::string(words[0]) + " needs SIZE PASSES POINTS IN OUT";
    request.kind = *kind == 0 ? Kind::Average : Kind::Median;
    const std::optional<std::size_t> size = cli::Choice(words[1], {"3", "5", "7", "9"});
    if (!size) return cli::ChoiceError("SIZE", words[1], {"3", "5", "7", "9"});
    const std::optional<std::int64_t> passes = cli::WholeNumber(words[2], 1, 10);
    if (!passes) return cli::RangeError("PASSES", words[2], 1, 10);
    const std::optional<std::size_t> points = cli::Choice(words[3], {"all", "bad"});
    if (!points) return cli::ChoiceError("POINTS", words[3], {"all", "bad"});
    request.size = 3 + 2 * static_cast<int>(*size);
    request.passes = static_cast<int>(*passes);
    request.badPointsOnly = *points == 1;
    return request;
  }
  if (words.size() != 3) return "filter " + std::string(words[0]) + " needs MIN MAX IN OUT";
  request.kind = *kind == 2 ? Kind::Snr : Kind::Total;
  const std::int64_t top = request.kind == Kind::Snr ? kSnrMax : kTotalMax;
  const std::optional<std::int64_t> low = cli::WholeNumber(words[1], 0, top);
  if (!low) return cli::RangeError("MIN", words[1], 0, top);
  const std::optional<std::int64_t> high = cli::WholeNumber(words[2], 0, top);
  if (!high) return cli::RangeError("MAX", words[2], 0, top);
  if (*low > *high) {
    return "MIN " + std::to_string(*low) + " is above MAX " + std::to_string(*high) +
           ": the range runs from MIN up to MAX";
  }
  request.low = static_cast<int>(*low);
  request.high = static_cast<int>(*high);
  return request;
}

std::unique_ptr<viewer::TCustomFilter> MakeFilter(viewer::TZHolder& holder, const FilterRequest& request) {
  using Kind = viewer::TCustomFilter::FilterKind;
  if (request.kind == Kind::Snr) {
    auto filter = std::make_unique<viewer::TSnrFilter>(holder);
    filter->MinSnr = static_cast<std::uint8_t>(request.low);
    filter->MaxSnr = static_cast<std::uint8_t>(request.high);
    return filter;
  }
  if (request.kind == Kind::Total) {
    auto filter = std::make_unique<viewer::TTotalFilter>(holder);
    filter->MinTotal = static_cast<std::uint16_t>(request.low);
    filter->MaxTotal = static_cast<std::uint16_t>(request.high);
    return filter;
  }
  std::unique_ptr<viewer::TWindowFilter> filter;
  if (request.kind == Kind::Average) {
    filter = std::make_unique<viewer::TAverageFilter>(holder);
  } else {
    filter = std::make_unique<viewer::TMedianFilter>(holder);
  }
  filter->Radius = request.size / 2;
  filter->Passes = static_cast<std::uint8_t>(request.passes);
  filter->BadPointsOnly = request.badPointsOnly;
  return filter;
}

int Filter(const FilterRequest& request, const char* in, const char* out,
           const std::optional<std::string>& password) {
  const std::optional<jobfile::JobLock> hold = HoldOutput(out);
  if (!hold) return kExitFailure;
  jobfile::Result<jobfile::TJob> job = jobfile::LoadJobFile(in, ToolLoadOptions(password));
  if (!job) return Fail(in, job.error());
  // The file's heights stay in the file's scale: the viewer multiplies them
  // by the Z factor for display, which written back would apply it twice.
  const float zFactor = job->ZFactor;
  job->ZFactor = 1.0f;
  viewer::TZHolder holder;
  holder.AttachJob(*job, job->PointsY == 1);
  job->ZFactor = zFactor;
  const std::unique_ptr<viewer::TCustomFilter> filter = MakeFilter(holder, request);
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

// `args` holds the filter's words followed by IN and OUT.
int FilterCommand(int count, char** args, const std::optional<std::string>& password) {
  if (count < 3) return Refuse("filter needs a filter (average, median, snr or total), its values, IN and OUT");
  const std::vector<std::string_view> words(args, args + count - 2);
  const std::variant<FilterRequest, std::string> request = ReadFilterRequest(words);
  if (const std::string* error = std::get_if<std::string>(&request)) return Refuse(*error);
  if (const std::optional<std::string> error = OutputNameError(args[count - 1])) return Refuse(*error);
  return Filter(std::get<FilterRequest>(request), args[count - 2], args[count - 1], password);
}

}  // namespace

namespace {

// The program; main runs it guarded.
int Run(int argc, char** argv) {
  int next = 1;
  std::optional<std::string> password;
  if (next < argc && cli::IsHelp(argv[next])) return cli::PrintHelp(kUsage);
  if (next < argc && std::strcmp(argv[next], "--password") == 0) {
    if (next + 1 >= argc) return Refuse("--password needs the job's password N");
    // A job's password is a whole number; anything else could never match.
    constexpr std::int64_t kLowest = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t kHighest = std::numeric_limits<std::int32_t>::max();
    if (!cli::WholeNumber(argv[next + 1], kLowest, kHighest)) {
      return Refuse(cli::RangeError("--password", argv[next + 1], kLowest, kHighest));
    }
    password = argv[next + 1];
    next += 2;
  }
  if (next >= argc) return Refuse("a COMMAND is missing: info, convert, stats or filter");
  const std::string_view command = argv[next];
  const int left = argc - next;
  if (command == "info") {
    if (left != 2) return Refuse("info needs one FILE");
    return Info(argv[next + 1], password);
  }
  if (command == "convert") {
    if (left != 3) return Refuse("convert needs IN and OUT");
    if (const std::optional<std::string> error = OutputNameError(argv[next + 2])) return Refuse(*error);
    return Convert(argv[next + 1], argv[next + 2], password);
  }
  if (command == "stats") {
    if (left != 2) return Refuse("stats needs one FILE");
    return Stats(argv[next + 1], password);
  }
  if (command == "filter") return FilterCommand(left - 1, argv + next + 1, password);
  if (command == "level") return RunLevelCommand(left - 1, argv + next + 1, ToolLoadOptions(password), Refuse);
  return Refuse(cli::ChoiceError("COMMAND", command, {"info", "convert", "stats", "filter", "level"}));
}

}  // namespace

int main(int argc, char** argv) {
  return cli::GuardedMain("jobtool", [&] { return Run(argc, argv); });
}
