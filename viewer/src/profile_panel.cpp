/*
 * Builds what the profile panel shows from a sample holder: the plotted trace, the axis ranges for
 * zoom and vertical scale, the cursor readout and a line outline for export. The holder's X or Y
 * array serves as abscissae depending on the direction. Only indices below the smallest of the
 * holder's point count, its abscissae and its heights are used. TProfileAxes keeps the bottom
 * range and the chosen zoom and scale, and recomputes the vertical range after each change.
 * TProfileMarks turns clicks into points, begin markers and objects, keeping one begin marker per
 * series, with pending bits and drag modifier bits sharing one byte.
 */
#include "viewer/profile_panel.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "jobfile/job.h"

namespace viewer {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Never negative. An index below it is in range for the abscissae and heights; X, Y, Snr and Total
// are still checked where read.
std::int32_t UsablePoints(const TZHolder& holder, int direction) {
  const std::size_t arrays = std::min(AbscissaeOf(holder, direction).size(), holder.Z().size());
  return std::max<std::int32_t>(0, std::min<std::int32_t>(holder.Points, static_cast<std::int32_t>(arrays)));
}

double StepAlong(const TZHolder& holder, int direction) {
  return static_cast<double>(direction == kAlongY ? holder.StepY : holder.StepX);
}

}  // namespace

// Along Y this is the Y array; in every other direction it is the X array.
const std::vector<float>& AbscissaeOf(const TZHolder& holder, int direction) {
  return direction == kAlongY ? holder.Y() : holder.X();
}

std::int32_t NearestIndexOn(std::span<const float> abscissae, std::int32_t count, int direction, double value) {
  // Directions past kFree and empty input give 0.
  count = std::min<std::int32_t>(count, static_cast<std::int32_t>(abscissae.size()));
  if (direction > kFree || count <= 0) return 0;
  std::int32_t b = count - 1;
  // b is the first abscissa at or above value, or the last one when none is; the previous index
  // wins if strictly nearer. With abscissae 0, 1 and 2, the value 1.4 gives 1, 1.5 gives 2 and 5
  // gives 2.
  for (std::int32_t i = 0; i < count; ++i) {
    if (static_cast<double>(abscissae[static_cast<std::size_t>(i)]) >= value) {
      b = i;
      break;
    }
  }
  if (b > 0) {
    const double after = static_cast<double>(abscissae[static_cast<std::size_t>(b)]) - value;
    const double before = value - static_cast<double>(abscissae[static_cast<std::size_t>(b - 1)]);
    if (after > before) --b;
  }
  return b;
}

TProfileTrace TraceOf(const TZHolder& holder, int direction, int lengthPx) {
  TProfileTrace trace;
  const std::int32_t count = UsablePoints(holder, direction);
  const std::vector<float>& abscissae = AbscissaeOf(holder, direction);
  const std::vector<float>& z = holder.Z();
  trace.Keys.reserve(static_cast<std::size_t>(count) + 2);
  trace.Values.reserve(static_cast<std::size_t>(count) + 2);
  // inPiece tracks a run of good heights; Pieces counts the runs.
  bool inPiece = false;
  for (std::int32_t i = 0; i < count; ++i) {
    const auto at = static_cast<std::size_t>(i);
    // A bad height that ends a run adds a NaN at its abscissa so the plotted line breaks there;
    // further bad heights add nothing.
    if (jobfile::IsBadZ(z[at])) {
      if (inPiece) {
        trace.Keys.push_back(static_cast<double>(abscissae[at]));
        trace.Values.push_back(kNaN);
      }
      inPiece = false;
      continue;
    }
    if (!inPiece) ++trace.Pieces;
    inPiece = true;
    trace.Keys.push_back(static_cast<double>(abscissae[at]));
    trace.Values.push_back(static_cast<double>(z[at]));
  }
  // With more samples than pixels, the last run gets a point perPixel steps further at its last
  // height. For 2000 samples on 500 pixels, the point goes 4 steps past the end.
  const double perPixel = lengthPx > 0 ? static_cast<double>(count) / lengthPx : 0.0;
  if (perPixel > 1 && inPiece) {
    trace.Keys.push_back(trace.Keys.back() + perPixel * StepAlong(holder, direction));
    trace.Values.push_back(trace.Values.back());
    trace.EndPointAdded = true;
  }
  return trace;
}

