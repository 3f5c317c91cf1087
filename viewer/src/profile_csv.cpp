// A profile as comma-separated text.
#include "viewer/profile_csv.h"

#include <charconv>

#include "jobfile/job.h"

namespace viewer {

namespace {

// Multiplies the millimetre value by units.Factor in double precision, then narrows it to float
// before formatting, so the text written is the shortest form of that float rather than of the
// double product.
void AppendLength(std::string& out, float valueMm, const DisplayUnits& units) {
  // The shortest text that reads back as the same float.
  const auto shown = static_cast<float>(static_cast<double>(valueMm) * units.Factor);
  char text[32];
  // Thirty-two characters hold the shortest form of any float, so to_chars cannot run out of room
  // here and end.ptr always marks the end of the digits.
  const std::to_chars_result end = std::to_chars(text, text + sizeof text, shown);
  out.append(text, end.ptr);
}

}  // namespace

// Builds a header row and then one row per point. Free-direction profiles write a single distance
// column taken from Abscissae, and other profiles write X and Y. The SNR and Total columns appear
// only when their arrays cover all n points.
std::string ProfileCsv(const TProfile& profile, const DisplayUnits& units) {
  const TZHolder& holder = profile.Holder();
  // A negative point count is treated as zero, which yields the header row alone.
  const auto n = static_cast<std::size_t>(std::max(0, holder.Points));
  const bool free = profile.Direction() == kFree;
  const bool hasSnr = holder.Snr().size() >= n && n > 0;
  const bool hasTotal = holder.Total().size() >= n && n > 0;
  const std::string& unit = units.LengthUnit;

  std::string out = free ? "L " + unit : "X " + unit + ",Y " + unit;
  out += ",Z " + unit;
  if (hasSnr) out += ",SNR %";
  if (hasTotal) out += ",Total";
  out += '\n';
  const std::vector<float>& abscissae = profile.Abscissae();
  // Rows also stop at the length of Z, so a short Z array shortens the table.
  for (std::size_t i = 0; i < n && i < holder.Z().size(); ++i) {
    if (free) {
      AppendLength(out, abscissae[i], units);
    } else {
      AppendLength(out, holder.X()[i], units);
      out += ',';
      AppendLength(out, holder.Y()[i], units);
    }
    out += ',';
    // A bad height leaves its field empty; the comma before it is still written.
    if (!jobfile::IsBadZ(holder.Z()[i])) AppendLength(out, holder.Z()[i], units);
    // SNR and total are written as plain integers, without the unit factor.
    if (hasSnr) out += ',' + std::to_string(holder.Snr()[i]);
    if (hasTotal) out += ',' + std::to_string(holder.Total()[i]);
    out += '\n';
  }
  return out;
}

}  // namespace viewer
