#pragma once

#include <string>

#include "jobfile/job.h"
#include "viewer_output/export.h"

namespace viewer_output::detail {

// Each format's whole file in memory. They throw ExportError with the
// operator's message when the job cannot be written in that format.

std::string BuildWorksheet(const jobfile::TJob& job, const ExportOptions& options);
std::string BuildSct(const jobfile::TJob& job);
std::string BuildVrml(const jobfile::TJob& job, std::uint32_t materialColor);
std::string BuildX3p(const jobfile::TJob& job);
std::string BuildGsf(const jobfile::TJob& job);
// BMP or JPEG of the holder's colour image ("bmp", "jpeg").
std::string BuildImage(const viewer::TPixelBuffer* bitmap, const char* format);

}  // namespace viewer_output::detail