// --- axes -------------------------------------------------------------------------

std::optional<TZHolder::MinMax> HeightsWithin(const TZHolder& holder, int direction, TAxisRange bottom) {
  const std::int32_t count = UsablePoints(holder, direction);
  const std::vector<float>& abscissae = AbscissaeOf(holder, direction);
  const std::vector<float>& z = holder.Z();
  std::optional<TZHolder::MinMax> found;
  for (std::int32_t i = 0; i < count; ++i) {
    const auto at = static_cast<std::size_t>(i);
    const double x = static_cast<double>(abscissae[at]);
    // Only good heights whose abscissa lies within the bottom range, ends included, count; none
    // gives nullopt.
    if (jobfile::IsBadZ(z[at]) || x < bottom.Min || x > bottom.Max) continue;
    if (!found) {
      found = TZHolder::MinMax{z[at], z[at]};
    } else {
      found->Max = std::max(found->Max, z[at]);
      found->Min = std::min(found->Min, z[at]);
    }
  }
  return found;
}

TAxisRange VerticalRange(ProfileScale scale, std::optional<TZHolder::MinMax> heights, TAxisRange bottom,
                         TAxisRange current, double plotAspect) {
  // A free scale, or no heights in view, keeps the current range.
  if (scale == ProfileScale::Free || !heights) return current;
  const double zMax = static_cast<double>(heights->Max);
  const double zMin = static_cast<double>(heights->Min);
  if (scale == ProfileScale::Fit) {
    // Fit spans the heights with 0.5% of their range spare at each end, and takes a range of at
    // least 0.001: heights 2 to 4 give 1.99 to 4.01.
    const double r = std::max(0.001, zMax - zMin);
    return {zMin - 0.005 * r, zMin + 1.005 * r};
  }
  // Other scales index 1, 2, 5 or 10 by the scale's numeric value. They centre on the mid-height
  // with half height = bottom width · aspect / magnification / 2: width 10, aspect 0.5 and
  // magnification 2 give mid ± 1.25.
  static constexpr double kMagnification[] = {1, 2, 5, 10};
  const double a = kMagnification[static_cast<int>(scale)];
  // A non-positive or non-finite aspect is taken as 1.
  const double aspect = plotAspect > 0 && std::isfinite(plotAspect) ? plotAspect : 1.0;
  const double m = (zMax + zMin) / 2;
  const double h = bottom.Width() * aspect / a / 2;
  return {m - h, m + h};
}

std::optional<TAxisRange> ZoomRange(int zoomIndex, TAxisRange extent) {
  static constexpr double kShare[] = {0.25, 0.5, 1, 2, 3, 4, 5};
  // The custom index and out-of-range indices have no preset range.
  if (zoomIndex < 0 || zoomIndex >= kZoomCustom) return std::nullopt;
  const double a = kShare[zoomIndex];
  const double s = extent.Min;
  const double length = extent.Width();
  // The preset shows 1/a of the extent around its middle. An extent of 0 to 10 gives 2.5 to 7.5 at
  // a = 2, and -15 to 25 at a = 0.25.
  return TAxisRange{s + (1 - 1 / a) * length / 2, s + (1 + 1 / a) * length / 2};
}

TAxisRange ExtentOf(const TZHolder& holder, int direction) {
  const std::int32_t count = UsablePoints(holder, direction);
  const std::vector<float>& abscissae = AbscissaeOf(holder, direction);
  double low = std::numeric_limits<double>::infinity();
  double high = -low;
  for (std::int32_t i = 0; i < count; ++i) {
    const double x = static_cast<double>(abscissae[static_cast<std::size_t>(i)]);
    // Non-finite abscissae are skipped.
    if (!std::isfinite(x)) continue;
    low = std::min(low, x);
    high = std::max(high, x);
  }
  // No finite abscissa gives 0 to 1. A single value is widened by half a step each way, or by 0.5
  // without a usable step: 3 at step 0.2 gives 2.9 to 3.1.
  if (low > high) return {0, 1};
  if (high > low) return {low, high};
  const double step = StepAlong(holder, direction);
  const double half = step > 0 && std::isfinite(step) ? step / 2 : 0.5;
  return {low - half, high + half};
}

