#pragma once

#include "viewer_ui/value_format.h"

namespace viewer {
class TProcessing;
class TProfile;
class TProfileMarks;
}  // namespace viewer

namespace viewer_ui {

// What a profile dialog lists and changes during one showing. The main
// window fills it from the panel; every pointee must outlive the showing.
struct TProfileWork {
  viewer::TProfileMarks* Marks = nullptr;     // the panel's objects and points
  viewer::TProfile* Profile = nullptr;        // the current series, which objects are fitted on
  viewer::TProcessing* Processing = nullptr;  // the copies chosen with "Processing Add"
  DisplayUnits Units;
};

// Names the operator types are at most this long.
inline constexpr int kMaxMarkNameLength = 6;

}  // namespace viewer_ui
