// The ISO roughness parameters in the batch roughness fit: the cut-off
// chosen with --cutoff, the fallback on a short range, and the refusals.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <chrono>
#include <cmath>
#include <numbers>

#include "batch_run.h"
#include "jobfile/job_io.h"

namespace viewer_app::test {
namespace {

// Wave height in mm; the expected parameters and their tolerances below all scale with it.
constexpr double kAmplitude = 0.001;  // mm

// One line of 2001 points 0.001 mm apart: a cosine of 0.05 mm waves on a
// slope: its standard values are known in closed form.
QString WriteWavyJob(const QString& path) {
  jobfile::TJob job = jobfile::MakeJob(std::chrono::system_clock::time_point{});
  job.ScanTableKind = jobfile::kKindOneAxis;
  job.ScanMode = jobfile::kScanModeTime;
  job.LengthX = 2.0f;
  job.SetPointsX(2001);
  job.SetPointsY(1);
  job.UpdateStepX();
  job.UpdateStepY();
  job.DataFlags = jobfile::kDataZ;
  for (int i = 0; i <= 2000; ++i) {
    const double x = 0.001 * i;
    // A 0.01 slope plus the cosine: the 0.05 mm wavelength passes a Gaussian mean line at
    // 2^-(lc/0.05)^2 of its amplitude, 2^-25 already at 0.25 mm, so the mean line keeps just the
    // slope and the roughness is the bare cosine.
    job.Z.push_back(static_cast<float>(0.2 + 0.01 * x + kAmplitude * std::cos(2 * std::numbers::pi * x / 0.05)));
  }
  EXPECT_TRUE(jobfile::SaveToFile(job, QFile::encodeName(path).toStdString()).ok());
  return path;
}

class BatchRoughness : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    job_ = WriteWavyJob(folder_.filePath(QStringLiteral("wavy.job")));
  }
  // Runs the roughness fit with the extra arguments and returns the "iso" object of its JSON
  // output; unparsable output gives an empty object, so each later check fails as well.
  QJsonObject Iso(const QStringList& extra) {
    const ProgramRun run = RunViewer(QStringList{"--batch", job_, "--fit", "roughness"} + extra);
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(run.output, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << run.output.toStdString();
    return json.object()["iso"].toObject();
  }

  QTemporaryDir folder_;
  QString job_;
};

TEST_F(BatchRoughness, IsoValuesWithTheChosenCutoff) {
  // Each case gives the arguments after the fit, the cutoff_mm the run should report (null when
  // unfiltered), and whether a note should explain a fallback.
  const struct {
    const char* name;
    QStringList extra;
    QJsonValue cutoff;
    bool noted;
  } cases[] = {
      {"default 0.8 mm", {"0-1999"}, 0.8, false},
      {"0.25 mm", {"0-1999", "--cutoff", "0.25"}, 0.25, false},
      {"unfiltered", {"--cutoff", "none", "0-1999"}, QJsonValue::Null, false},
      {"too short for 0.8 mm", {"0-999"}, QJsonValue::Null, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // In the last case 0-999 spans about 1 mm: half of 0.8 mm dropped at each end leaves about 0.2
    // mm, less than one sampling length, so the run falls back to unfiltered values with a note.
    const QJsonObject iso = Iso(c.extra);
    EXPECT_EQ(iso["cutoff_mm"], c.cutoff);
    EXPECT_EQ(iso.contains("note"), c.noted) << iso["note"].toString().toStdString();
    // For a cosine of amplitude A: Rq = A/√2, Ra = 2A/π, Rz = 2A since every sampling length holds
    // whole waves reaching +A and -A, Rsk 0 and Rku 1.5.
    EXPECT_NEAR(iso["rq_mm"].toDouble(), kAmplitude / std::sqrt(2.0), 3e-3 * kAmplitude);
    EXPECT_NEAR(iso["ra_mm"].toDouble(), 2 * kAmplitude / std::numbers::pi, 3e-3 * kAmplitude);
    EXPECT_NEAR(iso["rz_mm"].toDouble(), 2 * kAmplitude, 3e-3 * kAmplitude);
    EXPECT_NEAR(iso["rsk"].toDouble(), 0, 1e-2);
    EXPECT_NEAR(iso["rku"].toDouble(), 1.5, 1e-2);
    for (const char* key : {"rp_mm", "rv_mm", "rt_mm", "points", "sampling_lengths"}) {
      EXPECT_TRUE(iso[key].isDouble()) << key;
    }
  }
}

TEST_F(BatchRoughness, RefusesACutoffItDoesNotOffer) {
  const struct {
    const char* name;
    QStringList arguments;
    const char* message;
  } cases[] = {
      {"0.5 mm", {"--batch", job_, "--fit", "roughness", "0-99", "--cutoff", "0.5"},
       "--cutoff takes 0.08, 0.25, 0.8, 2.5 or 8 (mm) or none, not \"0.5\""},
      {"on a line", {"--batch", job_, "--fit", "line", "0-99", "--cutoff", "0.8"}, "--cutoff goes with --fit roughness"},
      {"without --fit", {"--batch", job_, "--cutoff", "0.8"}, "--cutoff goes with --fit roughness"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ProgramRun run = RunViewer(c.arguments);
    // A refused command line ends with code 2, the reason on standard error and nothing on
    // standard output.
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.errors.contains(QString::fromUtf8(c.message))) << run.errors.toStdString();
    EXPECT_TRUE(run.output.isEmpty());
  }
}

}  // namespace
}  // namespace viewer_app::test
