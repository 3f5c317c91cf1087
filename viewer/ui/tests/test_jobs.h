#pragma once

#include <QString>
#include <functional>

#include "jobfile/job.h"

namespace viewer_ui::testing {

// A small job written to `path`: kind 3, PointsX x PointsY points, 0.1 mm
// steps, heights from `height(column, line)`, SNR = (column + line) % 100,
// total = 1000 + column.
jobfile::TJob MakeGridJob(std::int32_t pointsX, std::int32_t pointsY,
                          const std::function<float(int column, int line)>& height,
                          std::uint8_t units = jobfile::kUnitsMillimetres);
QString WriteJob(jobfile::TJob job, const QString& path);

}  // namespace viewer_ui::testing
