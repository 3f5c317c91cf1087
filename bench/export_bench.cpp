// Cost of the viewer's exports and import on a 4096 x 4096 map (16.8 M
// heights, 1 % bad), each against the floor of the same work in the same
// run, so the ratios hold on any machine:
//   text export (Z only)    vs  std::to_chars of the same heights alone, and
//                               a raw durable write of as many bytes
//   import of that text     vs  std::from_chars over the same bytes
//   X3P, GSF                vs  a raw durable write of the heights (float32)
// A raw durable write is open, write, fsync, close: what the safe writer
// cannot do without. The machine's load is printed with the figures: on a
// shared machine they are worth only as much as it was quiet.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "viewer_output/export.h"
#include "viewer_output/import_text.h"
#include "work_folder.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kSide = 4096;
constexpr int kRounds = 3;

// The best of kRounds, in seconds.
double Best(const std::function<void()>& work) {
  // Starts above any real time so the first round always replaces it; keeping the minimum drops
  // rounds slowed by other work on the machine.
  double best = 1e30;
  for (int round = 0; round < kRounds; ++round) {
    const auto start = Clock::now();
    work();
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
  }
  return best;
}

jobfile::TJob LargeJob() {
  jobfile::TJob job;
  job.Name = "bench";
  job.ScanTableKind = jobfile::kKindTwoAxes;
  job.LengthX = 40.95f;
  job.WidthY = 40.95f;
  job.DistanceMax = 3;
  job.SetPointsX(kSide);
  job.SetPointsY(kSide);
  job.DataFlags = jobfile::kDataZ | jobfile::kDataSnr | jobfile::kDataTotal;
  // The fixed seed 1 makes the same map, and so the same text size, on every run.
  std::mt19937 random(1);
  std::normal_distribution<float> noise(0.0f, 0.002f);
  std::uniform_real_distribution<float> share(0.0f, 1.0f);
  job.Z.resize(static_cast<std::size_t>(job.Points));
  for (std::size_t i = 0; i < job.Z.size(); ++i) {
    // x and y step by 0.01 per point: point 4097 lies at column 1, row 1, so x is 0.01 and y is
    // 0.01.
    const float x = static_cast<float>(i % kSide) * 0.01f;
    const float y = static_cast<float>(i / kSide) * 0.01f;
    // About one point in a hundred becomes kBadZ; the rest form a sloped plane plus Gaussian noise
    // of deviation 0.002, and noise is drawn only for good points.
    job.Z[i] = share(random) < 0.01f ? jobfile::kBadZ : 0.5f + 0.01f * x - 0.02f * y + noise(random);
  }
  job.Snr.assign(job.Z.size(), 100);
  job.Total.assign(job.Z.size(), 1000);
  return job;
}

void RawWrite(const fs::path& file, const char* data, std::size_t size) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  bool ok = fd >= 0;
  // Loops because write may take fewer bytes than asked; a zero or negative return ends the loop
  // and counts as failure.
  for (std::size_t done = 0; ok && done < size;) {
    const ssize_t wrote = ::write(fd, data + done, size - done);
    ok = wrote > 0;
    if (ok) done += static_cast<std::size_t>(wrote);
  }
  // fsync belongs to the measured floor, so the raw write also includes flushing to the device.
  ok = ok && ::fsync(fd) == 0;
  if (fd >= 0) ::close(fd);
  if (!ok) {
    std::fprintf(stderr, "bench_viewer_export: the raw write failed\n");
    std::exit(1);
  }
}

std::string LoadAverage() {
  // Reads at most 64 bytes; if the file cannot be opened, got is zero and "unknown" is printed
  // instead.
  std::string text(64, '\0');
  std::FILE* in = std::fopen("/proc/loadavg", "r");
  const std::size_t got = in != nullptr ? std::fread(text.data(), 1, text.size(), in) : 0;
  if (in != nullptr) std::fclose(in);
  text.resize(got);
  return text.empty() ? "unknown\n" : text;
}

void MustExport(const jobfile::TJob& job, const fs::path& file, viewer_output::ExportFormat format,
                const viewer_output::ExportOptions& options) {
  // Any failure ends the bench with status 1 rather than timing a partial export.
  if (const auto failure = viewer_output::Export({job, nullptr, job.LengthX}, file, format, options)) {
    std::fprintf(stderr, "bench_viewer_export: %s\n", failure->c_str());
    std::exit(1);
  }
}

}  // namespace

