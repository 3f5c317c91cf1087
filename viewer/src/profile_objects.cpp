/*
 * Fits lines, circles, roughness lines and curves to picked profile points, and turns each result
 * into table text and a plot trace. Each object holds fit points with good heights and skipped
 * points. Compute fits the fit points, stores the shape's parameters and the spread SMm, and
 * returns a refusal text that is empty on success. ValueAt gives the fitted height at an abscissa
 * and feeds the line and circle drawings, the end labels and Resample, which can replace the fit
 * points with evenly spaced points on the fitted shape. Captions and Values come in matching order
 * and are joined by CaptionsText and ValuesText.
 */
#include "viewer/profile_objects.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "jobfile/job.h"
#include "viewer/profile_panel.h"

namespace viewer {

namespace {

// Resampling a span finer than this many points is refused: it would only
// be a wrong step (a step of 0, or a span of metres at a micrometre step).
constexpr double kMaxResampledPoints = 1e6;

double AbscissaOf(const TPointEx& point) { return point.Abscissa; }
double HeightOf(const TPointEx& point) { return point.Z; }
double XOf(const TPointEx& point) { return point.X; }
double YOf(const TPointEx& point) { return point.Y; }

std::string CountText(const std::vector<TPointEx>& points) { return std::to_string(points.size()); }

std::string FineCaption(const DisplayUnits& units) { return "S (" + units.FineUnit + ")"; }

// Fine-unit values are stored in mm and shown as mm * 1000 * factor.
std::string FineValue(double valueMm, const DisplayUnits& units) { return FormatValue(6, valueMm * 1000.0, units); }

// '@' goes only between fields: a and b give a@b, one field gives itself, and none gives an empty
// text.
std::string Joined(const std::vector<std::string>& fields) {
  std::string text;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) text += '@';
    text += fields[i];
  }
  return text;
}

// The curve's height between its points, for resampling: linear between
// the neighbours by abscissa, the end heights beyond them.
double CurveHeightAt(std::vector<TPointEx> points, double abscissa) {
  // The points are taken by value, so sorting them leaves the caller's list alone. Points at 1
  // (height 10) and 2 (height 20) give 15 at 1.5, 10 at or below 1, and 20 above 2.
  std::stable_sort(points.begin(), points.end(),
                   [](const TPointEx& a, const TPointEx& b) { return AbscissaOf(a) < AbscissaOf(b); });
  const auto after = std::find_if(points.begin(), points.end(),
                                  [abscissa](const TPointEx& p) { return AbscissaOf(p) >= abscissa; });
  if (after == points.begin()) return HeightOf(points.front());
  if (after == points.end()) return HeightOf(points.back());
  const TPointEx& a = *(after - 1);
  const TPointEx& b = *after;
  const double width = AbscissaOf(b) - AbscissaOf(a);
  if (width <= 0) return HeightOf(b);
  const double t = (abscissa - AbscissaOf(a)) / width;
  return HeightOf(a) + t * (HeightOf(b) - HeightOf(a));
}

}  // namespace

// Base and any other kind have no name and give an empty text.
const char* KindName(ObjectKind kind) {
  switch (kind) {
    case ObjectKind::Line:
      return "Line";
    case ObjectKind::Circle:
      return "Circle";
    case ObjectKind::Roughness:
      return "Roughness";
    case ObjectKind::Curve:
      return "Curve";
    default:
      return "";
  }
}

// Curve and Base fall to 0.
std::uint32_t KindColorRgb(ObjectKind kind) {
  switch (kind) {
    case ObjectKind::Line:
      return 0x008000;
    case ObjectKind::Circle:
      return 0x0000FF;
    case ObjectKind::Roughness:
      return 0xFFFF00;
    default:
      return 0x000000;
  }
}

// FirstX and FirstY give CentrePoint the coordinate across the profile; an empty array leaves the
// context's default.
TObjectContext ContextOf(const TZHolder& holder) {
  TObjectContext context;
  context.ProfileStep = holder.ProfileStep;
  if (!holder.X().empty()) context.FirstX = holder.X().front();
  if (!holder.Y().empty()) context.FirstY = holder.Y().front();
  return context;
}

