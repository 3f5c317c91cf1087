// A run as a whole on the virtual station: several scans merged into one
// result, worked out by hand from the records the run wrote to its
// measurement text file; that file against the job's points; and a Stop
// in the middle of a scan.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "jobfile/job_io.h"
#include "scanner/common_constants.h"
#include "virtual_scanner.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using scanner::TaskStatus;

// One row of the measurement text file.
struct TextRecord {
  // Index printed in the row's first column; within a block it runs in the order the records were
  // taken, not by grid column.
  std::int32_t column = 0;
  // Fifth column; ValueOf turns it into a height by subtracting it from the job's DistanceMax.
  double distance = 0;  // mm
  std::int32_t snr = 0;
  std::int32_t total = 0;
  // Any nonzero value makes ValueOf treat the record as bad.
  std::int32_t bitSet = 0;
};

// One block of the file: the "X Scan number: …" title, the column header, then one record per
// point of the line.
struct TextLine {
  std::string title;
  std::string header;
  std::vector<TextRecord> rows;
};

// Reads the whole file unchanged, CR bytes included; if the file cannot be opened the result is
// empty, and the parser then reports that it does not begin with CR LF.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Splits the file into its line blocks; each block begins with CR LF, the
// title, CR LF, the header and one row per column.
std::vector<TextLine> ParseMeasurementText(const std::string& text, std::string& problem) {
  std::vector<TextLine> lines;
  std::istringstream in(text);
  std::string row;
  // getline splits on LF only, so each row keeps its trailing CR; the first row must be exactly a
  // lone CR.
  std::getline(in, row);
  if (row != "\r") problem = "the file does not begin with CR LF";
  // Parsing stops at the first problem, and the blocks read up to that point are still returned.
  while (problem.empty() && std::getline(in, row)) {
    if (row.empty() || row.back() != '\r') {
      problem = "a line not ended by CR LF: " + row;
      break;
    }
    row.pop_back();
    // rfind with position 0 only matches at the start of the row, so it is a prefix test that
    // opens a new block.
    if (row.rfind("X Scan number: ", 0) == 0) {
      lines.push_back(TextLine{row, {}, {}});
      continue;
    }
    if (lines.empty()) {
      problem = "a row before the first title: " + row;
      break;
    }
    // An empty row after its CR is removed.
    if (row.empty()) continue;  // the blank line before the next title
    // The first non-empty row after a title is taken as that block's header.
    if (lines.back().header.empty()) {
      lines.back().header = row;
      continue;
    }
    TextRecord record;
    double estimate = 0;
    int pulseX = 0;
    int pulseY = 0;
    int sat = 0;
    int tag = 0;
    // All ten tab-separated fields must parse. Estimate, pulse counts, sat and tag are read only
    // to check the count and are then dropped.
    if (std::sscanf(row.c_str(), "%d\t%lf\t%d\t%d\t%lf\t%d\t%d\t%d\t%d\t%d", &record.column, &estimate, &pulseX,
                    &pulseY, &record.distance, &record.snr, &sat, &record.total, &record.bitSet, &tag) != 10) {
      problem = "a row without its ten columns: " + row;
      break;
    }
    lines.back().rows.push_back(record);
  }
  return lines;
}

// What a record becomes as a grid point on this table.
struct PointValue {
  bool good = false;
  double z = 0;
  std::int32_t snr = 0;
  std::int32_t total = 0;
};

// A record is good when bitSet is 0 and distance, snr and total are not all zero. Its height is
// DistanceMax minus distance, so 3.0 minus 2.25 gives z 0.75. Snr is rescaled from 1024 to 100
// with integer division, so 1000 becomes 97. Snr and total are kept even for bad records.
PointValue ValueOf(const TextRecord& record, float distanceMax) {
  PointValue value;
  value.good = record.bitSet == 0 && (record.distance != 0 || record.snr != 0 || record.total != 0);
  value.z = value.good ? static_cast<double>(distanceMax) - record.distance : static_cast<double>(jobfile::kBadZ);
  value.snr = record.snr * 100 / 1024;
  value.total = record.total;
  return value;
}

