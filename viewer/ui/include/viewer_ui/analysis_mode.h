#pragma once

#include "jobfile/job.h"

namespace viewer_ui {

// How the viewer analyses the job it holds.
enum class AnalysisMode {
  None = 0,     // no job, or a job without heights
  Profile = 1,  // one line: the profile chart ("2D")
  Area = 2,     // a map: top view, thumbnail, histogram ("3D")
};

// Kinds 1 and 2 are lines; kinds 3 and 4 are areas unless they hold a
// single line. Kinds the format does not know are treated as areas, the
// way the job model treats their geometry.
AnalysisMode AnalysisModeOf(const jobfile::TJob& job);

}  // namespace viewer_ui
