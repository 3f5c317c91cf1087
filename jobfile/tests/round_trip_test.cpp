// Writing: the current version byte for byte, and every field and array
// read back as it was written.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fixture_writer.h"
#include "job_compare.h"
#include "jobfile/job_io.h"

namespace {

namespace fs = std::filesystem;
using jobfile::TJob;
using namespace jobfile_test;

// Fills a raw record with seed + 7k, wrapping at 256; Record(1) starts 1, 8, 15, the same pattern
// FullJobFixture builds by hand for each point.
jobfile::RawRecord Record(std::uint8_t seed) {
  jobfile::RawRecord record{};
  for (std::size_t k = 0; k < record.size(); ++k) record[k] = std::byte(static_cast<std::uint8_t>(seed + k * 7));
  return record;
}

// A 3 x 2 job with every field away from its default and every array.
TJob FullJob(const fs::path& folder) {
  TJob job;
  job.ScanTableKind = 4;
  job.Name = "Flank Müller";
  job.Time = 0.75;
  job.Date = 45123.0;
  job.CreatedBy = "anna";
  job.LastModifiedBy = "ben";
  job.Application = "scanner 2.1.4";
  job.Description = "first line\r\nsecond line";
  job.StartX = -12.5f;
  job.LengthX = 3.0f;
  job.StartY = 7.25f;
  job.WidthY = 0.5f;
  job.ScanMode = jobfile::kScanModePulse;
  // Y then X gives the 3 x 2 grid of six points, which every per-point array below matches in
  // length.
  job.SetPointsY(2);
  job.SetPointsX(3);
  job.Power = 40;
  job.FinePower = 12;
  job.Frequency = 2000;
  job.NScans = 4;
  job.PowerGradient = 3;
  job.ChangePower = 1;
  job.BestMeasurement = jobfile::kBestFile;
  job.DistanceMax = 3.0f;
  job.DistanceMin = 0.25f;
  job.DataFlags = 63;
  job.VelocityRate = 200;
  job.Lens = "L10";
  job.Units = jobfile::kUnitsMils;
  job.Protection = 0;
  job.Password = 77;
  job.RawFlags = 3;
  job.Calibration = 1;
  job.SaveSignal = 1;
  job.ProbeType = 1;
  job.ProbeSN = 123456;
  job.ProbeSNText = "123456";
  job.RadiusFactor = 1.5f;
  job.ZFactor = 0.75f;
  job.MacroEnabled = 1;
  // The macro lies under the job's folder, so the writer can store it relative to the job, as
  // "macros/flank.mac" in the fixture.
  job.MacroFileName = (folder / "macros" / "flank.mac").string();
  job.ScanPath = jobfile::kScanPathSnake;
  job.DeliveryMode = jobfile::kDeliveryStream;
  job.AutoPower = 1;
  job.PowerDivisor = 1.5f;
  job.TotalDown = 14000;
  job.TotalUp = 1100;
  // kBadZ in second place checks how the bad-height marker is stored; the fixture expects -1e10f
  // at that point.
  job.Z = {0.5f, jobfile::kBadZ, 1.25f, 2.0f, -0.5f, 0.0f};
  job.Snr = {1, 2, 3, 97, 98, 99};
  job.Total = {0, 1, 65535, 300, 400, 500};
  job.RawA = {Record(1), Record(2), Record(3), Record(4), Record(5), Record(6)};
  job.RawB = {Record(11), Record(12), Record(13), Record(14), Record(15), Record(16)};
  job.X = {0.0f, 1.0f, 2.0f, 2.0f, 1.0f, 0.0f};
  job.Y = {0.0f, 0.0f, 0.0f, 0.5f, 0.5f, 0.5f};
  // Two line entries, one for each of the two rows.
  job.LineData = {{1.5f, 0.01f}, {1.75f, 0.02f}};
  return job;
}

// The same job as the fixture writer lays it out from the field tables.
JobFixture FullJobFixture(bool autoPower) {
  JobFixture fixture;
  // Values mirror FullJob: the test expects the named constants stored as plain numbers (pulse
  // mode, mils, snake path and stream delivery as 1, kBestFile as 4), the Name in its one-byte
  // form, and SkipCount written as 0.
  fixture.fields = {
      {"ScanTableKind", std::int64_t{4}}, {"Name", std::string("Flank M\xFCller")},
      {"Time", 0.75}, {"Date", 45123.0}, {"CreatedBy", std::string("anna")},
      {"LastModifiedBy", std::string("ben")}, {"Application", std::string("scanner 2.1.4")},
      {"Description", std::string("first line\r\nsecond line")},
      {"StartX", -12.5}, {"LengthX", 3.0}, {"StartY", 7.25}, {"WidthY", 0.5},
      {"PointsX", std::int64_t{3}}, {"PointsY", std::int64_t{2}}, {"Power", std::int64_t{40}},
      {"FinePower", std::int64_t{12}}, {"Frequency", std::int64_t{2000}}, {"NScans", std::int64_t{4}},
      {"ChangePower", std::int64_t{1}}, {"BestMeasurement", std::int64_t{4}},
      {"DistanceMax", 3.0}, {"DistanceMin", 0.25}, {"DataFlags", std::int64_t{63}},
      {"PowerGradient", std::int64_t{3}}, {"VelocityRate", std::int64_t{200}},
      {"ScanMode", std::int64_t{1}}, {"Lens", std::string("L10")}, {"Units", std::int64_t{1}},
      {"Protection", std::int64_t{0}}, {"Password", std::int64_t{77}}, {"RawFlags", std::int64_t{3}},
      {"SaveSignal", std::int64_t{1}}, {"Calibration", std::int64_t{1}}, {"ProbeType", std::int64_t{1}},
      {"ProbeSN", std::int64_t{123456}},
      {"RadiusFactor", 1.5}, {"ZFactor", 0.75}, {"MacroEnabled", std::int64_t{1}},
      {"MacroFileName", std::string("macros/flank.mac")}, {"ScanPath", std::int64_t{1}},
      {"DeliveryMode", std::int64_t{1}}, {"SkipCount", std::int64_t{0}},
  };
  // The four auto-power fields are appended only for the case that asks the writer to keep them.
  if (autoPower) {
    fixture.fields.push_back({"AutoPower", std::int64_t{1}});
    fixture.fields.push_back({"PowerDivisor", 1.5});
    fixture.fields.push_back({"TotalDown", std::int64_t{14000}});
    fixture.fields.push_back({"TotalUp", std::int64_t{1100}});
  }
  Bytes rawA;
  Bytes rawB;
  // Six points, each with a 4224-byte record in raw A (seeds 1 to 6) and raw B (seeds 11 to 16),
  // the same bytes Record produces.
  for (std::uint8_t i = 0; i < 6; ++i) {
    for (std::size_t k = 0; k < 4224; ++k) {
      rawA.push_back(static_cast<std::uint8_t>(1 + i + k * 7));
      rawB.push_back(static_cast<std::uint8_t>(11 + i + k * 7));
    }
  }
  // Blocks in file order: heights, SNR, totals, raw A, raw B, X, Y, then line data.
  fixture.blocks = {FloatBlock({0.5f, -1e10f, 1.25f, 2.0f, -0.5f, 0.0f}),
                 ByteBlock({1, 2, 3, 97, 98, 99}),
                 U16Block({0, 1, 65535, 300, 400, 500}),
                 rawA,
                 rawB,
                 FloatBlock({0.0f, 1.0f, 2.0f, 2.0f, 1.0f, 0.0f}),
                 FloatBlock({0.0f, 0.0f, 0.0f, 0.5f, 0.5f, 0.5f}),
                 LineBlock({{1.5f, 0.01f}, {1.75f, 0.02f}})};
  return fixture;
}

// The first differing byte, or -1: a plain EXPECT_EQ on 50 KB is unreadable.
std::ptrdiff_t FirstDifference(const std::vector<std::byte>& a, const Bytes& b) {
  // Compares only up to the shorter length; std::byte needs to_integer before it can be compared
  // with a Bytes element.
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
    if (std::to_integer<std::uint8_t>(a[i]) != b[i]) return static_cast<std::ptrdiff_t>(i);
  }
  // Equal sizes with no differing byte give -1; otherwise a matching prefix reports the shorter
  // length, e.g. sizes 10 and 12 give 10.
  return a.size() == b.size() ? -1 : static_cast<std::ptrdiff_t>(std::min(a.size(), b.size()));
}

