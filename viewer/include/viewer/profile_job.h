#pragma once

#include <filesystem>

#include "jobfile/job.h"
#include "jobfile/result.h"
#include "viewer/profile.h"

namespace viewer {

// The profile as a job of one line along X (kind 2), with the settings of
// the job it was taken from: its name, times, authors, probe and scan
// settings, lens range and Z factor; the application and description say
// it was exported from that job's file. The X block holds the abscissae,
// the Y block the coordinate across the profile. The heights are stored in
// the file's own scale: the job's Z factor, applied once when the job is
// opened, is taken out of them again (a Z factor of 0 or no number cannot
// be taken out: the heights are then stored as they are, with factor 1).
jobfile::TJob MakeProfileJob(const TProfile& profile, const jobfile::TJob& source);

// MakeProfileJob written to `path` through the job file's safe save.
jobfile::Status SaveProfileAsJob(const TProfile& profile, const jobfile::TJob& source,
                                 const std::filesystem::path& path);

}  // namespace viewer
