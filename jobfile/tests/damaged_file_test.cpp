// Files that must be refused, each with the format's own message and the
// exact problem, and without reading or allocating past what the file holds.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "fixture_writer.h"
#include "jobfile/job_io.h"
#include "jobfile/messages.h"

namespace {

using jobfile::ErrorCode;
using jobfile::TJob;
using namespace jobfile_test;

// Non-finite doubles for header fields set through WithFields.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A 1 x 2 job with every block, so that every block boundary exists.
JobFixture EveryBlock() {
  JobFixture fixture;
  // DataFlags 63 and RawFlags 3 select every block. The 1 x 2 grid keeps the file small while each
  // block still holds two points or two lines.
  fixture.fields = {{"ScanTableKind", std::int64_t{3}}, {"PointsX", std::int64_t{1}},
                 {"PointsY", std::int64_t{2}}, {"DataFlags", std::int64_t{63}},
                 {"RawFlags", std::int64_t{3}}, {"Name", std::string("every block")}};
  // Blocks are listed in file order: Z, SNR, total, raw A, raw B, X, Y, line.
  fixture.blocks = {FloatBlock({1.0f, 2.0f}), ByteBlock({5, 6}), U16Block({7, 8}),
                 RawBlock(2, 1), RawBlock(2, 2), FloatBlock({0.0f, 0.0f}),
                 FloatBlock({0.0f, 1.0f}), LineBlock({{1.0f, 0.1f}, {2.0f, 0.2f}})};
  return fixture;
}

// Parses bytes held in memory with the viewer's load options.
jobfile::Result<TJob> Parse(const Bytes& file) {
  return jobfile::ParseJob(AsBytes(file), jobfile::ViewerLoadOptions(), "damaged.job");
}

TEST(DamagedFiles, TruncatedAnywhereIsRefused) {
  const Bytes whole = WriteFixture(EveryBlock());
  ASSERT_TRUE(Parse(whole).ok());
  // Every proper prefix, from empty to one byte short, must be refused with the damaged-file
  // message.
  for (std::size_t length = 0; length < whole.size(); ++length) {
    const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
    const jobfile::Result<TJob> job = Parse(cut);
    ASSERT_FALSE(job.ok()) << "cut at " << length;
    ASSERT_EQ(job.error().message, jobfile::kNotJobFileMessage) << "cut at " << length;
    // Cuts under three bytes must give NotJobFile, and every longer cut must give FileTruncated.
    const ErrorCode expected = length < 3 ? ErrorCode::NotJobFile : ErrorCode::FileTruncated;
    ASSERT_EQ(job.error().code, expected) << "cut at " << length;
  }
}

TEST(DamagedFiles, TruncatedAtEachBlockBoundaryNamesTheBlock) {
  // Block starts in the 1 x 2 file: Z 632, SNR 640, total 642, raw A 646,
  // raw B 9094, X 17542, Y 17550, line 17558, end 17574.
  struct Case {
    std::size_t length;
    const char* detailPart;
  };
  // Each cut sits at a block's first byte or at the byte before the next block. The header ends at
  // 364 and the extension at 632, and the detail must name the part the cut falls in.
  const Case cases[] = {
      {363, "header"},     {364, "extension block"}, {631, "extension block"},
      {632, "Z block"},    {639, "Z block"},         {640, "SNR block"},
      {642, "total block"}, {646, "raw A block"},    {9094, "raw B block"},
      {17542, "X block"},  {17550, "Y block"},       {17558, "line block"},
      {17573, "line block"},
  };
  const Bytes whole = WriteFixture(EveryBlock());
  // Pins the layout the cases rely on: the line block adds two lines of two floats, so 17558 + 16
  // = 17574.
  ASSERT_EQ(whole.size(), 17574u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(c.length));
    const jobfile::Result<TJob> job = Parse(cut);
    ASSERT_FALSE(job.ok());
    EXPECT_EQ(job.error().code, ErrorCode::FileTruncated);
    EXPECT_NE(job.error().detail.find(c.detailPart), std::string::npos) << job.error().detail;
    // The reported offset is the length of the cut file.
    EXPECT_EQ(job.error().offset, c.length);
  }
}

