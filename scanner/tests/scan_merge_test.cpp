// Several scans of one grid merged into one, with the expectations worked
// out by hand from the scans' values.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "jobfile/job.h"
#include "scanner/scan_merge.h"

namespace scanner {
namespace {

namespace fs = std::filesystem;
// Heights equal to this marker count as bad; the checks below test them with IsBadZ rather than by
// value.
constexpr float kBad = jobfile::kBadZ;

// Builds one scan with its per-point heights, SNRs and totals; X and the raw records stay empty
// until a test sets them.
ScanCopy Scan(std::vector<float> z, std::vector<std::uint8_t> snr,
              std::vector<std::uint16_t> total) {
  ScanCopy scan;
  scan.Z = std::move(z);
  scan.Snr = std::move(snr);
  scan.Total = std::move(total);
  return scan;
}

// A job of 2 x 1 points holding the last scan, as a run leaves it.
jobfile::TJob JobOf(const ScanCopy& last) {
  // The job starts as the last scan left it, so a merge that did nothing would still show the last
  // scan's values; RawA is not copied here, and tests that check raw records copy it themselves.
  jobfile::TJob job;
  job.SetPointsX(2);
  job.SetPointsY(1);
  job.Z = last.Z;
  job.Snr = last.Snr;
  job.Total = last.Total;
  job.X = last.X;
  return job;
}

// The value-initialised record is all zeros; only its first and last 16-bit samples are set, in
// host byte order, so they can tell the scans apart.
jobfile::RawRecord RawOf(std::uint16_t first, std::uint16_t last) {
  jobfile::RawRecord record{};
  std::memcpy(record.data(), &first, 2);
  std::memcpy(record.data() + record.size() - 2, &last, 2);
  return record;
}

// Reads back a sample RawOf wrote: the first one, or the final two bytes when last is set.
std::uint16_t Sample(const jobfile::RawRecord& record, bool last) {
  std::uint16_t value = 0;
  std::memcpy(&value, record.data() + (last ? record.size() - 2 : 0), 2);
  return value;
}

// Every field of a point comes from one scan: point 1 takes scan 1's Z 2.5, SNR 20, total 210, X
// 1.2 and its raw record, whose first sample is 10 + 1 = 11.
TEST(ScanMergeTest, SnrTakesTheWholePointFromTheBestScanAndTheEarliestOnTies) {
  std::vector<ScanCopy> scans{Scan({1.0F, 1.5F}, {40, 10}, {100, 110}),
                              Scan({2.0F, 2.5F}, {30, 20}, {200, 210}),
                              Scan({3.0F, 3.5F}, {40, 5}, {300, 310})};
  scans[0].X = {0.1F, 0.2F};
  scans[1].X = {1.1F, 1.2F};
  scans[2].X = {2.1F, 2.2F};
  for (std::size_t k = 0; k < 3; ++k) {
    // The first raw sample is the scan's number (plus 10 at point 1), so the merged record shows
    // which scan it was taken from.
    scans[k].RawA = {RawOf(static_cast<std::uint16_t>(k), 7), RawOf(static_cast<std::uint16_t>(10 + k), 8)};
  }
  jobfile::TJob job = JobOf(scans[2]);
  job.RawA = scans[2].RawA;
  MergeScans(job, scans, jobfile::kBestSnr, nullptr);
  // Point 0: scans 0 and 2 tie at 40, scan 0 wins. Point 1: scan 1.
  EXPECT_EQ(job.Z, (std::vector<float>{1.0F, 2.5F}));
  EXPECT_EQ(job.Snr, (std::vector<std::uint8_t>{40, 20}));
  EXPECT_EQ(job.Total, (std::vector<std::uint16_t>{100, 210}));
  EXPECT_EQ(job.X, (std::vector<float>{0.1F, 1.2F}));
  EXPECT_EQ(Sample(job.RawA[0], false), 0);
  EXPECT_EQ(Sample(job.RawA[1], false), 11);
}

// Means cut toward zero: SNR 71 / 2 = 35.5 gives 35 and total 301 / 2 = 150.5 gives 150; scan 1's
// bad height keeps its SNR 90 and total 900 out of the mean.
TEST(ScanMergeTest, AverageLeavesBadScansOutAndAllBadStaysBad) {
  std::vector<ScanCopy> scans{Scan({1.0F, kBad}, {30, 50}, {100, 7}),
                              Scan({kBad, kBad}, {90, 60}, {900, 8}),
                              Scan({2.0F, kBad}, {41, 70}, {201, 9})};
  scans[0].X = {0.1F, 0.2F};
  scans[1].X = {1.1F, 1.2F};
  scans[2].X = {2.1F, 2.2F};
  for (std::size_t k = 0; k < 3; ++k) {
    // Raw records are averaged over all three scans; three samples of 65535 sum past what 16 bits
    // hold, and the mean is still expected to be 65535.
    scans[k].RawA = {RawOf(static_cast<std::uint16_t>(10 * k + 1), 65535), RawOf(1, 1)};
  }
  jobfile::TJob job = JobOf(scans[2]);
  job.RawA = scans[2].RawA;
  MergeScans(job, scans, jobfile::kBestAverage, nullptr);
  // Point 0 from scans 0 and 2: (1 + 2) / 2, (30 + 41) / 2 = 35, (100 + 201) / 2 = 150.
  EXPECT_FLOAT_EQ(job.Z[0], 1.5F);
  EXPECT_EQ(job.Snr[0], 35);
  EXPECT_EQ(job.Total[0], 150);
  // Point 1 is bad everywhere.
  EXPECT_TRUE(jobfile::IsBadZ(job.Z[1]));
  EXPECT_EQ(job.Snr[1], 0);
  EXPECT_EQ(job.Total[1], 0);
  // X from the last scan; raw samples over every scan, bad or not:
  // (1 + 11 + 21) / 3 = 11, and three 65535s stay 65535.
  EXPECT_EQ(job.X, (std::vector<float>{2.1F, 2.2F}));
  EXPECT_EQ(Sample(job.RawA[0], false), 11);
  EXPECT_EQ(Sample(job.RawA[0], true), 65535);
}

// ParseScanWeights takes the text, the number of rows (one per point column) and the number of
// weights per row (one per scan); a column whose weights are all zero comes out bad with SNR and
// total 0.
TEST(ScanMergeTest, FileWeightsEachColumnOverTheGoodScans) {
  // Column 0: weights 1, 3; column 1: 0, 0.
  const std::optional<ScanWeights> weights = ParseScanWeights("1,3\r\n0,0\r\n", 2, 2);
  ASSERT_TRUE(weights.has_value());
  std::vector<ScanCopy> scans{Scan({1.0F, 1.0F}, {10, 10}, {100, 100}),
                              Scan({3.0F, 2.0F}, {21, 20}, {301, 200})};
  jobfile::TJob job = JobOf(scans[1]);
  // &*weights points at the value held inside the optional, which stays alive for the whole call.
  MergeScans(job, scans, jobfile::kBestFile, &*weights);
  // (1 x 1 + 3 x 3) / 4 = 2.5; (10 + 63) / 4 = 18; (100 + 903) / 4 = 250.
  EXPECT_FLOAT_EQ(job.Z[0], 2.5F);
  EXPECT_EQ(job.Snr[0], 18);
  EXPECT_EQ(job.Total[0], 250);
  EXPECT_TRUE(jobfile::IsBadZ(job.Z[1]));
  EXPECT_EQ(job.Snr[1], 0);
  EXPECT_EQ(job.Total[1], 0);

  // A bad height leaves the mean with its SNR and total: column 0 takes
  // scan 1 alone; in column 1 the only scan with weight is bad, so the
  // point is bad.
  const std::optional<ScanWeights> oneBad = ParseScanWeights("1,3\r\n1,0\r\n", 2, 2);
  ASSERT_TRUE(oneBad.has_value());
  // Scan 0 is bad at both points, so only scan 1's heights can count wherever it has weight.
  std::vector<ScanCopy> withBad{Scan({kBad, kBad}, {10, 10}, {1, 1}),
                                Scan({3.0F, 1.0F}, {20, 20}, {7, 7})};
  jobfile::TJob second = JobOf(withBad[1]);
  MergeScans(second, withBad, jobfile::kBestFile, &*oneBad);
  EXPECT_FLOAT_EQ(second.Z[0], 3.0F);
  EXPECT_EQ(second.Snr[0], 20);
  EXPECT_EQ(second.Total[0], 7);
  EXPECT_TRUE(jobfile::IsBadZ(second.Z[1]));
  EXPECT_EQ(second.Snr[1], 0);
  EXPECT_EQ(second.Total[1], 0);
}

// Method values 2 and 3, and a weights table for three scans when there are two, leave the whole
// job equal to its copy from before the call, X and raw records included.
TEST(ScanMergeTest, OtherMethodsAndMismatchedWeightsChangeNothing) {
  std::vector<ScanCopy> scans{Scan({1.0F, 1.0F}, {10, 10}, {1, 1}),
                              Scan({3.0F, 2.0F}, {20, 20}, {3, 3})};
  const std::optional<ScanWeights> threeScans = ParseScanWeights("1 1 1\r\n1 1 1\r\n", 2, 3);
  ASSERT_TRUE(threeScans.has_value());
  for (const std::uint8_t method : {std::uint8_t{2}, std::uint8_t{3}, jobfile::kBestFile}) {
    SCOPED_TRACE(int{method});
    jobfile::TJob job = JobOf(scans[1]);
    const jobfile::TJob before = job;
    MergeScans(job, scans, method, method == jobfile::kBestFile ? &*threeScans : nullptr);
    EXPECT_EQ(job, before);
  }
}

// Rows may end in CR LF, bare LF or nothing; weights may be parted by semicolons, spaces or
// commas; each weight is one digit, so 16 is refused; text after the needed rows is ignored.
TEST(ScanMergeTest, TheWeightsFilesForm) {
  struct Case {
    const char* name;
    const char* text;
    bool valid;
  };
  const Case cases[] = {
      {"CR LF rows", "1;2;3\r\n4;5;6\r\n", true},
      {"bare LF", "1 2 3\n4 5 6\n", true},
      {"last row without its end", "1,2,3\r\n4,5,6", true},
      {"more text after the rows", "1,2,3\r\n4,5,6\r\nnotes\r\n", true},
      {"a row short", "1,2,3\r\n", false},
      {"a weight short", "1,2,3\r\n4,5\r\n", false},
      {"a weight too many", "1,2,3\r\n4,5,6,7\r\n", false},
      {"two digits", "1,2,3\r\n4,5,16\r\n", false},
      {"no separator", "123\r\n456\r\n", false},
      {"a letter", "1,2,3\r\n4,x,6\r\n", false},
      {"empty", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<ScanWeights> weights = ParseScanWeights(c.text, 2, 3);
    ASSERT_EQ(weights.has_value(), c.valid);
    if (c.valid) {
      // Every valid case starts with weight 1, written as the text's first character.
      EXPECT_EQ(weights->At(0, 0), c.text[0] - '0');
      EXPECT_EQ(weights->At(1, 2), 6);
    }
  }
  // Every cut of a good file is refused or (once the second row's last
  // weight is in) complete.
  const std::string whole = "1,2,3\r\n4,5,6\r\n";
  // whole is 14 characters and its sixth weight sits at index 11, so a cut of 12 is the first to
  // hold every weight; cuts of 12 and 13 miss only part of the line end.
  for (std::size_t length = 0; length < whole.size(); ++length) {
    SCOPED_TRACE(length);
    EXPECT_EQ(ParseScanWeights(whole.substr(0, length), 2, 3).has_value(), length >= 12);
  }
}

// ReadScanWeights reports a file that is missing and one that is a row short with the same message
// naming the path; the folder carries the process id so concurrent runs keep apart.
TEST(ScanMergeTest, AWeightsFileThatCannotBeReadIsNamed) {
  const fs::path folder = fs::temp_directory_path() / ("scan-weights-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  // Binary mode writes the CR LF pairs byte for byte.
  std::ofstream(folder / "good.txt", std::ios::binary) << "1,2\r\n3,4\r\n";
  std::ofstream(folder / "bad.txt", std::ios::binary) << "1,2\r\n";
  const WeightsRead good = ReadScanWeights(folder / "good.txt", 2, 2);
  ASSERT_TRUE(good.weights.has_value());
  EXPECT_EQ(good.weights->At(1, 1), 4);
  EXPECT_TRUE(good.error.empty());
  for (const char* name : {"bad.txt", "missing.txt"}) {
    SCOPED_TRACE(name);
    const WeightsRead read = ReadScanWeights(folder / name, 2, 2);
    EXPECT_FALSE(read.weights.has_value());
    EXPECT_EQ(read.error, "Cannot read the measurement file \"" + (folder / name).string() + "\".");
  }
  fs::remove_all(folder);
}

}  // namespace
}  // namespace scanner