// Empty input gives 0; points at 2, 5 and 3 give 3, whatever their order.
double SpanOf(const std::vector<TPointEx>& points) {
  if (points.empty()) return 0;
  const auto [low, high] = std::minmax_element(
      points.begin(), points.end(), [](const TPointEx& a, const TPointEx& b) { return AbscissaOf(a) < AbscissaOf(b); });
  return AbscissaOf(*high) - AbscissaOf(*low);
}

// Wraps every 26: index 0 is A, 25 is Z and 26 is A again.
std::string ObjectLetter(std::size_t index) { return std::string(1, static_cast<char>('A' + index % 26)); }

// Any other kind gets the plain base object, which fits nothing and gives 0 at every abscissa.
std::unique_ptr<TProfileObject> MakeObject(ObjectKind kind) {
  switch (kind) {
    case ObjectKind::Line:
      return std::make_unique<TProfileLineObject>();
    case ObjectKind::Circle:
      return std::make_unique<TProfileCircleObject>();
    case ObjectKind::Roughness:
      return std::make_unique<TProfileRoughnessObject>();
    case ObjectKind::Curve:
      return std::make_unique<TProfileCurveObject>();
    default:
      return std::make_unique<TProfileObject>();
  }
}

// --- base -------------------------------------------------------------------------------

std::unique_ptr<TProfileObject> TProfileObject::Clone() const {
  // Every clone, here and in each kind's Clone, is marked with MarkCopy.
  auto copy = std::unique_ptr<TProfileObject>(new TProfileObject(*this));
  copy->MarkCopy();
  return copy;
}

// The base object fits nothing: it only resamples on request and never refuses.
std::string TProfileObject::Compute(const TObjectContext& context, bool resample) {
  if (resample) Resample(context);
  return {};
}

double TProfileObject::ValueAt(double) const { return 0; }

std::vector<std::string> TProfileObject::Captions(const DisplayUnits&) const { return {}; }
std::vector<std::string> TProfileObject::Values(const DisplayUnits&) const { return {}; }

std::string TProfileObject::CaptionsText(const DisplayUnits& units) const { return Joined(Captions(units)); }
std::string TProfileObject::ValuesText(const DisplayUnits& units) const { return Joined(Values(units)); }

TObjectDrawing TProfileObject::Drawing(const TObjectContext&) const {
  TObjectDrawing drawing;
  drawing.ColorRgb = KindColorRgb(Kind());
  drawing.EndLabels = EndLabels();
  return drawing;
}

// Does nothing without fit points, with a step that is not positive (NaN included), or when the
// span would take more than kMaxResampledPoints steps.
void TProfileObject::Resample(const TObjectContext& context) {
  if (FitPoints.empty()) return;
  const double step = context.ProfileStep;
  const double span = Span();
  if (!(step > 0) || span / step > kMaxResampledPoints) return;
  const auto byAbscissa = [](const TPointEx& a, const TPointEx& b) { return AbscissaOf(a) < AbscissaOf(b); };
  const TPointEx first = *std::min_element(FitPoints.begin(), FitPoints.end(), byAbscissa);
  const TPointEx last = *std::max_element(FitPoints.begin(), FitPoints.end(), byAbscissa);
  // The old points are kept for the curve, whose heights come from them rather than from ValueAt.
  const std::vector<TPointEx> old = FitPoints;
  FitPoints.clear();
  SkippedPoints.clear();
  // count steps give count + 1 points: a span of 1.0 at step 0.25 gives points at 0, 0.25, 0.5,
  // 0.75 and 1.0 past the first abscissa. A span of 0 gives only the first point.
  const auto count = static_cast<std::int32_t>(std::lround(span / step));
  // The coordinate across the profile is interpolated between the ends:
  // constant on a profile along X or Y, and on the line of a free one.
  const bool alongY = ProfileDirection == kAlongY;
  for (std::int32_t c = 0; c <= count; ++c) {
    const double abscissa = AbscissaOf(first) + c * step;
    const double t = span > 0 ? (abscissa - AbscissaOf(first)) / span : 0;
    TPointEx point;
    point.PointKind = first.PointKind;
    // Indices run on from the first point's, one per step.
    point.Index = first.Index + c;
    point.Abscissa = static_cast<float>(abscissa);
    if (alongY) {
      point.Y = static_cast<float>(abscissa);
      point.X = static_cast<float>(XOf(first) + t * (XOf(last) - XOf(first)));
    } else {
      point.X = static_cast<float>(abscissa);
      point.Y = static_cast<float>(YOf(first) + t * (YOf(last) - YOf(first)));
    }
    // A height that IsGoodValue rejects, such as one past a circle's ends, is stored as kBadZ.
    const double height = Kind() == ObjectKind::Curve ? CurveHeightAt(old, abscissa) : ValueAt(abscissa);
    point.Z = IsGoodValue(height) ? static_cast<float>(height) : jobfile::kBadZ;
    FitPoints.push_back(point);
  }
  // The points no longer sit on samples, so FollowSamples drops this object instead of refitting
  // it.
  OnSamples = false;
}

