/*
 * Fixtures shared by the export tests: a small fixed job whose exports are compared byte for byte,
 * a folder per test, whole-file reads and writes, and a runner for helper Python scripts. Each
 * folder gets a unique name under the system's temporary folder. Its destructor gives the owner
 * all rights back before removing it, so a test that left the folder read-only still leaves
 * nothing behind.
 */
#include "export_test_jobs.h"

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace viewer_output::test {

jobfile::TJob SmallJob() {
  jobfile::TJob job;
  job.Name = "Disc's top";
  job.ScanTableKind = jobfile::kKindTwoAxes;
  job.CreatedBy = "Scanner";
  job.LastModifiedBy = "Viewer";
  job.Application = "Scanner";
  job.Lens = "L3";
  job.ProbeSNText = "1234";
  job.Date = 45000;  // 15.03.2023
  job.Time = 0.5;    // noon
  job.StartX = 10;
  job.StartY = 20;
  job.LengthX = 2;
  job.WidthY = 1;
  job.Power = 32;
  job.FinePower = 5;
  job.Frequency = 240;
  job.ScanMode = jobfile::kScanModeTime;
  job.DistanceMin = 0;
  job.DistanceMax = 3;
  job.SetPointsX(3);
  job.SetPointsY(2);
  // Only Z, SNR and total are flagged as stored, so exported X and Y columns are grid positions.
  job.DataFlags = jobfile::kDataZ | jobfile::kDataSnr | jobfile::kDataTotal;
  job.Z = {0.5f, -0.25f, jobfile::kBadZ, 1.125f, 0.0f, 0.0625f};
  job.Snr = {10, 20, 30, 40, 50, 60};
  job.Total = {100, 200, 300, 400, 500, 600};
  return job;
}

ScratchFolder::ScratchFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "viewer-output-XXXXXX").string();
  // mkdtemp fills in the XXXXXX in place. Without a folder no test can run, so the process aborts.
  if (::mkdtemp(pattern.data()) == nullptr) std::abort();
  path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::string ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  // A file that cannot be opened reads as an empty string.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

std::string Python() { return std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3"; }

int RunPython(const std::string& script, const std::vector<std::string>& arguments, std::string& output) {
  std::ostringstream command;
  // The script path and each argument are wrapped in single quotes for the shell, and standard
  // error is merged into the output.
  command << Python() << " '" << EXPORT_TEST_SCRIPTS << "/" << script << "'";
  for (const std::string& argument : arguments) command << " '" << argument << "'";
  command << " 2>&1";
  FILE* pipe = ::popen(command.str().c_str(), "r");
  if (pipe == nullptr) return -1;
  std::array<char, 4096> buffer{};
  output.clear();
  while (const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), pipe)) output.append(buffer.data(), got);
  const int status = ::pclose(pipe);
  // A script ended by a signal also gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace viewer_output::test
