#pragma once

// Reading the point and line blocks into the job's arrays.

#include "byte_source.h"
#include "jobfile/job.h"
#include "jobfile/job_io.h"
#include "jobfile/result.h"
#include "validation.h"

namespace jobfile::detail {

// Reads every block of `plan` (already checked against the source's size)
// into `job`, in file order, stepping `progress` after each block position.
// Heights: for version 109 and older every value below -0.9999 meant a bad
// point; NaN and infinity always become bad points. X and Y must be finite.
// For a time series with an X block, LengthX becomes the last X value.
Status ReadBlocks(ByteSource& source, const BlockPlan& plan, const ProgressStep& progress,
                  TJob& job);

}  // namespace jobfile::detail