std::vector<TEndLabel> TProfileObject::EndLabels() const {
  std::vector<TEndLabel> labels;
  // A point counts when the shape has a good value at its abscissa. The first and last such points
  // in list order, not by abscissa, get the labels.
  const auto good = [this](const TPointEx& p) { return IsGoodValue(ValueAt(AbscissaOf(p))); };
  const auto first = std::find_if(FitPoints.begin(), FitPoints.end(), good);
  if (first == FitPoints.end()) return labels;
  const auto last = std::find_if(FitPoints.rbegin(), FitPoints.rend(), good);
  labels.push_back({Name, {AbscissaOf(*first), ValueAt(AbscissaOf(*first))}});
  // A single usable point gets one label, not two on the same spot.
  if (&*last != &*first) labels.push_back({Name, {AbscissaOf(*last), ValueAt(AbscissaOf(*last))}});
  return labels;
}

// --- line -------------------------------------------------------------------------------

std::unique_ptr<TProfileObject> TProfileLineObject::Clone() const {
  auto copy = std::make_unique<TProfileLineObject>(*this);
  copy->MarkCopy();
  return copy;
}

std::string TProfileLineObject::Fit() {
  const std::size_t n = FitPoints.size();
  if (n < 2) return "A line needs at least two good points.";
  // Sums about the mean: the same line as the raw normal equations, without
  // losing the slope to cancellation far from abscissa 0.
  double meanX = 0, meanZ = 0;
  for (const TPointEx& p : FitPoints) {
    meanX += AbscissaOf(p);
    meanZ += HeightOf(p);
  }
  meanX /= static_cast<double>(n);
  meanZ /= static_cast<double>(n);
  double sxx = 0, sxz = 0;
  for (const TPointEx& p : FitPoints) {
    const double u = AbscissaOf(p) - meanX;
    sxx += u * u;
    sxz += u * (HeightOf(p) - meanZ);
  }
  // If all points share one abscissa, sxx is 0 and there is no slope; NaN sums also fail this
  // test.
  if (!(sxx > 0)) return "A line needs good points at two different places at least.";
  Slope = sxz / sxx;
  Offset = meanZ - Slope * meanX;
  // The angle in degrees is moved into [0, 180): a slope of -1 gives -45, stored as 135.
  Angle = std::atan(Slope) * 180.0 / std::numbers::pi;
  if (Angle < 0) Angle += 180.0;
  double squares = 0;
  for (const TPointEx& p : FitPoints) {
    const double r = HeightOf(p) - ValueAt(AbscissaOf(p));
    squares += r * r;
  }
  // Root mean square of the residuals over n - 1: residuals 0.01, -0.02 and 0.01 give sqrt(0.0006
  // / 2) = 0.01732.
  SMm = std::sqrt(squares / static_cast<double>(n - 1));
  return {};
}

std::string TProfileLineObject::Compute(const TObjectContext& context, bool resample) {
  std::string refusal = Fit();
  // A refused fit is never resampled, and the refusal is returned as Fit gave it.
  if (refusal.empty() && resample) Resample(context);
  return refusal;
}

std::vector<std::string> TProfileLineObject::Captions(const DisplayUnits& units) const {
  return {FineCaption(units), "Offset", "Slope", "Angle", "Point(s)"};
}

std::vector<std::string> TProfileLineObject::Values(const DisplayUnits& units) const {
  // Only the spread uses the fine unit; the offset goes through FormatValue, and slope and angle
  // are plain numbers.
  return {FineValue(SMm, units), FormatValue(6, Offset, units), FormatPlain(6, Slope), FormatPlain(6, Angle),
          CountText(FitPoints)};
}

