/*
 * Picks the analysis mode for a job: None without Z data or points, Profile for time-series,
 * one-axis or single-row scans, Area otherwise.
 */
#include "viewer_ui/analysis_mode.h"

namespace viewer_ui {

AnalysisMode AnalysisModeOf(const jobfile::TJob& job) {
  if ((job.DataFlags & jobfile::kDataZ) == 0 || job.Points <= 0) return AnalysisMode::None;
  if (job.ScanTableKind == jobfile::kKindTimeSeries || job.ScanTableKind == jobfile::kKindOneAxis) {
    return AnalysisMode::Profile;
  }
  return job.PointsY == 1 ? AnalysisMode::Profile : AnalysisMode::Area;
}

}  // namespace viewer_ui
