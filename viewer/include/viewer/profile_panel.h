#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "viewer/area_points.h"
#include "viewer/profile.h"
#include "viewer/profile_objects.h"
#include "viewer/value_format.h"
#include "viewer/z_holder.h"

namespace viewer {

// The profile panel without its window: what is drawn, the axes' ranges,
// the cursor's read-outs and the click tools' rules. Abscissae and heights
// are millimetres here; the window multiplies by the display factor.

struct TAxisRange {
  double Min = 0;
  double Max = 1;
  double Width() const { return Max - Min; }
  bool operator==(const TAxisRange&) const = default;
};

// Point i's abscissa: Y along Y, X otherwise.
const std::vector<float>& AbscissaeOf(const TZHolder& holder, int direction);

// The point nearest to `value` among the first `count` abscissae: the first
// at or beyond it (the last when none is), or the one before when that one
// is strictly nearer, so that half-way gives the later point. 0 for an
// empty profile and for directions beyond the free one.
std::int32_t NearestIndexOn(std::span<const float> abscissae, std::int32_t count, int direction, double value);

// The line of a profile as the chart draws it: one key and value per good
// point, a NaN value where bad points break the line (the chart leaves a
// gap there), so that each run of good points is a piece of its own.
struct TProfileTrace {
  std::vector<double> Keys;    // mm
  std::vector<double> Values;  // mm, NaN between pieces
  int Pieces = 0;
  // A point added after the last one when the profile holds more points
  // than the chart has pixels along it, so that the last pixel column
  // carries the line too.
  bool EndPointAdded = false;
};

// `lengthPx`: the chart's plot width along the abscissae.
TProfileTrace TraceOf(const TZHolder& holder, int direction, int lengthPx);

// --- axes -------------------------------------------------------------------

// Vertical scales, by the tool box's menu index.
enum class ProfileScale : std::uint8_t { OneToOne = 0, TwoToOne, FiveToOne, TenToOne, Fit, Free };
inline constexpr int kProfileScaleCount = 6;
// Horizontal zoom steps: 25 %, 50 %, 100 %, 200 % … 500 %, then "Custom"
// (a range chosen with the mouse).
inline constexpr int kProfileZoomCount = 8;
inline constexpr int kZoomCustom = 7;
inline constexpr int kZoom100 = 2;

// Largest and smallest good height whose abscissa lies in `bottom`; none
// without a good point there.
std::optional<TZHolder::MinMax> HeightsWithin(const TZHolder& holder, int direction, TAxisRange bottom);

// The left axis for a scale. "a:1" magnifies the heights a times against
// the abscissae: over the plot's height to width ratio `plotAspect`, the
// left axis spans the bottom range × aspect / a, centred on the middle of
// the heights shown. "Fit" spans the heights shown from 0.5 % below to
// 0.5 % above, at least 1 µm; "Free" and a range without good heights keep
// `current`.
TAxisRange VerticalRange(ProfileScale scale, std::optional<TZHolder::MinMax> heights, TAxisRange bottom,
                         TAxisRange current, double plotAspect);

// The bottom axis for zoom step 0..6: the profile's extent (first to last
// abscissa) shown at 25 % … 500 %, centred on its middle. None for
// "Custom" and for an index outside the steps.
std::optional<TAxisRange> ZoomRange(int zoomIndex, TAxisRange extent);

// The smallest and largest abscissa of the profile; a profile of one point
// (or none) gets a step's width (1 mm without a step) around it.
TAxisRange ExtentOf(const TZHolder& holder, int direction);

// The panel's axes: the scale and zoom last chosen, the ranges as after the
// last accepted zoom or scroll, and the narrowest range a mouse zoom may
// reach (one step of the profile).
class TProfileAxes {
 public:
  // A new profile: "Fit", 100 %, the mouse zoom limited to one step.
  void Show(const TZHolder& holder, int direction, double plotAspect);
  void SetScale(ProfileScale scale, const TZHolder& holder, int direction, double plotAspect);
  // Steps 0..6 set the bottom axis; "Custom" keeps it. The scale follows.
  void SetZoom(int zoomIndex, const TZHolder& holder, int direction, double plotAspect);
  // A range drawn with the mouse: accepted (zoom "Custom", the scale
  // applied again) when at least MinRangeX wide; otherwise refused and the
  // ranges stay as they were. True when accepted.
  bool MouseZoom(TAxisRange bottom, const TZHolder& holder, int direction, double plotAspect);
  // The mouse zoom taken back: the last zoom step again.
  void UndoMouseZoom(const TZHolder& holder, int direction, double plotAspect);
  // A scroll moves the bottom axis by `deltaMm`; the scale follows.
  void Scroll(double deltaMm, const TZHolder& holder, int direction, double plotAspect);

  TAxisRange Bottom() const { return bottom_; }
  TAxisRange Left() const { return left_; }
  ProfileScale Scale() const { return scale_; }
  int ZoomIndex() const { return zoomIndex_; }
  int RequestedZoom() const { return requestedZoom_; }
  double MinRangeX() const { return minRangeX_; }

 private:
  void ApplyScale(const TZHolder& holder, int direction, double plotAspect);

