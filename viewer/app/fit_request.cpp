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

constexpr std::int64_t kLargestIndex = 2'000'000'000;

std::string Range(const FitRequest& request) {
  return std::to_string(request.First) + "-" + std::to_string(request.Last);
}

// A JSON number that reads back as the same double.
std::string Number(double value) {
  if (!std::isfinite(value)) return "null";
  char text[32];
  const std::to_chars_result end = std::to_chars(text, text + sizeof text, value);
  return std::string(text, end.ptr);
}

// A JSON string of a message in our own words.
std::string Quoted(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    if (static_cast<unsigned char>(c) < 0x20) continue;
    quoted += c;
  }
  return quoted + "\"";
}

class JsonObject {
 public:
  void Add(std::string_view key, const std::string& rawValue) {
    text_ += text_.empty() ? "{" : ", ";
    text_ += "\"" + std::string(key) + "\": " + rawValue;
  }
  void Add(std::string_view key, double value) { Add(key, Number(value)); }
  std::string Text() const { return text_ + "}\n"; }

 private:
  std::string text_;
};

// The ISO parameters beside the roughness object's own: "iso" holds them
// with the cut-off they were taken with (null: unfiltered), or why there
// are none.
std::string IsoJson(const viewer::TRoughnessResult& iso) {
  JsonObject json;
  if (!iso.Values) {
    json.Add("refusal", Quoted(iso.Refusal));
  } else {
    const viewer::TRoughness& v = *iso.Values;
    json.Add("cutoff_mm", v.CutoffMm ? Number(*v.CutoffMm) : "null");
    json.Add("ra_mm", v.Ra);
    json.Add("rq_mm", v.Rq);
    json.Add("rz_mm", v.Rz);
    json.Add("rp_mm", v.Rp);
    json.Add("rv_mm", v.Rv);
    json.Add("rt_mm", v.Rt);
    json.Add("rsk", v.Rsk);
    json.Add("rku", v.Rku);
    json.Add("points", std::to_string(v.Points));
    json.Add("sampling_lengths", std::to_string(v.SamplingLengths));
    if (!v.Note.empty()) json.Add("note", Quoted(v.Note));
  }
  std::string text = json.Text();
  text.pop_back();  // the line's end
  return text;
}

void AddValues(JsonObject& json, const viewer::TProfileObject& object) {
  if (const auto* roughness = dynamic_cast<const viewer::TProfileRoughnessObject*>(&object)) {
    json.Add("ra_mm", roughness->RaMm);
    json.Add("rq_mm", roughness->RqMm);
    json.Add("rz_mm", roughness->RzMm);
    json.Add("iso", IsoJson(roughness->Iso));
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
    json.Add("side", std::to_string(circle->Side));
    json.Add("s_mm", circle->SMm);
  }
}

}  // namespace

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
  if (!first || !last || *first >= *last) return usage;
  request.First = static_cast<std::int32_t>(*first);
  request.Last = static_cast<std::int32_t>(*last);
  return request;
}

std::optional<std::string> CheckFitCutoff(FitRequest& request, const std::string& text) {
  if (request.Kind != viewer::ObjectKind::Roughness) return std::string("--cutoff goes with --fit roughness");
  if (!viewer::ParseRoughnessCutoff(text, request.CutoffMm)) {
    return "--cutoff takes 0.08, 0.25, 0.8, 2.5 or 8 (mm) or none, not \"" + text + "\"";
  }
  return std::nullopt;
}

FitRun RunFit(const FitRequest& request, const viewer::TZHolder& profile, int direction) {
  const std::int32_t points = profile.Points;
  if (request.Last >= points) {
    return {1, {},
            "the range " + Range(request) + " lies beyond the profile, whose points are 0-" +
                std::to_string(points - 1)};
  }
  viewer::TProfileObjectList objects;
  viewer::TPointExList panelPoints;
  const viewer::TObjectResult made =
      objects.CreateObjectOverRange(request.Kind, request.First, request.Last, profile, direction,
                                    viewer::ProfileSeries::Source, false, panelPoints);
  std::string kind = viewer::KindName(request.Kind);
  for (char& c : kind) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (made.Object == nullptr) return {1, {}, "no " + kind + " over the points " + Range(request) + ": " + made.Refusal};
  if (auto* roughness = dynamic_cast<viewer::TProfileRoughnessObject*>(made.Object);
      roughness != nullptr && roughness->IsoCutoffMm != request.CutoffMm) {
    roughness->IsoCutoffMm = request.CutoffMm;
    roughness->ComputeIso(viewer::ContextOf(profile));
  }
  JsonObject json;
  json.Add("kind", "\"" + kind + "\"");
  json.Add("first", std::to_string(request.First));
  json.Add("last", std::to_string(request.Last));
  json.Add("points", std::to_string(made.Object->FitPoints.size()));
  json.Add("skipped", std::to_string(made.Object->SkippedPoints.size()));
  AddValues(json, *made.Object);
  return {0, json.Text(), {}};
}

}  // namespace viewer_app
