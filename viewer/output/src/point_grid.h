#pragma once

#include <cstddef>
#include <vector>

#include "jobfile/job.h"

namespace viewer_output::detail {

// The X and Y of every point of a job. A job that stores X and Y per point
// gives each point its own values; otherwise X follows the column and Y the
// line (or is 0 for a job of one line).
class PointGrid {
 public:
  explicit PointGrid(const jobfile::TJob& job);

  float X(std::size_t point) const { return xPerPoint_ ? x_[point] : x_[point % width_]; }
  float Y(std::size_t point) const {
    if (yPerPoint_) return y_[point];
    const std::size_t line = point / width_;
    return line < y_.size() && !yZeros_ ? y_[line] : 0.0f;
  }

 private:
  std::size_t width_;
  std::vector<float> x_;
  std::vector<float> y_;
  bool xPerPoint_;
  bool yPerPoint_;
  bool yZeros_;
};

}  // namespace viewer_output::detail
