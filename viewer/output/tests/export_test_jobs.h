#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "jobfile/job.h"

namespace viewer_output::test {

// A 3 x 2 area job, 2 mm by 1 mm, heights (line 0) 0.5 -0.25 bad and
// (line 1) 1.125 0 0.0625, SNR 10..60 and totals 100..600.
jobfile::TJob SmallJob();

// A folder of its own for one test, removed with its content afterwards.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

std::string ReadBytes(const std::filesystem::path& file);
void WriteBytes(const std::filesystem::path& file, const std::string& bytes);

// The system's python3, whose modules Debian's packages install; any other
// python3 on the path otherwise.
std::string Python();

// Runs `python3 SCRIPT ARGS...` from the tests' folder; the exit status, and
// the output in `output`. -1 when python3 cannot be run.
int RunPython(const std::string& script, const std::vector<std::string>& arguments, std::string& output);

}  // namespace viewer_output::test
