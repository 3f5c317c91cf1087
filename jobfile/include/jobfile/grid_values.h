#pragma once

#include <vector>

#include "jobfile/job.h"

namespace jobfile {

// X values of the job: the stored X block (Points values) when the job has
// one, otherwise values derived from the job kind:
//   time series (kind 1):   sample index 0, 1, 2, …          (PointsX values)
//   every other kind:       column * StepX                    (PointsX values)
// Kinds outside 1..4 are treated like the two-axis kinds.
std::vector<float> XValues(const TJob& job);

// Y values of the job: the stored Y block (Points values) when the job has
// one, otherwise:
//   kinds 1 and 2, and any kind with PointsY = 1:  PointsX zeros
//   other kinds:                                   line * StepY (PointsY values,
//                                                  none when PointsY = 0)
std::vector<float> YValues(const TJob& job);

}  // namespace jobfile
