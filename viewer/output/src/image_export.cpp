/*
 * Encodes the holder's colour pixel buffer as a BMP or JPEG file in memory. Qt's QImageWriter
 * writes into a QByteArray through a QBuffer, and the bytes are returned as a string.
 */
#include <QBuffer>
#include <QByteArray>
#include <QImageWriter>

#include "export_error.h"
#include "format_writers.h"
#include "viewer_render/holder_image.h"

namespace viewer_output::detail {

std::string BuildImage(const viewer::TPixelBuffer* bitmap, const char* format) {
  // An absent or empty buffer is refused with the operator's message instead of producing an empty
  // picture.
  if (bitmap == nullptr || bitmap->Width <= 0 || bitmap->Height <= 0)
    throw ExportError("The job has no coloured map to write as a picture.");
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  // Opaque pixels: the picture formats have no alpha to carry.
  if (!writer.write(viewer_render::ImageOf(*bitmap).convertToFormat(QImage::Format_RGB32)))
    throw ExportError("The picture could not be made: " + writer.errorString().toStdString());
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace viewer_output::detail
