#include "export_numbers.h"
#include "text_formats.h"

namespace viewer_output::detail {

namespace {
constexpr const char* kEol = "\r\n";
}  // namespace

void WriteImportText(const jobfile::TJob& job, float holderLengthX, const std::string& badText, ExportStream& out) {
  std::string& text = out.Block();
  text += "Name '";
  for (const char c : job.Name) {
    text += c;
    if (c == '\'') text += c;
  }
  text += "'";
  text += kEol;
  // The lengths too are written in full, so that the steps the import
  // derives from them are the exported job's.
  text += "LengthX ";
  AppendShortest(text, holderLengthX);
  text += kEol;
  text += "WidthY ";
  AppendShortest(text, job.WidthY);
  text += kEol;
  text += "PointsX " + std::to_string(job.PointsX) + kEol;
  text += "PointsY " + std::to_string(job.PointsY) + kEol;
  for (const float z : job.Z) {
    if (jobfile::IsBadZ(z) && !badText.empty()) {
      text += badText;
    } else {
      AppendShortest(text, z);
    }
    text += kEol;
    out.BlockDone();
  }
}

}  // namespace viewer_output::detail