// The rig is one instance for the whole process, so anything a test changes on the factory carries
// into the next test unless SetUp or TearDown resets it.
class RunControl : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(rig_.Ready()) << rig_.Error();
    factory_.Preprocessing.Enabled = false;
    factory_.Preferences.AutoSaveTMeasurements = true;
    factory_.StatusList.Clear();
    factory_.StatusList.ProcessMessages = nullptr;
    rig_.Operator().ClearShown();
    // Removing the file means a file left by an earlier test is never read as this test's output.
    fs::remove(TextPath());
  }
  void TearDown() override {
    // Drops the Stop test's hook so later tests do not run it.
    factory_.StatusList.ProcessMessages = nullptr;
    factory_.Preferences.AutoSaveTMeasurements = false;
  }
  fs::path TextPath() const {
    // The working directory, then the exports folder, then the file name set in the preferences.
    return rig_.WorkingDir() / std::string(scanner::kExportsDir) / factory_.Preferences.TMeasurementsFile;
  }
  std::vector<TextLine> TextLines() const {
    std::string problem;
    std::vector<TextLine> lines = ParseMeasurementText(ReadFile(TextPath()), problem);
    // EXPECT rather than ASSERT, so a parse problem is reported and the caller still checks the
    // blocks read before it.
    EXPECT_EQ(problem, "");
    return lines;
  }
  std::string Rows() const {
    std::string text;
    for (const scanner::StatusRow& row : factory_.StatusList.Rows()) {
      text += "\n  " + row.task + " | " + row.information + " | " + row.status;
    }
    return text;
  }

  VirtualScanner& rig_ = VirtualScanner::Instance();
  scanner::TScannerFactory& factory_ = rig_.Factory();
  scanner::TJob& job_ = factory_.Job;
};

TEST_F(RunControl, TheMeasurementTextFileHoldsTheRecordsOfEveryPoint) {
  // A snake path: the second line runs towards +X, so its first record
  // lands in the last column while the file lists records in their order.
  rig_.DefineJob(24.0, 12.0, 3.0, 2.0, 30, 2, 10.0);
  job_.ScanPath = jobfile::kScanPathSnake;
  job_.DeliveryMode = jobfile::kDeliveryStream;
  job_.ScanMode = jobfile::kScanModePulse;
  ASSERT_TRUE(job_.Run());
  ASSERT_EQ(job_.RunOutcome, TaskStatus::Completed) << Rows();

  const std::vector<TextLine> lines = TextLines();
  ASSERT_EQ(lines.size(), 2u);
  for (std::int32_t i = 0; i < 2; ++i) {
    SCOPED_TRACE("line " + std::to_string(i));
    const TextLine& line = lines[static_cast<std::size_t>(i)];
    EXPECT_EQ(line.title, "X Scan number: " + std::to_string(i) + ", Number of points 30, Power " +
                              std::to_string(job_.Power));
    EXPECT_EQ(line.header, "#\tFrequency\\RDE\tPulseX\tPulseY\tDistance\tSnr\tSat\tTotal\tBitSet\tTag");
    ASSERT_EQ(line.rows.size(), 30u);
    const int direction = i == 0 ? -1 : 1;  // the table's X motor runs towards -X first
    for (std::int32_t j = 0; j < 30; ++j) {
      const TextRecord& record = line.rows[static_cast<std::size_t>(j)];
      EXPECT_EQ(record.column, j);
      // The motor's direction is negative: row j is record j.
      const std::int32_t column = direction > 0 ? 29 - j : j;
      const std::size_t g = static_cast<std::size_t>(i * 30 + column);
      const PointValue value = ValueOf(record, job_.DistanceMax);
      SCOPED_TRACE("row " + std::to_string(j) + ", grid column " + std::to_string(column));
      // The bad mark must match before heights are compared; snr and total are compared for bad
      // points too.
      EXPECT_EQ(jobfile::IsBadZ(job_.Z[g]), !value.good);
      if (value.good) {
        EXPECT_NEAR(job_.Z[g], value.z, 2e-6);
      }
      EXPECT_EQ(job_.Snr[g], value.snr);
      EXPECT_EQ(job_.Total[g], value.total);
    }
  }
}

