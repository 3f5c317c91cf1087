// The viewer's batch fit through the program itself: the JSON it prints,
// exit codes and messages.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <chrono>
#include <cmath>
#include <string>

#include "batch_run.h"
#include "jobfile/job_io.h"

namespace viewer_app::test {
namespace {

// One line of 201 points 0.01 mm apart: a line rising 0.05 per mm over the
// first 100 points (point 50 bad), then the lower half of a circle about
// (1.5, 1.0) of radius 0.5 mm. The job's radius factor is 1.25.
QString WriteShapesJob(const QString& path) {
  jobfile::TJob job = jobfile::MakeJob(std::chrono::system_clock::time_point{});
  job.ScanTableKind = jobfile::kKindOneAxis;
  job.ScanMode = jobfile::kScanModeTime;
  job.LengthX = 2.0f;
  // Points are set before the steps are updated, so that 2.0 mm over 201 points gives 200 steps of
  // 0.01 mm, matching x = 0.01 * i below.
  job.SetPointsX(201);
  job.SetPointsY(1);
  job.UpdateStepX();
  job.UpdateStepY();
  job.DataFlags = jobfile::kDataZ;
  job.RadiusFactor = 1.25f;
  for (int i = 0; i <= 200; ++i) {
    const double x = 0.01 * i;
    double z = 0.1 + 0.05 * x;
    // From i = 100 on, the height follows the circle. At i = 100, x = 1.0 and (x - 1.5)^2 = 0.25,
    // so z = 1.0 at the circle's edge; at i = 150, z = 0.5, its lowest point. std::max keeps
    // rounding near the edge from taking the root of a negative number.
    if (i >= 100) z = 1.0 - std::sqrt(std::max(0.0, 0.25 - (x - 1.5) * (x - 1.5)));
    job.Z.push_back(i == 50 ? jobfile::kBadZ : static_cast<float>(z));
  }
  EXPECT_TRUE(jobfile::SaveToFile(job, QFile::encodeName(path).toStdString()).ok());
  return path;
}

class BatchFit : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    shapes_ = WriteShapesJob(folder_.filePath(QStringLiteral("shapes.job")));
  }
  // Every call expects a clean exit and JSON on standard output; the returned object is what the
  // tests read their keys from.
  QJsonObject Fit(const QStringList& arguments) {
    const ProgramRun run = RunViewer(arguments);
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(run.output, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << run.output.toStdString();
    return json.object();
  }

  QTemporaryDir folder_;
  QString shapes_;
};

TEST_F(BatchFit, PrintsTheShapeOverTheRange) {
  const QJsonObject line = Fit({"--batch", shapes_, "--fit", "line", "0-99"});
  EXPECT_EQ(line["kind"].toString(), "line");
  // The range 0-99 holds 100 points. Point 50 is bad, so 99 are fitted and 1 is skipped, and the
  // fit recovers z = 0.1 + 0.05x.
  EXPECT_EQ(line["points"].toInt(), 99);
  EXPECT_EQ(line["skipped"].toInt(), 1);
  EXPECT_NEAR(line["slope"].toDouble(), 0.05, 1e-6);
  EXPECT_NEAR(line["offset_mm"].toDouble(), 0.1, 1e-6);
  EXPECT_NEAR(line["angle_deg"].toDouble(), std::atan(0.05) * 180 / M_PI, 1e-4);
  EXPECT_LT(line["s_mm"].toDouble(), 1e-6);

  const QJsonObject circle = Fit({"--batch", shapes_, "--fit", "circle", "110-190"});
  EXPECT_EQ(circle["kind"].toString(), "circle");
  // The range 110-190 holds 81 points, all of them on the circle.
  EXPECT_EQ(circle["points"].toInt(), 81);
  EXPECT_NEAR(circle["centre_x_mm"].toDouble(), 1.5, 1e-5);
  EXPECT_NEAR(circle["centre_z_mm"].toDouble(), 1.0, 1e-5);
  EXPECT_NEAR(circle["radius_mm"].toDouble(), 0.5, 1e-5);
  // The corrected radius is the radius times the job's radius factor: 0.5 * 1.25 = 0.625.
  EXPECT_NEAR(circle["corrected_radius_mm"].toDouble(), 0.625, 2e-5);
  EXPECT_EQ(circle["side"].toInt(), 1);

  const QJsonObject roughness = Fit({"--batch", shapes_, "--fit", "roughness", "0-99"});
  EXPECT_EQ(roughness["kind"].toString(), "roughness");
  // Over the straight first stretch, bad point included, each roughness value must still come out
  // as a number and be nearly zero.
  for (const char* key : {"ra_mm", "rq_mm", "rz_mm"}) {
    ASSERT_TRUE(roughness[key].isDouble()) << key;
    EXPECT_LT(roughness[key].toDouble(), 1e-6) << key;
  }
}

TEST_F(BatchFit, FitsOnTheProfileCutFromAnArea) {
  const QString area = WriteGridJob(folder_.filePath(QStringLiteral("area.job")), 6, 4);
  // Heights rise 0.01 mm per column, 0.1 mm apart, on every line.
  const QJsonObject line = Fit({"--batch", area, "--profile", "x:0.2", "--fit", "line", "1-5"});
  // On the 6 by 4 grid, x:0.2 cuts one line and 1-5 takes its columns 1 to 5. A rise of 0.01 mm
  // per 0.1 mm step gives the slope 0.1.
  EXPECT_EQ(line["points"].toInt(), 5);
  EXPECT_NEAR(line["slope"].toDouble(), 0.1, 1e-5);
  EXPECT_NEAR(line["offset_mm"].toDouble(), 0.04, 1e-5) << "line 2 starts 0.04 mm up";
}

TEST_F(BatchFit, RefusesWhatCannotBeFitted) {
  const QString area = WriteGridJob(folder_.filePath(QStringLiteral("area.job")), 6, 4);
  const struct {
    const char* name;
    QStringList arguments;
    int exitCode;
    const char* message;
  } cases[] = {
      {"a kind it does not know", {"--batch", shapes_, "--fit", "plane", "0-9"}, 2, "--fit"},
      {"no range", {"--batch", shapes_, "--fit", "line"}, 2, "FIRST-LAST after it"},
      {"one index", {"--batch", shapes_, "--fit", "line", "7"}, 2, "must be FIRST-LAST"},
      {"a range backwards", {"--batch", shapes_, "--fit", "line", "9-3"}, 2, "must be FIRST-LAST"},
      {"a negative index", {"--batch", shapes_, "--fit", "line", "-3-9"}, 2, ""},
      {"two ranges", {"--batch", shapes_, "--fit", "line", "1-3", "5-9"}, 2, "takes one range"},
      {"with --out", {"--batch", area, "--profile", "x:0", "--out", "a.prf", "--fit", "line", "0-3"}, 2,
       "--out is not taken"},
      {"without --batch", {"--fit", "line", "0-3"}, 2, "--fit needs --batch JOB"},
      {"beyond the profile", {"--batch", shapes_, "--fit", "line", "150-201"}, 1,
       "the range 150-201 lies beyond the profile, whose points are 0-200"},
      {"a straight circle", {"--batch", shapes_, "--fit", "circle", "0-40"}, 1,
       "no circle over the points 0-40: The points lie on a straight line: no circle fits them."},
      {"an area without --profile", {"--batch", area, "--fit", "line", "0-3"}, 1, "--profile LINE chooses"},
      {"a cut outside the map", {"--batch", area, "--profile", "x:9", "--fit", "line", "0-3"}, 1,
       "the profile cannot be cut"},
  };
  // The case with an empty message matches any standard error, so it checks only the exit code.
  // The range 150-201 is refused because the 201 points are numbered 0 to 200.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ProgramRun run = RunViewer(c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_TRUE(run.errors.contains(QString::fromUtf8(c.message))) << run.errors.toStdString();
    // A refused fit prints no JSON at all, so standard output stays empty both for usage errors
    // (2) and for fits the data cannot give (1).
    EXPECT_TRUE(run.output.isEmpty()) << run.output.toStdString();
  }
}

}  // namespace
}  // namespace viewer_app::test
