#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "viewer/area_points.h"
#include "viewer/value_format.h"
#include "viewer/z_holder.h"

namespace viewer {

// Shapes fitted on a profile: lines, circles, roughness lines and curves.
// Abscissae and heights are millimetres; the deviations (S, Ra, Rq, Rz) are
// kept in millimetres too and shown in the fine unit.

// Fitted objects a profile takes at most; the point list keeps its own
// limit (kMaxAreaPoints).
inline constexpr int kMaxProfileObjects = 16;

// The two profiles the panel shows; the value is the series' bit in the
// pending-begin set.
enum class ProfileSeries : std::uint8_t { Source = 0, Compare = 1 };

enum class ObjectKind : std::uint8_t { Base = 0, Line = 1, Circle = 2, Roughness = 3, Curve = 4 };

// A set of kinds: bit k for kind k.
using ObjectKinds = std::uint8_t;
inline constexpr ObjectKinds KindBit(ObjectKind kind) {
  return static_cast<ObjectKinds>(1u << static_cast<unsigned>(kind));
}
inline constexpr ObjectKinds kLineKinds = 2;
inline constexpr ObjectKinds kCircleKinds = 4;
inline constexpr ObjectKinds kRoughnessKinds = 8;
inline constexpr ObjectKinds kCurveKinds = 16;
inline constexpr ObjectKinds kShapeKinds = 30;
inline constexpr ObjectKinds kAllKinds = 31;

// "Line", "Circle", "Roughness", "Curve"; "" for the base.
const char* KindName(ObjectKind kind);
// The colour of the kind's trace as 0xRRGGBB: green, blue, yellow, black.
std::uint32_t KindColorRgb(ObjectKind kind);
// The colour of a line's parts beyond its own range, and of end labels.
inline constexpr std::uint32_t kExtensionColorRgb = 0x000000;
inline constexpr std::uint32_t kEndLabelColorRgb = 0x008000;

// What ValueAt gives where the shape has no height (outside a circle, an
// empty curve); every value at or below kBadValueLimit counts as none.
inline constexpr double kNoValue = -1e10;
inline constexpr double kBadValueLimit = -9999999999.9999;
inline bool IsGoodValue(double value) { return value > kBadValueLimit; }

// A line's extension bounds, per cent of its span.
inline constexpr int kMinExtension = 100;
inline constexpr int kMaxExtension = 1000;

// What fitting and drawing need from the profile the object lies on.
struct TObjectContext {
  double ProfileStep = 0;  // mm between resampled points
  float FirstX = 0;        // the holder's first X and Y: the fixed coordinate of
  float FirstY = 0;        // points made off the profile's samples
};
TObjectContext ContextOf(const TZHolder& holder);

// A point of a trace: abscissa and height, mm.
struct TTracePoint {
  double Abscissa = 0;
  double Height = 0;
  bool operator==(const TTracePoint&) const = default;
};

// An object's name written at one of its ends.
struct TEndLabel {
  std::string Name;
  TTracePoint At;
};

// What the chart draws for an object. A line's pieces beyond its range
// (Extension above 100 %) are drawn in black; each piece ends where the
// coloured trace begins or ends, so the whole reads as one line.
struct TObjectDrawing {
  std::uint32_t ColorRgb = 0;
  // Sorted by abscissa except for a curve, which keeps its points' order.
  std::vector<TTracePoint> Trace;
  std::vector<TTracePoint> LeftExtension;   // empty or two points
  std::vector<TTracePoint> RightExtension;  // empty or two points
  // The first and the last fit point with a good value (none, one or two).
  std::vector<TEndLabel> EndLabels;
};

// The largest minus the smallest abscissa of `points`; 0 when empty.
double SpanOf(const std::vector<TPointEx>& points);

// An object of one kind. The fields are public the way the point record's
// are: dialogs rename an object and set a line's extension directly, then
// call Compute or Drawing again.
//
// Copies: Clone gives an independent object of the same kind with IsCopy
// set. The chart draws objects from Drawing(), so no object owns a chart
// series; what IsCopy still changes is that a copy never removes the panel
// points made on it (the object list does that, and copies are not in it).
class TProfileObject {
 public:
  // An object of no shape (joined objects may ask for one).
  TProfileObject() = default;
  virtual ~TProfileObject() = default;

  ObjectKind Kind() const { return kind_; }
  bool IsCopy() const { return isCopy_; }

  std::string Name;  // a capital letter when made ("eR" for an effective-radius circle)
  std::int32_t Id = 0;
  std::uint8_t ProfileDirection = 0;  // 0 along X, 1 along Y, 2 free
  ProfileSeries Series = ProfileSeries::Source;  // the profile it was made on
  // The points are samples of the profile (made over a range), so a
  // transformation of the profile can refit them; false once resampled or
  // built by a construction.
  bool OnSamples = true;
  // The good points the shape is fitted to, and the bad ones of its range.
  std::vector<TPointEx> FitPoints;
  std::vector<TPointEx> SkippedPoints;

