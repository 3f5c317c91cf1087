// Cost of the job file format on a large job: a 4096 x 4096 grid with Z, SNR
// and total, 112 MB of point data. Load and save are measured against plain
// reads and writes of the same number of bytes in the same run, so the
// ratios show what the format itself costs on any machine:
//   load   LoadJobFile                  vs  open, allocate, read, close
//   save   SaveToFile (temporary file,  vs  the same bytes written the same
//          flush, rename)                   durable way: write, fsync, rename
// Peak memory during load is counted by this program's own global operator
// new and delete, which see every array the loader allocates; the figure is
// the highest number of live bytes during the load, less what was live
// before it, as a ratio to the size of the arrays the job holds.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "allocation_counter.h"
#include "jobfile/job_io.h"
#include "work_folder.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kSide = 4096;
constexpr int kRounds = 9;

double Seconds(const std::function<bool()>& work) {
  const auto start = Clock::now();
  if (!work()) {
    std::fprintf(stderr, "bench_jobfile: a measured step failed\n");
    std::exit(1);
  }
  return std::chrono::duration<double>(Clock::now() - start).count();
}

jobfile::TJob LargeJob() {
  jobfile::TJob job;
  job.Name = "bench";
  job.ScanTableKind = jobfile::kKindTwoAxes;
  job.LengthX = 40.96f;
  job.WidthY = 40.96f;
  job.SetPointsY(kSide);
  job.SetPointsX(kSide);
  job.DataFlags = jobfile::kDataZ | jobfile::kDataSnr | jobfile::kDataTotal;
  const auto n = static_cast<std::size_t>(job.Points);
  job.Z.resize(n);
  job.Snr.resize(n);
  job.Total.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    job.Z[i] = i % 997 == 0 ? jobfile::kBadZ : static_cast<float>(i % 4096) * 0.001f;
    job.Snr[i] = static_cast<std::uint8_t>(i % 100);
    job.Total[i] = static_cast<std::uint16_t>(i % 60000);
  }
  return job;
}

bool WriteAll(int fd, const std::byte* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written <= 0) return false;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

// The plain durable write the save is compared with.
bool RawWrite(const fs::path& path, const std::vector<std::byte>& bytes) {
  const fs::path temporary = path.string() + ".raw-tmp";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const bool ok = WriteAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
  return ::close(fd) == 0 && ok && ::rename(temporary.c_str(), path.c_str()) == 0;
}

// The plain read the load is compared with: into a fresh, untouched buffer.
bool RawRead(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  ::fstat(fd, &info);
  const auto size = static_cast<std::size_t>(info.st_size);
  std::unique_ptr<std::byte[]> buffer(new std::byte[size]);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t got = ::read(fd, buffer.get() + done, size - done);
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  ::close(fd);
  return done == size;
}

}  // namespace

int main() {
  const fs::path folder = bench::WorkFolder();
  const fs::path jobPath = folder / ("bench_jobfile-" + std::to_string(::getpid()) + ".job");
  const fs::path rawPath = folder / ("bench_jobfile-" + std::to_string(::getpid()) + ".raw");

  jobfile::TJob job = LargeJob();
  const std::uint64_t fileBytes = jobfile::RequiredFileBytes(job).value();
  const std::vector<std::byte> rawBytes(static_cast<std::size_t>(fileBytes), std::byte{0x5A});
  const double arrayBytes = static_cast<double>(job.Z.size() * 4 + job.Snr.size() + job.Total.size() * 2);

  // Best of several rounds, the two kinds alternating so both see the same
  // state of the page cache and the disk.
  double save = 1e300, rawWrite = 1e300, load = 1e300, rawRead = 1e300;
  double peakRatio = 0;
  for (int round = 0; round < kRounds; ++round) {
    save = std::min(save, Seconds([&] { return jobfile::SaveToFile(job, jobPath).ok(); }));
    rawWrite = std::min(rawWrite, Seconds([&] { return RawWrite(rawPath, rawBytes); }));
    rawRead = std::min(rawRead, Seconds([&] { return RawRead(rawPath); }));
    const std::size_t before = bench::ResetPeak();
    load = std::min(load, Seconds([&] { return jobfile::LoadJobFile(jobPath).ok(); }));
    peakRatio = std::max(peakRatio, static_cast<double>(bench::PeakBytes() - before) / arrayBytes);
  }
  std::error_code ignored;
  fs::remove(jobPath, ignored);
  fs::remove(rawPath, ignored);

  std::printf("bench_jobfile: %d x %d job with Z, SNR and total, %.1f MB file in %s\n", kSide, kSide,
              static_cast<double>(fileBytes) / 1e6, folder.c_str());
  std::printf("  load  %7.1f ms   raw read  %7.1f ms   ratio %.2f (goal <= 1.5)\n", load * 1e3,
              rawRead * 1e3, load / rawRead);
  std::printf("  save  %7.1f ms   raw write %7.1f ms   ratio %.2f (goal <= 2.0)\n", save * 1e3,
              rawWrite * 1e3, save / rawWrite);
  std::printf("  peak memory during load: %.3f x the arrays (%.1f MB) (goal <= 1.2)\n", peakRatio,
              arrayBytes / 1e6);
  return 0;
}
