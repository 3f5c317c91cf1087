// Each export format's bytes for a small map with a bad point, and what an
// export does to the target file when it cannot be written.
#include <gtest/gtest.h>

#include <cstring>

#include "export_test_jobs.h"
#include "viewer_output/export.h"

namespace viewer_output {
namespace {

using test::ReadBytes;
using test::ScratchFolder;
using test::SmallJob;

// Exports the job into a file in its own scratch folder and returns the file's bytes. A returned
// message fails the test, but the file is still read. The folder is removed when the function
// returns.
std::string ExportedBytes(const jobfile::TJob& job, ExportFormat format, const ExportOptions& options,
                          float holderLengthX = 2.0f) {
  const ScratchFolder folder;
  const std::filesystem::path file = folder / "out";
  const std::optional<std::string> failure = Export({job, nullptr, holderLengthX}, file, format, options);
  EXPECT_FALSE(failure) << *failure;
  return ReadBytes(file);
}

// Ticks the header and every value column. The information blocks keep their default, which the
// first case below shows to be every block.
ExportOptions AllColumns() {
  ExportOptions options;
  options.Columns = kColumnHeader | kColumnValues;
  return options;
}

struct TextCase {
  const char* name;
  ExportFormat format;
  ExportOptions options;
  std::string expected;
};

TEST(ExportText, EveryTextFormatOfTheSmallMap) {
  // zOnly drops the information blocks. emptyBadText also drops the header line and empties the
  // bad-value text, so the bad point is written as the number itself, -1e+10, instead of the
  // default -1E10.
  ExportOptions zOnly;
  zOnly.InfoFlags = 0;
  zOnly.Columns = kColumnHeader | kColumnZ;
  ExportOptions emptyBadText = zOnly;
  emptyBadText.Columns = kColumnZ;
  emptyBadText.BadValueText = "";
  ExportOptions orange;
  // The low byte is red: 0xFF gives 1.0000 for red, 0x80 gives 128/255 = 0.5020 for green and 0x00
  // gives 0 for blue in the VRML diffuse colour.
  orange.MaterialColor = 0x0080FF;
  // Point 2 is the bad one. VRML drops its vertex, so points 3 and 4 become vertices 2 and 3. Only
  // the left cell, points 0, 1, 4, 3, keeps a face, written 0, 1, 3, 2. UBM writes one line per
  // row in micrometres, so 0.5 mm becomes 500.
  const TextCase cases[] = {
      {"text, every block and column", ExportFormat::Text, AllColumns(),
       "Name:\t\tDisc's top\r\nTime:\t\t12:00:00\r\nDate:\t\t15.03.2023\r\nCreated by:\t\tScanner\r\n"
       "Last modified by:\t\tViewer\r\nApplication:\t\tScanner\r\nLens:\t\tL3\r\nProbe SN:\t\t1234\r\n"
       "X:\t\t10 mm\r\nLength X:\t\t2 mm\r\nY:\t\t20 mm\r\nWidth Y:\t\t1 mm\r\nPoints X:\t\t3\r\n"
       "Points Y:\t\t2\r\nScan mode:\t\tTime\r\nPower:\t\t32\r\nFinePower:\t\t5\r\nFrequency:\t\t240\r\n"
       "X:\tY:\tZ:\tSnr:\tTotal:\t\r\n"
       "0\t0\t0.5\t10\t100\t\r\n1\t0\t-0.25\t20\t200\t\r\n2\t0\t-1E10\t30\t300\t\r\n"
       "0\t1\t1.125\t40\t400\t\r\n1\t1\t0\t50\t500\t\r\n2\t1\t0.0625\t60\t600\t\r\n"},
      {"text, Z with its header", ExportFormat::Text, zOnly,
       "Z:\t\r\n0.5\t\r\n-0.25\t\r\n-1E10\t\r\n1.125\t\r\n0\t\r\n0.0625\t\r\n"},
      {"text, empty bad-value text writes the marker as a number", ExportFormat::Text, emptyBadText,
       "0.5\t\r\n-0.25\t\r\n-1e+10\t\r\n1.125\t\r\n0\t\r\n0.0625\t\r\n"},
      {"import layout", ExportFormat::ImportText, ExportOptions{},
       "Name 'Disc''s top'\r\nLengthX 2\r\nWidthY 1\r\nPointsX 3\r\nPointsY 2\r\n"
       "0.5\r\n-0.25\r\n-1E10\r\n1.125\r\n0\r\n0.0625\r\n"},
      {"UBM, micrometres", ExportFormat::Ubm, ExportOptions{}, "500,-250,-1E10\r\n1125,0,62.5\r\n"},
      {"VRML, no vertex and no face at the bad point", ExportFormat::Vrml, orange,
       "#VRML V1.0 ascii\r\n\r\nSeparator {\r\n\tMaterial {\r\n\t\tambientColor [0.0 0.0 0.0, ]\r\n"
       "\t\tdiffuseColor [1.0000 0.5020 0.0000, ]\r\n\t\tshininess [0, ]\r\n\t\ttransparency [0, ]\r\n\t}\r\n"
       "\tCoordinate3 {\r\n\t\tpoint [\r\n"
       "\t\t0 0 0.5,\r\n\t\t1 0 -0.25,\r\n\t\t0 1 1.125,\r\n\t\t1 1 0,\r\n\t\t2 1 0.0625,\r\n"
       "\t\t]\r\n\t}\r\n\tIndexedFaceSet {\r\n\t\tcoordIndex [\r\n"
       "\t\t0, 1, 3, 2, -1,\r\n"
       "\t\t]\r\n\t}\r\n}"},
  };
  // Each case exports into a fresh folder, and the trace names the case whose bytes differ.
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ExportedBytes(SmallJob(), c.format, c.options), c.expected);
  }
}