TObjectDrawing TProfileLineObject::Drawing(const TObjectContext& context) const {
  TObjectDrawing drawing = TProfileObject::Drawing(context);
  // The trace holds the fitted height at each fit point's abscissa, sorted so it runs left to
  // right.
  for (const TPointEx& p : FitPoints) drawing.Trace.push_back({AbscissaOf(p), ValueAt(AbscissaOf(p))});
  std::stable_sort(drawing.Trace.begin(), drawing.Trace.end(),
                   [](const TTracePoint& a, const TTracePoint& b) { return a.Abscissa < b.Abscissa; });
  if (drawing.Trace.empty()) return drawing;
  // Each side carries half of what the extension adds to the span.
  const double low = drawing.Trace.front().Abscissa;
  const double high = drawing.Trace.back().Abscissa;
  // Extension, floored at kMinExtension, is a percentage of the span for the whole drawn line. A
  // value of 150 on a span of 4 gives 1 past each end, 6 in all; an effective 100 adds nothing.
  const double beyond = (high - low) * (std::max(Extension, kMinExtension) / 200.0 - 0.5);
  if (beyond > 0) {
    drawing.LeftExtension = {{low - beyond, ValueAt(low - beyond)}, {low, ValueAt(low)}};
    drawing.RightExtension = {{high, ValueAt(high)}, {high + beyond, ValueAt(high + beyond)}};
  }
  return drawing;
}

// --- roughness --------------------------------------------------------------------------

TRoughnessValues RoughnessOf(const std::vector<double>& deviations, double rqMm) {
  // Empty deviations leave Ra and Rz at their defaults.
  TRoughnessValues values;
  values.RqMm = rqMm;
  if (deviations.empty()) return values;
  double absolute = 0;
  for (const double d : deviations) absolute += std::fabs(d);
  // Ra is the mean absolute deviation.
  values.RaMm = absolute / static_cast<double>(deviations.size());
  if (deviations.size() < static_cast<std::size_t>(kRzMinPoints)) return values;
  std::vector<double> sorted = deviations;
  // Rz is the mean of the five highest deviations less the mean of the five lowest. If the top
  // five sum to 0.010 and the bottom five to -0.005, Rz is 0.003.
  std::partial_sort(sorted.begin(), sorted.begin() + 5, sorted.end());
  double valleys = 0;
  for (int i = 0; i < 5; ++i) valleys += sorted[static_cast<std::size_t>(i)];
  // The second sort reorders the same copy the other way, after the valleys are summed.
  std::partial_sort(sorted.begin(), sorted.begin() + 5, sorted.end(), std::greater<>());
  double peaks = 0;
  for (int i = 0; i < 5; ++i) peaks += sorted[static_cast<std::size_t>(i)];
  values.RzMm = (peaks - valleys) / 5.0;
  return values;
}

std::unique_ptr<TProfileObject> TProfileRoughnessObject::Clone() const {
  auto copy = std::make_unique<TProfileRoughnessObject>(*this);
  copy->MarkCopy();
  return copy;
}

std::string TProfileRoughnessObject::Compute(const TObjectContext&, bool) {
  // Roughness is read off the measured points themselves: never resampled.
  std::string refusal = Fit();
  if (!refusal.empty()) return refusal;
  // cos(Angle) turns a vertical distance from the line into one across it. For a falling line,
  // Angle exceeds 90 and the cosine is negative; this flips every deviation's sign but leaves Ra
  // and Rz unchanged.
  const double turn = std::cos(Angle * std::numbers::pi / 180.0);
  std::vector<double> deviations;
  deviations.reserve(FitPoints.size());
  for (const TPointEx& p : FitPoints) deviations.push_back((HeightOf(p) - ValueAt(AbscissaOf(p))) * turn);
  // Rq is the line fit's spread SMm, passed through.
  const TRoughnessValues values = RoughnessOf(deviations, SMm);
  RaMm = values.RaMm;
  RqMm = values.RqMm;
  RzMm = values.RzMm;
  return {};
}

std::vector<std::string> TProfileRoughnessObject::Captions(const DisplayUnits&) const {
  return {"Ra", "Rq", "Rz", "Units", "Point(s)"};
}

std::vector<std::string> TProfileRoughnessObject::Values(const DisplayUnits& units) const {
  // The unit column holds the fine unit's text itself.
  return {FineValue(RaMm, units), FineValue(RqMm, units), FineValue(RzMm, units), units.FineUnit,
          CountText(FitPoints)};
}