  virtual std::unique_ptr<TProfileObject> Clone() const;
  // Fits the shape to FitPoints; with `resample` the points are then
  // replaced by one per ProfileStep across their span, lying on the shape.
  // Returns why the shape cannot be fitted (the object then keeps its
  // previous values), or an empty text.
  virtual std::string Compute(const TObjectContext& context, bool resample);
  // The shape's height at an abscissa; kNoValue where it has none.
  virtual double ValueAt(double abscissa) const;
  // The caption line's and the value line's fields.
  virtual std::vector<std::string> Captions(const DisplayUnits& units) const;
  virtual std::vector<std::string> Values(const DisplayUnits& units) const;
  // The fields joined with '@', as tables and exports take them.
  std::string CaptionsText(const DisplayUnits& units) const;
  std::string ValuesText(const DisplayUnits& units) const;
  virtual TObjectDrawing Drawing(const TObjectContext& context) const;

  double Span() const { return SpanOf(FitPoints); }

 protected:
  explicit TProfileObject(ObjectKind kind) : kind_(kind) {}
  TProfileObject(const TProfileObject&) = default;
  TProfileObject& operator=(const TProfileObject&) = default;
  // Replaces the points by one per step across their span, on the shape.
  void Resample(const TObjectContext& context);
  std::vector<TEndLabel> EndLabels() const;
  void MarkCopy() { isCopy_ = true; }

 private:
  ObjectKind kind_ = ObjectKind::Base;
  bool isCopy_ = false;
};

class TProfileLineObject : public TProfileObject {
 public:
  TProfileLineObject() : TProfileObject(ObjectKind::Line) {}

  double Offset = 0;  // mm, the height at abscissa 0
  double Slope = 0;
  double Angle = 0;  // degrees, 0 <= Angle < 180
  // Per cent of the span drawn, centred on it: 200 draws twice the span.
  std::int32_t Extension = 100;
  double SMm = 0;  // standard deviation of the heights from the line

  std::unique_ptr<TProfileObject> Clone() const override;
  // Refused for fewer than two good points or points all at one abscissa.
  std::string Compute(const TObjectContext& context, bool resample) override;
  double ValueAt(double abscissa) const override { return Slope * abscissa + Offset; }
  std::vector<std::string> Captions(const DisplayUnits& units) const override;
  std::vector<std::string> Values(const DisplayUnits& units) const override;
  TObjectDrawing Drawing(const TObjectContext& context) const override;

 protected:
  explicit TProfileLineObject(ObjectKind kind) : TProfileObject(kind) {}
  // The least-squares fit alone: Offset, Slope, Angle, SMm.
  std::string Fit();
};

class TProfileRoughnessObject : public TProfileLineObject {
 public:
  TProfileRoughnessObject() : TProfileLineObject(ObjectKind::Roughness) {}

  // Deviations across the fitted line (turned by its angle), mm: the mean
  // absolute one, the RMS one (the line's S) and the mean of the five
  // highest peaks minus the mean of the five lowest valleys (0 below ten
  // points).
  double RaMm = 0;
  double RqMm = 0;
  double RzMm = 0;

  std::unique_ptr<TProfileObject> Clone() const override;
  std::string Compute(const TObjectContext& context, bool resample) override;
  std::vector<std::string> Captions(const DisplayUnits& units) const override;
  std::vector<std::string> Values(const DisplayUnits& units) const override;
};

// Fewer points than this give Rz = 0.
inline constexpr int kRzMinPoints = 10;

// Ra, Rq, Rz (mm) of signed deviations: Rz is the mean of the five highest
// minus the mean of the five lowest, so a sine of amplitude A gives 2A.
struct TRoughnessValues {
  double RaMm = 0, RqMm = 0, RzMm = 0;
};
// `deviations` are already turned across the line; `rqMm` is taken as given
// (the line's S).
TRoughnessValues RoughnessOf(const std::vector<double>& deviations, double rqMm);

class TProfileCircleObject : public TProfileObject {
 public:
  TProfileCircleObject() : TProfileObject(ObjectKind::Circle) {}

  // Search the radius that fits best while the circle's extreme point stays.
  bool ExtendedMode = false;
  double CentreX = 0;  // mm, abscissa of the centre
  double CentreZ = 0;  // mm
  // The radius the points were fitted with: the arc drawn and every value
  // taken from the circle (ValueAt, points on it, circularity) use this one.
  double Radius = 0;
  // The job's calibration factor for radii; CorrectedRadius applies it.
  double RadiusFactor = 1;
  double SMm = 0;
  // +1: the lower half of the circle is the shape, -1: the upper half.
  std::int32_t Side = 1;

  double CorrectedRadius() const { return Radius * RadiusFactor; }

