#pragma once

#include <filesystem>

#include "jobfile/job.h"
#include "jobfile/result.h"

namespace viewer {

// The viewer shows and works on heights multiplied by the job's Z factor
// (TZHolder::AttachJob does it in the job's own array), while a file keeps
// its heights unscaled beside the factor. Every job file the viewer writes
// goes through here, so that the factor is applied once per load and never
// again by a save.

// The file's height for a shown height: the value that the next load turns
// into exactly `shown` again whenever there is one (so save and load cycles
// keep every shown height, and from the first save on every byte); bad
// points stay bad.
float FileScaleHeight(float shown, float zFactor);

// Saves `job`, whose Z array holds shown heights, with its heights in the
// file's scale and its Z factor unchanged; the job's array is the same
// afterwards. Refuses, writing nothing, a job with a Z factor of 0: its
// shown heights are all 0 and the file's cannot be found again.
jobfile::Status SaveShownJob(jobfile::TJob& job, const std::filesystem::path& path);

}  // namespace viewer
