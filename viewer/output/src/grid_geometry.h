#pragma once

#include "jobfile/job.h"

namespace viewer_output::detail {

// The spacing of the grid for formats that describe it by one step per
// axis, in millimetres. A grid of one column or line has no step of its
// own; its length is used, or 1 µm when that is 0 too, because those
// formats need a positive size.
inline double StepXMm(const jobfile::TJob& job) {
  if (job.StepX > 0.0f) return static_cast<double>(job.StepX);
  return job.LengthX > 0.0f ? static_cast<double>(job.LengthX) : 0.001;
}
inline double StepYMm(const jobfile::TJob& job) {
  if (job.StepY > 0.0f) return static_cast<double>(job.StepY);
  return job.WidthY > 0.0f ? static_cast<double>(job.WidthY) : 0.001;
}

// Millimetres to metres by division, which gives the double nearest the
// true length (0.001 itself is not exact, so a product may miss by one bit).
inline double Metres(double mm) { return mm / 1000.0; }

}  // namespace viewer_output::detail
