// The scanner's job object: new jobs from the station, files read and
// written through the job-file library with the scanner's rules, and the
// point-cloud height file checked by a reader written here.
#include "scanner/scanner_job.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "fixture_writer.h"
#include "jobfile/job_io.h"
#include "scanner/point_cloud_file.h"
#include "scanner/scripted_operator.h"

namespace scanner {
namespace {

namespace fs = std::filesystem;
using jobfile_test::FieldSetting;
using jobfile_test::JobFixture;
using jobfile_test::WriteFixture;

JobFixture Fixture(std::int32_t version, std::string identification,
                   std::vector<FieldSetting> fields) {
  JobFixture fixture;
  fixture.versionIndex = version;
  fixture.identification = std::move(identification);
  fixture.fields = std::move(fields);
  return fixture;
}

class FixedStation : public JobStation {
 public:
  std::uint8_t type = 3;
  std::optional<bool> available;
  std::uint8_t ScanTableType() const override { return type; }
  std::int32_t HeadSN() const override { return 41027; }
  ActiveLensFacts ActiveLens() const override { return {"L3-1mm", 40, 12, 0.25F, 1.25F}; }
  std::int32_t ProbeFrequency() const override { return 2000; }
  float radiusFactor = 1.5F;
  float zFactor = 0.75F;
  float RadiusFactor() const override { return radiusFactor; }
  float ZFactor() const override { return zFactor; }
  std::int32_t Units() const override { return 2; }
  void SetJobAvailable(bool value) override { available = value; }
};

class ScannerJobTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("scanner-job-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    startFolder_ = fs::current_path();
  }
  void TearDown() override {
    fs::current_path(startFolder_);
    fs::remove_all(folder_);
  }
  fs::path WriteFile(const std::string& name, const jobfile_test::Bytes& bytes) {
    const fs::path path = folder_ / name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  std::vector<std::uint8_t> Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  fs::path folder_;
  fs::path startFolder_;
  FixedStation station_;
  ScriptedOperator op_;
  TJob job_{station_, op_};
};

TEST_F(ScannerJobTest, ANewJobTakesTheStationsLensProbeAndTable) {
  struct Case {
    std::uint8_t type;
    float lengthX;
    std::uint8_t scanMode;
  };
  for (const Case c : {Case{1, 5.0F, 0}, Case{2, 5.0F, 1}, Case{3, 5.0F, 1}, Case{4, 0.5F, 1}}) {
    SCOPED_TRACE(int{c.type});
    station_.type = c.type;
    job_.Close();
    job_.NewJob(std::chrono::system_clock::now());
    EXPECT_FLOAT_EQ(job_.LengthX, c.lengthX);
    EXPECT_EQ(job_.ScanMode, c.scanMode);
    EXPECT_EQ(job_.PointsX, 500);
    EXPECT_EQ(job_.PointsY, 1);
    EXPECT_FLOAT_EQ(job_.StartX, 10);
    EXPECT_FLOAT_EQ(job_.WidthY, 1);
    EXPECT_EQ(job_.Lens, "L3-1mm");
    EXPECT_EQ(job_.Power, 40);
    EXPECT_EQ(job_.FinePower, 12);
    EXPECT_EQ(job_.Frequency, 2000);
    EXPECT_FLOAT_EQ(job_.DistanceMin, 0.25F);
    EXPECT_FLOAT_EQ(job_.DistanceMax, 1.25F);
    EXPECT_EQ(job_.ProbeSN, 41027);
    EXPECT_FALSE(job_.Saved);
    EXPECT_GT(job_.Date, 40000.0);
  }
}

TEST_F(ScannerJobTest, ClosingDropsTheDataAndTellsTheStation) {
  job_.NewJob(std::chrono::system_clock::now());
  job_.DataFlags = jobfile::kDataZ;
  job_.Z.assign(500, 0.5F);
  job_.Close();
  EXPECT_TRUE(job_.Z.empty());
  EXPECT_EQ(job_.DataFlags, 0);
  EXPECT_TRUE(job_.Name.empty());
  EXPECT_EQ(job_.Frequency, 0);
  EXPECT_TRUE(job_.Saved);
  EXPECT_EQ(station_.available, false);
}

TEST_F(ScannerJobTest, SavedJobReloadsWithRawSignalsAndXValuesAndTheStationsHeader) {
  job_.NewJob(std::chrono::system_clock::now());
  job_.SetPointsX(3);
  job_.SetPointsY(2);
  job_.DataFlags = jobfile::kDataZ | jobfile::kDataX;
  job_.RawFlags = jobfile::kRawA;
  job_.Z = {0.1F, 0.2F, jobfile::kBadZ, 0.4F, 0.5F, 0.6F};
  job_.X = {10, 11, 12, 10, 11, 12};
  job_.RawA.resize(6);
  job_.RawA[5][4223] = std::byte{0x5A};
  const fs::path path = folder_ / "part.job";
  ASSERT_TRUE(job_.SaveToFile(path));
  EXPECT_TRUE(op_.Shown().empty());

  TJob loaded(station_, op_);
  ASSERT_TRUE(loaded.LoadFromFile(path));
  EXPECT_EQ(loaded.Z, job_.Z);
  EXPECT_EQ(loaded.X, job_.X);
  EXPECT_EQ(loaded.RawA, job_.RawA);
  EXPECT_EQ(loaded.ScanTableKind, 3);
  EXPECT_EQ(loaded.Units, 2);
  EXPECT_FLOAT_EQ(loaded.RadiusFactor, 1.5F);
  EXPECT_TRUE(loaded.Saved);
  EXPECT_EQ(station_.available, true);
  EXPECT_EQ(fs::canonical(fs::current_path()), fs::canonical(folder_));
}

// A raw-signal box ticked on a job not yet run: nothing to store, and the
// save must neither fail nor lose the tick the next run needs.
TEST_F(ScannerJobTest, ARawSignalTickWithoutRecordsSavesAndStaysForTheRun) {
  for (const std::uint8_t flags : {jobfile::kRawA, jobfile::kRawB, std::uint8_t(jobfile::kRawA | jobfile::kRawB)}) {
    SCOPED_TRACE(int{flags});
    job_.Close();
    job_.NewJob(std::chrono::system_clock::now());
    job_.RawFlags = flags;
    const fs::path path = folder_ / "unmeasured.job";
    EXPECT_TRUE(job_.SaveToFile(path));
    EXPECT_TRUE(op_.Shown().empty()) << op_.Shown().front().text;
    EXPECT_TRUE(job_.Saved);
    EXPECT_EQ(job_.RawFlags, flags);
    TJob loaded(station_, op_);
    ASSERT_TRUE(loaded.LoadFromFile(path));
    EXPECT_EQ(loaded.PointsX, job_.PointsX);
    EXPECT_TRUE(loaded.RawA.empty());
  }
}

TEST_F(ScannerJobTest, AJobOpenedOverAnotherForgetsTheOtherOnesRun) {
  job_.NewJob(std::chrono::system_clock::now());
  const fs::path path = folder_ / "plain.job";
  ASSERT_TRUE(job_.SaveToFile(path));
  job_.RunOutcome = TaskStatus::Stopped;
  job_.MeasurementFile = "weights.txt";
  job_.ScanCopies.resize(2);
  ASSERT_TRUE(job_.LoadFromFile(path));
  EXPECT_EQ(job_.RunOutcome, TaskStatus::Executing);
  EXPECT_TRUE(job_.MeasurementFile.empty());
  EXPECT_TRUE(job_.ScanCopies.empty());
}

TEST_F(ScannerJobTest, RefusedFilesShowTheFormatsMessageAndLeaveTheJobAsItWas) {
  struct Case {
    const char* name;
    JobFixture fixture;
    std::uint8_t stationType;
    std::optional<std::string> password;
    const char* message;  // nullptr: accepted
  };
  const Case cases[] = {
      {"not a job", Fixture(132, "Jxb", {}), 3, {}, "This is not a valid job file."},
      {"table type 3 on a type-4 station",
       Fixture(132, "Job", {{"ScanTableKind", 3}}),
       4,
       {},
       "This job was done on different ScanTable."},
      {"table type 3 on a station running as type 3",
       Fixture(132, "Job", {{"ScanTableKind", 3}}),
       3,
       {},
       nullptr},
      {"before version 90",
       Fixture(89, "Job", {{"ScanTableKind", 3}}),
       3,
       {},
       "This job was created on previous version of Scanner."},
      {"wrong password",
       Fixture(132, "Job", {{"ScanTableKind", 3}, {"Protection", 1}, {"Password", 1234}}), 3,
       "1235", "Job password protection error."},
      {"cancelled password",
       Fixture(132, "Job", {{"ScanTableKind", 3}, {"Protection", 1}, {"Password", 1234}}),
       3,
       {},
       "Job password protection error."},
      {"right password",
       Fixture(132, "Job", {{"ScanTableKind", 3}, {"Protection", 1}, {"Password", 1234}}), 3,
       "1234", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    station_.type = c.stationType;
    ScriptedOperator op;
    op.QueueText(c.password);
    TJob job(station_, op);
    job.Name = "kept";
    const bool loaded = job.LoadFromFile(WriteFile("case.job", WriteFixture(c.fixture)));
    EXPECT_EQ(loaded, c.message == nullptr);
    if (c.message != nullptr) {
      ASSERT_FALSE(op.Shown().empty());
      EXPECT_EQ(op.Shown().back(), (ShownBox{BoxKind::Error, c.message}));
      EXPECT_EQ(job.Name, "kept");
    }
  }
}

TEST_F(ScannerJobTest, APercentPowerOfAnOldJobIsTruncatedToTheNewScale) {
  const JobFixture fixture =
      Fixture(92, "Job", {{"ScanTableKind", 3}, {"Power", 50}, {"NScans", 0}});
  ASSERT_TRUE(job_.LoadFromFile(WriteFile("old.job", WriteFixture(fixture))));
  EXPECT_EQ(job_.Power, 31);
  EXPECT_EQ(job_.NScans, 1);
}

TEST_F(ScannerJobTest, EveryVersionOfTheFormatOpensWithTheScannersRules) {
  for (std::int32_t version = 90; version <= 132; ++version) {
    SCOPED_TRACE(version);
    JobFixture fixture = Fixture(version, "Job",
                                 {{"ScanTableKind", 3},
                                  {"PointsX", 2},
                                  {"PointsY", 1},
                                  {"Power", 50},
                                  {"DataFlags", 1}});
    fixture.withExtension = version >= 98;
    fixture.blocks = {jobfile_test::FloatBlock({0.5F, -2.0F})};
    TJob job(station_, op_);
    ASSERT_TRUE(job.LoadFromFile(WriteFile("v.job", WriteFixture(fixture))));
    EXPECT_EQ(job.VersionIndex, version);
    EXPECT_EQ(job.Power, version < 93 ? 31 : 50);
    EXPECT_EQ(job.NScans, 1);
    ASSERT_EQ(job.Z.size(), 2u);
    EXPECT_FLOAT_EQ(job.Z[0], 0.5F);
    // Early scanners marked a failed point with any height below -0.9999.
    EXPECT_EQ(jobfile::IsBadZ(job.Z[1]), version <= 109);
  }
  EXPECT_TRUE(op_.Shown().empty());
}

TEST_F(ScannerJobTest, AJobOfTenByThreeWithHeightsSnrAndTotalTakes842Bytes) {
  job_.NewJob(std::chrono::system_clock::now());
  job_.SetPointsX(10);
  job_.SetPointsY(3);
  job_.DataFlags = jobfile::kDataZ | jobfile::kDataSnr | jobfile::kDataTotal;
  job_.Z.assign(30, 0.5F);
  job_.Snr.assign(30, 50);
  job_.Total.assign(30, 1000);
  const fs::path path = folder_ / "small.job";
  ASSERT_TRUE(job_.SaveToFile(path));
  EXPECT_EQ(fs::file_size(path), 842u);
}

TEST_F(ScannerJobTest, ASaveThatFailsLeavesTheFileOnDiskAndSaysSo) {
  const fs::path path = folder_ / "kept.job";
  std::ofstream(path) << "previous";
  job_.NewJob(std::chrono::system_clock::now());
  job_.DataFlags = jobfile::kDataZ;  // no heights behind the flag: cannot be written
  EXPECT_FALSE(job_.SaveToFile(path));
  ASSERT_EQ(op_.Shown().size(), 1u);
  EXPECT_EQ(op_.Shown()[0].kind, BoxKind::Error);
  std::ifstream in(path);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "previous");
}

// The save stamps the station's calibration into the job; a factor the
// job reader would refuse is refused by the save, in words that name it,
// and the file on disk stays as it was.
TEST_F(ScannerJobTest, ASaveRefusesFactorsTheReaderWouldRefuseAndKeepsTheOldFile) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInfinity = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    float radiusFactor, zFactor;
    const char* message;
  };
  const Case cases[] = {
      {"Z factor not a number", 1.0F, kNaN, "The job cannot be saved: ZFactor is not a finite number"},
      {"radius factor infinite", kInfinity, 1.0F, "The job cannot be saved: RadiusFactor is not a finite number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = folder_ / "kept.job";
    std::ofstream(path) << "previous";
    op_.ClearShown();
    station_.radiusFactor = c.radiusFactor;
    station_.zFactor = c.zFactor;
    job_.NewJob(std::chrono::system_clock::now());
    EXPECT_FALSE(job_.SaveToFile(path));
    ASSERT_EQ(op_.Shown().size(), 1u);
    EXPECT_EQ(op_.Shown()[0].kind, BoxKind::Error);
    EXPECT_EQ(op_.Shown()[0].text, c.message);
    EXPECT_FALSE(job_.Saved);
    std::ifstream in(path);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "previous");
  }
}