// --- circle -----------------------------------------------------------------------------

std::unique_ptr<TProfileObject> TProfileCircleObject::Clone() const {
  auto copy = std::make_unique<TProfileCircleObject>(*this);
  copy->MarkCopy();
  return copy;
}

// Where |dx| is at least Radius there is no height, and kNoValue is returned. Side 1 takes the
// lower half, CentreZ - sqrt(q); Side -1 takes the upper half.
double TProfileCircleObject::ValueAt(double abscissa) const {
  const double dx = abscissa - CentreX;
  const double q = Radius * Radius - dx * dx;
  return q > 0 ? CentreZ - std::sqrt(q) * Side : kNoValue;
}

namespace {

using Wide = long double;

// Cofactor expansion along the first row.
Wide Determinant(const Wide m[3][3]) {
  return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
         m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

// The extended search's candidate: the residual variance with the circle's
// extreme point kept, or 1e200 with fewer than two usable points.
double CandidateScore(const std::vector<TPointEx>& points, double centreX, double centreZ, double radius, int side) {
  // Points past the circle's width are left out. The score is the residuals' sample variance, so
  // an equal offset of every point costs nothing.
  double sum = 0, squares = 0;
  std::size_t count = 0;
  for (const TPointEx& p : points) {
    const double dx = AbscissaOf(p) - centreX;
    const double q = radius * radius - dx * dx;
    if (q <= 0) continue;
    const double r = (centreZ - std::sqrt(q) * side) - HeightOf(p);
    sum += r;
    squares += r * r;
    ++count;
  }
  if (count < 2) return 1e200;
  const double mean = sum / static_cast<double>(count);
  return (squares - static_cast<double>(count) * mean * mean) / static_cast<double>(count - 1);
}

// Two points at a time, one in each lane: the circle's passes are what a
// click on the panel waits for.
using Lanes = double __attribute__((vector_size(16)));

double SumOf(Lanes lanes) { return lanes[0] + lanes[1]; }

// The sums of the circle's normal equations with u, v the abscissa and
// height less the origin's, f = u² + v².
struct TArcSums {
  double Uu = 0, Uv = 0, Vv = 0, U = 0, V = 0, Uf = 0, Vf = 0;
};

TArcSums ArcSums(const std::vector<TPointEx>& points, double originX, double originZ) {
  const Lanes ox = {originX, originX};
  const Lanes oz = {originZ, originZ};
  Lanes suu = {}, suv = {}, svv = {}, su = {}, sv = {}, suf = {}, svf = {};
  const auto add = [&](Lanes u, Lanes v) {
    const Lanes uu = u * u;
    const Lanes vv = v * v;
    const Lanes f = uu + vv;
    suu += uu;
    suv += u * v;
    svv += vv;
    su += u;
    sv += v;
    suf += u * f;
    svf += v * f;
  };
  std::size_t i = 0;
  // Pairs of points fill both lanes at once; the sums equal those taken one point at a time, up to
  // rounding order.
  for (; i + 1 < points.size(); i += 2) {
    add(Lanes{AbscissaOf(points[i]), AbscissaOf(points[i + 1])} - ox,
        Lanes{HeightOf(points[i]), HeightOf(points[i + 1])} - oz);
  }
  // A last odd point goes in one lane, nothing in the other.
  if (i < points.size()) add(Lanes{AbscissaOf(points[i]) - originX, 0}, Lanes{HeightOf(points[i]) - originZ, 0});
  // Both lanes are added for each sum; the zero lane of an odd count adds nothing, since all its
  // products are zero.
  return {SumOf(suu), SumOf(suv), SumOf(svv), SumOf(su), SumOf(sv), SumOf(suf), SumOf(svf)};
}

// The sum of the squared distances of the points from the circle.
double SquaredDistances(const std::vector<TPointEx>& points, double centreX, double centreZ, double radius) {
  const Lanes cx = {centreX, centreX};
  const Lanes cz = {centreZ, centreZ};
  Lanes sum = {};
  std::size_t i = 0;
  for (; i + 1 < points.size(); i += 2) {
    const Lanes dx = Lanes{AbscissaOf(points[i]), AbscissaOf(points[i + 1])} - cx;
    const Lanes dz = Lanes{HeightOf(points[i]), HeightOf(points[i + 1])} - cz;
    const Lanes squared = dx * dx + dz * dz;
    // The distance from the centre less the radius is the point's distance from the circle, inside
    // or out.
    const Lanes r = Lanes{std::sqrt(squared[0]), std::sqrt(squared[1])} - radius;
    sum += r * r;
  }
  double total = SumOf(sum);
  if (i < points.size()) {
    const double dx = AbscissaOf(points[i]) - centreX;
    const double dz = HeightOf(points[i]) - centreZ;
    const double r = std::sqrt(dx * dx + dz * dz) - radius;
    total += r * r;
  }
  return total;
}

}  // namespace

std::string TProfileCircleObject::Compute(const TObjectContext& context, bool resample) {
  const std::size_t n = FitPoints.size();
  if (n < 3) return "A circle needs at least three good points.";
  // About a point of the arc the normal equations stay well conditioned for
  // a small arc far from the origin (the circle found is the same), and
  // the sums fit in double; the solve is done wider.
  const double originX = AbscissaOf(FitPoints.front());
  const double originZ = HeightOf(FitPoints.front());
  const TArcSums sums = ArcSums(FitPoints, originX, originZ);
  const double suu = sums.Uu, suv = sums.Uv, svv = sums.Vv, su = sums.U, sv = sums.V, suf = sums.Uf, svf = sums.Vf;
  // f summed over the points, since f = u² + v².
  const double sf = suu + svv;
  const double count = static_cast<double>(n);
  // The mean height of all fit points, used below to choose the half of the circle.
  const double meanZ = originZ + sv / count;
  // Points on one line leave the spread across any line empty.
  const double cuu = suu - su * su / count;
  const double cuv = suv - su * sv / count;
  const double cvv = svv - sv * sv / count;
  if (!(cuu * cvv - cuv * cuv > 1e-12 * cuu * cvv)) return "The points lie on a straight line: no circle fits them.";
  // Least squares for D, E and F in u² + v² + D·u + E·v + F = 0; the three normal equations are
  // solved by Cramer's rule in long double.
  const Wide m[3][3] = {{suu, suv, su}, {suv, svv, sv}, {su, sv, count}};
  const Wide rhs[3] = {-suf, -svf, -sf};
  const Wide det = Determinant(m);
  Wide solved[3];
  for (int column = 0; column < 3; ++column) {
    Wide replaced[3][3];
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) replaced[r][c] = c == column ? rhs[r] : m[r][c];
    }
    solved[column] = Determinant(replaced) / det;
  }
  // The centre is (-D/2, -E/2) from the origin point, and R² = u0² + v0² - F.
  const Wide u0 = -solved[0] / 2;
  const Wide v0 = -solved[1] / 2;
  const Wide squared = u0 * u0 + v0 * v0 - solved[2];
  const double radius = std::sqrt(static_cast<double>(squared));
  // A squared radius that is not positive, or a radius that is not finite, is refused like a line.
  if (!(squared > 0) || !std::isfinite(radius)) return "The points lie on a straight line: no circle fits them.";
  CentreX = originX + static_cast<double>(u0);
  CentreZ = originZ + static_cast<double>(v0);
  Radius = radius;
  // Points whose mean height is at or above the centre take the upper half (Side -1); otherwise
  // they take the lower half (Side 1).
  Side = meanZ >= CentreZ ? -1 : 1;

  if (ExtendedMode) {
    int best = 0;
    double bestScore = std::numeric_limits<double>::infinity();
    // 500 candidates, shifts from -0.250 to +0.249 in steps of 0.001. Each moves the centre by
    // shift·Side and the radius by shift, which keeps CentreZ - Radius·Side. With Side 1, centre 5
    // and radius 2, a shift of 0.1 gives 5.1 and 2.1, still reaching 3. A tie keeps the earlier
    // candidate.
    for (int k = 0; k < 500; ++k) {
      const double shift = (k - 250) * 0.001;
      const double score = CandidateScore(FitPoints, CentreX, CentreZ + shift * Side, Radius + shift, Side);
      if (score < bestScore) {
        bestScore = score;
        best = k;
      }
    }
    const double shift = (best - 250) * 0.001;
    CentreZ += shift * Side;
    Radius += shift;
  }

  // Distances from the circle: a height difference would be undefined at
  // the ends of a half circle and meaningless on points past them.
  SMm = std::sqrt(SquaredDistances(FitPoints, CentreX, CentreZ, Radius) / static_cast<double>(n - 1));
  if (resample) Resample(context);
  return {};
}

