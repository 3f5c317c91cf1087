/*
 * Checks the export wizard's rules against SmallJob and variants of it: which formats are listed
 * for each kind of job, which options each format ticks, enables or skips, and the text summary of
 * a choice. Each test compares whole values, so a change to any list, preset or summary line shows
 * as a mismatch.
 */
#include <gtest/gtest.h>

#include "export_test_jobs.h"
#include "viewer_output/export_wizard_rules.h"

namespace viewer_output {
namespace {

TEST(ExportWizardRules, FormatsOfferedForEachKindOfJob) {
  jobfile::TJob area = test::SmallJob();
  jobfile::TJob line = area;
  line.ScanTableKind = jobfile::kKindOneAxis;
  jobfile::TJob oneLineArea = area;
  oneLineArea.SetPointsY(1);
  // A two-axis area of more than one line gets all twelve formats. A one-axis job and an area of a
  // single line both get only these six, with the Excel entry first.
  const std::vector<ExportFormat> all{ExportFormat::Bitmap, ExportFormat::ExcelDesktop, ExportFormat::Worksheet,
                                      ExportFormat::JobFile, ExportFormat::Jpeg, ExportFormat::Sct,
                                      ExportFormat::Text, ExportFormat::ImportText, ExportFormat::Ubm,
                                      ExportFormat::Vrml, ExportFormat::X3p, ExportFormat::Gsf};
  const std::vector<ExportFormat> six{ExportFormat::ExcelDesktop, ExportFormat::Worksheet, ExportFormat::JobFile,
                                      ExportFormat::Text, ExportFormat::ImportText, ExportFormat::Ubm};
  EXPECT_EQ(WizardFormats(area), all);
  EXPECT_EQ(WizardFormats(line), six);
  EXPECT_EQ(WizardFormats(oneLineArea), six);
  EXPECT_EQ(WizardItemText(WizardFormats(line).front()), "&Excel (OLE)");
}

TEST(ExportWizardRules, OptionsPresetForEachFormat) {
  jobfile::TJob job = test::SmallJob();
  // Raw block A is flagged, so the Text preset alone adds the Raw A column, both ticked and
  // enabled.
  job.RawFlags = jobfile::kRawA;
  constexpr std::uint8_t kBoth = kInfoProperties | kInfoSettings;
  constexpr std::uint8_t kDefault = kColumnHeader | kColumnX | kColumnY | kColumnZ | kColumnSnr;
  constexpr std::uint8_t kAll = kColumnHeader | kColumnValues;
  // A preset holds, in order: information ticked and enabled, columns ticked and enabled, material
  // colour, and whether the options page is skipped. Bitmap, job file and GSF skip that page, VRML
  // asks only for the colour, and ImportText ticks both information blocks but enables neither.
  struct Case {
    ExportFormat format;
    WizardPreset expected;
  } const cases[] = {
      {ExportFormat::Bitmap, {0, 0, 0, 0, false, true}},
      {ExportFormat::ExcelDesktop, {kBoth, kBoth, kDefault, kAll, false, false}},
      {ExportFormat::Worksheet, {kBoth, kBoth, kDefault, kAll, false, false}},
      {ExportFormat::JobFile, {0, 0, 0, 0, false, true}},
      {ExportFormat::Text, {kBoth, kBoth, kDefault | kColumnRawA, kAll | kColumnRawA, false, false}},
      {ExportFormat::ImportText, {kBoth, 0, kColumnZ, 0, false, false}},
      {ExportFormat::Ubm, {0, 0, kColumnZ, 0, false, false}},
      {ExportFormat::Vrml, {0, 0, 0, 0, true, false}},
      {ExportFormat::Gsf, {0, 0, 0, 0, false, true}},
  };
  // Fields are compared one at a time so that a failure names the field. X3p, JPEG and SCT have no
  // case here.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(SummaryName(c.format)));
    const WizardPreset preset = WizardPresetFor(c.format, job);
    EXPECT_EQ(preset.InfoTicked, c.expected.InfoTicked);
    EXPECT_EQ(preset.InfoEnabled, c.expected.InfoEnabled);
    EXPECT_EQ(preset.ColumnsTicked, c.expected.ColumnsTicked);
    EXPECT_EQ(preset.ColumnsEnabled, c.expected.ColumnsEnabled);
    EXPECT_EQ(preset.MaterialColor, c.expected.MaterialColor);
    EXPECT_EQ(preset.SkipsOptions, c.expected.SkipsOptions);
  }
}

TEST(ExportWizardRules, SummaryOfTheChoices) {
  ExportOptions text;
  text.InfoFlags = kInfoSettings;
  // Only job settings and the header, Z and RawB columns are chosen. The summary lists them in
  // that order, followed by the default bad-value text -1E10.
  text.Columns = kColumnHeader | kColumnZ | kColumnRawB;
  ExportOptions vrml;
  vrml.MaterialColor = 0x0080FF;
  // Colour 0x0080FF reads as red 255, green 128, blue 0, because the low byte is red.
  struct Case {
    ExportFormat format;
    ExportOptions options;
    std::string expected;
  } const cases[] = {
      {ExportFormat::Text, text,
       "\r\nExport to:\r\n      Text file\r\n\r\nExport what:\r\n      Job settings\r\n      Column header\r\n"
       "      Z\r\n      RawB\r\n\r\nZ error string:\r\n      -1E10\r\n"},
      {ExportFormat::Vrml, vrml,
       "\r\nExport to:\r\n      VRML file\r\n\r\nMaterial color:\r\n      Red: 255 Green: 128 Blue: 0\r\n\r\n"
       "Z error string:\r\n      -1E10\r\n"},
      {ExportFormat::JobFile, {},
       "\r\nExport to:\r\n      Job file\r\n\r\nExport what:\r\n      Job properties\r\n      Job settings\r\n"
       "      Z\r\n      Snr\r\n      Total\r\n"},
      {ExportFormat::Sct, {}, "\r\nExport to:\r\n      SCT file\r\n\r\nExport what:\r\n      Z\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(SummaryName(c.format)));
    EXPECT_EQ(WizardSummary(c.format, c.options), c.expected);
  }
}

}  // namespace
}  // namespace viewer_output
