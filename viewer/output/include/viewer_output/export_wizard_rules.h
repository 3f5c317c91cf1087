#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "jobfile/job.h"
#include "viewer_output/export.h"

namespace viewer_output {

// What the Export Wizard offers and presets, without its widgets.

// The formats in the wizard's list: all ten for an area job (two-axis
// kinds with more than one line), otherwise the six that need no map
// (the first of them the spreadsheet program).
std::vector<ExportFormat> WizardFormats(const jobfile::TJob& job);
// "&Bitmap file", ... as the list shows them; the summary's name without
// the accelerator.
std::string_view WizardItemText(ExportFormat format);
std::string_view SummaryName(ExportFormat format);

// The option boxes of step 2 for a format: which are ticked and which the
// operator may change, as InfoFlags and ExportColumns bits.
struct WizardPreset {
  std::uint8_t InfoTicked = 0;
  std::uint8_t InfoEnabled = 0;
  std::uint8_t ColumnsTicked = 0;
  std::uint8_t ColumnsEnabled = 0;
  bool MaterialColor = false;  // the colour panel instead of the data boxes
  bool SkipsOptions = false;   // step 1 goes straight to the summary
};
WizardPreset WizardPresetFor(ExportFormat format, const jobfile::TJob& job);

// The read-only summary of step 3, one line per entry, CR LF between them.
std::string WizardSummary(ExportFormat format, const ExportOptions& options);

}  // namespace viewer_output
