// Geometry, job attachment and the build sequence of the height-map holder.
#include "viewer/z_holder.h"

#include <algorithm>
#include <cmath>

#include "bins.h"
#include "jobfile/grid_values.h"

namespace viewer {

// Every view pointer starts at the holder's own empty arrays, so a holder with no job attached
// reads empty arrays rather than anything outside it.
TZHolder::TZHolder()
    : x_(&own_.X), y_(&own_.Y), z_(&own_.Z), snr_(&own_.Snr), total_(&own_.Total),
      rawA_(&own_.RawA), rawB_(&own_.RawB), lineData_(&own_.LineData) {}

// Copies the job's geometry, picks its X and Y arrays or derives them, points the remaining arrays
// at the job, scales the job's heights in place, then builds along X. The heights stay in `job.Z`,
// so the scaling changes the job itself.
void TZHolder::AttachJob(jobfile::TJob& job, bool asProfile) {
  job_ = &job;
  // Cleared first so arrays derived for an earlier job cannot survive into this one.
  own_ = THolderArrays{};
  DataFlags = job.DataFlags;
  DistanceMax = job.DistanceMax;
  DistanceMin = job.DistanceMin;
  WidthY = job.WidthY;
  PointsX = job.PointsX;
  PointsY = job.PointsY;
  RadiusFactor = job.RadiusFactor;
  // In the pulse modes the job's length includes one step more than the
  // points span.
  LengthX = job.ScanMode == jobfile::kScanModeTime ? job.LengthX : job.LengthX - job.StepX;
  StartX = asProfile ? 0.0f : job.StartX;
  StartY = asProfile ? 0.0f : job.StartY;
  ZFactor = job.ZFactor;
  ScanTableKind = job.ScanTableKind;
  RawFlags = job.RawFlags;
  Units = job.Units;

  // An empty job array means the job holds no coordinates, so they are derived into `own_`;
  // otherwise the holder reads the job's array directly.
  if (job.X.empty()) {
    own_.X = jobfile::XValues(job);
    x_ = &own_.X;
  } else {
    x_ = &job.X;
  }
  if (job.Y.empty()) {
    own_.Y = jobfile::YValues(job);
    y_ = &own_.Y;
  } else {
    y_ = &job.Y;
  }
  PointAtJobArrays(job);

  // A factor of 1 skips the loop; bad heights are never scaled, so they keep their mark.
  if (ZFactor != 1.0f) {
    for (float& z : job.Z) {
      if (!jobfile::IsBadZ(z)) z *= ZFactor;
    }
  }
  // After a change the rebuilt geometry is written back into the attached job.
  OnChange = [](TZHolder& holder) { holder.HandBack(); };
  Build(kAlongX);
}

void TZHolder::PointAtJobArrays(jobfile::TJob& job) {
  z_ = &job.Z;
  snr_ = &job.Snr;
  total_ = &job.Total;
  rawA_ = &job.RawA;
  rawB_ = &job.RawB;
  lineData_ = &job.LineData;
}

void TZHolder::TakeBuilt(TZHolder& built, jobfile::TJob& job) {
  // Undo data is dropped before the arrays are swapped in.
  DropUndo();
  job_ = &job;
  own_ = THolderArrays{};
  // `built` may still point at the job object the arrays were moved out of:
  // only its own arrays are taken from it, the rest are `job`'s.
  if (built.x_ == &built.own_.X) {
    own_.X.swap(built.own_.X);
    x_ = &own_.X;
  } else {
    x_ = &job.X;
  }
  if (built.y_ == &built.own_.Y) {
    own_.Y.swap(built.own_.Y);
    y_ = &own_.Y;
  } else {
    y_ = &job.Y;
  }
  PointAtJobArrays(job);

  AspectX = built.AspectX;
  AspectY = built.AspectY;
  AverageSnr = built.AverageSnr;
  AverageZ = built.AverageZ;
  BadPoints = built.BadPoints;
  DataFlags = built.DataFlags;
  StepX = built.StepX;
  ProfileStep = built.ProfileStep;
  StepY = built.StepY;
  DistanceMax = built.DistanceMax;
  DistanceMin = built.DistanceMin;
  GoodPoints = built.GoodPoints;
  WidthY = built.WidthY;
  ZHistogram = built.ZHistogram;
  BinWidth = built.BinWidth;
  Cumulative = built.Cumulative;
  MinZ = built.MinZ;
  MaxZ = built.MaxZ;
  RangeZ = built.RangeZ;
  MaxIndex = built.MaxIndex;
  MinIndex = built.MinIndex;
  Points = built.Points;
  PointsX = built.PointsX;
  PointsY = built.PointsY;
  RadiusFactor = built.RadiusFactor;
  ScanTableKind = built.ScanTableKind;
  RawFlags = built.RawFlags;
  SnrHistogram = built.SnrHistogram;
  Units = built.Units;
  CutLevels = built.CutLevels;
  LengthX = built.LengthX;
  StartX = built.StartX;
  StartY = built.StartY;
  ZFactor = built.ZFactor;
  // Gathered on the arrays this holder now points at, or dropped at the
  // first use when they are others.
  moments_ = built.moments_;
  momentsSource_ = built.momentsSource_;
  // Swapped so that `built` holds this holder's old image until it is reset below.
  std::swap(image_, built.image_);
  std::swap(imageMirrored_, built.imageMirrored_);
  std::swap(Colors.coloured_, built.Colors.coloured_);
  Levels.ClearPoints();
  OnChange = [](TZHolder& holder) { holder.HandBack(); };

  // Only the two-axis kinds carry colours and a bitmap.
  const bool coloured = ScanTableKind == jobfile::kKindTwoAxes || ScanTableKind == jobfile::kKindTwoAxesB;
  // The swapped colours and image still fit only when both holders colour alike and neither has
  // levels; otherwise they are rebuilt from this holder's settings.
  const bool sameColouring =
      InvertColor == built.InvertColor && ViewMode == built.ViewMode && ColorMap == built.ColorMap &&
      Levels.Items.empty() && built.Levels.Items.empty();
  if (coloured && !sameColouring) {
    UpdateColors();
    UpdateBitmap();
  }
  // `built` is put back to its constructed state: every view points at its own empty arrays, so it
  // no longer refers to `job`.
  built.job_ = nullptr;
  built.own_ = THolderArrays{};
  built.x_ = &built.own_.X;
  built.y_ = &built.own_.Y;
  built.z_ = &built.own_.Z;
  built.snr_ = &built.own_.Snr;
  built.total_ = &built.own_.Total;
  built.rawA_ = &built.own_.RawA;
  built.rawB_ = &built.own_.RawB;
  built.lineData_ = &built.own_.LineData;
  built.image_ = TPixelBuffer{};
  built.imageMirrored_ = false;
  built.Colors.coloured_ = false;
  built.moments_.reset();
}

// Writes the geometry back to the attached job; without one it does nothing. Points is recomputed
// as PointsX × PointsY rather than copied.
void TZHolder::HandBack() {
  if (job_ == nullptr) return;
  job_->StepX = StepX;
  job_->StepY = StepY;
  job_->PointsX = PointsX;
  job_->PointsY = PointsY;
  job_->Points = PointsX * PointsY;
  job_->LengthX = LengthX;
  job_->WidthY = WidthY;
  job_->StartX = StartX;
  job_->StartY = StartY;
}

int TZHolder::BinOf(float z) const { return detail::BinMapper(MinZ, BinWidth, kHistogramBins)(z); }

// Order matters: statistics set MinZ and RangeZ before BinWidth, histograms come before the
// cumulative, and colours before the bitmap; Step() runs between the stages.
void TZHolder::Build(int direction) {
  Levels.ClearPoints();
  Points = PointsX * PointsY;
  CutLevels = false;
  // The longer side gets aspect 1 and the other its ratio: LengthX 10 and WidthY 5 give AspectX 1,
  // AspectY 0.5.
  if (LengthX > WidthY) {
    AspectX = 1;
    AspectY = WidthY / LengthX;
  } else {
    AspectX = LengthX / WidthY;
    AspectY = 1;
  }
  // With fewer than two points the whole length is one step; otherwise 1.5 mm over 4 points gives
  // 0.5.
  StepX = PointsX < 2 ? LengthX : LengthX / static_cast<float>(PointsX - 1);
  StepY = PointsY < 2 ? WidthY : WidthY / static_cast<float>(PointsY - 1);
  // kFree profiles use the X step; any other direction leaves ProfileStep as it was.
  if (direction == kAlongX || direction == kFree) ProfileStep = StepX;
  if (direction == kAlongY) ProfileStep = StepY;

  ComputeStatistics();
  Step();
  // Dividing by kHistogramBins - 1 makes that many bin widths span RangeZ.
  BinWidth = RangeZ / static_cast<float>(kHistogramBins - 1);
  ComputeHistograms();
  Step();
  ComputeCumulative();
  if (ScanTableKind == jobfile::kKindTwoAxes || ScanTableKind == jobfile::kKindTwoAxesB) {
    UpdateColors();
    Step();
    UpdateBitmap();
    Step();
  }
}

// Each colour setter does nothing on an unchanged value; while UpdateLock is above zero it only
// stores the value and leaves recolouring to a later UpdateColors.
void TZHolder::SetInvertColor(bool value) {
  if (InvertColor == value) return;
  InvertColor = value;
  if (UpdateLock > 0) return;
  UpdateColors();
  UpdateBitmap();
}

void TZHolder::SetViewMode(std::uint8_t value) {
  if (ViewMode == value) return;
  ViewMode = value;
  if (UpdateLock > 0) return;
  UpdateColors();
  UpdateBitmap();
}

void TZHolder::SetColorMap(viewer::ColorMap value) {
  if (ColorMap == value) return;
  ColorMap = value;
  if (UpdateLock > 0) return;
  UpdateColors();
  UpdateBitmap();
}

// A negative mark falls back to the extreme, and CutLevels is set only when a mark is positive:
// (-1, 2.5) gives LowerCut = MinZ, UpperCut 2.5 and cutting on.
void TZHolder::SetCutMarks(float lowerMark, float upperMark) {
  UpperCut = upperMark >= 0 ? upperMark : MaxZ;
  LowerCut = lowerMark >= 0 ? lowerMark : MinZ;
  CutLevels = lowerMark > 0 || upperMark > 0;
}

// Scans the flat height array from the index at fromX to the index at toX, both counted from
// StartX in ProfileStep units, skipping bad heights. With StartX 0, a step of 0.5 and 0.6..1.4,
// indices floor(1.2) = 1 through ceil(2.8) = 3 are read. With no points, a short array or only bad
// heights, the default MinMax comes back.
TZHolder::MinMax TZHolder::RangeMinMax(float fromX, float toX) const {
  MinMax result;
  if (Points <= 0 || z_->size() < static_cast<std::size_t>(Points)) return result;
  const double step = static_cast<double>(ProfileStep);
  const double first = std::floor((static_cast<double>(fromX) - static_cast<double>(StartX)) / step);
  const double last = std::ceil((static_cast<double>(toX) - static_cast<double>(StartX)) / step);
  // Clamped as doubles: a zero step or a far range must not overflow an int.
  const double lo = std::max(0.0, std::isnan(first) ? 0.0 : first);
  const double hi = std::min(static_cast<double>(Points - 1), std::isnan(last) ? -1.0 : last);
  bool any = false;
  float best = 0, least = 0;
  // A double counter keeps the clamped bounds out of int conversion.
  for (double i = lo; i <= hi; i += 1.0) {
    const float z = (*z_)[static_cast<std::size_t>(i)];
    if (jobfile::IsBadZ(z)) continue;
    // The first good height seeds both extremes.
    if (!any || z > best) best = z;
    if (!any || z < least) least = z;
    any = true;
  }
  if (any) {
    result.Max = best;
    result.Min = least;
  }
  return result;
}

}  // namespace viewer
