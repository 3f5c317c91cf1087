#pragma once

#include <string>

#include "export_stream.h"
#include "jobfile/job.h"
#include "viewer_output/export.h"

namespace viewer_output::detail {

// The tab-separated export text (format Text, and what the spreadsheet
// program is given): the chosen information blocks, a header line, one line
// per point with the chosen columns, then the chosen raw words. Lines end
// with CR LF.
void WriteExportText(const jobfile::TJob& job, const ExportOptions& options, ExportStream& out);

// The layout the import reads back: five keyword lines, then one height in
// millimetres per line, each written with the fewest digits that read back
// as the same float.
void WriteImportText(const jobfile::TJob& job, float holderLengthX, const std::string& badText, ExportStream& out);

// One text line of heights in micrometres per grid line, comma-separated.
void WriteUbmText(const jobfile::TJob& job, const std::string& badText, ExportStream& out);

}  // namespace viewer_output::detail
