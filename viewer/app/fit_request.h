// What `viewer --batch JOB --fit KIND FIRST-LAST` asks for, checked before
// the job is read, and the fit it prints as JSON. No Qt here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "viewer/profile_objects.h"
#include "viewer/z_holder.h"

namespace viewer_app {

struct FitRequest {
  viewer::ObjectKind Kind = viewer::ObjectKind::Line;
  std::int32_t First = 0;  // profile indexes, both included
  std::int32_t Last = 0;
};

// The request from --fit's KIND (line, circle or roughness) and the range
// FIRST-LAST; or the usage error.
std::variant<FitRequest, std::string> CheckFitRequest(const std::string& kind, const std::optional<std::string>& range);

// Exit status 0 with the JSON line, or 1 with the message: a range beyond
// the profile, or points the shape cannot be fitted to.
struct FitRun {
  int ExitStatus = 0;
  std::string Json;
  std::string Message;
};

// Fits the shape over the profile's points First..Last (the profile runs
// along `direction` in `profile`).
FitRun RunFit(const FitRequest& request, const viewer::TZHolder& profile, int direction);

}  // namespace viewer_app
