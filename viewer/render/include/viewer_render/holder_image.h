#pragma once

#include <QImage>

#include "viewer/pixel_buffer.h"

namespace viewer_render {

// The holder's bitmap seen as a QImage without copying: both keep one
// 32-bit word per pixel with blue in the low byte. Valid only while the
// buffer is neither resized nor freed.
QImage ImageOf(const viewer::TPixelBuffer& bitmap);

}  // namespace viewer_render
