#pragma once

#include "viewer/profile.h"
#include "viewer/profile_constructions.h"
#include "viewer/profile_panel.h"
#include "viewer_ui/value_format.h"

namespace viewer {
class TProcessing;
}

namespace viewer_ui {

// What a profile dialog lists and changes during one showing. The main
// window fills it from the panel; every pointee must outlive the showing.
struct TProfileWork {
  viewer::TProfileMarks* Marks = nullptr;     // the panel's objects and points
  viewer::TProfile* Profile = nullptr;        // the current series, which objects are made on
  viewer::TProcessing* Processing = nullptr;  // the copies chosen with "Processing Add"
  DisplayUnits Units;
  viewer::ProfileSeries Series = viewer::ProfileSeries::Source;  // which series Profile is
};

// The panel and profile a construction adds to.
inline viewer::TPanelProfile PanelOf(const TProfileWork& work) {
  return {*work.Marks, work.Profile->Holder(), work.Profile->Direction(), work.Series};
}

// Names the operator types are at most this long.
inline constexpr int kMaxMarkNameLength = 6;

}  // namespace viewer_ui
