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
// Marks is always given; without a Holder the pages that build on the
// profile make nothing. The holder is the shown series itself, whether a
// profile cut from a map or a one-line job's own line, so both get the same
// constructions.
struct TProfileWork {
  viewer::TProfileMarks* Marks = nullptr;     // the panel's objects and points
  viewer::TZHolder* Holder = nullptr;         // the current series, which objects are made on
  int Direction = viewer::kAlongX;            // the line the holder's profile runs along
  viewer::TProcessing* Processing = nullptr;  // the copies chosen with "Processing Add"
  DisplayUnits Units;
  viewer::ProfileSeries Series = viewer::ProfileSeries::Source;  // which series Holder is
};

// The panel and profile a construction adds to.
inline viewer::TPanelProfile PanelOf(const TProfileWork& work) {
  return {*work.Marks, *work.Holder, work.Direction, work.Series};
}

// Names the operator types are at most this long.
inline constexpr int kMaxMarkNameLength = 6;

}  // namespace viewer_ui
