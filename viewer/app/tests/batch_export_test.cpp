// The viewer's batch export through the program itself: every format, the
// masks in the file name, usage errors naming their argument, and a failed
// export that leaves the old file as it was.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "batch_run.h"

namespace {

using viewer_app::test::ProgramRun;
using viewer_app::test::ReadAll;
using viewer_app::test::RunViewer;
using viewer_app::test::WriteGridJob;

class BatchExport : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    // Every test here reads a job of 40 by 30 points, and the masked name in
    // EveryFormatUnderTheMaskedName expands to those counts.
    area_ = WriteGridJob(Path("area.job"), 40, 30);
  }
  QString Path(const QString& name) const { return folder_.filePath(name); }

  QTemporaryDir folder_;
  QString area_;
};

TEST_F(BatchExport, EveryFormatUnderTheMaskedName) {
  struct Case {
    const char* format;
    QByteArray start;  // the file's first bytes
  } const cases[] = {
      {"bmp", "BM"},
      {"xls", QByteArray("\x09\x00\x04\x00\x00\x00\x10\x00", 8)},
      {"job", "Job"},
      {"jpeg", "\xFF\xD8\xFF"},
      {"5", QByteArray("\xAE\x47\x81\x3F", 4)},  // float32 1.01
      {"text", "Name:\t\tBatch\r\n"},
      {"import", "Name 'Batch'\r\nLengthX 3.9\r\nWidthY 2.9\r\nPointsX 40\r\nPointsY 30\r\n0\r\n0.01\r\n"},
      {"ubm", "0,10,20,30,"},
      {"vrml", "#VRML V1.0 ascii\r\n"},
      {"x3p", "PK\x03\x04"},
      {"gsf", "Gwyddion Simple Field 1.0\nXRes = 40\nYRes = 30\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    // The name out_%x_%y.dat carries the masks %x and %y, which the program replaces by the point
    // counts. With this job it writes out_40_30.dat, the path read back below.
    const ProgramRun run = RunViewer({"--batch", area_, "--export", c.format, Path("out_%x_%y.dat")});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const QByteArray bytes = ReadAll(Path("out_40_30.dat"));
    // Only the leading bytes are compared, which is enough to tell one format from another without
    // pinning down the whole file.
    EXPECT_TRUE(bytes.startsWith(c.start)) << bytes.left(64).toStdString();
    // Each output is removed inside the loop, so the check after the loop sees only files that a
    // run left over.
    QFile::remove(Path("out_40_30.dat"));
  }
  // A folder holding nothing but the job shows that no export left a second or temporary file
  // beside the one named.
  EXPECT_EQ(QDir(folder_.path()).entryList(QDir::Files), QStringList{"area.job"});
}

TEST_F(BatchExport, OptionsReachTheFile) {
  const ProgramRun run = RunViewer({"--batch", area_, "--export", "text", Path("z.txt"), "--info", "none",
                                    "--columns", "header,z,snr"});
  ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
  // With --info none the file starts at the column header row, and the Z and Snr columns follow,
  // tab separated with CRLF line ends. Only this prefix of the file is compared.
  const QByteArray expected("Z:\tSnr:\t\r\n0\t0\t\r\n0.01\t0\t\r\n0.02\t0\t\r\n");
  EXPECT_EQ(ReadAll(Path("z.txt")).left(expected.size()).toStdString(), expected.toStdString());
}

TEST_F(BatchExport, UsageErrorsAndFailuresLeaveTheOldFile) {
  struct Case {
    const char* name;
    QStringList arguments;  // %AREA and %OUT stand for the paths
    int exitCode;
    QString message;  // part of what stderr says
  } const cases[] = {
      {"unknown format", {"--batch", "%AREA", "--export", "pdf", "%OUT"}, 2, "--export FORMAT \"pdf\" is not a format"},
      {"spreadsheet program", {"--batch", "%AREA", "--export", "1", "%OUT"}, 2, "use --export xls"},
      {"no file", {"--batch", "%AREA", "--export", "text"}, 2, "--export needs FORMAT and OUT"},
      {"two files", {"--batch", "%AREA", "--export", "text", "%OUT", "%OUT"}, 2, "takes one OUT file"},
      {"user string in batch", {"--batch", "%AREA", "--export", "text", "%OUT%s"}, 2, "the mask %s"},
      {"bad column", {"--batch", "%AREA", "--export", "text", "%OUT", "--columns", "z,w"}, 2, "--columns \"z,w\""},
      {"bad info", {"--batch", "%AREA", "--export", "text", "%OUT", "--info", "7"}, 2, "--info \"7\""},
      {"bad raw bounds", {"--batch", "%AREA", "--export", "text", "%OUT", "--raw-bounds", "0:2112"}, 2,
       "--raw-bounds \"0:2112\""},
      {"bad colour", {"--batch", "%AREA", "--export", "vrml", "%OUT", "--material-color", "red"}, 2,
       "--material-color \"red\""},
      {"render and export", {"--batch", "%AREA", "--export", "text", "%OUT", "--render", "%OUT"}, 2,
       "cannot be given together"},
      {"no such job", {"--batch", "%AREA.missing", "--export", "text", "%OUT"}, 1, "area.job.missing"},
      {"no such folder", {"--batch", "%AREA", "--export", "text", "%OUT.d/none/x.txt"}, 3,
       "Error occurred while exporting job."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString out = Path("old.txt");
    const QByteArray before("an older export");
    {
      QFile old(out);
      ASSERT_TRUE(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
      old.write(before);
    }
    QStringList arguments;
    // Each argument is copied, so replace works on the copy and not on the case's list.
    // %AREA.missing becomes a job path that does not exist, and %OUT.d/none/x.txt a file in a
    // folder that does not exist; these give the exit codes 1 and 3.
    for (QString argument : c.arguments) arguments << argument.replace("%AREA", area_).replace("%OUT", out);
    const ProgramRun run = RunViewer(arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains(c.message)) << run.errors.toStdString();
    // Usage errors (2), an unopened job (1) and a failed write (3) must all leave the old bytes
    // unchanged.
    EXPECT_EQ(ReadAll(out), before);
  }
}

}  // namespace
