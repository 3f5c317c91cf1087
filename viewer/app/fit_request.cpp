// The batch fit: its command-line form and the JSON it prints.
#include "fit_request.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <memory>
#include <string_view>

#include "cli/arguments.h"
#include "viewer/area_points.h"

namespace viewer_app {

namespace {

// The largest index FIRST or LAST may take. It stays below the int32_t maximum of 2,147,483,647,
// so the casts to std::int32_t at the end of CheckFitRequest cannot overflow.
constexpr std::int64_t kLargestIndex = 2'000'000'000;

// Gives the range back in its command-line form for messages: First 3 and Last 40 give "3-40".
std::string Range(const FitRequest& request) {
  return std::to_string(request.First) + "-" + std::to_string(request.Last);
}

// A JSON number that reads back as the same double.
std::string Number(double value) {
  // JSON has no NaN or infinity, so a value the fit could not give prints as null.
  if (!std::isfinite(value)) return "null";
  // std::to_chars without a format writes the shortest text that reads back as the same double.
  // Even "-2.2250738585072014e-308" is only 24 characters, so 32 bytes hold any value.
  char text[32];
  const std::to_chars_result end = std::to_chars(text, text + sizeof text, value);
  return std::string(text, end.ptr);
}

// Builds one JSON object on one line. The first Add opens the brace, each later Add puts ", "
// before its pair, and Text closes the object and ends the line. Keys and raw values go in
// unescaped.
class JsonObject {
 public:
  // rawValue must already be JSON text: a quoted string or a number written as text.
  void Add(std::string_view key, const std::string& rawValue) {
    text_ += text_.empty() ? "{" : ", ";
    text_ += "\"" + std::string(key) + "\": " + rawValue;
  }
  void Add(std::string_view key, double value) { Add(key, Number(value)); }
  std::string Text() const { return text_ + "}\n"; }

 private:
  std::string text_;
};

// Adds the fields of the fitted shape, chosen by the object's dynamic type. An object of any other
// type adds nothing beyond the common fields RunFit writes.
void AddValues(JsonObject& json, const viewer::TProfileObject& object) {
  if (const auto* roughness = dynamic_cast<const viewer::TProfileRoughnessObject*>(&object)) {
    json.Add("ra_mm", roughness->RaMm);
    json.Add("rq_mm", roughness->RqMm);
    json.Add("rz_mm", roughness->RzMm);
  } else if (const auto* line = dynamic_cast<const viewer::TProfileLineObject*>(&object)) {
    json.Add("offset_mm", line->Offset);
    json.Add("slope", line->Slope);
    json.Add("angle_deg", line->Angle);
    json.Add("s_mm", line->SMm);
  } else if (const auto* circle = dynamic_cast<const viewer::TProfileCircleObject*>(&object)) {
    json.Add("centre_x_mm", circle->CentreX);
    json.Add("centre_z_mm", circle->CentreZ);
    json.Add("radius_mm", circle->Radius);
    json.Add("corrected_radius_mm", circle->CorrectedRadius());
    // Side is written as a bare integer.
    json.Add("side", std::to_string(circle->Side));
    json.Add("s_mm", circle->SMm);
  }
}

}  // namespace

// KIND's position in the choice list picks the entry of kKinds, so the two lists must keep the
// same order. The range is split at its first dash: "0-99" gives First 0 and Last 99, while "12"
// has no dash and gets the usage text.
std::variant<FitRequest, std::string> CheckFitRequest(const std::string& kind, const std::optional<std::string>& range) {
  FitRequest request;
  const std::optional<std::size_t> choice = cli::Choice(kind, {"line", "circle", "roughness"});
  if (!choice) return cli::ChoiceError("--fit", kind, {"line", "circle", "roughness"});
  constexpr viewer::ObjectKind kKinds[] = {viewer::ObjectKind::Line, viewer::ObjectKind::Circle,
                                           viewer::ObjectKind::Roughness};
  request.Kind = kKinds[*choice];
  if (!range) return std::string("--fit needs the range of profile points FIRST-LAST after it, as in 0-99");
  const std::string_view text = *range;
  const std::size_t dash = text.find('-');
  const std::string usage = "the range \"" + *range + "\" must be FIRST-LAST, two point indexes from 0, FIRST below LAST";
  if (dash == std::string_view::npos) return usage;
  const std::optional<std::int64_t> first = cli::WholeNumber(text.substr(0, dash), 0, kLargestIndex);
  const std::optional<std::int64_t> last = cli::WholeNumber(text.substr(dash + 1), 0, kLargestIndex);
  // Equal or reversed bounds are refused, so a fit always spans at least two points. For example,
  // "5-5" and "9-3" both fail here.
  if (!first || !last || *first >= *last) return usage;
  request.First = static_cast<std::int32_t>(*first);
  request.Last = static_cast<std::int32_t>(*last);
  return request;
}

// Only Last is checked against the profile, because CheckFitRequest already made First smaller
// than Last. For a profile of 100 points, 0-99 passes and 0-100 is refused with "points are 0-99".
// The JSON is left empty on every refusal.
FitRun RunFit(const FitRequest& request, const viewer::TZHolder& profile, int direction) {
  const std::int32_t points = profile.Points;
  if (request.Last >= points) {
    return {1, {},
            "the range " + Range(request) + " lies beyond the profile, whose points are 0-" +
                std::to_string(points - 1)};
  }
  viewer::TProfileObjectList objects;
  viewer::TPointExList panelPoints;
  // The fit runs over the Source series. panelPoints is filled for a panel that a batch run does
  // not show.
  const viewer::TObjectResult made =
      objects.CreateObjectOverRange(request.Kind, request.First, request.Last, profile, direction,
                                    viewer::ProfileSeries::Source, false, panelPoints);
  std::string kind = viewer::KindName(request.Kind);
  // The cast to unsigned char keeps std::tolower defined for bytes above 127. The lowercased name
  // serves both the JSON and the messages.
  for (char& c : kind) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (made.Object == nullptr) return {1, {}, "no " + kind + " over the points " + Range(request) + ": " + made.Refusal};
  JsonObject json;
  // The kind is quoted here because Add inserts its value as raw JSON.
  json.Add("kind", "\"" + kind + "\"");
  json.Add("first", std::to_string(request.First));
  json.Add("last", std::to_string(request.Last));
  // points counts the points the fit used and skipped counts the points it left out. Both come
  // from the fitted object.
  json.Add("points", std::to_string(made.Object->FitPoints.size()));
  json.Add("skipped", std::to_string(made.Object->SkippedPoints.size()));
  AddValues(json, *made.Object);
  return {0, json.Text(), {}};
}

}  // namespace viewer_app