  TAxisRange bottom_;
  TAxisRange left_;
  ProfileScale scale_ = ProfileScale::Fit;
  int zoomIndex_ = kZoom100;
  int requestedZoom_ = kZoom100;
  double minRangeX_ = 1;
};

// --- cursor -----------------------------------------------------------------

// What the read-outs show for the point under the cursor.
struct TCursorReadout {
  std::int32_t Index = 0;
  std::string X, Y, Z, Snr, Total;
  // Where the preview's tick goes along the profile line, 0..1.
  double Position = 0;
  // The cursor's horizontal tick, or none on a bad point.
  std::optional<double> HeightMm;
};

// The point nearest to `abscissaMm` and its texts: X, Y, Z in the shared
// 6-character format of the display unit, SNR and total whole. None for an
// empty profile.
std::optional<TCursorReadout> ReadoutAt(const TZHolder& holder, int direction, double abscissaMm,
                                        const DisplayUnits& units);

// --- click tools --------------------------------------------------------------

// ToolBox 2D's tools, by button.
enum class ProfileTool : std::uint8_t { Point = 0, PointOnObject, Line, Circle, Roughness, Curve };
inline constexpr int kProfileToolCount = 6;

enum class ClickOutcome {
  Ignored,          // a bad point, a full list, a click on the marker itself
  PointAdded,
  NoObjectHere,     // "Point on Object" where no object holds the point
  ObjectChoice,     // "Point on Object" where several do: see ObjectChoices()
  BeginMarked,      // the first end of an object is marked
  ObjectAdded,      // the second end made the object (the last of Objects())
  ObjectRefused,    // the second end's range cannot carry the shape: see Refusal()
};

// A profile point at `index` of the holder, unnamed, with the abscissa, X,
// Y, height, SNR and total there.
TPointEx ProfilePointAt(const TZHolder& holder, int direction, std::int32_t index);

// The points, begin markers and pending-begin bits of the panel, and what a
// left click does with each tool.
class TProfileMarks {
 public:
  // Pending-begin bits beyond the series': a right-button drag with Shift
  // (bit 2) or with Ctrl (bit 3) is under way and the cursor is hidden.
  static constexpr std::uint8_t kShiftDragBit = 1u << 2;
  static constexpr std::uint8_t kCtrlDragBit = 1u << 3;

  ClickOutcome Click(ProfileTool tool, const TZHolder& holder, int direction, ProfileSeries series,
                     std::int32_t index);

  const TPointExList& Points() const { return points_; }
  TPointExList& Points() { return points_; }
  bool DeletePoint(std::size_t index) { return points_.Delete(index); }
  void ClearPoints() { points_.Clear(); }
  const std::optional<TPointEx>& BeginMarker(ProfileSeries series) const {
    return markers_[static_cast<int>(series)];
  }
  void ClearBeginMarker(ProfileSeries series);
  // Everything: points, objects, markers and every pending bit.
  void Clear();
  // The points and markers sit on samples of the profile: after the samples
  // of `series` moved (a transformation) each takes its sample's new
  // abscissa and height, and the objects follow (see
  // TProfileObjectList::FollowSamples).
  void FollowSamples(const TZHolder& holder, int direction, ProfileSeries series);
  std::uint8_t PendingBegin() const { return pending_; }
  void BeginDrag(bool shift, bool ctrl);
  // True when a drag was under way (the window then repaints).
  bool EndDrag();
  bool Dragging() const { return (pending_ & (kShiftDragBit | kCtrlDragBit)) != 0; }
  TProfileObjectList& Objects() { return objects_; }
  const TProfileObjectList& Objects() const { return objects_; }
  int ObjectCount() const { return static_cast<int>(objects_.Count()); }
  // Circles made from now on search their radius (the tool box's switch).
  void SetExtendedCircles(bool on) { extendedCircles_ = on; }
  bool ExtendedCircles() const { return extendedCircles_; }
  // Why the last ObjectRefused click made no object, in the operator's words.
  const std::string& Refusal() const { return refusal_; }
  // The Ids of the objects holding the point of the last ObjectChoice click,
  // in list order: the window offers them and adds the point on the one
  // chosen with AddPointOnObject.
  const std::vector<std::int32_t>& ObjectChoices() const { return choices_; }
  // A point at `index` lying on the object: the object's height at the
  // point's abscissa, no SNR or total, made on the object. False, adding
  // nothing, for an unknown object, a full list, an index outside the
  // profile or an abscissa where the object has no height.
  bool AddPointOnObject(std::int32_t objectId, const TZHolder& holder, int direction, std::int32_t index);

 private:
  TPointExList points_;
  TProfileObjectList objects_;
  bool extendedCircles_ = false;
  std::string refusal_;
  std::vector<std::int32_t> choices_;
  std::optional<TPointEx> markers_[2];
  std::uint8_t pending_ = 0;
};

// A profile of its own holding a copy of a one-line holder's arrays and
// settings, built: the main holder shown as a profile is saved and exported
// through it.
TProfile CopyProfile(const TZHolder& holder, int direction);

// --- bitmap -------------------------------------------------------------------

// The outline of a profile for a monochrome picture at the profile's own
// aspect: the longer of the length and the height range gets five pixels
// per point; each segment joins two good neighbours, so bad points leave
// gaps; every end lies inside the picture.
struct TProfileOutline {
  int WidthPx = 0;
  int HeightPx = 0;
  struct Segment {
    int X1, Y1, X2, Y2;
  };
  std::vector<Segment> Segments;
};

// Pictures beyond this many pixels on a side are refused.
inline constexpr int kMaxOutlineSidePx = 32000;

struct TOutlineResult {
  std::optional<TProfileOutline> Outline;
  std::string Refusal;  // why there is none
};

TOutlineResult OutlineOf(const TZHolder& holder, int direction);

}  // namespace viewer
