#include "viewer_render/holder_image.h"

namespace viewer_render {

QImage ImageOf(const viewer::TPixelBuffer& bitmap) {
  if (bitmap.Width <= 0 || bitmap.Height <= 0 ||
      bitmap.Pixels.size() < static_cast<std::size_t>(bitmap.Width) * static_cast<std::size_t>(bitmap.Height)) {
    return {};
  }
  // The const_cast is safe: a QImage built on const data detaches before
  // any write.
  return QImage(reinterpret_cast<const uchar*>(bitmap.Pixels.data()), bitmap.Width, bitmap.Height,
                static_cast<qsizetype>(bitmap.Width) * 4, QImage::Format_RGB32);
}

}  // namespace viewer_render
