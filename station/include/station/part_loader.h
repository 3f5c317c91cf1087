// How a job file becomes the station's part: its Z grid, bilinear between
// the points, placed at the job's start X and Y, bad points as holes.
#pragma once

#include <memory>
#include <string>

#include "station/grid_part.h"

namespace station {

// Either a grid or, when the file cannot serve as a part, the reason in one
// sentence that names the file.
struct PartLoadResult {
  std::shared_ptr<const GridPart> part;
  std::string error;
};

// Never throws for a bad file.
PartLoadResult LoadJobPart(const std::string& path);

}  // namespace station
