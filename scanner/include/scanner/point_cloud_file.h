// The height file "temp.sct" handed to the outside point-cloud program:
// an 88-byte little-endian header and one 16-bit height per grid point,
// lines in order, columns in grid order, 0xFFFF for a height it cannot show.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "jobfile/job.h"

namespace scanner {

inline constexpr std::string_view kPointCloudFileName = "temp.sct";
inline constexpr std::size_t kPointCloudHeaderBytes = 88;
inline constexpr std::string_view kPointCloudResolutionMessage =
    "Error: Resolution of scan is not supported in PointMaster.";

// The height window of the file: heights are stored as
// ceil((z + offset) * scale - 0.5), those outside zMin..zMax as 0xFFFF.
struct PointCloudRange {
  double zMin = 0;    // mm, after the offset
  double zMax = 0;    // mm, after the offset
  double offset = 0;  // mm added to every height
  double scale = 0;   // height units per millimetre: 1000 or 100
};

// The window for `job`'s heights (bad points included, held to 10 % of the
// lens's range beyond either end); nothing when 16 bits cannot cover it.
std::optional<PointCloudRange> PointCloudRangeOf(const jobfile::TJob& job);

// The whole file. A job without heights stores every point as 0xFFFF.
std::vector<std::byte> EncodePointCloud(const jobfile::TJob& job, const PointCloudRange& range);

}  // namespace scanner
