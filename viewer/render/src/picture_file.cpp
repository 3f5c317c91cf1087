/*
 * Encodes a picture into memory with QImageWriter and hands the bytes to jobfile::WriteFileSafely;
 * PNG and BMP differ only in the format name passed to the writer.
 */
#include "viewer_render/picture_file.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageWriter>
#include <span>

#include "jobfile/safe_write.h"

namespace viewer_render {

namespace {

jobfile::Status WritePicture(const QImage& picture, const std::filesystem::path& path, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  // An encoding failure returns before WriteFileSafely is called, so the file at `path` is not
  // touched.
  if (!writer.write(picture)) {
    return jobfile::Error{jobfile::ErrorCode::WriteFailed,
                          "The picture for " + path.string() + " could not be made: " +
                              writer.errorString().toStdString(),
                          {}, {}};
  }
  return jobfile::WriteFileSafely(
      path, std::as_bytes(std::span(bytes.constData(), static_cast<std::size_t>(bytes.size()))));
}

}  // namespace

jobfile::Status WritePng(const QImage& picture, const std::filesystem::path& path) {
  return WritePicture(picture, path, "png");
}

jobfile::Status WriteBmp(const QImage& picture, const std::filesystem::path& path) {
  return WritePicture(picture, path, "bmp");
}

}  // namespace viewer_render
