// The batch profile: its command-line form and its run.
#include "profile_request.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <span>
#include <utility>

#include "cli/arguments.h"
#include "jobfile/safe_write.h"
#include "viewer/profile_csv.h"
#include "viewer/profile_file.h"
#include "viewer/profile_job.h"
#include "viewer/value_format.h"

namespace viewer_app {

namespace {

// The profile forms named in the error message for a --profile that cannot be parsed.
constexpr std::string_view kProfileForms =
    "x:Y_MM, y:X_MM, X1,Y1:X2,Y2 or X,Y@ANGLE_DEG (lengths in mm, the angle a whole number from 0 to 360)";

// The whole text must be one number: "12.5" is read, but "12.5mm", "" and " 3" are refused. A
// leading '+' is also refused by std::from_chars. "inf" and "nan" are read but then refused by
// std::isfinite.
std::optional<double> Number(std::string_view text) {
  double value = 0;
  const char* end = text.data() + text.size();
  const std::from_chars_result read = std::from_chars(text.data(), end, value);
  if (text.empty() || read.ec != std::errc() || read.ptr != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

// "A,B" as two numbers.
std::optional<std::pair<double, double>> Pair(std::string_view text) {
  // The text splits at its first comma, so "1,2,3" leaves "2,3" for the second number, which
  // Number refuses.
  const std::size_t comma = text.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  const std::optional<double> a = Number(text.substr(0, comma));
  const std::optional<double> b = Number(text.substr(comma + 1));
  if (!a || !b) return std::nullopt;
  return std::pair{*a, *b};
}

std::optional<ProfileLine> ParseLine(std::string_view text) {
  // The axis forms are tried first. A size above 2 means "x:" alone falls through, reaches the
  // colon form, and is refused there because "x" is no pair.
  if (text.size() > 2 && (text[0] == 'x' || text[0] == 'X' || text[0] == 'y' || text[0] == 'Y') && text[1] == ':') {
    const std::optional<double> at = Number(text.substr(2));
    if (!at) return std::nullopt;
    if (text[0] == 'x' || text[0] == 'X') return AlongX{*at};
    return AlongY{*at};
  }
  // The "@" form is tried before the colon form. For example, "10,5@45" gives the point 10,5 at 45
  // degrees, with the angle from 0 to 360 inclusive.
  if (const std::size_t at = text.find('@'); at != std::string_view::npos) {
    const std::optional<std::pair<double, double>> point = Pair(text.substr(0, at));
    const std::optional<std::int64_t> angle = cli::WholeNumber(text.substr(at + 1), 0, 360);
    if (!point || !angle) return std::nullopt;
    return ThroughPoint{point->first, point->second, static_cast<int>(*angle)};
  }
  // For example, "3.5,2:10,4" gives the points (3.5, 2) and (10, 4).
  if (const std::size_t colon = text.find(':'); colon != std::string_view::npos) {
    const std::optional<std::pair<double, double>> a = Pair(text.substr(0, colon));
    const std::optional<std::pair<double, double>> b = Pair(text.substr(colon + 1));
    if (!a || !b) return std::nullopt;
    return BetweenPoints{a->first, a->second, b->first, b->second};
  }
  return std::nullopt;
}

bool EndsWith(std::string_view text, std::string_view ending) {
  // Text only as long as the ending is refused, so a bare ".csv" names no file. Only text is
  // lowercased, so the ending must be given in lowercase: "Out.CSV" matches ".csv".
  if (text.size() <= ending.size()) return false;
  return std::equal(ending.begin(), ending.end(), text.end() - static_cast<std::ptrdiff_t>(ending.size()),
                    [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

std::string Quoted(std::string_view name, std::string_view text) {
  return std::string(name) + " \"" + std::string(text) + "\"";
}

// Gives the shortest round-trip form with its unit: 2.5 gives "2.5 mm".
std::string Mm(double value) {
  char text[32];
  const std::to_chars_result end = std::to_chars(text, text + sizeof text, value);
  return std::string(text, end.ptr) + " mm";
}

}  // namespace

// The out file's ending picks the output: .csv gives text, .job a one-line job, and .prf keeps the
// request's default. With OutFile::Refused, no file is taken at all.
std::variant<ProfileRequest, std::string> CheckProfileRequest(const ProfileArguments& arguments, OutFile out) {
  if (!arguments.Profile) {
    return std::string("--out, --interpolation and --bad-sample need --profile LINE, the profile to write");
  }
  ProfileRequest request;
  const std::optional<ProfileLine> line = ParseLine(*arguments.Profile);
  if (!line) return Quoted("--profile", *arguments.Profile) + " must be " + std::string(kProfileForms);
  request.Line = *line;
  if (out == OutFile::Refused) {
    if (arguments.Out) return std::string("--fit prints its result: --out is not taken with it");
  } else if (!arguments.Out) {
    return std::string("--profile needs --out FILE.prf, FILE.csv or FILE.job, the file to write");
  } else if (EndsWith(*arguments.Out, ".csv")) {
    request.Output = ProfileOutput::Text;
  } else if (EndsWith(*arguments.Out, ".job")) {
    request.Output = ProfileOutput::Job;
  } else if (!EndsWith(*arguments.Out, ".prf")) {
    return Quoted("--out", *arguments.Out) + " must name a .prf, .csv or .job file";
  }
  // Under OutFile::Refused, Out is empty here because of the return above.
  if (arguments.Out) request.OutFile = *arguments.Out;
  const bool between = std::holds_alternative<BetweenPoints>(request.Line);
  if (arguments.Interpolation) {
    // The index of the choice is cast to ProfileInterpolation, so the enum must keep the order
    // auto, x, y.
    const std::optional<std::size_t> choice = cli::Choice(*arguments.Interpolation, {"auto", "x", "y"});
    if (!choice) return cli::ChoiceError("--interpolation", *arguments.Interpolation, {"auto", "x", "y"});
    // The choice itself is checked first, so a misspelt name is reported even for a profile of
    // another form.
    if (!between) return std::string("--interpolation applies only to a profile between two points (X1,Y1:X2,Y2)");
    request.Interpolation = static_cast<viewer::ProfileInterpolation>(*choice);
  }
  if (arguments.BadSample) {
    const std::optional<std::size_t> choice = cli::Choice(*arguments.BadSample, {"any", "both"});
    if (!choice) return cli::ChoiceError("--bad-sample", *arguments.BadSample, {"any", "both"});
    if (!between) return std::string("--bad-sample applies only to a profile between two points (X1,Y1:X2,Y2)");
    // "any" (index 0) makes a sample bad when either neighbour is bad. "both" leaves one bad
    // neighbour out.
    request.Bad = *choice == 0 ? viewer::BadNeighbour::MakesBad : viewer::BadNeighbour::LeftOut;
  }
  return request;
}

std::variant<viewer::TProfile, ProfileRun> CutRequestedProfile(const ProfileRequest& request,
                                                               const viewer::TZHolder& map) {
  // Builds the exit-1 refusal for a position that has no nearest line or column on the map.
  const auto outside = [](std::string_view axis, double value) {
    return ProfileRun{1, "the profile cannot be cut: " + std::string(axis) + " " + Mm(value) +
                             " lies outside the map, more than half a step beyond its edge"};
  };
  // Turns a point in mm into the nearest grid spot, or the refusal for the first axis that lies
  // outside.
  const auto spot = [&](double x, double y) -> std::variant<viewer::TGridSpot, ProfileRun> {
    const std::optional<std::int32_t> column = viewer::NearestColumn(map, x);
    if (!column) return outside("X", x);
    const std::optional<std::int32_t> line = viewer::NearestLine(map, y);
    if (!line) return outside("Y", y);
    return viewer::TGridSpot{*column, *line};
  };

  viewer::TCutResult cut;
  if (const auto* alongX = std::get_if<AlongX>(&request.Line)) {
    const std::optional<std::int32_t> line = viewer::NearestLine(map, alongX->YMm);
    if (!line) return outside("Y", alongX->YMm);
    cut = viewer::XProfile(map, *line);
  } else if (const auto* alongY = std::get_if<AlongY>(&request.Line)) {
    const std::optional<std::int32_t> column = viewer::NearestColumn(map, alongY->XMm);
    if (!column) return outside("X", alongY->XMm);
    cut = viewer::YProfile(map, *column);
  } else if (const auto* between = std::get_if<BetweenPoints>(&request.Line)) {
    const auto a = spot(between->X1Mm, between->Y1Mm);
    if (const auto* refused = std::get_if<ProfileRun>(&a)) return *refused;
    const auto b = spot(between->X2Mm, between->Y2Mm);
    if (const auto* refused = std::get_if<ProfileRun>(&b)) return *refused;
    cut = viewer::ProfileBetweenPoints(map, request.Bad, request.Interpolation, std::get<viewer::TGridSpot>(b),
                                       std::get<viewer::TGridSpot>(a));
  } else {
    const auto& through = std::get<ThroughPoint>(request.Line);
    const auto point = spot(through.XMm, through.YMm);
    if (const auto* refused = std::get_if<ProfileRun>(&point)) return *refused;
    cut = viewer::ProfileThroughPoint(map, through.AngleDeg, std::get<viewer::TGridSpot>(point));
  }
  // The cutting functions give either a cut or a refusal with its message, which is returned with
  // exit status 1.
  if (!cut.Cut) return ProfileRun{1, "the profile cannot be cut: " + cut.Refusal->Message};
  return std::move(cut.Cut->Profile);
}

// Exit status 1 if the profile cannot be cut and 3 if its file cannot be written. A default
// ProfileRun is returned on success.
ProfileRun WriteRequestedProfile(const ProfileRequest& request, const viewer::TZHolder& map,
                                 const jobfile::TJob& job) {
  std::variant<viewer::TProfile, ProfileRun> cut = CutRequestedProfile(request, map);
  if (auto* refused = std::get_if<ProfileRun>(&cut)) return *refused;
  const viewer::TProfile& profile = std::get<viewer::TProfile>(cut);
  if (request.Output == ProfileOutput::ProfileFile) {
    const std::optional<viewer::ProfileFileError> error = viewer::SaveProfile(profile, request.OutFile);
    if (error) return {3, error->Describe()};
    return {};
  }
  if (request.Output == ProfileOutput::Job) {
    const jobfile::Status saved = viewer::SaveProfileAsJob(profile, job, request.OutFile);
    if (!saved) return {3, saved.error().Describe()};
    return {};
  }
  // The CSV text carries the units of the map. It is written through jobfile::WriteFileSafely, as
  // bytes.
  const std::string text = viewer::ProfileCsv(profile, viewer::UnitsFor(map.Units));
  const jobfile::Status written = jobfile::WriteFileSafely(request.OutFile, std::as_bytes(std::span(text)));
  if (!written) return {3, written.error().Describe()};
  return {};
}

}  // namespace viewer_app