TEST(Writing, MatchesTheFieldTablesByteForByte) {
  const fs::path folder = "/data/jobs";
  struct Case {
    const char* name;
    jobfile::SaveOptions options;
    bool autoPower;
  };
  // keepAll is the viewer's options plus the auto-power fields, paired with the fixture that has
  // them.
  jobfile::SaveOptions keepAll = jobfile::ViewerSaveOptions();
  keepAll.writeAutoPower = true;
  const Case cases[] = {{"viewer", jobfile::ViewerSaveOptions(), false}, {"keeping all", keepAll, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const jobfile::Result<std::vector<std::byte>> written =
        jobfile::EncodeJob(FullJob(folder), c.options, folder / "flank.job");
    ASSERT_TRUE(written.ok()) << written.error().Describe();
    const Bytes expected = WriteFixture(FullJobFixture(c.autoPower));
    // An offset is one readable number where a failed comparison of two large buffers would print
    // both.
    EXPECT_EQ(FirstDifference(*written, expected), -1);
  }
}

TEST(Writing, ReadsBackEveryFieldAndArray) {
  const fs::path folder = "/data/jobs";
  // Reads the hand-built fixture, not the writer's output, so reading is checked on its own.
  const Bytes file = WriteFixture(FullJobFixture(true));
  const jobfile::Result<TJob> read =
      jobfile::ParseJob(AsBytes(file), jobfile::ViewerLoadOptions(), folder / "flank.job");
  ASSERT_TRUE(read.ok()) << read.error().Describe();
  ExpectSameJob(FullJob(folder), *read);
}

TEST(Writing, SaveThenLoadKeepsEverything) {
  // A folder unique to this process; the job goes into "sub", so the macro's relative path must
  // climb one level.
  const fs::path folder =
      fs::temp_directory_path() / ("jobfile-round-trip-" + std::to_string(::getpid()));
  fs::create_directories(folder / "sub");
  jobfile::SaveOptions keepAll = jobfile::ViewerSaveOptions();
  keepAll.writeAutoPower = true;

  TJob job = FullJob(folder);
  const fs::path path = folder / "sub" / "flank.job";
  // Besides writing, SaveToFile records the path in FileName and sets Saved, both checked next.
  ASSERT_TRUE(jobfile::SaveToFile(job, path, keepAll).ok());
  EXPECT_EQ(job.FileName, path.string());
  EXPECT_TRUE(job.Saved);

  const jobfile::Result<TJob> loaded = jobfile::LoadJobFile(path);
  ASSERT_TRUE(loaded.ok()) << loaded.error().Describe();
  ExpectSameJob(job, *loaded);  // the macro travelled as "../macros/flank.mac"
  fs::remove_all(folder);
}

TEST(Writing, ScannerAndViewerDifferWhereTheyShould) {
  TJob job = FullJob("/data/jobs");
  // A 130-character macro name, longer than the scanner keeps; see the last two cases.
  job.MacroFileName = "/data/jobs/" + std::string(130, 'm');
  const auto viewer = jobfile::EncodeJob(job, jobfile::ViewerSaveOptions(), "/data/jobs/a.job");
  const auto scanner = jobfile::EncodeJob(job, jobfile::ScannerSaveOptions(), "/data/jobs/a.job");
  ASSERT_TRUE(viewer.ok() && scanner.ok());
  // Reads one byte as an int so the cases can list plain numbers and characters.
  const auto at = [](const std::vector<std::byte>& bytes, std::size_t offset) {
    return std::to_integer<int>(bytes[offset]);
  };
  struct Case {
    const char* name;
    std::size_t offset;
    int viewer, scanner;
  };
  // Bytes 357 to 359 are expected as 1 from the viewer and 0 from the scanner; offsets written as
  // 364 plus a distance hold the auto-power fields, which only the scanner writes, and the macro
  // name from 364 + 9. Numbers are stored low byte first: 1.5f is 0x3FC00000, so its last byte is
  // 0x3F; 14000 & 0xFF is 176 and 1100 >> 8 is 4. The scanner ends the macro name after 127
  // characters with a zero, the viewer keeps the 128th.
  const Case cases[] = {
      {"SaveSignal", 357, 1, 0},
      {"Calibration", 358, 1, 0},
      {"ProbeType", 359, 1, 0},
      {"AutoPower", 364 + 143, 0, 1},
      {"PowerDivisor high byte", 364 + 147, 0, 0x3F},  // 1.5f = 0x3FC00000
      {"TotalDown low byte", 364 + 148, 0, 14000 & 0xFF},
      {"TotalUp high byte", 364 + 151, 0, 1100 >> 8},
      {"macro name character 127", 364 + 9 + 126, 'm', 'm'},
      {"macro name character 128", 364 + 9 + 127, 'm', 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(at(*viewer, c.offset), c.viewer);
    EXPECT_EQ(at(*scanner, c.offset), c.scanner);
  }
}

TEST(Writing, TextsUseTheAnsiCodePageAndTheirWidths) {
  struct Case {
    const char* name;
    std::string utf8;     // in the job
    std::string stored;   // bytes of the 32-byte Name field, without padding
    std::string readBack;
  };
  // Name is stored one byte per character in the ANSI code page: characters the page has map to
  // their byte, 0x81, which the page leaves undefined, passes through both ways, and characters
  // outside it or broken UTF-8 become '?'. A 32-byte name fills the field with no terminator; a
  // longer one is cut to 32.
  const Case cases[] = {
      {"latin letters", "Müller ß", "M\xFCller \xDF", "Müller ß"},
      {"euro and ligature", "€ Œuvre", "\x80 \x8Cuvre", "€ Œuvre"},
      {"undefined byte kept", "\u0081", "\x81", "\u0081"},
      {"outside the page", "中 x", "? x", "? x"},
      {"broken UTF-8", "a\xC3", "a?", "a?"},
      {"exactly 32, no terminator", std::string(32, 'n'), std::string(32, 'n'), std::string(32, 'n')},
      {"cut to 32", std::string(33, 'k') , std::string(32, 'k'), std::string(32, 'k')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TJob job;
    job.Name = c.utf8;
    const auto written = jobfile::EncodeJob(job, jobfile::ViewerSaveOptions(), "a.job");
    ASSERT_TRUE(written.ok());
    std::string field;
    // Collects the Name field's bytes 9 to 40, stopping at the first zero of the padding.
    for (std::size_t i = 9; i < 41 && (*written)[i] != std::byte{0}; ++i) {
      field += static_cast<char>((*written)[i]);
    }
    EXPECT_EQ(field, c.stored);
    EXPECT_EQ(std::to_integer<int>((*written)[41]), 0);  // reserved byte after the field

    JobFixture fixture;
    // Reading starts from the stored bytes, not from the writer's output, so any loss to '?' shows
    // in readBack.
    fixture.fields = {{"Name", c.stored}};
    const jobfile::Result<TJob> read =
        jobfile::ParseJob(AsBytes(WriteFixture(fixture)), jobfile::ViewerLoadOptions(), "a.job");
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read->Name, c.readBack);
  }
}

TEST(Writing, FileSizesAndSkippedBytes) {
  struct Case {
    std::int32_t pointsX, pointsY;
    std::uint8_t dataFlags, rawFlags;
    std::uint64_t bytes;
  };
  const Case cases[] = {
      {2, 3, 7, 0, 674},               // Z, SNR, total
      {10, 3, 7, 0, 842},
      {0, 0, 0, 0, 632},
      {3, 2, 32, 0, 632 + 16},         // line data only
      {1, 1, 0, 3, 632 + 2 * 4224},    // raw A and raw B
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    TJob job;
    job.SetPointsY(c.pointsY);
    job.SetPointsX(c.pointsX);
    job.DataFlags = c.dataFlags;
    job.RawFlags = c.rawFlags;
    // Points is the grid size the arrays must match; each array is filled only when its flag is
    // set.
    const auto n = static_cast<std::size_t>(job.Points);
    if ((c.dataFlags & jobfile::kDataZ) != 0) job.Z.assign(n, 1.0f);
    if ((c.dataFlags & jobfile::kDataSnr) != 0) job.Snr.assign(n, 1);
    if ((c.dataFlags & jobfile::kDataTotal) != 0) job.Total.assign(n, 1);
    if ((c.dataFlags & jobfile::kDataLine) != 0) job.LineData.resize(static_cast<std::size_t>(c.pointsY));
    if ((c.rawFlags & jobfile::kRawA) != 0) job.RawA.resize(n);
    if ((c.rawFlags & jobfile::kRawB) != 0) job.RawB.resize(n);
    // The predicted size and the length EncodeJob actually produces must both equal the case's
    // size.
    EXPECT_EQ(jobfile::RequiredFileBytes(job).value(), c.bytes);
    EXPECT_EQ(jobfile::EncodeJob(job, jobfile::ViewerSaveOptions(), "a.job")->size(), c.bytes);
  }

  // With a skip count of 16 the data start 16 bytes after the extension block.
  JobFixture fixture;
  fixture.fields = {{"PointsX", std::int64_t{2}}, {"PointsY", std::int64_t{1}},
                 {"DataFlags", std::int64_t{1}}, {"SkipCount", std::int64_t{16}}};
  // Sixteen filler bytes of 0xAB between the extension block and the data; the reader must skip
  // them by SkipCount instead of reading them as heights.
  fixture.skipped = Bytes(16, 0xAB);
  fixture.blocks = {FloatBlock({0.125f, 0.25f})};
  const jobfile::Result<TJob> job =
      jobfile::ParseJob(AsBytes(WriteFixture(fixture)), jobfile::ViewerLoadOptions(), "a.job");
  ASSERT_TRUE(job.ok()) << job.error().Describe();
  EXPECT_EQ(job->Z, (std::vector<float>{0.125f, 0.25f}));
}

}  // namespace