struct DamageCase {
  const char* name;
  JobFixture fixture;
  ErrorCode code;
  std::string_view message;
  std::uint64_t offset;
};

// Defaults to version 132. Files of version 98 or later get the extension block.
JobFixture WithFields(std::vector<FieldSetting> fields, std::int32_t version = 132) {
  JobFixture fixture;
  fixture.versionIndex = version;
  fixture.withExtension = version >= 98;
  fixture.fields = std::move(fields);
  return fixture;
}

TEST(DamagedFiles, EachDamageGivesItsMessage) {
  JobFixture wrongId = WithFields({});
  wrongId.identification = "JOB";
  // A skip count of 2^30 reaches past the end of a file that has no data blocks.
  JobFixture hugeSkip = WithFields({{"SkipCount", std::int64_t{1} << 30}});
  JobFixture nanX = WithFields({{"PointsX", std::int64_t{2}}, {"PointsY", std::int64_t{1}},
                                 {"DataFlags", std::int64_t{8}}});
  // DataFlags 8 selects only the X block. Its NaN is the second float, at 632 + 4 = 636.
  nanX.blocks = {FloatBlock({0.0f, std::nanf("")})};
  JobFixture infY = WithFields({{"PointsX", std::int64_t{2}}, {"PointsY", std::int64_t{1}},
                                 {"DataFlags", std::int64_t{16}}});
  // DataFlags 16 selects only the Y block, and its first float is infinite, at 632.
  infY.blocks = {FloatBlock({-std::numeric_limits<float>::infinity(), 0.0f})};

  const std::string_view invalid = jobfile::kNotJobFileMessage;
  // The offsets are byte positions: 4 is the version, 300 is PointsX, 304 is PointsY, 364 is the
  // start of the extension and 632 is the start of the data. The 46340 x 46340 grid passes
  // CheckGrid but would need 8589582400 bytes of Z, so it must be refused from the file's size
  // alone. A NaN Time is refused even at version 92, which has no extension. PowerDivisor at
  // version 117 lies at 364 + 144 = 508.
  const DamageCase cases[] = {
      {"wrong identification", wrongId, ErrorCode::NotJobFile, invalid, 0},
      {"version below the oldest", WithFields({}, 89), ErrorCode::PreviousVersion,
       jobfile::kPreviousVersionMessage, 4},
      {"negative version", WithFields({}, -7), ErrorCode::PreviousVersion,
       jobfile::kPreviousVersionMessage, 4},
      {"negative PointsX", WithFields({{"PointsX", std::int64_t{-1}}}), ErrorCode::NegativeCount,
       invalid, 300},
      {"negative PointsY", WithFields({{"PointsX", std::int64_t{4}}, {"PointsY", std::int64_t{-3}}}),
       ErrorCode::NegativeCount, invalid, 304},
      {"product beyond 32 bits", WithFields({{"PointsX", std::int64_t{65536}}, {"PointsY", std::int64_t{65536}}}),
       ErrorCode::AbsurdDimensions, invalid, 300},
      {"axis beyond 2^24", WithFields({{"PointsX", std::int64_t{(1 << 24) + 1}}, {"PointsY", std::int64_t{0}}}),
       ErrorCode::AbsurdDimensions, invalid, 300},
      {"largest grid without its data",
       WithFields({{"PointsX", std::int64_t{46340}}, {"PointsY", std::int64_t{46340}}, {"DataFlags", std::int64_t{1}}}),
       ErrorCode::FileTruncated, invalid, 632},
      {"raw records the file lacks",
       WithFields({{"PointsX", std::int64_t{1000}}, {"PointsY", std::int64_t{1000}}, {"RawFlags", std::int64_t{2}}}),
       ErrorCode::FileTruncated, invalid, 632},
      {"negative skip count", WithFields({{"SkipCount", std::int64_t{-4}}}), ErrorCode::NegativeCount,
       invalid, 364 + 139},
      {"skip count past the end", hugeSkip, ErrorCode::FileTruncated, invalid, 632},
      {"NaN StartX", WithFields({{"StartX", kNaN}}), ErrorCode::NotANumber, invalid, 284},
      {"infinite DistanceMax", WithFields({{"DistanceMax", kInf}}), ErrorCode::NotANumber, invalid, 328},
      {"infinite Date", WithFields({{"Date", -kInf}}), ErrorCode::NotANumber, invalid, 52},
      {"NaN Time in an old file", WithFields({{"Time", kNaN}}, 92), ErrorCode::NotANumber, invalid, 44},
      {"NaN RadiusFactor", WithFields({{"RadiusFactor", kNaN}}), ErrorCode::NotANumber, invalid, 364},
      {"NaN PowerDivisor", WithFields({{"PowerDivisor", kNaN}}, 117), ErrorCode::NotANumber, invalid, 508},
      {"NaN in the X block", nanX, ErrorCode::NotANumber, invalid, 636},
      {"infinity in the Y block", infY, ErrorCode::NotANumber, invalid, 632},
      {"probe type above 7", WithFields({{"ProbeType", std::int64_t{9}}}), ErrorCode::DifferentProbeType,
       jobfile::kDifferentProbeTypeMessage, 359},
      {"probe type the viewer does not take", WithFields({{"ProbeType", std::int64_t{2}}}),
       ErrorCode::DifferentProbeType, jobfile::kDifferentProbeTypeMessage, 359},
  };
  // Each case checks the code, the message and the offset. Describe prints the whole error when
  // the code differs.
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.name);
    const jobfile::Result<TJob> job = Parse(WriteFixture(c.fixture));
    ASSERT_FALSE(job.ok());
    EXPECT_EQ(job.error().code, c.code) << job.error().Describe();
    EXPECT_EQ(job.error().message, c.message);
    EXPECT_EQ(job.error().offset, c.offset);
  }
}

