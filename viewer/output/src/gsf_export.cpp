#include <algorithm>
#include <cmath>
#include <limits>

#include "export_numbers.h"
#include "format_writers.h"
#include "grid_geometry.h"
#include "little_endian_bytes.h"

namespace viewer_output::detail {

// The simple field format of the Gwyddion analysis program: a text header of
// "Key = Value" lines, NUL bytes up to the next multiple of four (at least
// one), then the heights as little-endian float32 in metres, line by line;
// NaN marks a bad point.
void WriteGsf(const jobfile::TJob& job, ExportStream& out) {
  const double stepX = Metres(StepXMm(job));
  const double stepY = Metres(StepYMm(job));
  std::string& bytes = out.Block();
  bytes += "Gwyddion Simple Field 1.0\n";
  auto key = [&bytes](const char* name, auto value) {
    (bytes += name) += " = ";
    if constexpr (std::is_floating_point_v<decltype(value)>) {
      AppendShortest(bytes, value);
    } else {
      AppendInteger(bytes, value);
    }
    bytes += '\n';
  };
  key("XRes", job.PointsX);
  key("YRes", job.PointsY);
  key("XReal", stepX * job.PointsX);
  key("YReal", stepY * job.PointsY);
  key("XOffset", Metres(static_cast<double>(job.StartX)));
  key("YOffset", Metres(static_cast<double>(job.StartY)));
  // Header values end at the line break; a name with one would break it.
  std::string title = job.Name;
  for (char& c : title) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  bytes += "Title = " + title + "\n";
  bytes += "XYUnits = m\nZUnits = m\n";
  bytes.append(4 - bytes.size() % 4, '\0');
  out.ExpectBytes(bytes.size() + sizeof(float) * job.Z.size());
  // Straight from the heights into the block, a run at a time.
  constexpr std::size_t kRun = ExportStream::kBlockBytes / sizeof(float);
  for (std::size_t first = 0; first < job.Z.size(); first += kRun) {
    const std::size_t count = std::min(kRun, job.Z.size() - first);
    const std::size_t at = bytes.size();
    bytes.resize(at + sizeof(float) * count);
    char* place = bytes.data() + at;
    for (std::size_t i = first; i < first + count; ++i, place += sizeof(float)) {
      const float z = job.Z[i];
      const float metres = jobfile::IsBadZ(z) ? std::numeric_limits<float>::quiet_NaN()
                                              : static_cast<float>(Metres(static_cast<double>(z)));
      StoreLittleEndian(place, metres);
    }
    out.BlockDone();
  }
}

}  // namespace viewer_output::detail
