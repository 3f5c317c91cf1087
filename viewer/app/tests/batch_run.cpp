/*
 * Writes small grid jobs, runs the viewer program as a separate process collecting its exit code,
 * standard error and standard output, and reads written files back for the batch tests.
 */
#include "batch_run.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <algorithm>
#include <chrono>

#include "jobfile/job_io.h"

namespace viewer_app::test {

QString WriteGridJob(const QString& path, int pointsX, int pointsY) {
  jobfile::TJob job = jobfile::MakeJob(std::chrono::system_clock::time_point{});
  job.Name = "Batch";
  job.ScanTableKind = pointsY == 1 ? jobfile::kKindOneAxis : jobfile::kKindTwoAxes;
  job.ScanMode = jobfile::kScanModeTime;
  job.LengthX = 0.1f * static_cast<float>(pointsX - 1);
  job.WidthY = 0.1f * static_cast<float>(std::max(0, pointsY - 1));
  job.SetPointsX(pointsX);
  job.SetPointsY(pointsY);
  job.UpdateStepX();
  job.UpdateStepY();
  job.DataFlags = jobfile::kDataZ;
  for (int line = 0; line < pointsY; ++line) {
    for (int column = 0; column < pointsX; ++column) job.Z.push_back(0.01f * static_cast<float>(column + 2 * line));
  }
  EXPECT_TRUE(jobfile::SaveToFile(job, QFile::encodeName(path).toStdString()).ok());
  return path;
}

ProgramRun RunViewer(const QStringList& arguments) {
  QProcess viewer;
  viewer.start(QStringLiteral(VIEWER_PROGRAM), arguments);
  EXPECT_TRUE(viewer.waitForFinished(60000));
  // A crashed program reports -1, so a test expecting 0 or 2 fails; standard output stays raw
  // bytes for JSON parsing.
  return {viewer.exitStatus() == QProcess::NormalExit ? viewer.exitCode() : -1,
          QString::fromLocal8Bit(viewer.readAllStandardError()), viewer.readAllStandardOutput()};
}

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  // An unreadable file gives an empty array.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace viewer_app::test