// Numbers a version does not use, and heights that are not numbers, do not
// refuse a file: the first are ignored, the second are bad points.
TEST(DamagedFiles, UnusedOrMendableNonNumbersAreAccepted) {
  // A time series takes its length from PointsX, so a NaN LengthX must pass.
  JobFixture timeSeries = WithFields({{"ScanTableKind", std::int64_t{1}}, {"LengthX", kNaN},
                                       {"PointsX", std::int64_t{2}}, {"PointsY", std::int64_t{1}}});
  // Version 116 comes before auto power, so its PowerDivisor is not checked.
  JobFixture divisorUnused = WithFields({{"PowerDivisor", kNaN}}, 116);
  JobFixture heights = WithFields({{"PointsX", std::int64_t{4}}, {"PointsY", std::int64_t{1}},
                                    {"DataFlags", std::int64_t{1}}});
  // NaN and both infinities in Z must load as kBadZ, and the finite 1.5 is kept.
  heights.blocks = {FloatBlock({std::nanf(""), std::numeric_limits<float>::infinity(),
                                -std::numeric_limits<float>::infinity(), 1.5f})};
  const JobFixture cases[] = {timeSeries, divisorUnused, heights};
  for (const JobFixture& fixture : cases) {
    SCOPED_TRACE(fixture.versionIndex);
    const jobfile::Result<TJob> job = Parse(WriteFixture(fixture));
    ASSERT_TRUE(job.ok()) << job.error().Describe();
    // Only the heights case has Z data; the other cases load with an empty Z.
    if (!job->Z.empty()) {
      EXPECT_EQ(job->Z, (std::vector<float>{jobfile::kBadZ, jobfile::kBadZ, jobfile::kBadZ, 1.5f}));
    }
  }
}