// Three scans with rising power, each merge worked out from the records of
// every scan in the text file. The region crosses the hole (bad in every
// scan) and the cap.
TEST_F(RunControl, SeveralScansMergeAsWorkedOutFromTheirRecords) {
  struct Case {
    const char* name;
    std::uint8_t merge;
  };
  constexpr std::int32_t kPointsX = 20;
  constexpr std::int32_t kPointsY = 3;
  constexpr std::int32_t kScans = 3;
  // The weights of the file merge: column j weighs scan k with
  // (j + k) % 4, and column 5 weighs every scan 0 (a bad point).
  const auto weight = [](std::int32_t column, std::int32_t scan) {
    // Column 2 weighs scans 0, 1, 2 with 2, 3, 0. In column 5 every weight is 0, so the file merge
    // makes a bad point there even where every scan is good.
    return column == 5 ? 0 : (column + scan) % 4;
  };
  const fs::path weights = rig_.WorkingDir() / "weights.txt";
  {
    std::ofstream out(weights, std::ios::binary);
    // One CR LF row per column, holding that column's kScans weights separated by spaces.
    for (std::int32_t j = 0; j < kPointsX; ++j) {
      for (std::int32_t k = 0; k < kScans; ++k) out << (k > 0 ? " " : "") << weight(j, k);
      out << "\r\n";
    }
  }
  for (const Case c : {Case{"snr", jobfile::kBestSnr}, Case{"average", jobfile::kBestAverage},
                       Case{"file", jobfile::kBestFile}}) {
    SCOPED_TRACE(c.name);
    rig_.DefineJob(26.0, 10.0, 4.5, 3.0, kPointsX, kPointsY, 10.0);
    job_.ScanMode = jobfile::kScanModePulse;
    job_.NScans = kScans;
    // Each scan raises the power by the gradient, so scan k's titles show the start power plus 5
    // k.
    job_.ChangePower = 1;
    job_.PowerGradient = 5;
    job_.BestMeasurement = c.merge;
    job_.MeasurementFile = weights.string();
    const std::int32_t power = job_.Power;
    factory_.StatusList.Clear();
    ASSERT_TRUE(job_.Run());
    ASSERT_EQ(job_.RunOutcome, TaskStatus::Completed) << Rows();
    EXPECT_EQ(job_.Power, power) << "the power is restored after the scans";

    const std::vector<TextLine> lines = TextLines();
    // One block per line of each scan, in scan order; block k × kPointsY is the first line of scan
    // k.
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kScans * kPointsY));
    for (std::int32_t k = 0; k < kScans; ++k) {
      EXPECT_EQ(lines[static_cast<std::size_t>(k * kPointsY)].title,
                "X Scan number: 0, Number of points 20, Power " + std::to_string(power + 5 * k));
    }
    std::int64_t holes = 0;
    for (std::int32_t i = 0; i < kPointsY; ++i) {
      for (std::int32_t j = 0; j < kPointsX; ++j) {
        // Saw path, X motor towards -X: row j is column j in every line.
        std::vector<PointValue> scans;
        for (std::int32_t k = 0; k < kScans; ++k) {
          const TextLine& line = lines[static_cast<std::size_t>(k * kPointsY + i)];
          ASSERT_EQ(line.rows.size(), static_cast<std::size_t>(kPointsX));
          scans.push_back(ValueOf(line.rows[static_cast<std::size_t>(j)], job_.DistanceMax));
        }
        PointValue expected;
        // Highest snr wins, and only a strictly greater value replaces the current best, so for
        // 40, 52, 52 scan 1 is chosen. A bad record can win.
        if (c.merge == jobfile::kBestSnr) {
          std::size_t best = 0;
          for (std::size_t k = 1; k < scans.size(); ++k) {
            if (scans[k].snr > scans[best].snr) best = k;
          }
          expected = scans[best];
        } else if (c.merge == jobfile::kBestAverage) {
          double sum = 0;
          std::int32_t snr = 0;
          std::int32_t total = 0;
          std::int32_t good = 0;
          for (const PointValue& scan : scans) {
            if (!scan.good) continue;
            sum += scan.z;
            snr += scan.snr;
            total += scan.total;
            ++good;
          }
          expected.good = good > 0;
          expected.z = good > 0 ? sum / good : static_cast<double>(jobfile::kBadZ);
          expected.snr = good > 0 ? snr / good : 0;
          expected.total = good > 0 ? total / good : 0;
        } else {
          double sum = 0;
          std::int64_t snr = 0;
          std::int64_t total = 0;
          std::int32_t w = 0;
          for (std::int32_t k = 0; k < kScans; ++k) {
            const PointValue& scan = scans[static_cast<std::size_t>(k)];
            if (!scan.good) continue;
            sum += weight(j, k) * scan.z;
            snr += weight(j, k) * scan.snr;
            total += weight(j, k) * scan.total;
            w += weight(j, k);
          }
          expected.good = w > 0;
          expected.z = w > 0 ? sum / w : static_cast<double>(jobfile::kBadZ);
          expected.snr = w > 0 ? static_cast<std::int32_t>(snr / w) : 0;
          expected.total = w > 0 ? static_cast<std::int32_t>(total / w) : 0;
        }
        const std::size_t g = static_cast<std::size_t>(i * kPointsX + j);
        SCOPED_TRACE("line " + std::to_string(i) + " column " + std::to_string(j) + ": scans z " +
                     std::to_string(scans[0].z) + ", " + std::to_string(scans[1].z) + ", " +
                     std::to_string(scans[2].z) + ", snr " + std::to_string(scans[0].snr) + ", " +
                     std::to_string(scans[1].snr) + ", " + std::to_string(scans[2].snr));
        // Holes are counted from the worked-out result, so the check below shows that some point
        // of the region really is bad.
        if (!expected.good) ++holes;
        // ASSERT ends the merge case at the first point whose bad mark disagrees.
        ASSERT_EQ(jobfile::IsBadZ(job_.Z[g]), !expected.good) << "merged " << job_.Z[g];
        if (expected.good) {
          EXPECT_NEAR(job_.Z[g], expected.z, 2e-6);
        }
        EXPECT_EQ(job_.Snr[g], expected.snr);
        EXPECT_EQ(job_.Total[g], expected.total);
      }
    }
    EXPECT_GT(holes, 0) << "the region must cross the hole";
  }
}