TEST(ExportText, NumbersKeepTheirExponentAndDigits) {
  jobfile::TJob job = SmallJob();
  // Six heights fill the 3 x 2 grid: large ones, tiny ones and ones with more digits than a float
  // holds, so 123.456789 comes out as 123.45679.
  job.Z = {35000000.0f, -0.000123456f, 123.456789f, 0.00005f, -98765.4321f, 1.0f};
  ExportOptions options;
  options.InfoFlags = 0;
  options.Columns = kColumnZ;
  // Heights as the float's shortest exact text, the tiny ones too.
  EXPECT_EQ(ExportedBytes(job, ExportFormat::Text, options),
            "3.5e+07\t\r\n-0.000123456\t\r\n123.45679\t\r\n5e-05\t\r\n-98765.43\t\r\n1\t\r\n");
  job.Z = {3.5e7f, -4.25e9f, 0.0f, 0.0f, 0.0f, 0.0f};
  // In micrometres too, every digit the float holds and a whole exponent.
  EXPECT_EQ(ExportedBytes(job, ExportFormat::Ubm, options), "3.5e+10,-4.25e+12,0\r\n0,0,0\r\n");
}

TEST(ExportText, PerPointCoordinatesAreEachPointsOwn) {
  jobfile::TJob job = SmallJob();
  // With kDataX and kDataY set, the X and Y columns come from each point's stored values rather
  // than from grid positions. For example, the fourth point is written as 0.5 1, not 0 1.
  job.DataFlags |= jobfile::kDataX | jobfile::kDataY;
  job.X = {0.0f, 1.0f, 2.0f, 0.5f, 1.5f, 2.5f};
  job.Y = {0.0f, 0.25f, 0.5f, 1.0f, 1.25f, 1.5f};
  ExportOptions options;
  options.InfoFlags = 0;
  options.Columns = kColumnX | kColumnY;
  EXPECT_EQ(ExportedBytes(job, ExportFormat::Text, options),
            "0\t0\t\r\n1\t0.25\t\r\n2\t0.5\t\r\n0.5\t1\t\r\n1.5\t1.25\t\r\n2.5\t1.5\t\r\n");
}

TEST(ExportText, RawWordsWithinTheBounds) {
  jobfile::TJob job = SmallJob();
  // Only raw block A is flagged. Each record starts zeroed, so after the two bytes below are set,
  // word 3 holds the point index and word 4 holds 256.
  job.RawFlags = jobfile::kRawA;
  job.RawA.assign(6, jobfile::RawRecord{});
  for (std::size_t point = 0; point < 6; ++point) {
    job.RawA[point][6] = std::byte(point);           // word 3, low byte
    job.RawA[point][9] = std::byte{1};               // word 4 = 256
  }
  struct Case {
    const char* name;
    RawBounds bounds;
    std::string expected;
  } const cases[] = {
      {"words 3 to 4", {3, 4}, "Raw A (3:4):\r\n0\t256\t\r\n1\t256\t\r\n2\t256\t\r\n3\t256\t\r\n4\t256\t\r\n5\t256\t\r\n"},
      {"first above last gives empty lines", {5, 3}, "Raw A (5:3):\r\n\r\n\r\n\r\n\r\n\r\n\r\n"},
  };
  // The header names the block and its bounds as given. Bounds 5 to 3 select no word, which leaves
  // one empty line per point.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExportOptions options;
    options.InfoFlags = 0;
    options.Columns = kColumnRawA;
    options.Raw = c.bounds;
    EXPECT_EQ(ExportedBytes(job, ExportFormat::Text, options), c.expected);
  }
}

}  // namespace
}  // namespace viewer_output
