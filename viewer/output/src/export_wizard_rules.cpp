/*
 * Holds the export wizard's rules as plain functions. These decide which formats a job may go to,
 * the menu text and summary name of each format, which options start ticked and enabled, and the
 * summary text shown before the export. kItems is the single table of names. WizardPresetFor makes
 * the per-format choices, and WizardSummary reuses its SkipsOptions to tell when a format's
 * options are fixed.
 */
#include "viewer_output/export_wizard_rules.h"

#include <array>

namespace viewer_output {

namespace {

struct Item {
  ExportFormat Format;
  std::string_view Text;
  std::string_view Summary;
};

// Text carries '&' before the menu's access key; Summary is the same name without it.
constexpr std::array<Item, 12> kItems{{
    {ExportFormat::Bitmap, "&Bitmap file", "Bitmap file"},
    {ExportFormat::ExcelDesktop, "&Excel (OLE)", "Excel (OLE)"},
    {ExportFormat::Worksheet, "Excel (&WorkSheet)", "Excel (WorkSheet)"},
    {ExportFormat::JobFile, "&Job file", "Job file"},
    {ExportFormat::Jpeg, "JPE&G file", "JPEG file"},
    {ExportFormat::Sct, "&SCT file", "SCT file"},
    {ExportFormat::Text, "&Text file", "Text file"},
    {ExportFormat::ImportText, "Text file (&import format)", "Text file (import format)"},
    {ExportFormat::Ubm, "&UBM file", "UBM file"},
    {ExportFormat::Vrml, "&VRML file", "VRML file"},
    {ExportFormat::X3p, "&X3P file", "X3P file"},
    {ExportFormat::Gsf, "&GSF file", "GSF file"},
}};

const Item& ItemOf(ExportFormat format) {
  for (const Item& item : kItems) {
    if (item.Format == format) return item;
  }
  // A format missing from the table falls back to the first item's names.
  return kItems[0];
}

// A job counts as an area only with a two-axis table and more than one line; only then are Bitmap,
// JPEG, SCT, VRML, X3P and GSF offered as well.
bool IsAreaJob(const jobfile::TJob& job) {
  return (job.ScanTableKind == jobfile::kKindTwoAxes || job.ScanTableKind == jobfile::kKindTwoAxesB) &&
         job.PointsY > 1;
}

// The formats whose options the operator chooses: the text and worksheet
// ones fully, the import and UBM layouts show their fixed choice.
bool ChoosesColumns(ExportFormat format) {
  return format == ExportFormat::ExcelDesktop || format == ExportFormat::Worksheet || format == ExportFormat::Text;
}

}  // namespace

std::vector<ExportFormat> WizardFormats(const jobfile::TJob& job) {
  if (IsAreaJob(job)) {
    // Listed in the same order as kItems.
    return {ExportFormat::Bitmap, ExportFormat::ExcelDesktop, ExportFormat::Worksheet, ExportFormat::JobFile,
            ExportFormat::Jpeg,   ExportFormat::Sct,          ExportFormat::Text,      ExportFormat::ImportText,
            ExportFormat::Ubm,    ExportFormat::Vrml,         ExportFormat::X3p,       ExportFormat::Gsf};
  }
  return {ExportFormat::ExcelDesktop, ExportFormat::Worksheet, ExportFormat::JobFile,
          ExportFormat::Text,         ExportFormat::ImportText, ExportFormat::Ubm};
}

std::string_view WizardItemText(ExportFormat format) { return ItemOf(format).Text; }
std::string_view SummaryName(ExportFormat format) { return ItemOf(format).Summary; }

WizardPreset WizardPresetFor(ExportFormat format, const jobfile::TJob& job) {
  WizardPreset preset;
  const bool chooses = ChoosesColumns(format);
  // Import text gets both info groups ticked but not enabled, so they show as a fixed choice.
  if (chooses || format == ExportFormat::ImportText) preset.InfoTicked = kInfoProperties | kInfoSettings;
  if (chooses) {
    preset.InfoEnabled = kInfoProperties | kInfoSettings;
    preset.ColumnsTicked = kColumnHeader | kColumnX | kColumnY | kColumnZ | kColumnSnr;
    preset.ColumnsEnabled = kColumnHeader | kColumnValues;
  }
  // For these two formats Z is the only ticked column, and since no column is enabled, it cannot
  // be changed.
  if (format == ExportFormat::ImportText || format == ExportFormat::Ubm) preset.ColumnsTicked = kColumnZ;
  // Raw columns are offered for the text file only, and only those the job's RawFlags mark; they
  // start ticked.
  if (format == ExportFormat::Text) {
    std::uint8_t raw = 0;
    if (job.RawFlags & jobfile::kRawA) raw |= kColumnRawA;
    if (job.RawFlags & jobfile::kRawB) raw |= kColumnRawB;
    preset.ColumnsTicked |= raw;
    preset.ColumnsEnabled |= raw;
  }
  preset.MaterialColor = format == ExportFormat::Vrml;
  // With the twelve listed formats, this is true exactly for Bitmap, JobFile, JPEG, SCT, X3P and
  // GSF.
  preset.SkipsOptions = !chooses && format != ExportFormat::ImportText && format != ExportFormat::Ubm &&
                        format != ExportFormat::Vrml;
  return preset;
}

std::string WizardSummary(ExportFormat format, const ExportOptions& options) {
  constexpr std::string_view kIndent = "      ";
  std::string text;
  auto line = [&text](std::string_view content) {
    text += content;
    text += "\r\n";
  };
  auto item = [&](std::string_view content) { line(std::string(kIndent) + std::string(content)); };
  line("");
  line("Export to:");
  item(SummaryName(format));
  line("");
  if (format == ExportFormat::Vrml) {
    // Red sits in the low byte: 0x00FF8000 gives Red 0, Green 128 and Blue 255.
    const std::uint32_t color = options.MaterialColor;
    line("Material color:");
    item("Red: " + std::to_string(color & 0xFF) + " Green: " + std::to_string((color >> 8) & 0xFF) +
         " Blue: " + std::to_string((color >> 16) & 0xFF));
    line("");
    line("Z error string:");
    item(options.BadValueText);
    return text;
  }
  line("Export what:");
  // An empty job is enough here, because SkipsOptions depends only on the format.
  if (WizardPresetFor(format, jobfile::TJob{}).SkipsOptions) {
    if (format == ExportFormat::JobFile) {
      // For a job file the summary lists all five parts; other formats whose options are skipped
      // list Z only.
      for (const std::string_view name : {"Job properties", "Job settings", "Z", "Snr", "Total"}) item(name);
    } else {
      item("Z");
    }
    return text;
  }
  if (options.InfoFlags & kInfoProperties) item("Job properties");
  if (options.InfoFlags & kInfoSettings) item("Job settings");
  static constexpr std::array<std::pair<std::uint8_t, std::string_view>, 8> kColumns{
      {{kColumnHeader, "Column header"},
       {kColumnX, "X"},
       {kColumnY, "Y"},
       {kColumnZ, "Z"},
       {kColumnSnr, "Snr"},
       {kColumnTotal, "Total"},
       {kColumnRawA, "RawA"},
       {kColumnRawB, "RawB"}}};
  // Names follow the bit order of kColumns, whatever order the options were ticked in.
  for (const auto& [bit, name] : kColumns) {
    if (options.Columns & bit) item(name);
  }
  line("");
  line("Z error string:");
  item(options.BadValueText);
  return text;
}

}  // namespace viewer_output
