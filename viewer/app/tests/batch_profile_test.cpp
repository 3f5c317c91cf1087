// The viewer's batch profile through the program itself: the profile file
// and the text it writes, exit codes and messages, nothing written on a
// refusal.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "jobfile/job_io.h"
#include "viewer/profile_file.h"

namespace {

// 5 x 4 points 0.1 mm apart, heights 0.25 mm per column and 0.5 mm per
// line; the point in column 1 of line 1 is bad.
QString WriteJob(const QString& path, float zFactor = 1) {
  jobfile::TJob job = jobfile::MakeJob(std::chrono::system_clock::time_point{});
  job.ScanTableKind = jobfile::kKindTwoAxes;
  job.ScanMode = jobfile::kScanModeTime;
  job.LengthX = 0.4f;
  job.WidthY = 0.3f;
  job.SetPointsX(5);
  job.SetPointsY(4);
  job.UpdateStepX();
  job.UpdateStepY();
  job.DataFlags = jobfile::kDataZ;
  job.ZFactor = zFactor;
  for (int line = 0; line < 4; ++line) {
    for (int column = 0; column < 5; ++column) {
      job.Z.push_back(line == 1 && column == 1 ? jobfile::kBadZ : 0.25f * static_cast<float>(column + 2 * line));
    }
  }
  EXPECT_TRUE(jobfile::SaveToFile(job, QFile::encodeName(path).toStdString()).ok());
  return path;
}

struct ProgramRun {
  int exitCode = -1;
  std::string errors;
};

ProgramRun RunViewer(const QStringList& arguments) {
  QProcess viewer;
  viewer.start(QStringLiteral(VIEWER_PROGRAM), arguments);
  EXPECT_TRUE(viewer.waitForFinished(60000));
  return {viewer.exitStatus() == QProcess::NormalExit ? viewer.exitCode() : -1,
          viewer.readAllStandardError().toStdString()};
}

std::vector<std::string> Lines(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  std::vector<std::string> lines;
  for (const QByteArray& line : file.readAll().split('\n')) lines.push_back(line.toStdString());
  return lines;
}

class BatchProfile : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    job_ = WriteJob(Path("area.job"));
  }
  QString Path(const QString& name) const { return folder_.filePath(name); }

  QTemporaryDir folder_;
  QString job_;
};

TEST_F(BatchProfile, ProfilesAsText) {
  struct Case {
    const char* line;
    std::vector<std::string> text;
  };
  const Case cases[] = {
      // Line 1 (Y 0.1 mm, the nearest to 0.12), its bad point an empty height.
      {"x:0.12", {"X mm,Y mm,Z mm", "0,0.1,0.5", "0.1,0.1,", "0.2,0.1,1", "0.3,0.1,1.25", "0.4,0.1,1.5", ""}},
      // Upright through column 2: from the last line down, L the distance.
      {"0.2,0.1@90", {"L mm,Z mm", "0,2", "0.1,1.5", "0.2,1", "0.3,0.5", ""}},
  };
  const QString out = Path("line.csv");
  {
    QFile old(out);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(100000, 'x'));
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const ProgramRun run = RunViewer({"--batch", job_, "--profile", c.line, "--out", out});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(Lines(out), c.text);
  }
}

