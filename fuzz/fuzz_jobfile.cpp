// Job files come from other machines, old versions and damaged disks. Whatever
// the reader accepts must be a consistent job that the writer can store, and
// storing it again after reading it back must give the same bytes.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "jobfile/job_io.h"
#include "jobfile/job_summary.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

// The macro file name is stored relative to the job and cut to its field, so
// a name cut once may come back shorter after another round; it is left out
// of the comparison.
constexpr std::size_t kMacroFirst = jobfile::kHeaderBytes + 9;
constexpr std::size_t kMacroEnd = kMacroFirst + 128;

bool SameOutsideMacro(const std::vector<std::byte>& a, const std::vector<std::byte>& b) {
  if (a.size() != b.size() || a.size() < kMacroEnd) return false;
  return std::equal(a.begin(), a.begin() + kMacroFirst, b.begin()) &&
         std::equal(a.begin() + kMacroEnd, a.end(), b.begin() + kMacroEnd);
}

void RequireConsistent(const jobfile::TJob& job) {
  const auto n = static_cast<std::size_t>(job.PointsX) * static_cast<std::size_t>(job.PointsY);
  const auto sized = [](const auto& values, bool present, std::size_t count) {
    return present ? values.size() == count : values.empty();
  };
  Require(job.Points == static_cast<std::int32_t>(n));
  Require(sized(job.Z, (job.DataFlags & jobfile::kDataZ) != 0, n));
  Require(sized(job.Snr, (job.DataFlags & jobfile::kDataSnr) != 0, n));
  Require(sized(job.Total, (job.DataFlags & jobfile::kDataTotal) != 0, n));
  Require(sized(job.RawA, (job.RawFlags & jobfile::kRawA) != 0, n));
  Require(sized(job.RawB, (job.RawFlags & jobfile::kRawB) != 0, n));
  Require(sized(job.X, (job.DataFlags & jobfile::kDataX) != 0, n));
  Require(sized(job.Y, (job.DataFlags & jobfile::kDataY) != 0, n));
  Require(sized(job.LineData, (job.DataFlags & jobfile::kDataLine) != 0,
                static_cast<std::size_t>(job.PointsY)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::byte> bytes = std::as_bytes(std::span(data, size));
  const std::filesystem::path jobPath = "/fuzz/jobs/input.job";

  jobfile::LoadOptions options = jobfile::ViewerLoadOptions();
  options.acceptedProbeTypes = std::uint8_t{0xFF};
  options.askPassword = [] { return std::optional<std::string>("0"); };
  const jobfile::Result<jobfile::TJob> job = jobfile::ParseJob(bytes, options, jobPath);

  jobfile::LoadOptions scanner = jobfile::ScannerLoadOptions(size > 8 ? data[8] : 0);
  scanner.askPassword = options.askPassword;
  (void)jobfile::ParseJob(bytes, scanner, jobPath);

  if (!job) {
    Require(!job.error().message.empty());
    return 0;
  }
  // Loading never allocates more than the input holds.
  Require(job->Z.size() * 4 + job->Snr.size() + job->Total.size() * 2 +
              (job->RawA.size() + job->RawB.size()) * jobfile::kRawRecordBytes +
              (job->X.size() + job->Y.size()) * 4 + job->LineData.size() * 8 <=
          size);
  RequireConsistent(*job);
  (void)jobfile::JobInfoJson(*job, "fuzz");

  jobfile::SaveOptions keepAll = jobfile::ViewerSaveOptions();
  keepAll.writeAutoPower = true;
  const jobfile::Result<std::vector<std::byte>> first = jobfile::EncodeJob(*job, keepAll, jobPath);
  Require(first.ok());
  const jobfile::Result<jobfile::TJob> again = jobfile::ParseJob(*first, options, jobPath);
  Require(again.ok());
  const jobfile::Result<std::vector<std::byte>> second = jobfile::EncodeJob(*again, keepAll, jobPath);
  Require(second.ok() && SameOutsideMacro(*first, *second));
  return 0;
}