// An independent reader of the point-cloud file.
struct PointCloudView {
  float version;
  std::int32_t zero;
  double endX, endY, zMax, startX, startY, zMin, stepX, stepY, scale;
  std::int32_t pointsY, pointsX;
  std::vector<std::int16_t> heights;
};

PointCloudView ReadPointCloud(const std::vector<std::uint8_t>& bytes) {
  PointCloudView view{};
  auto at = [&](std::size_t offset, auto& value) {
    std::memcpy(&value, bytes.data() + offset, sizeof value);
  };
  at(0, view.version);
  at(4, view.zero);
  at(8, view.endX);
  at(16, view.endY);
  at(24, view.zMax);
  at(32, view.startX);
  at(40, view.startY);
  at(48, view.zMin);
  at(56, view.stepX);
  at(64, view.stepY);
  at(72, view.scale);
  at(80, view.pointsY);
  at(84, view.pointsX);
  for (std::size_t offset = 88; offset + 2 <= bytes.size(); offset += 2) {
    std::int16_t h = 0;
    at(offset, h);
    view.heights.push_back(h);
  }
  return view;
}

class PointCloudTest : public ScannerJobTest {
 protected:
  void SetUpJob(std::vector<float> heights, std::uint8_t scanMode) {
    job_.StartX = 2;
    job_.LengthX = 4;
    job_.StartY = 1;
    job_.WidthY = 3;
    job_.ScanMode = scanMode;
    job_.SetPointsX(static_cast<std::int32_t>(heights.size()) / 2);
    job_.SetPointsY(2);
    job_.DistanceMin = 0;
    job_.DistanceMax = 50;
    job_.DataFlags = jobfile::kDataZ;
    job_.Z = std::move(heights);
  }
  PointCloudView Export() {
    const fs::path path = folder_ / std::string(kPointCloudFileName);
    job_.ExportPointCloud(path);
    return ReadPointCloud(Slurp(path));
  }
};