std::vector<std::string> TProfileCircleObject::Captions(const DisplayUnits& units) const {
  return {FineCaption(units), "Offset", "Z", "R", "Point(s)"};
}

std::vector<std::string> TProfileCircleObject::Values(const DisplayUnits& units) const {
  // The centre's abscissa shows under the Offset caption and its height under Z.
  return {FineValue(SMm, units), FormatValue(6, CentreX, units), FormatValue(6, CentreZ, units),
          FormatValue(6, Radius, units), CountText(FitPoints)};
}

TObjectDrawing TProfileCircleObject::Drawing(const TObjectContext& context) const {
  TObjectDrawing drawing = TProfileObject::Drawing(context);
  // Fit points past the circle's width have no height and are left out of the trace.
  for (const TPointEx& p : FitPoints) {
    const double value = ValueAt(AbscissaOf(p));
    if (IsGoodValue(value)) drawing.Trace.push_back({AbscissaOf(p), value});
  }
  std::stable_sort(drawing.Trace.begin(), drawing.Trace.end(),
                   [](const TTracePoint& a, const TTracePoint& b) { return a.Abscissa < b.Abscissa; });
  return drawing;
}

TPointEx TProfileCircleObject::CentrePoint(const TObjectContext& context) const {
  TPointEx point;
  // PointKind 1 marks a profile along Y, 0 any other.
  point.PointKind = ProfileDirection == kAlongY ? 1 : 0;
  // OnObjectId ties the point to this circle, so it is removed with it.
  point.OnObjectId = Id;
  point.Abscissa = static_cast<float>(CentreX);
  point.Z = static_cast<float>(CentreZ);
  // With a positive step, the index is the centre's abscissa in steps, rounded and clamped to ±2e9
  // so the conversion to int32 stays in range. Otherwise Index keeps its default.
  if (context.ProfileStep > 0) {
    const double index = std::round(CentreX / context.ProfileStep);
    point.Index = static_cast<std::int32_t>(std::clamp(index, -2e9, 2e9));
  }
  // Along Y, the centre's abscissa is its Y and X is the profile's first X; otherwise the two
  // swap.
  point.X = ProfileDirection == kAlongY ? context.FirstX : static_cast<float>(CentreX);
  point.Y = ProfileDirection == kAlongY ? static_cast<float>(CentreX) : context.FirstY;
  return point;
}

