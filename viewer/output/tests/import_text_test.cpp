// The import layout: what it accepts, what it refuses and with which
// keyword, and that an exported map reads back exactly.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <bit>
#include <random>

#include "export_test_jobs.h"
#include "viewer_output/export.h"
#include "viewer_output/import_text.h"

namespace viewer_output {
namespace {

const auto kNow = std::chrono::system_clock::time_point{};

ImportOutcome Parse(std::string_view text) { return ParseImportText(text, "/data/grid.txt", kNow); }

TEST(ImportText, ReadsTheLayoutIntoAJob) {
  const ImportOutcome area =
      Parse("Name 'Disc''s top'\nLengthX 2 WidthY 1.5\r\nPointsX 3\tPointsY 2\n"
            "0.5 -0.25 -1E10\n1.125 -2e10 6.25e-2\nanything after the heights");
  ASSERT_TRUE(area.Ok) << area.Message;
  const jobfile::TJob& job = area.Job;
  EXPECT_EQ(job.Name, "Disc's top");
  EXPECT_EQ(job.ScanTableKind, jobfile::kKindTwoAxes);
  EXPECT_EQ(job.Points, 6);
  EXPECT_EQ(job.StepX, 1.0f);
  EXPECT_EQ(job.StepY, 1.5f);
  EXPECT_EQ(job.Z, (std::vector<float>{0.5f, -0.25f, jobfile::kBadZ, 1.125f, jobfile::kBadZ, 0.0625f}));
  EXPECT_EQ(job.Snr, std::vector<std::uint8_t>(6, 0));
  EXPECT_EQ(job.Total, std::vector<std::uint16_t>(6, 0));
  EXPECT_EQ(job.DataFlags, jobfile::kDataZ | jobfile::kDataSnr | jobfile::kDataTotal);
  EXPECT_EQ(job.Application, "Import");
  EXPECT_EQ(job.Description, "This job was imported from \"/data/grid.txt\" file.");
  EXPECT_EQ(job.FileName, "/data/grid.txt");

  const ImportOutcome line = Parse("Name profile LengthX 4 WidthY 0 PointsX 1 PointsY 1 7");
  ASSERT_TRUE(line.Ok) << line.Message;
  EXPECT_EQ(line.Job.Name, "profile");
  EXPECT_EQ(line.Job.ScanTableKind, jobfile::kKindOneAxis);
  EXPECT_EQ(line.Job.StepX, 4.0f);  // one column: the step is the length
}

TEST(ImportText, RefusalsNameTheKeyword) {
  struct Case {
    const char* name;
    const char* text;
    const char* keyword;
  } const cases[] = {
      {"misspelled first keyword", "Nme a LengthX 1 WidthY 1 PointsX 1 PointsY 1 0", "Name"},
      {"name never closed", "Name 'a LengthX 1 WidthY 1 PointsX 1 PointsY 1 0", "Name"},
      {"name is a number", "Name 5 LengthX 1 WidthY 1 PointsX 1 PointsY 1 0", "Name"},
      {"keywords out of order", "Name a WidthY 1 LengthX 1 PointsX 1 PointsY 1 0", "LengthX"},
      {"length not a number", "Name a LengthX one WidthY 1 PointsX 1 PointsY 1 0", "LengthX"},
      {"negative width", "Name a LengthX 1 WidthY -1 PointsX 1 PointsY 1 0", "WidthY"},
      {"length beyond a float", "Name a LengthX 1e39 WidthY 1 PointsX 1 PointsY 1 0", "LengthX"},
      {"no columns", "Name a LengthX 1 WidthY 1 PointsX 0 PointsY 1 0", "PointsX"},
      {"fractional lines", "Name a LengthX 1 WidthY 1 PointsX 1 PointsY 2.5 0 0", "PointsY"},
      {"count beyond 32 bits", "Name a LengthX 1 WidthY 1 PointsX 99999999999 PointsY 1 0", "PointsX"},
      {"a height written as NAN", "Name a LengthX 1 WidthY 1 PointsX 2 PointsY 1 0 NAN", "Z"},
      {"a height beyond a float", "Name a LengthX 1 WidthY 1 PointsX 2 PointsY 1 0 1e39", "Z"},
      {"a comma for the decimal point", "Name a LengthX 1 WidthY 1 PointsX 2 PointsY 1 0,5 1", "Z"},
      {"too few heights", "Name a LengthX 1 WidthY 1 PointsX 2 PointsY 2 0 1 2", "Z"},
      {"a grid far larger than the file", "Name a LengthX 1 WidthY 1 PointsX 16777216 PointsY 16777216 0", "Z"},
      {"empty file", "", "Name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ImportOutcome outcome = Parse(c.text);
    EXPECT_FALSE(outcome.Ok);
    EXPECT_EQ(outcome.Message, "Error occurred while converting import file.\r\n\r\n\"" + std::string(c.keyword) +
                                   "\" token mismatch or convertion error.");
  }
}

// Heights are read straight from the text, not token by token; every way of
// writing a number must still be taken or refused as the layout says.
TEST(ImportText, HeightSpellingsTakenOrRefused) {
  struct Case {
    const char* heights;
    std::vector<float> expected;  // empty: refused
  } const cases[] = {
      {"1-2", {1.0f, -2.0f}},
      {"-1E10 7", {jobfile::kBadZ, 7.0f}},
      {"1e-50 1", {0.0f, 1.0f}},
      {"0.25 5.", {0.25f, 5.0f}},  // what follows the last height is not read
      {"000.5e+1 2E-1", {5.0f, 0.2f}},
      {"5. 6", {}},
      {"1.e5 2", {}},
      {".5 1", {}},
      {"+1 2", {}},
      {"1e5e3 1", {}},
      {"-inf 1", {}},
      {"1e400 1", {}},
      {"1", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.heights);
    const ImportOutcome outcome = Parse("Name a LengthX 1 WidthY 1 PointsX 2 PointsY 1\n" + std::string(c.heights));
    if (c.expected.empty()) {
      EXPECT_FALSE(outcome.Ok);
      EXPECT_EQ(outcome.Message, ImportTokenMessage("Z"));
    } else {
      ASSERT_TRUE(outcome.Ok) << outcome.Message;
      EXPECT_EQ(outcome.Job.Z, c.expected);
    }
  }
}

// A file is read a block at a time: a token longer than a block, and
// numbers cut by the end of a block, read as in one piece.
TEST(ImportText, TokensAcrossTheBlocksOfAFile) {
  const std::string name(1536 * 1024, 'n');
  std::string text = "Name '" + name + "' LengthX 1 WidthY 1 PointsX 3 PointsY 1\n";
  text += std::string(1024 * 1024 - text.size() % (1024 * 1024) - 2, ' ');  // the next number starts 2 bytes before a seam
  text += "-12.5e-1 " + std::string(1024 * 1024 - 9, ' ') + "0.125 7";
  const test::ScratchFolder folder;
  test::WriteBytes(folder / "grid.txt", text);
  const ImportOutcome outcome = ImportTextFile(folder / "grid.txt", kNow);
  ASSERT_TRUE(outcome.Ok) << outcome.Message;
  EXPECT_TRUE(outcome.Job.Name == name);
  EXPECT_EQ(outcome.Job.Z, (std::vector<float>{-1.25f, 0.125f, 7.0f}));
}

TEST(ImportText, AMissingFileIsNamed) {
  const ImportOutcome outcome = ImportTextFile("/nonexistent/grid.txt", kNow);
  EXPECT_FALSE(outcome.Ok);
  EXPECT_EQ(outcome.Message, "The import file \"/nonexistent/grid.txt\" cannot be read: No such file or directory.");
}

// A FIFO named by mistake would wait for a writer for ever; it is refused
// at once, like a folder.
TEST(ImportText, OnlyARegularFileIsRead) {
  const test::ScratchFolder folder;
  ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
  std::filesystem::create_directory(folder / "sub");
  for (const char* name : {"pipe", "sub"}) {
    SCOPED_TRACE(name);
    const ImportOutcome outcome = ImportTextFile(folder / name, kNow);
    EXPECT_FALSE(outcome.Ok);
    EXPECT_EQ(outcome.Message.rfind("The import file \"" + (folder / name).string() + "\" cannot be read: ", 0), 0u)
        << outcome.Message;
  }
}

// Heights of every size, bad points among them: the export's text must read
// back as the very same floats.
TEST(ImportText, ExportedMapReadsBackBitForBit) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> height(-5.0f, 5.0f);
  std::uniform_int_distribution<int> exponent(-12, 6);
  jobfile::TJob job = test::SmallJob();
  job.LengthX = 12.345678f;
  job.WidthY = 0.1f;
  job.SetPointsX(40);
  job.SetPointsY(25);
  job.Z.resize(1000);
  for (float& z : job.Z) z = std::ldexp(height(random), exponent(random));
  job.Z[3] = jobfile::kBadZ;
  job.Z[999] = jobfile::kBadZ;
  job.Z[10] = 1e-30f;
  job.Z[11] = -0.0f;
  job.Snr.assign(1000, 1);
  job.Total.assign(1000, 1);
  const test::ScratchFolder folder;
  ASSERT_FALSE(Export({job, nullptr, job.LengthX}, folder / "grid.txt", ExportFormat::ImportText, {}));
  const ImportOutcome outcome = ImportTextFile(folder / "grid.txt", kNow);
  ASSERT_TRUE(outcome.Ok) << outcome.Message;
  EXPECT_EQ(outcome.Job.Name, job.Name);
  EXPECT_EQ(outcome.Job.LengthX, job.LengthX);
  EXPECT_EQ(outcome.Job.WidthY, job.WidthY);
  EXPECT_EQ(outcome.Job.StepX, job.StepX);
  ASSERT_EQ(outcome.Job.Z.size(), job.Z.size());
  for (std::size_t i = 0; i < job.Z.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(outcome.Job.Z[i]), std::bit_cast<std::uint32_t>(job.Z[i]));
  }
}

}  // namespace
}  // namespace viewer_output
