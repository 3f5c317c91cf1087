// The viewer's batch picture through the program itself: options, exit
// codes, messages, and a picture that replaces the old file whole or not
// at all.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include "batch_run.h"

namespace {

using viewer_app::test::ProgramRun;
using viewer_app::test::ReadAll;
using viewer_app::test::RunViewer;
using viewer_app::test::WriteGridJob;

class BatchRender : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    area_ = WriteGridJob(Path("area.job"), 40, 30);
    // Besides the 40 by 30 area, this writes a job of 50 points on one line, so that a profile
    // gets rendered too.
    profile_ = WriteGridJob(Path("profile.job"), 50, 1);
  }
  QString Path(const QString& name) const { return folder_.filePath(name); }

  QTemporaryDir folder_;
  QString area_, profile_;
};

TEST_F(BatchRender, APictureReplacesAnOldFileWhole) {
  const QString out = Path("out.png");
  {
    QFile old(out);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // 3 << 20 is 3,145,728 bytes of 'x', so any part of the old file left beyond the new picture
    // shows up in the checks below.
    old.write(QByteArray(3 << 20, 'x'));  // far longer than the picture
  }
  ::chmod(QFile::encodeName(out).constData(), 0640);
  const ProgramRun run = RunViewer({"--batch", area_, "--render", out});
  ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
  const QByteArray bytes = ReadAll(out);
  EXPECT_TRUE(bytes.startsWith("\x89PNG\r\n\x1a\n"));
  // The file must end with the PNG end chunk; any bytes after it would mean the old file was
  // written over in place without being cut short.
  EXPECT_TRUE(bytes.endsWith(QByteArray("IEND\xae\x42\x60\x82", 8))) << "nothing of the old file after the picture";
  EXPECT_FALSE(bytes.contains("xxxxxxxx"));
  // With no --size, the picture comes out at 1200 by 900 pixels.
  EXPECT_EQ(QImage(out).size(), QSize(1200, 900));
  struct stat status {};
  ASSERT_EQ(::stat(QFile::encodeName(out).constData(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0640u);
  const QStringList left = QDir(folder_.path()).entryList(QDir::Files, QDir::Name);
  // Sorted by name, only the two jobs and the picture remain, so no temporary file was left in the
  // folder.
  EXPECT_EQ(left, (QStringList{"area.job", "out.png", "profile.job"}));
}

TEST_F(BatchRender, OptionsAndFailures) {
  struct Case {
    const char* name;
    QStringList arguments;  // %AREA, %PROFILE and %OUT stand for the paths
    int exitCode;
    QString message;      // part of what stderr says
    QSize size;           // of the written picture; empty = the old file stays
  };
  const Case cases[] = {
      {"size and colour map", {"--batch", "%AREA", "--render", "%OUT", "--size", "640x480", "--colormap", "grey"},
       0, "", {640, 480}},
      {"a profile at the size asked", {"--batch", "%PROFILE", "--render", "%OUT", "--size", "500x300"}, 0, "",
       {500, 300}},
      {"size too small", {"--batch", "%AREA", "--render", "%OUT", "--size", "100x100"}, 2,
       "--size must be WIDTHxHEIGHT in pixels, width 320 to 8000 and height 240 to 8000, not \"100x100\"", {}},
      {"size not a size", {"--batch", "%AREA", "--render", "%OUT", "--size", "big"}, 2, "--size", {}},
      {"unknown colour map", {"--batch", "%AREA", "--render", "%OUT", "--colormap", "rainbow"}, 2,
       "--colormap must be shading, grey or viridis, not \"rainbow\"", {}},
      {"no picture named", {"--batch", "%AREA"}, 2, "--batch needs --render OUT.png", {}},
      {"no such job", {"--batch", "%AREA.missing", "--render", "%OUT"}, 1, "area.job.missing", {}},
      {"no such folder", {"--batch", "%AREA", "--render", "%OUT.d/none/x.png"}, 3, "Could not write to", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString out = Path("old.png");
    const QByteArray before("an older picture");
    {
      QFile old(out);
      ASSERT_TRUE(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
      old.write(before);
    }
    QStringList arguments;
    for (QString argument : c.arguments) {
      // %AREA.missing names a job that does not exist, and %OUT.d/none/x.png names a file in a
      // folder that does not exist.
      arguments << argument.replace("%AREA", area_).replace("%PROFILE", profile_).replace("%OUT", out);
    }
    const ProgramRun run = RunViewer(arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains(c.message)) << run.errors.toStdString();
    // A default QSize is empty, so the cases that give no size are the failures, where the old
    // bytes must stay. The others must yield a picture of the size asked for.
    if (c.size.isEmpty()) {
      EXPECT_EQ(ReadAll(out), before);
    } else {
      const QImage picture(out);
      EXPECT_EQ(picture.size(), c.size);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  // The application object is made before the tests run and lives until main returns.
  QCoreApplication application(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