TEST_F(RunControl, StopDuringAScanLeavesAConsistentJobWithoutData) {
  rig_.DefineJob(0.0, 40.0, 0.0, 30.0, 40, 10, 20.0);
  job_.DeliveryMode = jobfile::kDeliveryStream;
  bool stopped = false;
  // Called while the run is going. The last status row shows progress once its task starts with
  // "Scanning" and its status ends in '%'. Stop is requested once only, from inside Run.
  factory_.StatusList.ProcessMessages = [this, &stopped] {
    const scanner::StatusRow& row = factory_.StatusList.Rows().back();
    if (!stopped && row.task.rfind("Scanning", 0) == 0 && !row.status.empty() && row.status.back() == '%') {
      stopped = true;
      job_.Stop();
    }
  };
  // Run still returns true after a Stop; the Stop shows in RunOutcome instead.
  ASSERT_TRUE(job_.Run());
  factory_.StatusList.ProcessMessages = nullptr;
  ASSERT_TRUE(stopped) << "the scan never showed progress" << Rows();
  EXPECT_EQ(job_.RunOutcome, TaskStatus::Stopped);
  EXPECT_EQ(job_.RunState, scanner::kRunIdle);
  EXPECT_EQ(job_.DataFlags, 0) << "a stopped scan leaves the job without data";
  EXPECT_FALSE(job_.Saved);

  std::vector<std::string> tail;
  bool scanRowStopped = false;
  for (const scanner::StatusRow& row : factory_.StatusList.Rows()) {
    // Each Scanning row resets the tail, so only rows after the last scan's row are kept, with any
    // " (…)" suffix cut from their task.
    if (row.task.rfind("Scanning", 0) == 0) {
      scanRowStopped = row.status == "Stopped";
      tail.clear();
      continue;
    }
    tail.push_back(row.task.substr(0, row.task.find(" (")));
  }
  EXPECT_TRUE(scanRowStopped) << Rows();
  // After the stopped scan, exactly these two tasks follow, in this order.
  EXPECT_EQ(tail, (std::vector<std::string>{"Moving to target", "Finishing job"})) << Rows();

  // The job is whole: it saves and reads back, its settings kept, no data.
  const fs::path file = rig_.WorkingDir() / "stopped.job";
  // Saving and loading it back show the stopped job stays whole: its point counts are kept and it
  // carries no Z data.
  ASSERT_TRUE(job_.SaveToFile(file));
  jobfile::TJob back;
  ASSERT_TRUE(jobfile::LoadFromFile(back, file, jobfile::ViewerLoadOptions()));
  EXPECT_EQ(back.DataFlags, 0);
  EXPECT_EQ(back.PointsX, 40);
  EXPECT_EQ(back.PointsY, 10);
  EXPECT_TRUE(back.Z.empty());

  // The station is fit for the next run.
  factory_.StatusList.Clear();
  // A small completed run shows the Stop left nothing behind that blocks the next run.
  rig_.DefineJob(0.0, 10.0, 0.0, 1.0, 10, 2, 20.0);
  ASSERT_TRUE(job_.Run());
  EXPECT_EQ(job_.RunOutcome, TaskStatus::Completed) << Rows();
}

}  // namespace
}  // namespace e2e