TEST_F(PointCloudTest, HeightsInsideTheRangeAreStoredInMicrometresWithTheGridHeader) {
  SetUpJob({0, 12.3456F, 40, 1, 2, 3}, jobfile::kScanModeTime);
  const PointCloudView view = Export();
  EXPECT_TRUE(op_.Shown().empty());
  EXPECT_FLOAT_EQ(view.version, 1.01F);
  EXPECT_EQ(view.zero, 0);
  EXPECT_DOUBLE_EQ(view.endX, 6);
  EXPECT_DOUBLE_EQ(view.endY, 4);
  EXPECT_DOUBLE_EQ(view.zMax, 40);
  EXPECT_DOUBLE_EQ(view.zMin, 0);
  EXPECT_DOUBLE_EQ(view.stepX, 2);  // 4 mm over 3 points in "Time" mode
  EXPECT_DOUBLE_EQ(view.stepY, 3);
  EXPECT_DOUBLE_EQ(view.scale, 1000);
  EXPECT_EQ(view.pointsX, 3);
  EXPECT_EQ(view.pointsY, 2);
  EXPECT_EQ(view.heights, (std::vector<std::int16_t>{0, 12346, -25536, 1000, 2000, 3000}));
}

TEST_F(PointCloudTest, BadPointsShiftTheWindowAndAreStoredAsMinusOne) {
  SetUpJob({1, jobfile::kBadZ, 2, 3}, jobfile::kScanModePulse);
  const PointCloudView view = Export();
  EXPECT_DOUBLE_EQ(view.zMin, 0);
  EXPECT_DOUBLE_EQ(view.zMax, 3 + 5);  // offset 0.1 x range
  EXPECT_DOUBLE_EQ(view.stepX, 2);     // 4 mm over 2 points in "Pulse" mode
  EXPECT_EQ(view.heights, (std::vector<std::int16_t>{6000, -1, 7000, 8000}));
}

// The refused export leaves an earlier one as it was rather than emptying it.
TEST_F(PointCloudTest, ARangeTooDeepForSixteenBitsIsRefusedAndAnEarlierFileStays) {
  SetUpJob({0, 100000, 0, 0}, jobfile::kScanModeTime);
  job_.DistanceMax = 1000000;
  const fs::path path = folder_ / std::string(kPointCloudFileName);
  std::ofstream(path, std::ios::binary) << "earlier export";
  job_.ExportPointCloud(path);
  ASSERT_EQ(op_.Shown().size(), 1u);
  EXPECT_EQ(
      op_.Shown()[0],
      (ShownBox{BoxKind::Error, "Error: Resolution of scan is not supported in PointMaster."}));
  EXPECT_EQ(fs::file_size(path), std::string("earlier export").size());
}

TEST_F(PointCloudTest, AOnePointLineHasItsLengthAsStepInsteadOfAnInfinity) {
  SetUpJob({1, 2}, jobfile::kScanModeTime);
  const PointCloudView view = Export();
  EXPECT_EQ(view.pointsX, 1);
  EXPECT_DOUBLE_EQ(view.stepX, 4);
}

}  // namespace
}  // namespace scanner