  std::unique_ptr<TProfileObject> Clone() const override;
  // Refused for fewer than three good points or points on one line.
  std::string Compute(const TObjectContext& context, bool resample) override;
  double ValueAt(double abscissa) const override;
  std::vector<std::string> Captions(const DisplayUnits& units) const override;
  std::vector<std::string> Values(const DisplayUnits& units) const override;
  TObjectDrawing Drawing(const TObjectContext& context) const override;

  // The centre as a profile point made on this circle, unnamed: index
  // round(CentreX / ProfileStep), the other coordinate the holder's first.
  TPointEx CentrePoint(const TObjectContext& context) const;
};

class TProfileCurveObject : public TProfileObject {
 public:
  TProfileCurveObject() : TProfileObject(ObjectKind::Curve) {}

  std::unique_ptr<TProfileObject> Clone() const override;
  // Refused without a good point.
  std::string Compute(const TObjectContext& context, bool resample) override;
  // The height of the first point at exactly that abscissa, else of the
  // first point; kNoValue for an empty curve.
  double ValueAt(double abscissa) const override;
  std::vector<std::string> Captions(const DisplayUnits& units) const override;
  std::vector<std::string> Values(const DisplayUnits& units) const override;
  TObjectDrawing Drawing(const TObjectContext& context) const override;
};

// A new empty object of a kind (Base included).
std::unique_ptr<TProfileObject> MakeObject(ObjectKind kind);

// The name a capital-letter object gets in place `index`: "A", "B", ...
std::string ObjectLetter(std::size_t index);

// What making an object gave: the object (owned by the list), or why none.
struct TObjectResult {
  TProfileObject* Object = nullptr;
  std::string Refusal;
};

// The objects of a profile panel, in the order they were made, at most
// kMaxProfileObjects. Operations that touch the panel's points take the
// point list: a circle adds its centre there, and an object taken away
// takes the points made on it (TPointEx::OnObjectId) with it.
class TProfileObjectList {
 public:
  TProfileObjectList() = default;
  TProfileObjectList(const TProfileObjectList&) = delete;
  TProfileObjectList& operator=(const TProfileObjectList&) = delete;

  // Called with the kinds whose objects changed.
  std::function<void(ObjectKinds)> OnChange;

  std::size_t Count() const { return objects_.size(); }
  bool Full() const;
  TProfileObject& At(std::size_t index) { return *objects_[index]; }
  const TProfileObject& At(std::size_t index) const { return *objects_[index]; }
  std::int32_t NextId() const { return nextId_; }

  // Gives the object the next Id and appends it; a fitted circle's centre
  // goes to `points` (when given and not full), placed by `context`.
  // Refused, dropping the object, when the list is full.
  TObjectResult AddObject(std::unique_ptr<TProfileObject> object, TPointExList* points = nullptr,
                          const TObjectContext& context = {});
  // The object of `kind` over the holder's points first..last (either
  // order; indexes beyond the profile are left out): good heights are
  // fitted, bad ones kept as skipped. Named by its place ("A", "B", ...).
  // `extendedCircles`: the panel's extended circle mode.
  TObjectResult CreateObjectOverRange(ObjectKind kind, std::int32_t first, std::int32_t last, const TZHolder& holder,
                                      int direction, ProfileSeries series, bool extendedCircles,
                                      TPointExList& points);
  // Removes the object and the points made on it; single-letter names
  // follow the places again. False for an index outside the list.
  bool DeleteObject(std::size_t index, TPointExList& points);
  // Removes every object of the kinds (with their points); Ids start again.
  void ClearKinds(ObjectKinds kinds, TPointExList& points);
  TProfileObject* FindById(std::int32_t id);
  const TProfileObject* FindById(std::int32_t id) const;
  // The objects of the kinds, in list order.
  std::vector<TProfileObject*> ObjectsOfKinds(ObjectKinds kinds);
  std::vector<const TProfileObject*> ObjectsOfKinds(ObjectKinds kinds) const;
  std::vector<std::string> NamesOfKinds(ObjectKinds kinds) const;
  // Objects of `series` whose fit or skipped points include profile index
  // `index`: the candidates of a click with the point-on-object tool.
  std::vector<TProfileObject*> ObjectsAtIndex(ProfileSeries series, std::int32_t index);
  // Single-letter names follow the places again.
  void GiveLetters();
  // Tells OnChange that every kind may have changed (a rename, an edit).
  void Changed();
  // After the samples of `series` moved (a transformation): every object
  // on samples takes its samples' new places and is fitted again; the
  // others, and any whose fit is now refused, are removed, because their
  // points were built from the profile as it was. Points made on objects
  // are removed for the same reason; refitted circles add their centre
  // again.
  void FollowSamples(const TZHolder& holder, int direction, ProfileSeries series, TPointExList& points);

 private:
  void Fire(ObjectKinds kinds);
  void RemovePointsOf(std::int32_t id, TPointExList& points);

  std::vector<std::unique_ptr<TProfileObject>> objects_;
  std::int32_t nextId_ = 0;
};

}  // namespace viewer