// --- curve ------------------------------------------------------------------------------

std::unique_ptr<TProfileObject> TProfileCurveObject::Clone() const {
  auto copy = std::make_unique<TProfileCurveObject>(*this);
  copy->MarkCopy();
  return copy;
}

std::string TProfileCurveObject::Compute(const TObjectContext& context, bool resample) {
  // A curve has no shape to fit and refuses only when it has no points.
  if (FitPoints.empty()) return "A curve needs at least one good point.";
  if (resample) Resample(context);
  return {};
}

double TProfileCurveObject::ValueAt(double abscissa) const {
  if (FitPoints.empty()) return kNoValue;
  // An exact abscissa match returns that point's height; anything else gets the first point's
  // height. Starting at 1 changes nothing, as a match on the first point returns the same height
  // as the fallback.
  for (std::size_t i = 1; i < FitPoints.size(); ++i) {
    if (AbscissaOf(FitPoints[i]) == abscissa) return HeightOf(FitPoints[i]);
  }
  return HeightOf(FitPoints.front());
}

std::vector<std::string> TProfileCurveObject::Captions(const DisplayUnits&) const { return {"Point(s)"}; }

std::vector<std::string> TProfileCurveObject::Values(const DisplayUnits&) const { return {CountText(FitPoints)}; }

TObjectDrawing TProfileCurveObject::Drawing(const TObjectContext& context) const {
  TObjectDrawing drawing = TProfileObject::Drawing(context);
  // The trace uses the stored heights in list order, unsorted.
  for (const TPointEx& p : FitPoints) drawing.Trace.push_back({AbscissaOf(p), HeightOf(p)});
  return drawing;
}

}  // namespace viewer