int main() {
  const jobfile::TJob job = LargeJob();
  const fs::path folder = bench::WorkFolder();
  const fs::path text = folder / "bench-export.txt";
  const fs::path import = folder / "bench-export-import.txt";
  const fs::path raw = folder / "bench-export.raw";

  viewer_output::ExportOptions zOnly;
  zOnly.InfoFlags = 0;
  zOnly.Columns = viewer_output::kColumnZ;
  const double textExport = Best([&] { MustExport(job, text, viewer_output::ExportFormat::Text, zOnly); });
  // The size of the text just exported sets how many bytes the raw write covers.
  const std::size_t textBytes = fs::file_size(text);
  // The buffer is 64 bytes longer than the text; the loop below writes the heights back to back
  // with no separators.
  std::string chars(textBytes + 64, '\0');
  const double toChars = Best([&] {
    char* at = chars.data();
    char* const end = chars.data() + chars.size();
    for (const float z : job.Z) at = std::to_chars(at, end, z).ptr;
  });
  const double rawText = Best([&] { RawWrite(raw, chars.data(), textBytes); });

  // Written once, outside any timing, then read whole into memory so that the from_chars floor
  // parses exactly the bytes the import reads.
  MustExport(job, import, viewer_output::ExportFormat::ImportText, {});
  const std::string importText = [&] {
    std::string bytes(fs::file_size(import), '\0');
    std::FILE* in = std::fopen(import.c_str(), "rb");
    const std::size_t got = in != nullptr ? std::fread(bytes.data(), 1, bytes.size(), in) : 0;
    if (in != nullptr) std::fclose(in);
    bytes.resize(got);
    return bytes;
  }();
  const double importTime = Best([&] {
    const auto outcome = viewer_output::ImportTextFile(import, std::chrono::system_clock::now());
    if (!outcome.Ok) std::exit(1);
  });
  const double fromChars = Best([&] {
    const char* at = importText.data();
    const char* const end = at + importText.size();
    std::vector<float> values;
    values.reserve(job.Z.size());
    while (at < end) {
      while (at < end && (*at == '\r' || *at == '\n' || *at == ' ')) ++at;
      float value = 0;
      const auto result = std::from_chars(at, end, value);
      // When from_chars parses nothing, ptr equals at; stepping one byte keeps the loop moving,
      // and that zero value is still pushed.
      at = result.ptr == at ? at + 1 : result.ptr;
      values.push_back(value);
    }
  });

  const double x3p = Best([&] { MustExport(job, folder / "bench-export.x3p", viewer_output::ExportFormat::X3p, {}); });
  const double gsf = Best([&] { MustExport(job, folder / "bench-export.gsf", viewer_output::ExportFormat::Gsf, {}); });
  // The same raw writer, now over the heights' float32 bytes: 16,777,216 heights times 4 gives
  // 67,108,864 bytes.
  const double rawHeights = Best([&] {
    RawWrite(raw, reinterpret_cast<const char*>(job.Z.data()), job.Z.size() * sizeof(float));
  });

  std::printf("4096 x 4096 heights, best of %d rounds, load average %s", kRounds, LoadAverage().c_str());
  std::printf("text export (Z only, %.0f MB)   %7.3f s  = %5.2f x to_chars alone, %5.2f x a raw write\n",
              static_cast<double>(textBytes) / 1e6, textExport, textExport / toChars, textExport / rawText);
  std::printf("import of the import text      %7.3f s  = %5.2f x from_chars over the same bytes\n", importTime,
              importTime / fromChars);
  std::printf("X3P export (float32, MD5, zip) %7.3f s  = %5.2f x a raw write of the float32 heights\n", x3p,
              x3p / rawHeights);
  std::printf("GSF export (float32)           %7.3f s  = %5.2f x a raw write of the float32 heights\n", gsf,
              gsf / rawHeights);
  // Errors go into ignored, so a file that is already gone does not stop the bench.
  for (const fs::path& file : {text, import, raw, folder / "bench-export.x3p", folder / "bench-export.gsf"}) {
    std::error_code ignored;
    fs::remove(file, ignored);
  }
  return 0;
}
