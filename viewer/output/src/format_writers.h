#pragma once

#include <string>

#include "export_stream.h"
#include "jobfile/job.h"
#include "viewer_output/export.h"

namespace viewer_output::detail {

// Each format's whole file in memory, or written straight to its stream. They throw ExportError with the
// operator's message when the job cannot be written in that format.

std::string BuildWorksheet(const jobfile::TJob& job, const ExportOptions& options);
std::string BuildSct(const jobfile::TJob& job);
std::string BuildVrml(const jobfile::TJob& job, std::uint32_t materialColor);
// Written as they are made, for the formats that grow with the map.
void WriteX3p(const jobfile::TJob& job, ExportStream& out);
void WriteGsf(const jobfile::TJob& job, ExportStream& out);
// BMP or JPEG of the holder's colour image ("bmp", "jpeg").
std::string BuildImage(const viewer::TPixelBuffer* bitmap, const char* format);

}  // namespace viewer_output::detail
