#include "point_grid.h"

#include <algorithm>

#include "jobfile/grid_values.h"

namespace viewer_output::detail {

PointGrid::PointGrid(const jobfile::TJob& job)
    : width_(static_cast<std::size_t>(std::max(job.PointsX, 1))),
      x_(jobfile::XValues(job)),
      y_(jobfile::YValues(job)) {
  const auto points = static_cast<std::size_t>(job.Points);
  // A stored block holds one value per point; a derived one per column or
  // line. With one line or one column both counts agree and either reading
  // gives the same values.
  xPerPoint_ = (job.DataFlags & jobfile::kDataX) != 0 && x_.size() == points;
  yPerPoint_ = (job.DataFlags & jobfile::kDataY) != 0 && y_.size() == points;
  yZeros_ = !yPerPoint_ && y_.size() != static_cast<std::size_t>(job.PointsY);
  if (!xPerPoint_) x_.resize(width_, 0.0f);
}

}  // namespace viewer_output::detail