void TProfileAxes::Show(const TZHolder& holder, int direction, double plotAspect) {
  // Showing a profile resets to the Fit scale and 100% zoom; a mouse zoom may then not go below
  // one sample step.
  scale_ = ProfileScale::Fit;
  const double step = StepAlong(holder, direction);
  minRangeX_ = step > 0 && std::isfinite(step) ? step : 0.0;
  SetZoom(kZoom100, holder, direction, plotAspect);
}

void TProfileAxes::SetScale(ProfileScale scale, const TZHolder& holder, int direction, double plotAspect) {
  scale_ = scale;
  ApplyScale(holder, direction, plotAspect);
}

void TProfileAxes::SetZoom(int zoomIndex, const TZHolder& holder, int direction, double plotAspect) {
  if (zoomIndex < 0 || zoomIndex >= kProfileZoomCount) return;
  // The request is remembered even for the custom index. Only a preset moves bottom_ and
  // zoomIndex_, so after a mouse zoom zoomIndex_ still holds the last preset for UndoMouseZoom.
  requestedZoom_ = zoomIndex;
  if (const std::optional<TAxisRange> range = ZoomRange(zoomIndex, ExtentOf(holder, direction))) {
    zoomIndex_ = zoomIndex;
    bottom_ = *range;
  }
  ApplyScale(holder, direction, plotAspect);
}

bool TProfileAxes::MouseZoom(TAxisRange bottom, const TZHolder& holder, int direction, double plotAspect) {
  // A width below minRangeX_, not positive, or NaN is refused and leaves the axes as they were.
  if (!(bottom.Width() >= minRangeX_) || bottom.Width() <= 0) return false;
  bottom_ = bottom;
  // bottom_ is set first, because SetZoom with the custom index keeps it and only rescales the
  // heights.
  SetZoom(kZoomCustom, holder, direction, plotAspect);
  return true;
}

void TProfileAxes::UndoMouseZoom(const TZHolder& holder, int direction, double plotAspect) {
  SetZoom(zoomIndex_, holder, direction, plotAspect);
}

void TProfileAxes::Scroll(double deltaMm, const TZHolder& holder, int direction, double plotAspect) {
  // A non-finite delta is ignored; otherwise both ends move and the heights in view are rescaled.
  if (!std::isfinite(deltaMm)) return;
  bottom_.Min += deltaMm;
  bottom_.Max += deltaMm;
  ApplyScale(holder, direction, plotAspect);
}

void TProfileAxes::ApplyScale(const TZHolder& holder, int direction, double plotAspect) {
  // In the free scale VerticalRange returns left_ itself, so the vertical range stays.
  left_ = VerticalRange(scale_, HeightsWithin(holder, direction, bottom_), bottom_, left_, plotAspect);
}

// --- cursor -------------------------------------------------------------------------