// From (0, 0) to (0.4, 0.2): a sample on every column, half a line further
// each; the one between the bad point and the good one below it is bad, or
// takes the good one's height with --bad-sample both.
TEST_F(BatchProfile, ADiagonalAsAProfileFile) {
  struct Case {
    const char* badSample;
    std::vector<double> z;
  };
  const Case cases[] = {
      {"any", {0, -1e10, 1, 1.5, 2}},
      {"both", {0, 0.25, 1, 1.5, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.badSample);
    const QString out = Path("diagonal.prf");
    const ProgramRun run = RunViewer(
        {"--batch", job_, "--profile", "0,0:0.4,0.2", "--bad-sample", c.badSample, "--out", out});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const viewer::TProfileRead read = viewer::LoadProfile(QFile::encodeName(out).toStdString(), viewer::kFree);
    ASSERT_TRUE(read.Profile) << read.Error->Describe();
    const viewer::TZHolder& p = read.Profile->Holder();
    ASSERT_EQ(p.Points, 5);
    const double distance = std::hypot(0.4, 0.2);
    for (std::size_t i = 0; i < 5; ++i) {
      EXPECT_NEAR(p.X()[i], distance * static_cast<double>(i) / 4, 1e-6) << i;
      EXPECT_NEAR(p.Z()[i], c.z[i], 1e-6) << i;
    }
    EXPECT_EQ(p.X().back(), static_cast<float>(distance));
  }
}

// The viewer scales a job's heights by its Z factor when it opens it: a
// profile saved as a job and cut again gives the same heights, not heights
// scaled twice.
TEST_F(BatchProfile, AProfileSavedAsAJobKeepsItsHeights) {
  const QString scaled = WriteJob(Path("scaled.job"), 2);
  const QString line = Path("line.job");
  const ProgramRun saved = RunViewer({"--batch", scaled, "--profile", "x:0.3", "--out", line});
  ASSERT_EQ(saved.exitCode, 0) << saved.errors;
  const jobfile::Result<jobfile::TJob> job = jobfile::LoadJobFile(QFile::encodeName(line).toStdString());
  ASSERT_TRUE(job) << job.error().Describe();
  EXPECT_EQ(job->ScanTableKind, jobfile::kKindOneAxis);
  EXPECT_EQ(job->PointsX, 5);
  EXPECT_EQ(job->PointsY, 1);
  EXPECT_EQ(job->ZFactor, 2.0f);
  EXPECT_EQ(job->Z, (std::vector<float>{1.5f, 1.75f, 2, 2.25f, 2.5f}));  // line 3 as stored

  const QString again = Path("again.csv");
  const ProgramRun cut = RunViewer({"--batch", line, "--profile", "x:0", "--out", again});
  ASSERT_EQ(cut.exitCode, 0) << cut.errors;
  EXPECT_EQ(Lines(again), (std::vector<std::string>{"X mm,Y mm,Z mm", "0,0,3", "0.1,0,3.5", "0.2,0,4", "0.3,0,4.5",
                                                    "0.4,0,5", ""}));
}

TEST_F(BatchProfile, RefusalsNameTheArgumentAndWriteNothing) {
  struct Case {
    const char* name;
    QStringList arguments;
    int exitCode;
    const char* words;
  };
  const QString out = Path("out.csv");
  const Case cases[] = {
      {"line", {"--profile", "z:1", "--out", out}, 2, "--profile \"z:1\" must be x:Y_MM"},
      {"angle", {"--profile", "0,0@361", "--out", out}, 2, "--profile \"0,0@361\""},
      {"half a point", {"--profile", "0,0:0.4", "--out", out}, 2, "--profile \"0,0:0.4\""},
      {"out", {"--profile", "x:0", "--out", Path("out.txt")}, 2, "--out \"" },
      {"no out", {"--profile", "x:0"}, 2, "--profile needs --out"},
      {"no profile", {"--out", out}, 2, "need --profile LINE"},
      {"interpolation name", {"--profile", "0,0:0.4,0.2", "--interpolation", "z", "--out", out}, 2,
       "--interpolation \"z\" must be one of: auto, x, y"},
      {"interpolation along X", {"--profile", "x:0", "--interpolation", "x", "--out", out}, 2,
       "--interpolation applies only to a profile between two points"},
      {"render too", {"--profile", "x:0", "--out", out, "--render", Path("p.png")}, 2, "separate runs"},
      {"outside", {"--profile", "y:0.5", "--out", out}, 1, "X 0.5 mm lies outside the map"},
      {"one line", {"--profile", "0,0:0.4,0", "--interpolation", "x", "--out", out}, 1,
       "points A and B lie on one line"},
      {"folder missing", {"--profile", "x:0", "--out", Path("none/out.csv")}, 3, "none/out.csv"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProgramRun run = RunViewer(QStringList{"--batch", job_} + c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.errors;
    EXPECT_NE(run.errors.find(c.words), std::string::npos) << run.errors;
    EXPECT_FALSE(QFile::exists(out));
    EXPECT_FALSE(QFile::exists(Path("out.txt")));
  }
  const ProgramRun missing = RunViewer({"--batch", Path("none.job"), "--profile", "x:0", "--out", out});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.errors.find("was not opened"), std::string::npos) << missing.errors;
}

}  // namespace
