// Exports written in blocks as they are made: content longer than a block
// arrives whole and in order, and a failure halfway leaves the old file as
// it was and no temporary file beside it.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <random>

#include "export_stream.h"
#include "export_test_jobs.h"
#include "safeio/file_replacement.h"
#include "viewer_output/export.h"
#include "viewer_output/import_text.h"

namespace viewer_output {
namespace {

using detail::ExportStream;
using test::ReadBytes;
using test::ScratchFolder;

constexpr std::size_t kBlock = ExportStream::kBlockBytes;

// A map whose every export is several blocks long.
jobfile::TJob LargeJob() {
  jobfile::TJob job = test::SmallJob();
  job.SetPointsX(700);
  job.SetPointsY(500);
  job.LengthX = 6.99f;
  job.WidthY = 4.99f;
  std::mt19937 random(3);
  std::uniform_real_distribution<float> height(-2.0f, 2.0f);
  job.Z.resize(static_cast<std::size_t>(job.Points));
  for (std::size_t i = 0; i < job.Z.size(); ++i) job.Z[i] = i % 97 == 0 ? jobfile::kBadZ : height(random);
  job.Snr.assign(job.Z.size(), 7);
  job.Total.assign(job.Z.size(), 70);
  return job;
}

std::vector<std::string> Names(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// Appended pieces of every size, and headers mended after their data, both
// in the part already written and in the block still held: the file holds
// exactly what a string built the same way holds.
TEST(ExportStream, ContentOfManyBlocksArrivesWholeAndInOrder) {
  struct Mend {
    std::uint64_t Offset;
    std::size_t Size;
  };
  struct Case {
    const char* name;
    std::size_t largestPiece;
    std::vector<Mend> mends;  // done once all is appended
  } const cases[] = {
      {"small pieces", 300, {}},
      {"pieces larger than a block", 3 * kBlock, {}},
      {"mended in the written part", 5000, {{10, 30}, {kBlock - 4, 8}, {2 * kBlock + 17, 100}}},
      {"mended across the block still held", 70000, {{0, 4}, {3 * kBlock - 5, 20000}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ScratchFolder folder;
    std::mt19937 random(11);
    std::uniform_int_distribution<std::size_t> pieceSize(1, c.largestPiece);
    std::uniform_int_distribution<int> letter('a', 'z');
    std::string expected;
    {
      ExportStream out(folder / "file", {});
      while (expected.size() < 3 * kBlock + 12345) {
        std::string piece(pieceSize(random), '\0');
        for (char& byte : piece) byte = static_cast<char>(letter(random));
        expected += piece;
        if (piece.size() % 2 == 0) {
          out.Append(piece);
        } else {
          out.Block() += piece;
          out.BlockDone();
        }
        ASSERT_EQ(out.Position(), expected.size());
      }
      for (const Mend& mend : c.mends) {
        const std::string patch(mend.Size, '#');
        expected.replace(mend.Offset, mend.Size, patch);
        out.WriteAt(mend.Offset, std::as_bytes(std::span(patch.data(), patch.size())));
      }
      out.Commit();
    }
    EXPECT_TRUE(ReadBytes(folder / "file") == expected);
    EXPECT_EQ(Names(folder.Path()), std::vector<std::string>{"file"});
  }
}

// Every height of the map, as the exported text of one column gives them.
std::vector<float> HeightsOfText(const std::string& text, std::size_t skipLines, float bad) {
  std::vector<float> heights;
  std::size_t at = 0;
  for (std::size_t line = 0; line < skipLines; ++line) at = text.find('\n', at) + 1;
  while (at < text.size()) {
    float value = 0;
    const auto [stop, error] = std::from_chars(text.data() + at, text.data() + text.size(), value);
    if (error != std::errc{}) break;
    heights.push_back(value == -1e10f ? bad : value);
    at = static_cast<std::size_t>(stop - text.data());
    while (at < text.size() && (text[at] == '\t' || text[at] == '\r' || text[at] == '\n')) ++at;
  }
  return heights;
}

// The large map in each streamed format, read back by a reader of its own:
// nothing lost, doubled or reordered at the block seams.
TEST(ExportStream, LargeMapsReadBackInEveryStreamedFormat) {
  const jobfile::TJob job = LargeJob();
  const ScratchFolder folder;

  ExportOptions zOnly;
  zOnly.InfoFlags = 0;
  zOnly.Columns = kColumnZ;
  ASSERT_FALSE(Export({job, nullptr, job.LengthX}, folder / "z.txt", ExportFormat::Text, zOnly));
  const std::string text = ReadBytes(folder / "z.txt");
  EXPECT_GT(text.size(), 2 * kBlock);
  EXPECT_EQ(HeightsOfText(text, 0, jobfile::kBadZ), job.Z);

  ASSERT_FALSE(Export({job, nullptr, job.LengthX}, folder / "import.txt", ExportFormat::ImportText, {}));
  const ImportOutcome imported = ImportTextFile(folder / "import.txt", {});
  ASSERT_TRUE(imported.Ok) << imported.Message;
  EXPECT_EQ(imported.Job.Z, job.Z);

  ASSERT_FALSE(Export({job, nullptr, job.LengthX}, folder / "map.gsf", ExportFormat::Gsf, {}));
  const std::string gsf = ReadBytes(folder / "map.gsf");
  ASSERT_GE(gsf.size(), 4 * job.Z.size());
  const std::size_t data = gsf.size() - 4 * job.Z.size();
  std::size_t mismatches = 0;
  for (std::size_t i = 0; i < job.Z.size(); ++i) {
    float value = 0;
    std::memcpy(&value, gsf.data() + data + 4 * i, 4);
    const bool same = jobfile::IsBadZ(job.Z[i]) ? std::isnan(value)
                                                : value == static_cast<float>(static_cast<double>(job.Z[i]) / 1000.0);
    if (!same) ++mismatches;
  }
  EXPECT_EQ(mismatches, 0u);

  // The archive's headers are mended after the heights, which by then are
  // in the file: Python's zip reader checks their CRC, the reader script
  // the heights' MD5 and count.
  std::string output;
  ASSERT_FALSE(Export({job, nullptr, job.LengthX}, folder / "map.x3p", ExportFormat::X3p, {}));
  ASSERT_EQ(test::RunPython("read_x3p.py", {(folder / "map.x3p").string()}, output), 0) << output.substr(0, 500);
  EXPECT_EQ(output.substr(0, output.find("\nCX")), "feature SUR\nsize 700 500 1");
  EXPECT_EQ(Names(folder.Path()), (std::vector<std::string>{"import.txt", "map.gsf", "map.x3p", "z.txt"}));
}

// Runs an export in a child whose files may grow to `limitBytes` only;
// the message, or "" for success.
std::string ExportUnderFileSizeLimit(const jobfile::TJob& job, const std::filesystem::path& target,
                                     ExportFormat format, rlim_t limitBytes) {
  int pipe[2];
  if (::pipe(pipe) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe[0]);
    safeio::IgnoreFileSizeSignal();
    const rlimit limit{limitBytes, limitBytes};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const std::optional<std::string> failure = Export({job, nullptr, job.LengthX}, target, format, {});
    const std::string report = failure ? "0" + *failure : "1";
    const bool sent = ::write(pipe[1], report.data(), report.size()) == static_cast<ssize_t>(report.size());
    ::_exit(sent ? 0 : 4);
  }
  ::close(pipe[1]);
  std::string report;
  std::array<char, 512> buffer{};
  for (ssize_t got = 0; (got = ::read(pipe[0], buffer.data(), buffer.size())) > 0;)
    report.append(buffer.data(), static_cast<std::size_t>(got));
  ::close(pipe[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || report.empty())
    return "child ended with status " + std::to_string(status);
  return report[0] == '1' ? "" : report.substr(1);
}

// A write that fails after blocks have gone to the file: the file system's
// size limit, the free space running out, a folder that takes no files.
TEST(ExportStream, AFailureHalfwayLeavesTheOldFileAndNoTemporary) {
  const jobfile::TJob job = LargeJob();
  // More than a block, less than any of the files.
  constexpr std::uint64_t kRoom = kBlock + kBlock / 4;
  ExportOptions shortOfSpace;
  shortOfSpace.DiskSpace = [](const std::filesystem::path&) {
    return std::optional<jobfile::DiskSpace>(jobfile::DiskSpace{kRoom, "/data"});
  };
  enum class Failure { SizeLimit, DiskSpace, ReadOnlyFolder };
  for (const ExportFormat format :
       {ExportFormat::Text, ExportFormat::ImportText, ExportFormat::Ubm, ExportFormat::Gsf, ExportFormat::X3p}) {
    SCOPED_TRACE(static_cast<int>(format));
    for (const Failure failure : {Failure::SizeLimit, Failure::DiskSpace, Failure::ReadOnlyFolder}) {
      SCOPED_TRACE(static_cast<int>(failure));
      const ScratchFolder folder;
      const std::filesystem::path target = folder / "target";
      test::WriteBytes(target, "old content\r\n");
      std::string message;
      switch (failure) {
        case Failure::SizeLimit:
          message = ExportUnderFileSizeLimit(job, target, format, kRoom);
          EXPECT_EQ(message.rfind("Could not write to " + target.string() + ": ", 0), 0u) << message;
          break;
        case Failure::DiskSpace:
          message = Export({job, nullptr, job.LengthX}, target, format, shortOfSpace).value_or("");
          EXPECT_EQ(message, "There is not enough disk space available on drive /data.");
          break;
        case Failure::ReadOnlyFolder:
          std::filesystem::permissions(folder.Path(),
                                       std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
          // A superuser writes anyway; the case then says nothing.
          if (::access(folder.Path().c_str(), W_OK) == 0) continue;
          message = Export({job, nullptr, job.LengthX}, target, format, {}).value_or("");
          EXPECT_EQ(message.rfind("Could not write to " + target.string() + ": ", 0), 0u) << message;
          break;
      }
      const std::string after = ReadBytes(target);
      EXPECT_TRUE(after == "old content\r\n") << after.size() << " bytes";
      EXPECT_EQ(Names(folder.Path()), std::vector<std::string>{"target"});
    }
  }
}

}  // namespace
}  // namespace viewer_output