std::optional<TCursorReadout> ReadoutAt(const TZHolder& holder, int direction, double abscissaMm,
                                        const DisplayUnits& units) {
  const std::int32_t count = UsablePoints(holder, direction);
  if (count <= 0) return std::nullopt;
  TCursorReadout readout;
  readout.Index = NearestIndexOn(AbscissaeOf(holder, direction), count, direction, abscissaMm);
  const auto i = static_cast<std::size_t>(readout.Index);
  // X, Y, Snr and Total may be shorter than the usable count; a missing value reads as 0.
  const auto valueAt = [](const auto& values, std::size_t at) {
    return at < values.size() ? static_cast<double>(values[at]) : 0.0;
  };
  readout.X = FormatValue(6, valueAt(holder.X(), i), units);
  readout.Y = FormatValue(6, valueAt(holder.Y(), i), units);
  // Z is read directly: the index is below the usable count, which the height array bounds.
  const float z = holder.Z()[i];
  readout.Z = FormatValue(6, static_cast<double>(z), units);
  readout.Snr = std::to_string(static_cast<unsigned>(valueAt(holder.Snr(), i)));
  readout.Total = std::to_string(static_cast<unsigned>(valueAt(holder.Total(), i)));
  // Position is the index's share of the count, from 0 up to (count - 1) / count.
  readout.Position = static_cast<double>(readout.Index) / count;
  // HeightMm stays unset on a bad height, while Z still shows the stored value.
  if (!jobfile::IsBadZ(z)) readout.HeightMm = static_cast<double>(z);
  return readout;
}

// --- click tools -------------------------------------------------------------------------

TPointEx ProfilePointAt(const TZHolder& holder, int direction, std::int32_t index) {
  const auto i = static_cast<std::size_t>(index);
  // An array too short for the index gives a value-initialised entry, 0 for numbers.
  const auto valueAt = [i](const auto& values) {
    using Value = typename std::decay_t<decltype(values)>::value_type;
    return i < values.size() ? values[i] : Value{};
  };
  TPointEx point;
  // The direction is stored as the point's kind.
  point.PointKind = static_cast<std::uint8_t>(direction);
  point.Index = index;
  point.X = valueAt(holder.X());
  point.Y = valueAt(holder.Y());
  point.Abscissa = valueAt(AbscissaeOf(holder, direction));
  point.Z = valueAt(holder.Z());
  point.Snr = valueAt(holder.Snr());
  point.Total = valueAt(holder.Total());
  return point;
}

ClickOutcome TProfileMarks::Click(ProfileTool tool, const TZHolder& holder, int direction, ProfileSeries series,
                                  std::int32_t index) {
  // Clicks outside the usable samples do nothing, whatever the tool.
  if (index < 0 || index >= UsablePoints(holder, direction)) return ClickOutcome::Ignored;
  const bool good = !jobfile::IsBadZ(holder.Z()[static_cast<std::size_t>(index)]);
  switch (tool) {
    case ProfileTool::Point:
      // A plain point needs a good height and room in the list.
      if (!good || points_.Full()) return ClickOutcome::Ignored;
      {
        TPointEx point = ProfilePointAt(holder, direction, index);
        point.Name = PointLetter(points_.Count());
        points_.Add(std::move(point));
      }
      return ClickOutcome::PointAdded;
    case ProfileTool::PointOnObject: {
      // A point on an object takes its height from the object, so a bad sample height is allowed
      // here.
      if (points_.Full()) return ClickOutcome::Ignored;
      choices_.clear();
      for (const TProfileObject* object : objects_.ObjectsAtIndex(series, index)) choices_.push_back(object->Id);
      if (choices_.empty()) return ClickOutcome::NoObjectHere;
      // With several objects at the index, choices_ keeps their ids and no point is added.
      if (choices_.size() > 1) return ClickOutcome::ObjectChoice;
      return AddPointOnObject(choices_.front(), holder, direction, index) ? ClickOutcome::PointAdded
                                                                         : ClickOutcome::Ignored;
    }
    default:
      break;
  }
  // The remaining tools make objects in two clicks and need a good height and room for another
  // object.
  if (ObjectCount() >= kMaxProfileObjects || !good) return ClickOutcome::Ignored;
  std::optional<TPointEx>& marker = markers_[static_cast<int>(series)];
  if (!marker) {
    marker = ProfilePointAt(holder, direction, index);
    // The marker is named with the letter the new object will get, from the current count.
    marker->Name = std::string(1, static_cast<char>('A' + ObjectCount()));
    // The series' bit in pending_ marks a begin marker as waiting.
    pending_ |= static_cast<std::uint8_t>(1u << static_cast<int>(series));
    return ClickOutcome::BeginMarked;
  }
  // A second click on the begin index is ignored, and the marker stays.
  if (marker->Index == index) return ClickOutcome::Ignored;
  // The object kind is the tool's value less one.
  const auto kind = static_cast<ObjectKind>(static_cast<int>(tool) - 1);
  const TObjectResult made = objects_.CreateObjectOverRange(kind, marker->Index, index, holder, direction, series,
                                                            extendedCircles_, points_);
  // Two clicks are one attempt: a refused range starts the object anew.
  ClearBeginMarker(series);
  // refusal_ keeps the refusal text, which is empty when the object was made.
  refusal_ = made.Refusal;
  return made.Object != nullptr ? ClickOutcome::ObjectAdded : ClickOutcome::ObjectRefused;
}

