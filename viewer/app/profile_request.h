// What `viewer --batch JOB --profile LINE --out FILE` asks for, checked
// before the job is read, and the run that cuts the profile and writes it.
// No Qt here: the rules are tested on their own.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "jobfile/job.h"
#include "viewer/profile.h"
#include "viewer/profile_cut.h"
#include "viewer/z_holder.h"

namespace viewer_app {

// x:Y_MM, the line nearest to Y.
struct AlongX {
  double YMm = 0;
};
// y:X_MM, the column nearest to X.
struct AlongY {
  double XMm = 0;
};
// X1,Y1:X2,Y2, from the grid point nearest to the first point to the one
// nearest to the second.
struct BetweenPoints {
  double X1Mm = 0, Y1Mm = 0, X2Mm = 0, Y2Mm = 0;
};
// X,Y@ANGLE_DEG, from edge to edge through the grid point nearest to X, Y.
struct ThroughPoint {
  double XMm = 0, YMm = 0;
  int AngleDeg = 0;
};
using ProfileLine = std::variant<AlongX, AlongY, BetweenPoints, ThroughPoint>;

// What --out writes, by its name's ending.
enum class ProfileOutput {
  ProfileFile,  // .prf
  Text,         // .csv
  Job,          // .job, a job of one line
};

struct ProfileRequest {
  ProfileLine Line;
  std::string OutFile;
  ProfileOutput Output = ProfileOutput::ProfileFile;
  viewer::ProfileInterpolation Interpolation = viewer::ProfileInterpolation::Auto;
  viewer::BadNeighbour Bad = viewer::BadNeighbour::MakesBad;
};

// The texts of the command line; nothing for a switch not given.
struct ProfileArguments {
  std::optional<std::string> Profile;
  std::optional<std::string> Out;
  std::optional<std::string> Interpolation;
  std::optional<std::string> BadSample;
};

// Whether the run writes the profile (--out) or only fits on it (--fit).
enum class OutFile { Required, Refused };

// The request, or the usage error naming the argument and what it takes.
std::variant<ProfileRequest, std::string> CheckProfileRequest(const ProfileArguments& arguments,
                                                              OutFile out = OutFile::Required);

// The outcome of a run: the exit status (0 written, 1 the profile cannot
// be cut from this map, 3 the file cannot be written) and the message for
// standard error (empty after success).
struct ProfileRun {
  int ExitStatus = 0;
  std::string Message;
};

// The requested profile cut from the map (coordinates in mm on the map's X
// and Y), or the run's refusal (status 1).
std::variant<viewer::TProfile, ProfileRun> CutRequestedProfile(const ProfileRequest& request,
                                                               const viewer::TZHolder& map);

// Cuts the requested profile from the map (coordinates in mm on the map's
// X and Y) of `job` and writes it whole through the safe writer.
ProfileRun WriteRequestedProfile(const ProfileRequest& request, const viewer::TZHolder& map,
                                 const jobfile::TJob& job);

}  // namespace viewer_app
