// jobtool: shows a job file as JSON, or rewrites it in the current version.
// The first thing an engineer reaches for when a job will not open, and what
// scripts use to read job settings and data summaries.
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "jobfile/job_io.h"
#include "jobfile/job_summary.h"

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
  PrintUsage();
  return kExitUsage;
}