bool TProfileMarks::AddPointOnObject(std::int32_t objectId, const TZHolder& holder, int direction,
                                     std::int32_t index) {
  const TProfileObject* object = objects_.FindById(objectId);
  if (object == nullptr || points_.Full() || index < 0 || index >= UsablePoints(holder, direction)) return false;
  TPointEx point = ProfilePointAt(holder, direction, index);
  // The point takes the object's height at its abscissa. Past a circle's width there is none, and
  // nothing is added.
  const double height = object->ValueAt(point.Abscissa);
  if (!IsGoodValue(height)) return false;
  point.Z = static_cast<float>(height);
  // Snr and Total are zeroed, as the height is no longer the measured one.
  point.Snr = 0;
  point.Total = 0;
  // OnObjectId lets RemovePointsOf drop the point with its object.
  point.OnObjectId = objectId;
  point.Name = PointLetter(points_.Count());
  return points_.Add(std::move(point));
}

void TProfileMarks::ClearBeginMarker(ProfileSeries series) {
  markers_[static_cast<int>(series)].reset();
  pending_ &= static_cast<std::uint8_t>(~(1u << static_cast<int>(series)));
}

void TProfileMarks::FollowSamples(const TZHolder& holder, int direction, ProfileSeries series) {
  // Objects go first: they drop their own points and add fresh circle centres before the point
  // list is moved.
  objects_.FollowSamples(holder, direction, series, points_);
  const std::vector<float>& abscissae = AbscissaeOf(holder, direction);
  const std::vector<float>& z = holder.Z();
  // A point or marker whose index is outside the new arrays keeps its old abscissa and height.
  const auto follow = [&](TPointEx& point) {
    const auto at = static_cast<std::size_t>(point.Index);
    if (point.Index < 0 || at >= abscissae.size() || at >= z.size()) return;
    point.Abscissa = abscissae[at];
    point.Z = z[at];
  };
  points_.Update(follow);
  for (std::optional<TPointEx>& marker : markers_) {
    if (marker) follow(*marker);
  }
}

void TProfileMarks::Clear() {
  objects_.ClearKinds(kAllKinds, points_);
  // ClearKinds removes the objects and their points first; the rest of the points go next.
  points_.Clear();
  markers_[0].reset();
  markers_[1].reset();
  // Zeroing pending_ also drops both drag bits.
  pending_ = 0;
}

void TProfileMarks::BeginDrag(bool shift, bool ctrl) {
  if (shift) pending_ |= kShiftDragBit;
  if (ctrl) pending_ |= kCtrlDragBit;
}

bool TProfileMarks::EndDrag() {
  const bool was = Dragging();
  // Only the drag bits are cleared; series bits for waiting begin markers stay.
  pending_ &= static_cast<std::uint8_t>(~(kShiftDragBit | kCtrlDragBit));
  return was;
}

