#pragma once

// The windows and the batch picture see the holder's bitmap the same way.
#include "viewer_render/holder_image.h"

namespace viewer_ui {

using viewer_render::ImageOf;

}  // namespace viewer_ui
