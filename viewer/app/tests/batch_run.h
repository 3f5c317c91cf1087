#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace viewer_app::test {

// A job of pointsX x pointsY points 0.1 mm apart, heights rising along both
// axes; one line makes a profile job.
QString WriteGridJob(const QString& path, int pointsX, int pointsY);

struct ProgramRun {
  int exitCode = -1;
  QString errors;
  QByteArray output;
};

// Runs the viewer program with the arguments and waits for it.
ProgramRun RunViewer(const QStringList& arguments);

QByteArray ReadAll(const QString& path);

}  // namespace viewer_app::test