TProfile CopyProfile(const TZHolder& holder, int direction) {
  // The new holder's own arrays are filled from the source's, with the layout and scan fields
  // taken over; Rebuild then runs on the profile wrapping it.
  auto copy = std::make_unique<TZHolder>();
  THolderArrays& own = copy->Own();
  own.X = holder.X();
  own.Y = holder.Y();
  own.Z = holder.Z();
  own.Snr = holder.Snr();
  own.Total = holder.Total();
  own.LineData = holder.LineData();
  copy->PointsX = holder.PointsX;
  copy->PointsY = holder.PointsY;
  copy->StepX = holder.StepX;
  copy->StepY = holder.StepY;
  copy->LengthX = holder.LengthX;
  copy->WidthY = holder.WidthY;
  copy->StartX = holder.StartX;
  copy->StartY = holder.StartY;
  copy->DataFlags = holder.DataFlags;
  copy->DistanceMax = holder.DistanceMax;
  copy->DistanceMin = holder.DistanceMin;
  copy->RadiusFactor = holder.RadiusFactor;
  copy->ScanTableKind = holder.ScanTableKind;
  copy->Units = holder.Units;
  TProfile profile(std::move(copy), direction);
  profile.Rebuild();
  return profile;
}

// --- bitmap -------------------------------------------------------------------------

TOutlineResult OutlineOf(const TZHolder& holder, int direction) {
  const std::int32_t count = UsablePoints(holder, direction);
  // Fewer than two usable points, or no good height, give a refusal text instead of an outline.
  if (count < 2) return {std::nullopt, "A profile of fewer than two points has no outline to export."};
  const std::vector<float>& z = holder.Z();
  std::optional<TZHolder::MinMax> heights;
  for (std::int32_t i = 0; i < count; ++i) {
    const float value = z[static_cast<std::size_t>(i)];
    if (jobfile::IsBadZ(value)) continue;
    if (!heights) heights = TZHolder::MinMax{value, value};
    heights->Max = std::max(heights->Max, value);
    heights->Min = std::min(heights->Min, value);
  }
  if (!heights) return {std::nullopt, "The profile has no good height to export."};
  const TAxisRange extent = ExtentOf(holder, direction);
  const double length = extent.Width();
  const double range = static_cast<double>(heights->Max) - static_cast<double>(heights->Min);
  double fx = 1;
  double fy = 1;
  // The longer of span and height range keeps factor 1, and the other shrinks in proportion, at
  // five pixels per point. 100 points over a span of 10 with a height range of 2 give 500 by 100
  // pixels.
  if (length > range) {
    fy = range / length;
  } else {
    fx = length / range;
  }
  const double widthPx = std::floor(count * fx * 5);
  const double heightPx = std::ceil(count * fy * 5);
  // A picture with either side above kMaxOutlineSidePx is refused.
  if (widthPx > kMaxOutlineSidePx || heightPx > kMaxOutlineSidePx) {
    return {std::nullopt, "The profile has too many points for a picture of five pixels per point (" +
                              std::to_string(count) + " points; at most " +
                              std::to_string(kMaxOutlineSidePx / 5) + ")."};
  }
  TProfileOutline outline;
  // At least 2 pixels wide and 1 high, so a flat profile still gets a row.
  outline.WidthPx = std::max(2, static_cast<int>(widthPx));
  outline.HeightPx = std::max(1, static_cast<int>(heightPx));
  // xScale spreads indices 0 to count - 1 over columns 0 to WidthPx - 1.
  const double xScale = static_cast<double>(outline.WidthPx - 1) / (count - 1);
  const auto yOf = [&](float value) {
    // Rows count down from the top: the highest height is row 0 and the lowest is HeightPx - 1. A
    // flat profile lies on row 0.
    if (range <= 0) return 0;
    return static_cast<int>(
        std::lround((outline.HeightPx - 1) * (static_cast<double>(heights->Max) - static_cast<double>(value)) / range));
  };
  // Segments join neighbouring samples only when both heights are good, so gaps stay open.
  for (std::int32_t i = 0; i + 1 < count; ++i) {
    const float a = z[static_cast<std::size_t>(i)];
    const float b = z[static_cast<std::size_t>(i + 1)];
    if (jobfile::IsBadZ(a) || jobfile::IsBadZ(b)) continue;
    outline.Segments.push_back({static_cast<int>(std::lround(i * xScale)), yOf(a),
                                static_cast<int>(std::lround((i + 1) * xScale)), yOf(b)});
  }
  return {outline, {}};
}

}  // namespace viewer
