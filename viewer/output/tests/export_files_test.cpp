// The binary and archive formats, each read back by a reader that does not
// share the writer's code: xlrd for the worksheet, Python's zip and XML for
// X3P, Gwyddion's thumbnailer for GSF, Qt's image readers for the pictures.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QImage>
#include <cmath>
#include <cstring>
#include <map>

#include "export_test_jobs.h"
#include "jobfile/job_io.h"
#include "viewer_output/export.h"

namespace viewer_output {
namespace {

using test::ReadBytes;
using test::RunPython;
using test::ScratchFolder;
using test::SmallJob;

// Exports small jobs in several formats and checks each result either byte by byte or through a
// reader that does not share the export code. Exported runs Export into a scratch folder and
// returns the file's bytes; At then pulls fixed-width values out at given offsets. The worksheet
// tests walk the record stream to see which columns hold cells, which checks how points are split
// into chunks and when a job is too large. Tests that need a python3 module or
// gwyddion-thumbnailer look for it first and skip if it is missing. The safety cases run each
// failure twice, once over an old target and once with none, and require the folder to be left as
// it was.
std::string Exported(const jobfile::TJob& job, ExportFormat format, const ExportOptions& options = {},
                     const viewer::TPixelBuffer* bitmap = nullptr) {
  const ScratchFolder folder;
  const std::filesystem::path file = folder / "out";
  const std::optional<std::string> failure = Export({job, bitmap, job.LengthX}, file, format, options);
  EXPECT_FALSE(failure) << *failure;
  return ReadBytes(file);
}

template <class T>
T At(const std::string& bytes, std::size_t offset) {
  T value{};
  // Reads past the end give a zero-filled value, so a short file shows up as wrong values rather
  // than as a read beyond the buffer.
  if (offset + sizeof(T) <= bytes.size()) std::memcpy(&value, bytes.data() + offset, sizeof(T));
  return value;
}

TEST(ExportSct, HeaderAndWordsOfTheSmallMap) {
  const std::string bytes = Exported(SmallJob(), ExportFormat::Sct);
  // 88 header bytes, then one 16-bit word per point for the 3 by 2 grid.
  ASSERT_EQ(bytes.size(), 88u + 2u * 6u);
  // Range 3 mm, so heights may go 0.3 mm below zero: the offset lifts the
  // lowest to 0 and the scale is 1000 words per millimetre.
  const float offset = 0.1f * 3.0f;
  EXPECT_EQ(At<float>(bytes, 0), 1.01f);
  EXPECT_EQ(At<std::int32_t>(bytes, 4), 0);
  EXPECT_EQ(At<double>(bytes, 8), 12.0);   // StartX + LengthX
  EXPECT_EQ(At<double>(bytes, 16), 21.0);  // StartY + WidthY
  EXPECT_EQ(At<double>(bytes, 24), static_cast<double>(1.125f + offset));
  EXPECT_EQ(At<double>(bytes, 32), 10.0);
  EXPECT_EQ(At<double>(bytes, 40), 20.0);
  EXPECT_EQ(At<double>(bytes, 48), 0.0);
  EXPECT_EQ(At<double>(bytes, 56), 1.0);  // StepX
  EXPECT_EQ(At<double>(bytes, 64), 1.0);  // StepY
  EXPECT_EQ(At<double>(bytes, 72), 1000.0);
  EXPECT_EQ(At<std::int32_t>(bytes, 80), 2);
  EXPECT_EQ(At<std::int32_t>(bytes, 84), 3);
  // Each word is (height + 0.3) * 1000 for heights in millimetres: 0.5 gives 800, -0.25 gives 50,
  // 1.125 gives 1425, 0 gives 300, and 0.0625 gives 362.5, which rounds to 363. The bad point
  // becomes 0xFFFF.
  const std::uint16_t expected[6] = {800, 50, 0xFFFF, 1425, 300, 363};
  for (std::size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(At<std::uint16_t>(bytes, 88 + 2 * i), expected[i]);
  }
}

// What a reader script prints about `file`; the tests first make sure
// python3 and the script's module are there.
std::string ReadBack(const std::string& script, const std::filesystem::path& file) {
  std::string output;
  // RunPython's exit status must be 0; on failure the captured output goes into the message, so a
  // traceback from the script shows up in the test log.
  EXPECT_EQ(RunPython(script, {file.string()}, output), 0) << output;
  return output;
}

bool ReaderAvailable(const char* module) {
  // The module counts as present when python3 can import it, that is, when the one-line import
  // exits with status 0; its error text is discarded.
  return std::system((test::Python() + " -c 'import " + module + "' 2>/dev/null").c_str()) == 0;
}

TEST(ExportWorksheet, ReadBackByAnIndependentReader) {
  if (!ReaderAvailable("xlrd")) GTEST_SKIP() << "python3 with xlrd (python3-xlrd) is needed to read the worksheet back";
  struct Case {
    const char* name;
    std::uint8_t info;
    std::uint8_t columns;
    std::int32_t frequency;
    std::string expected;
  } const cases[] = {
      {"X and Z under their headings, the bad point as its text", 0, kColumnHeader | kColumnX | kColumnZ, 240,
       "0 0 text X\n0 1 text Z\n1 0 text 0\n1 1 text 0.5\n2 0 text 1\n2 1 text -0.25\n3 0 text 2\n"
       "3 1 text -1E10\n4 0 text 0\n4 1 text 1.125\n5 0 text 1\n5 1 text 0\n6 0 text 2\n6 1 text 0.0625\n"},
      {"settings as labels and whole numbers (one beyond 16 bits), then SNR and total", kInfoSettings,
       kColumnSnr | kColumnTotal, 100000,
       "0 0 text X\n0 1 text 10 mm\n1 0 text Length X\n1 1 text 2 mm\n2 0 text Y\n2 1 text 20 mm\n"
       "3 0 text Width Y\n3 1 text 1 mm\n4 0 text Points X\n4 1 number 3.0\n5 0 text Points Y\n5 1 number 2.0\n"
       "6 0 text Scan mode\n6 1 text Time\n7 0 text Power\n7 1 number 32.0\n8 0 text FinePower\n8 1 number 5.0\n"
       "9 0 text Frequency\n9 1 number 100000.0\n"
       "10 0 text 10\n10 1 text 100\n11 0 text 20\n11 1 text 200\n12 0 text 30\n12 1 text 300\n"
       "13 0 text 40\n13 1 text 400\n14 0 text 50\n14 1 text 500\n15 0 text 60\n15 1 text 600\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExportOptions options;
    options.InfoFlags = c.info;
    options.Columns = c.columns;
    jobfile::TJob job = SmallJob();
    job.Frequency = c.frequency;
    const ScratchFolder folder;
    // The third member is 2 in this test and in most of the others below, while Exported passes
    // the job's LengthX.
    ASSERT_FALSE(Export({job, nullptr, 2}, folder / "sheet.xls", ExportFormat::Worksheet, options));
    EXPECT_EQ(ReadBack("read_worksheet.py", folder / "sheet.xls"), c.expected);
  }
}

// Columns holding cells, with the first row of each, from the records.
std::map<int, int> UsedColumns(const std::string& bytes) {
  std::map<int, int> first;
  // Each record is a 16-bit type, a 16-bit length and then length bytes; the loop steps over whole
  // records and stops when fewer than 4 bytes remain for a header.
  for (std::size_t at = 0; at + 4 <= bytes.size();) {
    const auto type = At<std::uint16_t>(bytes, at);
    const auto length = At<std::uint16_t>(bytes, at + 2);
    // Records of type 4 or 2 are taken as cells, with the row at bytes 4..5 and the column at
    // 6..7; the lowest row seen in each column is kept.
    if (type == 4 || type == 2) {
      const int row = At<std::uint16_t>(bytes, at + 4);
      const int column = At<std::uint16_t>(bytes, at + 6);
      if (!first.contains(column) || first[column] > row) first[column] = row;
    }
    at += 4u + length;
  }
  return first;
}

jobfile::TJob FlatJob(std::int32_t width, std::int32_t height) {
  jobfile::TJob job = SmallJob();
  job.SetPointsX(width);
  job.SetPointsY(height);
  // Every height is 0.5 and SNR and total are zero, so only the point count matters; all three
  // arrays get job.Points entries to match the new grid.
  job.Z.assign(static_cast<std::size_t>(job.Points), 0.5f);
  job.Snr.assign(job.Z.size(), 0);
  job.Total.assign(job.Z.size(), 0);
  return job;
}

TEST(ExportWorksheet, ChunksOfPointsSideBySideWithAGapBetween) {
  ExportOptions options;
  options.InfoFlags = kInfoProperties;
  options.Columns = kColumnHeader | kColumnX | kColumnZ;
  // 400 by 100 is 40000 points, which with chunks of 15000 splits into 15000, 15000 and 10000.
  // Each chunk takes two columns and leaves one empty, so the data lands in columns 0/1, 3/4 and
  // 6/7, starting at row 8.
  const std::map<int, int> columns = UsedColumns(Exported(FlatJob(400, 100), ExportFormat::Worksheet, options));
  // Columns 0 and 1 carry the properties too, from row 0.
  const std::map<int, int> expected{{0, 0}, {1, 0}, {3, 8}, {4, 8}, {6, 8}, {7, 8}};
  EXPECT_EQ(columns, expected);
}

TEST(ExportWorksheet, TooManyPointsForTheSheetAreRefused) {
  ExportOptions options;
  options.Columns = kColumnX | kColumnZ;
  // 85 chunks of 15000 points fill columns 0..254; one more point needs a 86th.
  const ScratchFolder folder;
  const std::optional<std::string> failure =
      Export({FlatJob(1275001, 1), nullptr, 1}, folder / "big.xls", ExportFormat::Worksheet, options);
  ASSERT_TRUE(failure);
  // The limit is 85 chunks times 15000 points. The message comes back, no file is made, and
  // exactly 1275000 points still export.
  EXPECT_EQ(*failure, "The job has 1275001 points; a worksheet holds at most 1275000 points with these columns.");
  EXPECT_FALSE(std::filesystem::exists(folder / "big.xls"));
  EXPECT_FALSE(Export({FlatJob(1275000, 1), nullptr, 1}, folder / "fits.xls", ExportFormat::Worksheet, options));
}

TEST(ExportX3p, ReadBackWithZipAndXml) {
  if (!ReaderAvailable("zipfile")) GTEST_SKIP() << "python3 is needed to read the X3P file back";
  const ScratchFolder folder;
  ASSERT_FALSE(Export({SmallJob(), nullptr, 2}, folder / "map.x3p", ExportFormat::X3p, {}));
  EXPECT_EQ(ReadBack("read_x3p.py", folder / "map.x3p"),
            "feature SUR\nsize 3 2 1\nCX I 0.001 0.01\nCY I 0.001 0.02\nprobe NonContacting\n"
            "heights 0.0005 -0.00025 nan 0.001125 0 6.25e-05\n");
}

// A job that keeps each point's own X and Y gives them to the archive with
// the heights, on absolute axes, instead of a grid that is not its own.
TEST(ExportX3p, PointsOwnCoordinatesOnAbsoluteAxes) {
  if (!ReaderAvailable("zipfile")) GTEST_SKIP() << "python3 is needed to read the X3P file back";
  struct Case {
    const char* name;
    std::uint8_t stored;
    std::string expected;
  } const cases[] = {
      {"X and Y stored", jobfile::kDataX | jobfile::kDataY,
       "CX A 0.01\nCY A 0.02\n0 0 0.0005\n0.001 0.00025 -0.00025\n0.002 0.0005 nan\n"
       "0.0005 0.001 0.001125\n0.0015 0.00125 0\n0.0025 0.0015 6.25e-05\n"},
      {"X stored", jobfile::kDataX,
       "CX A 0.01\nCY I 0.02\n0 0.0005\n0.001 -0.00025\n0.002 nan\n0.0005 0.001125\n0.0015 0\n0.0025 6.25e-05\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    jobfile::TJob job = SmallJob();
    // DataFlags marks which per-point coordinates exist. Only the axes that are flagged have their
    // arrays filled, and an unflagged Y stays incremental, as the second case expects.
    job.DataFlags |= c.stored;
    if (c.stored & jobfile::kDataX) job.X = {0.0f, 1.0f, 2.0f, 0.5f, 1.5f, 2.5f};
    if (c.stored & jobfile::kDataY) job.Y = {0.0f, 0.25f, 0.5f, 1.0f, 1.25f, 1.5f};
    const ScratchFolder folder;
    ASSERT_FALSE(Export({job, nullptr, 2}, folder / "points.x3p", ExportFormat::X3p, {}));
    EXPECT_EQ(ReadBack("read_x3p_points.py", folder / "points.x3p"), c.expected);
  }
}

TEST(ExportGsf, HeaderPaddingAndHeightsInMetres) {
  const std::string bytes = Exported(SmallJob(), ExportFormat::Gsf);
  const std::string header =
      "Gwyddion Simple Field 1.0\nXRes = 3\nYRes = 2\nXReal = 0.003\nYReal = 0.002\nXOffset = 0.01\n"
      "YOffset = 0.02\nTitle = Disc's top\nXYUnits = m\nZUnits = m\n";
  ASSERT_EQ(bytes.substr(0, header.size()), header);
  // The heights start at the next multiple of 4 strictly past the header, so there is always at
  // least one zero byte: a header of 130 bytes puts the data at 132, and one of 132 puts it at
  // 136.
  const std::size_t data = (header.size() / 4 + 1) * 4;
  EXPECT_EQ(bytes.substr(header.size(), data - header.size()), std::string(data - header.size(), '\0'));
  ASSERT_EQ(bytes.size(), data + 6 * 4);
  const float expected[6] = {0.0005f, -0.00025f, NAN, 0.001125f, 0.0f, 0.0000625f};
  for (std::size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const float value = At<float>(bytes, data + 4 * i);
    // NaN never equals itself, so the bad point is checked with isnan and the rest with a float
    // tolerance.
    if (std::isnan(expected[i])) {
      EXPECT_TRUE(std::isnan(value));
    } else {
      EXPECT_FLOAT_EQ(value, expected[i]);
    }
  }
}

TEST(ExportGsf, GwyddionReadsTheFile) {
  if (std::system("command -v gwyddion-thumbnailer >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "gwyddion-thumbnailer is not installed (the Gwyddion peer installs it)";
  const ScratchFolder folder;
  ASSERT_FALSE(Export({FlatJob(40, 30), nullptr, 1}, folder / "map.gsf", ExportFormat::Gsf, {}));
  // The thumbnail keeps the field's resolution when it is small: Gwyddion
  // read the header, the padding and every height.
  const std::string command = "gwyddion-thumbnailer gnome2 64 '" + (folder / "map.gsf").string() + "' '" +
                              (folder / "thumb.png").string() + "' >/dev/null 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0);
  // A 40 by 30 thumbnail of a 40 by 30 field means Gwyddion parsed the entire field; a truncated
  // or misaligned file would fail or give another size.
  EXPECT_EQ(QImage(QString::fromStdString((folder / "thumb.png").string())).size(), QSize(40, 30));
}

// The archive libzip writes through the export's blocks, headers mended
// after the heights, as a surface program reads it.
TEST(ExportX3p, GwyddionReadsTheFile) {
  if (std::system("command -v gwyddion-thumbnailer >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "gwyddion-thumbnailer is not installed (the Gwyddion peer installs it)";
  const ScratchFolder folder;
  ASSERT_FALSE(Export({FlatJob(40, 30), nullptr, 1}, folder / "map.x3p", ExportFormat::X3p, {}));
  const std::string command = "gwyddion-thumbnailer gnome2 64 '" + (folder / "map.x3p").string() + "' '" +
                              (folder / "thumb.png").string() + "' >/dev/null 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(QImage(QString::fromStdString((folder / "thumb.png").string())).size(), QSize(40, 30));
}

TEST(ExportImages, PicturesOfTheHolderImage) {
  viewer::TPixelBuffer bitmap;
  bitmap.Width = 3;
  bitmap.Height = 2;
  // Every pixel starts opaque and black; only the top-left is set to red and the bottom-right to
  // blue.
  bitmap.Pixels.assign(6, viewer::kOpaque);
  bitmap.Pixels[0] |= viewer::RgbPixel(255, 0, 0);
  bitmap.Pixels[5] |= viewer::RgbPixel(0, 0, 255);
  const ScratchFolder folder;
  ASSERT_FALSE(Export({SmallJob(), &bitmap, 2}, folder / "map.bmp", ExportFormat::Bitmap, {}));
  ASSERT_FALSE(Export({SmallJob(), &bitmap, 2}, folder / "map.jpg", ExportFormat::Jpeg, {}));
  const QImage bmp(QString::fromStdString((folder / "map.bmp").string()), "BMP");
  ASSERT_EQ(bmp.size(), QSize(3, 2));
  // The mask drops the alpha byte so only RGB is compared. The JPEG is checked for size alone,
  // since lossy compression changes colours.
  EXPECT_EQ(bmp.pixel(0, 0) & 0xFFFFFFu, 0xFF0000u);
  EXPECT_EQ(bmp.pixel(2, 1) & 0xFFFFFFu, 0x0000FFu);
  EXPECT_EQ(bmp.pixel(1, 0) & 0xFFFFFFu, 0u);
  EXPECT_EQ(QImage(QString::fromStdString((folder / "map.jpg").string()), "JPEG").size(), QSize(3, 2));
  // Without a bitmap the picture export has nothing to write, so Export must return a failure.
  EXPECT_TRUE(Export({SmallJob(), nullptr, 2}, folder / "none.bmp", ExportFormat::Bitmap, {}));
}

TEST(ExportJobFile, TheJobReadsBack) {
  const ScratchFolder folder;
  ASSERT_FALSE(Export({SmallJob(), nullptr, 2}, folder / "copy.job", ExportFormat::JobFile, {}));
  const jobfile::Result<jobfile::TJob> loaded = jobfile::LoadJobFile(folder / "copy.job");
  ASSERT_TRUE(loaded) << loaded.error().Describe();
  // Heights and name are compared against a fresh SmallJob, because the loaded copy must match
  // what was exported.
  EXPECT_EQ(loaded->Z, SmallJob().Z);
  EXPECT_EQ(loaded->Name, SmallJob().Name);
}

// What an export does to the target when it cannot be made or written.
TEST(ExportSafety, AFailedExportLeavesTheOldFileAndNoNewOne) {
  jobfile::TJob steep = SmallJob();
  steep.DistanceMax = 1000;
  steep.Z[0] = 900;  // 900 mm of range needs more than 65534 hundredths
  ExportOptions fullDisk;
  fullDisk.DiskSpace = [](const std::filesystem::path&) {
    // Reporting 10 free bytes on /data forces the space check to fail before anything is written.
    return std::optional<jobfile::DiskSpace>(jobfile::DiskSpace{10, "/data"});
  };
  struct Case {
    const char* name;
    jobfile::TJob job;
    ExportFormat format;
    ExportOptions options;
    bool readOnlyFolder;
    std::string message;
  } const cases[] = {
      {"height range too large for the grid", steep, ExportFormat::Sct, {}, false,
       "Error: Resolution of scan is not supported in PointMaster."},
      {"full disk", SmallJob(), ExportFormat::Text, fullDisk, false,
       "There is not enough disk space available on drive /data."},
      {"full disk, job file", SmallJob(), ExportFormat::JobFile, fullDisk, false,
       "There is not enough disk space available on drive /data."},
      {"spreadsheet without a desktop", SmallJob(), ExportFormat::ExcelDesktop, {}, false,
       "Export to Excel opens the desktop's spreadsheet program and is not available without a desktop; "
       "export an Excel worksheet file instead."},
      {"folder not writable", SmallJob(), ExportFormat::Vrml, {}, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const bool oldFile : {true, false}) {
      SCOPED_TRACE(oldFile ? "over an old file" : "no old file");
      const ScratchFolder folder;
      const std::filesystem::path target = folder / "target";
      if (oldFile) test::WriteBytes(target, "old content\r\n");
      if (c.readOnlyFolder) {
        std::filesystem::permissions(folder.Path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        // A superuser writes anyway; the case then says nothing.
        if (::access(folder.Path().c_str(), W_OK) == 0) continue;
      }
      const std::optional<std::string> failure = Export({c.job, nullptr, 2}, target, c.format, c.options);
      ASSERT_TRUE(failure);
      // An empty message means the text comes from the system and is not compared; only the
      // failure itself is required.
      if (!c.message.empty()) {
        EXPECT_EQ(*failure, c.message);
      }
      if (oldFile) {
        EXPECT_EQ(ReadBytes(target), "old content\r\n");
      } else {
        EXPECT_FALSE(std::filesystem::exists(target));
      }
      // Write permission is restored before the listing, so the folder can be read and removed. A
      // count of 1 or 0 shows that no temporary or partial file was left behind.
      std::filesystem::permissions(folder.Path(), std::filesystem::perms::owner_all);
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), oldFile ? 1 : 0);
    }
  }
  // Even a superuser cannot write below a plain file.
  const ScratchFolder folder;
  test::WriteBytes(folder / "plain", "old content\r\n");
  const std::optional<std::string> failure =
      Export({SmallJob(), nullptr, 2}, folder / "plain" / "map.wrl", ExportFormat::Vrml, {});
  ASSERT_TRUE(failure);
  EXPECT_NE(failure->find("map.wrl"), std::string::npos) << *failure;
  EXPECT_EQ(ReadBytes(folder / "plain"), "old content\r\n");
}

}  // namespace
}  // namespace viewer_output