TEST(DamagedFiles, PasswordIsCheckedAfterTheDamage) {
  struct Case {
    const char* name;
    std::optional<std::string> answer;
    bool prompt;
    bool ok;
  };
  // The answer must give the password as a whole number, with blanks around it allowed. A
  // cancelled prompt, an empty or malformed answer, and having no prompt at all each give
  // PasswordRejected.
  const Case cases[] = {
      {"right answer", "-1234", true, true},
      {"blanks around it", " -1234 ", true, true},
      {"wrong answer", "1234", true, false},
      {"not a whole number", "-1234x", true, false},
      {"empty answer", "", true, false},
      {"cancelled", std::nullopt, true, false},
      {"nobody to ask", std::nullopt, false, false},
  };
  JobFixture fixture = WithFields({{"Protection", std::int64_t{1}}, {"Password", std::int64_t{-1234}}});
  const Bytes file = WriteFixture(fixture);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    jobfile::LoadOptions options = jobfile::ViewerLoadOptions();
    // The lambda holds c by reference, and c stays valid through the whole ParseJob call.
    if (c.prompt) options.askPassword = [&c] { return c.answer; };
    const jobfile::Result<TJob> job = jobfile::ParseJob(AsBytes(file), options, "p.job");
    EXPECT_EQ(job.ok(), c.ok);
    if (!job.ok()) {
      EXPECT_EQ(job.error().code, ErrorCode::PasswordRejected);
      EXPECT_EQ(job.error().message, "Job password protection error.");
    }
  }

  // A protected file that is damaged anyway is refused without asking.
  JobFixture damaged = fixture;
  // These fields promise a 10 x 10 Z block of 400 bytes that the file does not contain.
  damaged.fields.push_back({"DataFlags", std::int64_t{1}});
  damaged.fields.push_back({"PointsX", std::int64_t{10}});
  damaged.fields.push_back({"PointsY", std::int64_t{10}});
  bool asked = false;
  jobfile::LoadOptions options = jobfile::ViewerLoadOptions();
  options.askPassword = [&asked] {
    asked = true;
    return std::optional<std::string>("-1234");
  };
  const jobfile::Result<TJob> job = jobfile::ParseJob(AsBytes(WriteFixture(damaged)), options, "p.job");
  ASSERT_FALSE(job.ok());
  EXPECT_EQ(job.error().code, ErrorCode::FileTruncated);
  // The damage is found before the password step, so askPassword never runs.
  EXPECT_FALSE(asked);
}

TEST(DamagedFiles, AFailedLoadLeavesTheJobAsItWas) {
  // A folder named after the process id keeps runs that happen at the same time apart.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("jobfile-damaged-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const Bytes whole = WriteFixture(EveryBlock());
  // Dropping the last byte cuts into the line block.
  const Bytes cut(whole.begin(), whole.end() - 1);
  std::ofstream(folder / "cut.job", std::ios::binary)
      .write(reinterpret_cast<const char*>(cut.data()), static_cast<std::streamsize>(cut.size()));

  jobfile::Result<TJob> loaded = jobfile::ParseJob(AsBytes(whole), jobfile::ViewerLoadOptions(), "x.job");
  ASSERT_TRUE(loaded.ok());
  TJob job = *loaded;
  job.FileName = "x.job";
  const TJob before = job;
  const jobfile::Status status = jobfile::LoadFromFile(job, folder / "cut.job");
  EXPECT_FALSE(status.ok());
  // A failed load must leave every field of the job unchanged.
  EXPECT_TRUE(job == before);

  const jobfile::Status missing = jobfile::LoadFromFile(job, folder / "missing.job");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().code, ErrorCode::ReadFailed);
  // ReadFailed carries the system's text for a file that does not exist.
  EXPECT_NE(missing.error().message.find("No such file"), std::string::npos);
  EXPECT_TRUE(job == before);
  std::filesystem::remove_all(folder);
}

}  // namespace
