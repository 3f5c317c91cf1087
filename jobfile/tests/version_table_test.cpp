// Every version family read from a fixture with known values: which fields
// each version stores, and the conversions older files need.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture_writer.h"
#include "jobfile/job_io.h"
#include "jobfile/version_table.h"

namespace {

using jobfile::TJob;
using namespace jobfile_test;

TEST(VersionTable, EveryIndexHasItsText) {
  // Built from the release history, independently of the lookup: each release
  // followed by its lettered revisions, then the 2.1 series.
  std::vector<std::string> texts = {"0.9"};
  // Letters 'a' to 'p' are 16 revisions, so 0.9 and its revisions take indices 90..106 and 1.0
  // lands on 107. That puts 1.0b at 109, 1.0c at 110 and 2.1.4 at 132, as the version table below
  // expects.
  for (char c = 'a'; c <= 'p'; ++c) texts.push_back(std::string("0.9") + c);
  texts.push_back("1.0");
  for (char c = 'a'; c <= 'j'; ++c) texts.push_back(std::string("1.0") + c);
  texts.push_back("2.0");
  for (char c = 'a'; c <= 'i'; ++c) texts.push_back(std::string("2.0") + c);
  for (int i = 0; i <= 4; ++i) texts.push_back("2.1." + std::to_string(i));
  // The count is 1+16+1+10+1+9+5 = 43, exactly one text for each of the 43 indices from 90 to 132.
  ASSERT_EQ(texts.size(), 43u);  // indices 90..132

  // The sweep runs ten indices below and eight above the known range, so both edges are checked.
  // `texts` is indexed only when `known` holds, so it is never read out of range.
  for (std::int32_t index = 80; index <= 140; ++index) {
    SCOPED_TRACE(index);
    const bool known = index >= 90 && index <= 132;
    EXPECT_EQ(jobfile::VersionText(index),
              known ? texts[static_cast<std::size_t>(index - 90)] : "Unknown");
  }
  // Negative indices must give "Unknown" too. For INT32_MIN, subtracting the first index 90 in
  // int32 arithmetic would overflow.
  EXPECT_EQ(jobfile::VersionText(-1), "Unknown");
  EXPECT_EQ(jobfile::VersionText(INT32_MIN), "Unknown");
}

// The same stored values in every fixture; what a version does not define
// must not reach the job.
std::vector<FieldSetting> StoredSettings() {
  // PointsX 3 times PointsY 2 is the 6 points that each data block below holds. LengthX 4.5
  // divided by 2 or by 3 gives the two StepX values the table expects, 2.25 and 1.5. The
  // Description keeps its CR LF pair, and the read must return it unchanged.
  return {
      {"ScanTableKind", std::int64_t{3}}, {"Name", std::string("Gear flank")},
      {"Time", 0.5}, {"Date", 45000.0},
      {"CreatedBy", std::string("anna")}, {"LastModifiedBy", std::string("ben")},
      {"Application", std::string("scanner")}, {"Description", std::string("one\r\ntwo")},
      {"StartX", 10.0}, {"LengthX", 4.5}, {"StartY", 20.0}, {"WidthY", 2.0},
      {"PointsX", std::int64_t{3}}, {"PointsY", std::int64_t{2}},
      {"Power", std::int64_t{50}}, {"FinePower", std::int64_t{25}},
      {"Frequency", std::int64_t{1000}}, {"NScans", std::int64_t{3}},
      {"ChangePower", std::int64_t{1}}, {"BestMeasurement", std::int64_t{1}},
      {"DistanceMax", 3.5}, {"DistanceMin", 0.5},
      {"DataFlags", std::int64_t{7}}, {"PowerGradient", std::int64_t{2}},
      {"VelocityRate", std::int64_t{120}}, {"ScanMode", std::int64_t{1}},
      {"Lens", std::string("L3mm")}, {"Units", std::int64_t{2}},
      {"Protection", std::int64_t{1}}, {"Password", std::int64_t{1234}},
      {"RawFlags", std::int64_t{1}}, {"SaveSignal", std::int64_t{1}},
      {"Calibration", std::int64_t{1}}, {"ProbeType", std::int64_t{1}},
      {"ProbeSN", std::int64_t{4711}},
  };
}

// Written only for indices 98 and above. The backslash macro name is relative, and the reader is
// expected to return it as "/data/jobs/macros/flank.mac" beside the job. TotalDown and TotalUp are
// expected only where autoPower is set.
std::vector<FieldSetting> StoredExtensionSettings() {
  return {
      {"RadiusFactor", 1.25}, {"ZFactor", 0.5}, {"MacroEnabled", std::int64_t{1}},
      {"MacroFileName", std::string("macros\\flank.mac")},
      {"ScanPath", std::int64_t{1}}, {"DeliveryMode", std::int64_t{1}},
      {"AutoPower", std::int64_t{1}}, {"PowerDivisor", 2.0},
      {"TotalDown", std::int64_t{15000}}, {"TotalUp", std::int64_t{1200}},
  };
}

// One height per grid point. The second, -1.0, is below -0.9999, so it is the value old versions
// turn into kBadZ. The last, -0.5, is above that limit and is kept in every version.
const std::vector<float> kStoredZ = {1.0f, -1.0f, 0.25f, -1e10f, 2.0f, -0.5f};
// Snr and Total are expected back unchanged in every version.
const std::vector<std::uint8_t> kStoredSnr = {10, 20, 30, 40, 50, 60};
const std::vector<std::uint16_t> kStoredTotal = {100, 200, 300, 400, 500, 600};

// One fixture version and the values its read must produce for the fields that differ between
// versions.
struct VersionCase {
  std::int32_t index;
  const char* text;
  // Expected after any conversion. For 90 and 92 the stored per-cent values become the steps noted
  // above the table.
  std::int32_t power, finePower;
  int gradient, velocity, scanMode;
  // 2.25 for indices 90 and 92 and 1.5 from 93 on.
  float stepX;
  const char* lens;
  int units;
  bool protectedJob;  // the password is asked, and Protection/Password are kept
  bool extension;     // raw flags, factors and macro are read
  bool probeSerial;   // ProbeSN, ScanPath, DeliveryMode are read
  int probeType, calibration, saveSignal;
  bool autoPower;
  // Whether the stored -1.0 height is read as kBadZ. This is true up to 1.0b (109).
  bool negativeZIsBad;
};

// 50 % of power is 31.5 steps and rounds to the even 32; 25 % is 15.75 -> 16.
const VersionCase kVersionCases[] = {
    {90, "0.9", 32, 16, 1, 50, 0, 2.25f, "Unknown", 0, false, false, false, 0, 0, 0, false, true},
    {92, "0.9b", 32, 16, 1, 50, 0, 2.25f, "Unknown", 0, false, false, false, 0, 0, 0, false, true},
    {93, "0.9c", 50, 25, 2, 120, 1, 1.5f, "Unknown", 0, false, false, false, 0, 0, 0, false, true},
    {94, "0.9d", 50, 25, 2, 120, 1, 1.5f, "L3mm", 2, false, false, false, 0, 0, 0, false, true},
    {95, "0.9e", 50, 25, 2, 120, 1, 1.5f, "L3mm", 2, true, false, false, 0, 0, 0, false, true},
    {97, "0.9g", 50, 25, 2, 120, 1, 1.5f, "L3mm", 2, true, false, false, 0, 0, 0, false, true},
    {98, "0.9h", 50, 25, 2, 120, 1, 1.5f, "L3mm", 2, true, true, false, 0, 0, 0, false, true},
    {102, "0.9l", 50, 25, 2, 120, 1, 1.5f, "L3mm", 2, true, true, true, 0, 0, 0, false, true},
    {109, "1.0b", 50, 25, 2, 120, 1, 1.5f, "L3mm", 2, true, true, true, 0, 0, 0, false, true},
    {110, "1.0c", 50, 25, 2, 120, 1, 1.5f, "L3mm", 2, true, true, true, 0, 0, 0, false, false},
    {115, "1.0h", 50, 25, 2, 120, 1, 1.5f, "L3mm", 2, true, true, true, 1, 0, 0, false, false},
    {116, "1.0i", 50, 25, 2, 120, 1, 1.5f, "L3mm", 2, true, true, true, 1, 1, 0, false, false},
    {117, "1.0j", 50, 25, 2, 120, 1, 1.5f, "L3mm", 2, true, true, true, 1, 1, 0, true, false},
    {131, "2.1.3", 50, 25, 2, 120, 1, 1.5f, "L3mm", 2, true, true, true, 1, 1, 0, true, false},
    {132, "2.1.4", 50, 25, 2, 120, 1, 1.5f, "L3mm", 2, true, true, true, 1, 1, 1, true, false},
    {140, "Unknown", 50, 25, 2, 120, 1, 1.5f, "L3mm", 2, true, true, true, 1, 1, 1, true, false},
};

// One fixture per table row, written with the same stored values and read with the viewer's
// options plus a password callback. Every field is then compared.
TEST(VersionFamilies, EachFixtureReadsToItsKnownValues) {
  const std::filesystem::path jobPath = "/data/jobs/flank.job";
  for (const VersionCase& c : kVersionCases) {
    SCOPED_TRACE(c.index);
    // Agrees with the table's `extension` flag on every row: index 97 is false, and 98 and later
    // are true.
    const bool hasExtension = c.index >= 98;
    JobFixture fixture;
    fixture.versionIndex = c.index;
    fixture.withExtension = hasExtension;
    fixture.fields = StoredSettings();
    if (hasExtension) {
      for (const FieldSetting& setting : StoredExtensionSettings()) fixture.fields.push_back(setting);
    }
    fixture.blocks = {FloatBlock(kStoredZ), ByteBlock(kStoredSnr), U16Block(kStoredTotal)};
    if (c.extension) fixture.blocks.push_back(RawBlock(6, 9));
    const Bytes file = WriteFixture(fixture);

    // Counts password prompts. The callback always answers "1234", the stored Password, so
    // protected versions load.
    int asked = 0;
    jobfile::LoadOptions options = jobfile::ViewerLoadOptions();
    options.askPassword = [&asked] {
      ++asked;
      return std::optional<std::string>("1234");
    };
    // `jobPath` gives the directory against which the relative macro name is resolved.
    const jobfile::Result<TJob> loaded = jobfile::ParseJob(AsBytes(file), options, jobPath);
    ASSERT_TRUE(loaded.ok()) << loaded.error().Describe();
    const TJob& job = *loaded;

    // Fields every version stores.
    EXPECT_EQ(job.VersionIndex, c.index);
    // Index 140 still loads. VersionIndex keeps 140, and only the text is "Unknown".
    EXPECT_EQ(job.Version, c.text);
    EXPECT_EQ(job.ScanTableKind, 3);
    EXPECT_EQ(job.Name, "Gear flank");
    EXPECT_EQ(job.Time, 0.5);
    EXPECT_EQ(job.Date, 45000.0);
    EXPECT_EQ(job.CreatedBy, "anna");
    EXPECT_EQ(job.LastModifiedBy, "ben");
    EXPECT_EQ(job.Application, "scanner");
    EXPECT_EQ(job.Description, "one\r\ntwo");
    EXPECT_EQ(job.StartX, 10.0f);
    EXPECT_EQ(job.LengthX, 4.5f);
    EXPECT_EQ(job.StartY, 20.0f);
    EXPECT_EQ(job.WidthY, 2.0f);
    EXPECT_EQ(job.PointsX, 3);
    EXPECT_EQ(job.PointsY, 2);
    // Points is derived as PointsX times PointsY, 3 × 2 = 6.
    EXPECT_EQ(job.Points, 6);
    EXPECT_EQ(job.Frequency, 1000);
    EXPECT_EQ(job.NScans, 3);
    EXPECT_EQ(job.ChangePower, 1);
    EXPECT_EQ(job.BestMeasurement, 1);
    EXPECT_EQ(job.DistanceMax, 3.5f);
    EXPECT_EQ(job.DistanceMin, 0.5f);
    EXPECT_EQ(job.DataFlags, 7);
    EXPECT_EQ(job.StepY, 2.0f);

    // Fields and conversions that depend on the version.
    EXPECT_EQ(job.Power, c.power);
    EXPECT_EQ(job.FinePower, c.finePower);
    EXPECT_EQ(job.PowerGradient, c.gradient);
    EXPECT_EQ(job.VelocityRate, c.velocity);
    EXPECT_EQ(job.ScanMode, c.scanMode);
    EXPECT_FLOAT_EQ(job.StepX, c.stepX);
    EXPECT_EQ(job.Lens, c.lens);
    EXPECT_EQ(job.Units, c.units);
    // Rows from 0.9e (95) on must ask exactly once; older rows must never ask.
    EXPECT_EQ(asked, c.protectedJob ? 1 : 0);
    EXPECT_EQ(job.Protection, c.protectedJob ? 1 : 0);
    EXPECT_EQ(job.Password, c.protectedJob ? 1234 : 0);
    EXPECT_EQ(job.RawFlags, c.extension ? 1 : 0);
    EXPECT_EQ(job.RawA.size(), c.extension ? 6u : 0u);
    // Where the extension is not read, the defaults are a factor of 1 and an empty macro name, and
    // ProbeSNText is "Unknown".
    EXPECT_EQ(job.RadiusFactor, c.extension ? 1.25f : 1.0f);
    EXPECT_EQ(job.ZFactor, c.extension ? 0.5f : 1.0f);
    EXPECT_EQ(job.MacroEnabled, c.extension ? 1 : 0);
    EXPECT_EQ(job.MacroFileName, c.extension ? "/data/jobs/macros/flank.mac" : "");
    EXPECT_EQ(job.ProbeSN, c.probeSerial ? 4711 : 0);
    EXPECT_EQ(job.ProbeSNText, c.probeSerial ? "4711" : "Unknown");
    EXPECT_EQ(job.ScanPath, c.probeSerial ? 1 : 0);
    EXPECT_EQ(job.DeliveryMode, c.probeSerial ? 1 : 0);
    EXPECT_EQ(job.ProbeType, c.probeType);
    EXPECT_EQ(job.Calibration, c.calibration);
    EXPECT_EQ(job.SaveSignal, c.saveSignal);
    EXPECT_EQ(job.AutoPower, c.autoPower ? 1 : 0);
    EXPECT_EQ(job.PowerDivisor, c.autoPower ? 2.0f : 1.0f);
    EXPECT_EQ(job.TotalDown, c.autoPower ? 15000 : 0);
    EXPECT_EQ(job.TotalUp, c.autoPower ? 1200 : 0);

    // Data: before 1.0c any height below -0.9999 meant a bad point.
    const float second = c.negativeZIsBad ? jobfile::kBadZ : -1.0f;
    EXPECT_EQ(job.Z, (std::vector<float>{1.0f, second, 0.25f, -1e10f, 2.0f, -0.5f}));
    EXPECT_EQ(job.Snr, kStoredSnr);
    EXPECT_EQ(job.Total, kStoredTotal);
    if (c.extension) {
      // The expected bytes are (9 + 7n + k) mod 256 for byte k of entry n: entry 5 byte 0 is 44,
      // and entry 1 byte 4223 is 4239 mod 256, which is 143.
      EXPECT_EQ(std::to_integer<int>(job.RawA[5][0]), (9 + 5 * 7) & 0xFF);
      EXPECT_EQ(std::to_integer<int>(job.RawA[1][4223]), (9 + 7 + 4223) & 0xFF);
    }
  }
}

// Where the scanner reads a file differently from the viewer.
TEST(VersionFamilies, ScannerReadsPowerNScansAndKindItsOwnWay) {
  // One scanner read: the stored NScans and ProbeType and the Power, FinePower and NScans expected
  // back.
  struct Case {
    const char* name;
    std::int32_t version;
    std::int64_t storedNScans;
    std::int64_t storedProbeType;
    std::int32_t power, finePower, nScans;
  };
  // With the scanner's options, version 92 truncates 31.5 to 31 where the viewer rounds it to 32.
  // A stored NScans of 0 reads as 1, and probe type 5 is still loaded.
  const Case cases[] = {
      // 50 * 63 / 100 = 31.5 and 25 * 63 / 100 = 15.75, both truncated.
      {"percent power truncated", 92, 3, 0, 31, 15, 3},
      {"stored NScans 0 is 1", 132, 0, 0, 50, 25, 1},
      {"any probe type", 132, 3, 5, 50, 25, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JobFixture fixture;
    fixture.versionIndex = c.version;
    // The extension is written from index 98 on, as in the viewer test.
    fixture.withExtension = c.version >= 98;
    // Only these five fields are stored. ScanTableKind 4 matches the 4 passed to
    // ScannerLoadOptions, so these files are accepted.
    fixture.fields = {{"ScanTableKind", std::int64_t{4}}, {"Power", std::int64_t{50}},
                   {"FinePower", std::int64_t{25}}, {"NScans", c.storedNScans},
                   {"ProbeType", c.storedProbeType}};
    const Bytes file = WriteFixture(fixture);
    const jobfile::Result<TJob> job =
        jobfile::ParseJob(AsBytes(file), jobfile::ScannerLoadOptions(4), "a.job");
    ASSERT_TRUE(job.ok()) << job.error().Describe();
    EXPECT_EQ(job->Power, c.power);
    EXPECT_EQ(job->FinePower, c.finePower);
    EXPECT_EQ(job->NScans, c.nScans);
  }

  // A file from table kind 3, read by a scanner set to kind 4, must fail with DifferentScanTable
  // and exactly this message.
  JobFixture otherTable;
  otherTable.fields = {{"ScanTableKind", std::int64_t{3}}};
  otherTable.versionIndex = 80;  // the table is checked before the version
  const jobfile::Result<TJob> refused =
      jobfile::ParseJob(AsBytes(WriteFixture(otherTable)), jobfile::ScannerLoadOptions(4), "a.job");
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().code, jobfile::ErrorCode::DifferentScanTable);
  EXPECT_EQ(refused.error().message, "This job was done on different ScanTable.");
}

}  // namespace
