/*
 * Tests the binary profile file: writing it byte for byte, reading it back, refusing damaged or
 * cut files, saving and loading on disk, exporting a profile as a one-axis job, and the CSV
 * export. SmallProfile builds the shared two-point profile, and SmallProfileFile gives the bytes
 * it must encode to. The refusal and truncation tests edit copies of those bytes at fixed header
 * offsets with PutU32 and PutF32. ProfileFolder gives each disk test its own temporary folder,
 * cleared before and after. The job test feeds each round's reopened job back in as the next
 * round's source.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "jobfile/job.h"
#include "jobfile/job_io.h"
#include "viewer/profile_csv.h"
#include "viewer/profile_cut.h"
#include "viewer/profile_file.h"
#include "viewer/profile_job.h"

namespace viewer {
namespace {

// Bad heights are stored and read as the job library's bad-height value, so the tests compare
// against it directly.
constexpr float kBad = jobfile::kBadZ;

// Two points along X: heights, SNR, totals and the line record.
TProfile SmallProfile(int direction = kAlongX) {
  // The holder's arrays are filled here; the profile below takes ownership of the holder through
  // the moved unique_ptr.
  auto holder = std::make_unique<TZHolder>();
  THolderArrays& own = holder->Own();
  // Along Y the abscissae go into Y and the constant across-value into X; along X and free it is
  // the other way round, so the same two numbers appear in the file whatever the direction.
  const bool alongY = direction == kAlongY;
  (alongY ? own.Y : own.X) = {1.5f, 3.5f};
  (alongY ? own.X : own.Y) = {0.25f, 0.25f};
  // The second height is bad, which leaves one good point; ReadsBackWhatItWrote checks GoodPoints
  // against this.
  own.Z = {0.5f, kBad};
  own.Snr = {7, 8};
  // 65535 is the largest uint16 total, so the test also shows the top of the range survives
  // encoding and decoding.
  own.Total = {300, 65535};
  own.LineData = {{0.125f, 0.5f}};
  holder->PointsX = alongY ? 1 : 2;
  holder->PointsY = alongY ? 2 : 1;
  (alongY ? holder->StartY : holder->StartX) = 1.5f;
  (alongY ? holder->StartX : holder->StartY) = 0.25f;
  (alongY ? holder->WidthY : holder->LengthX) = 2;
  (alongY ? holder->LengthX : holder->WidthY) = 1;
  holder->DistanceMax = 3;
  holder->DistanceMin = -3;
  // These four flags must match the flag byte written by hand in SmallProfileFile, or the encoding
  // test fails.
  holder->DataFlags = jobfile::kDataZ | jobfile::kDataSnr | jobfile::kDataTotal | jobfile::kDataLine;
  TProfile profile(std::move(holder), direction);
  profile.Rebuild();
  return profile;
}

// Each int is narrowed to one byte, so every value in the tables below must lie in 0..255.
std::vector<std::byte> Bytes(std::initializer_list<int> values) {
  std::vector<std::byte> bytes;
  for (int v : values) bytes.push_back(static_cast<std::byte>(v));
  return bytes;
}

// The small profile's file, written out by hand from the format.
std::vector<std::byte> SmallProfileFile() {
  std::vector<std::byte> file = Bytes({'P', 'r', 'f', 0x7A, 0, 0, 0,  // "Prf", 122
                                       0, 0, 0xC0, 0x3F,              // start 1.5
                                       0, 0, 0, 0x40,                 // length 2
                                       0, 0, 0x80, 0x3E,              // across 0.25
                                       2, 0, 0, 0,                    // 2 points
                                       0, 0, 0x40, 0x40,              // lens range 3
                                       0, 0, 0x40, 0xC0,              // and -3
                                       0x27});                        // flags Z, SNR, total, line
  // The header is padded with zero bytes to its fixed size; the data blocks start right after it.
  file.resize(kProfileHeaderBytes);
  // Block order matters: abscissae, then Z, SNR, totals and line record. Other tests rely on it,
  // e.g. the first height at header + 8 and the second abscissa at header + 4.
  for (const std::vector<std::byte>& block : {
           Bytes({0, 0, 0xC0, 0x3F, 0, 0, 0x60, 0x40}),      // abscissae 1.5, 3.5
           Bytes({0, 0, 0, 0x3F, 0xF9, 0x02, 0x15, 0xD0}),   // Z 0.5, bad
           Bytes({7, 8}),                                     // SNR
           Bytes({0x2C, 0x01, 0xFF, 0xFF}),                   // totals 300, 65535
           Bytes({0, 0, 0, 0x3E, 0, 0, 0, 0x3F}),             // line record 0.125, 0.5
       }) {
    file.insert(file.end(), block.begin(), block.end());
  }
  return file;
}

// Writes v little-endian, lowest byte at `at`; the caller must keep at + 3 inside the vector.
void PutU32(std::vector<std::byte>& bytes, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + std::size_t(i)] = static_cast<std::byte>(v >> (8 * i));
}
// The float's bit pattern is copied through memcpy, so NaN and infinity land in the file exactly
// as those values.
void PutF32(std::vector<std::byte>& bytes, std::size_t at, float v) {
  std::uint32_t u = 0;
  std::memcpy(&u, &v, 4);
  PutU32(bytes, at, u);
}

// The direction is not stored in the file: the X and Y profiles must give identical bytes.
TEST(ProfileFile, WritesTheFormatsBytes) {
  EXPECT_EQ(EncodeProfile(SmallProfile()), SmallProfileFile());
  // Along Y the header's starts swap roles and the abscissae are Y.
  EXPECT_EQ(EncodeProfile(SmallProfile(kAlongY)), SmallProfileFile());
}

TEST(ProfileFile, ReadsBackWhatItWrote) {
  // The direction is passed back to ParseProfile because the bytes cannot tell it.
  for (const int direction : {kAlongX, kAlongY, kFree}) {
    SCOPED_TRACE(direction);
    const TProfile written = SmallProfile(direction);
    const TProfileRead read = ParseProfile(EncodeProfile(written), direction);
    ASSERT_TRUE(read.Profile) << read.Error->Describe();
    const TZHolder& a = written.Holder();
    const TZHolder& b = read.Profile->Holder();
    EXPECT_EQ(read.Profile->Abscissae(), written.Abscissae());
    EXPECT_EQ(b.StartX, a.StartX);
    EXPECT_EQ(b.StartY, a.StartY);
    EXPECT_EQ(b.PointsX, a.PointsX);
    EXPECT_EQ(b.PointsY, a.PointsY);
    // The profile's length lands in WidthY along Y and in LengthX otherwise.
    EXPECT_EQ(direction == kAlongY ? b.WidthY : b.LengthX, 2.0f);
    EXPECT_EQ(b.Z(), a.Z());
    EXPECT_EQ(b.Snr(), a.Snr());
    EXPECT_EQ(b.Total(), a.Total());
    EXPECT_EQ(b.LineData(), a.LineData());
    EXPECT_EQ(b.DataFlags, a.DataFlags);
    EXPECT_EQ(b.DistanceMin, -3.0f);
    EXPECT_EQ(b.GoodPoints, 1);
  }
}

// Files of the object export say flags 31 but hold no X and Y blocks: X
// keeps the abscissae and every Y the header's value across the profile.
TEST(ProfileFile, MissingBlocksKeepWhatTheHeaderGives) {
  std::vector<std::byte> file = SmallProfileFile();
  // The last 8 bytes are the line record's two floats, so the file now ends after the totals.
  file.resize(file.size() - 8);  // no line record
  // Offset 31 is the flag byte: 7 bytes of tag, then six 4-byte fields (7 + 24 = 31).
  file[31] = std::byte{31};
  const TProfileRead read = ParseProfile(file, kAlongX);
  ASSERT_TRUE(read.Profile) << read.Error->Describe();
  EXPECT_EQ(read.Profile->Holder().X(), (std::vector<float>{1.5f, 3.5f}));
  EXPECT_EQ(read.Profile->Holder().Y(), (std::vector<float>{0.25f, 0.25f}));
  EXPECT_TRUE(read.Profile->Holder().LineData().empty());

  // Heights cut short are bad, SNR and totals 0: nothing is made up.
  std::vector<std::byte> cut = SmallProfileFile();
  // This keeps the header, both abscissae (8 bytes) and one height (4 bytes); the missing second
  // height reads as bad.
  cut.resize(kProfileHeaderBytes + 8 + 4);
  const TProfileRead short_ = ParseProfile(cut, kAlongX);
  ASSERT_TRUE(short_.Profile);
  EXPECT_EQ(short_.Profile->Holder().Z(), (std::vector<float>{0.5f, kBad}));
  EXPECT_EQ(short_.Profile->Holder().Snr(), (std::vector<std::uint8_t>{0, 0}));
  EXPECT_EQ(short_.Profile->Holder().Total(), (std::vector<std::uint16_t>{0, 0}));

  // A height that is no number is a bad point.
  std::vector<std::byte> nan = SmallProfileFile();
  // header + 8 is the first height, so both heights end up bad.
  PutF32(nan, kProfileHeaderBytes + 8, std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(ParseProfile(nan, kAlongX).Profile->Holder().Z(), (std::vector<float>{kBad, kBad}));
}

TEST(ProfileFile, RefusesDamagedFiles) {
  struct Case {
    const char* name;
    std::vector<std::byte> bytes;
    ProfileFileProblem problem;
    const char* detail;
  };
  const std::vector<std::byte> good = SmallProfileFile();
  // Each case edits its own copy of the intact file, so one case's change never leaks into
  // another.
  auto changed = [&good](auto change) {
    std::vector<std::byte> bytes = good;
    change(bytes);
    return bytes;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float infinity = std::numeric_limits<float>::infinity();
  // The point count sits at offset 19. 0xFFFFFFFB read as a signed count is -5. 0x7FFFFFFF is the
  // largest int32 and must be refused from the file's size before anything that large is
  // allocated. header + 7 bytes holds one whole abscissa of the two.
  const Case cases[] = {
      {"empty", {}, ProfileFileProblem::NotProfileFile, "Prf"},
      {"a job file", Bytes({'J', 'o', 'b', 0}), ProfileFileProblem::NotProfileFile, "Prf"},
      {"header cut short", std::vector<std::byte>(good.begin(), good.begin() + 100), ProfileFileProblem::Damaged,
       "100 of its 160"},
      {"no points", changed([](auto& b) { PutU32(b, 19, 0); }), ProfileFileProblem::Damaged, "below 1"},
      {"negative count", changed([](auto& b) { PutU32(b, 19, 0xFFFFFFFBu); }), ProfileFileProblem::Damaged,
       "-5 is below 1"},
      // Refused before anything the size of the count is made.
      {"huge count", changed([](auto& b) { PutU32(b, 19, 0x7FFFFFFFu); }), ProfileFileProblem::Damaged,
       "of its 2147483647 abscissae"},
      {"abscissae cut short", std::vector<std::byte>(good.begin(), good.begin() + kProfileHeaderBytes + 7),
       ProfileFileProblem::Damaged, "1 of its 2 abscissae"},
      {"abscissa no number", changed([&](auto& b) { PutF32(b, kProfileHeaderBytes + 4, nan); }),
       ProfileFileProblem::Damaged, "abscissa 1 is no number"},
      {"length no number", changed([&](auto& b) { PutF32(b, 11, infinity); }), ProfileFileProblem::Damaged,
       "offset 11"},
      {"coordinate no number", changed([&](auto& b) {
         // With flag byte 1|8 and the file trimmed to 24 bytes past the header, the float at
         // header + 16 is made NaN; the reader must name it as a coordinate of point 0.
         b[31] = std::byte{1 | 8};
         b.resize(kProfileHeaderBytes + 24);
         PutF32(b, kProfileHeaderBytes + 16, nan);
       }),
       ProfileFileProblem::Damaged, "coordinate of point 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TProfileRead read = ParseProfile(c.bytes, kAlongX);
    ASSERT_FALSE(read.Profile);
    ASSERT_TRUE(read.Error);
    EXPECT_EQ(read.Error->Problem, c.problem);
    // Every refusal shares one message; cases differ only in Problem and Detail.
    EXPECT_EQ(read.Error->Message, kNotProfileFileMessage);
    EXPECT_NE(read.Error->Detail.find(c.detail), std::string::npos) << read.Error->Detail;
  }
}

// Every cut of a good file is refused or read as far as it goes.
TEST(ProfileFile, EveryTruncationIsRefusedOrReadAsFarAsItGoes) {
  const std::vector<std::byte> good = SmallProfileFile();
  for (std::size_t size = 0; size < good.size(); ++size) {
    SCOPED_TRACE(size);
    const TProfileRead read = ParseProfile(std::span(good).first(size), kAlongX);
    // A profile needs at least the header and both abscissae (8 bytes). Any longer cut is read
    // with its missing blocks filled as in MissingBlocksKeepWhatTheHeaderGives.
    EXPECT_EQ(read.Profile.has_value(), size >= kProfileHeaderBytes + 8);
  }
}

class ProfileFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder name joins the random seed and the test name; removing it before creating it
    // clears anything left from an earlier run with the same name.
    folder_ = std::filesystem::temp_directory_path() /
              ("profile-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::filesystem::path folder_;
};

TEST_F(ProfileFolder, SaveReplacesTheFileWholeAndLoadReadsIt) {
  const std::filesystem::path path = folder_ / "line.prf";
  // The existing 5000-byte file is longer than the profile file, so the size check below shows the
  // file was replaced whole and not overwritten in place.
  std::ofstream(path) << std::string(5000, 'x');
  // SaveProfile returns an empty optional on success and an error otherwise.
  ASSERT_FALSE(SaveProfile(SmallProfile(), path));
  const TProfileRead read = LoadProfile(path, kAlongX);
  ASSERT_TRUE(read.Profile);
  EXPECT_EQ(std::filesystem::file_size(path), SmallProfileFile().size());
  // Exactly one entry shows the save leaves no extra file in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), std::filesystem::directory_iterator()), 1);

  // Saving fails when the parent folder does not exist.
  const std::optional<ProfileFileError> refused = SaveProfile(SmallProfile(), folder_ / "missing" / "line.prf");
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->Problem, ProfileFileProblem::WriteFailed);
  const TProfileRead missing = LoadProfile(folder_ / "none.prf", kAlongX);
  ASSERT_TRUE(missing.Error);
  EXPECT_EQ(missing.Error->Problem, ProfileFileProblem::ReadFailed);
}

// The viewer multiplies stored heights by the job's Z factor when it opens
// a job, so the profile's heights go into the job without it: saving and
// opening again, twice, gives the profile's heights each time.
TEST_F(ProfileFolder, ProfileJobKeepsItsHeightsThroughSavesAndLoads) {
  jobfile::TJob source;
  source.FileName = "/jobs/part.job";
  source.Name = "Part";
  source.Application = "Scanner";
  source.Description = "First run";
  source.ScanMode = jobfile::kScanModePulse;
  source.ZFactor = 2.5f;
  source.Lens = "L3";
  TProfile profile = SmallProfile();
  const std::filesystem::path path = folder_ / "line.job";
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(SaveProfileAsJob(profile, source, path));
    jobfile::Result<jobfile::TJob> job = jobfile::LoadJobFile(path);
    ASSERT_TRUE(job) << job.error().Describe();
    EXPECT_EQ(job->ScanTableKind, jobfile::kKindOneAxis);
    EXPECT_EQ(job->PointsX, 2);
    EXPECT_EQ(job->PointsY, 1);
    EXPECT_EQ(job->ZFactor, 2.5f);
    // 2 is the profile's length (1.5 to 3.5), and one more step of 2 gives 4.
    EXPECT_EQ(job->LengthX, 4.0f);  // Pulse: the length and one more step
    EXPECT_EQ(job->Lens, "L3");
    EXPECT_EQ(job->LineData, (std::vector<jobfile::LineResult>{{0.125f, 0.5f}}));
    // Only the first round's source is the hand-made job; later sources are exported jobs, so
    // their Application and Description differ.
    if (round == 0) {
      EXPECT_EQ(job->StartX, 1.5f);
      EXPECT_EQ(job->Application, "Scanner (Export)");
      EXPECT_EQ(job->Description, "First run\r\nThis job was exported from \"/jobs/part.job\" file.");
    }
    TZHolder opened;
    opened.AttachJob(*job, true);
    EXPECT_FLOAT_EQ(opened.Z()[0], 0.5f);
    EXPECT_EQ(opened.Z()[1], kBad);
    // The next round saves the profile of the job just opened.
    TCutResult cut = XProfile(opened, 0);
    ASSERT_TRUE(cut.Cut);
    // If the heights were multiplied by the Z factor on each save, they would grow 2.5 times per
    // round and the check at 824 would fail in rounds 1 and 2.
    profile = std::move(cut.Cut->Profile);
    source = *job;
  }
}

TEST(ProfileCsv, OneLinePerPointWithUnitsAndEmptyBadHeights) {
  // A bad height leaves its field empty. Micrometres scale lengths by 1000 (1.5 → 1500). A free
  // profile has one L column instead of X and Y.
  EXPECT_EQ(ProfileCsv(SmallProfile(), UnitsFor(jobfile::kUnitsMillimetres)),
            "X mm,Y mm,Z mm,SNR %,Total\n"
            "1.5,0.25,0.5,7,300\n"
            "3.5,0.25,,8,65535\n");
  EXPECT_EQ(ProfileCsv(SmallProfile(kFree), UnitsFor(jobfile::kUnitsMicrometres)),
            "L µm,Z µm,SNR %,Total\n"
            "1500,500,7,300\n"
            "3500,,8,65535\n");
}

}  // namespace
}  // namespace viewer
