#pragma once

// The windows format numbers the way every other output of the viewer does:
// the one formatting lives in the core.
#include "viewer/value_format.h"

namespace viewer_ui {

using viewer::DisplayUnits;
using viewer::FormatPlain;
using viewer::FormatValue;
using viewer::FormatValueUnit;
using viewer::kBadValueText;
using viewer::UnitsFor;

}  // namespace viewer_ui
