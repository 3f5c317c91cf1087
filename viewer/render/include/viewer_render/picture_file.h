#pragma once

// A picture is made in memory and written whole through the one safe
// writer, so an existing file is replaced only by a complete picture.

#include <QImage>
#include <filesystem>

#include "jobfile/result.h"

namespace viewer_render {

// PNG of `picture` as the new content of `path`; the message of a failure
// names the file (or says the picture could not be encoded).
jobfile::Status WritePng(const QImage& picture, const std::filesystem::path& path);
// The same as a Windows bitmap, at the picture's own depth (a monochrome
// picture stays one bit per pixel).
jobfile::Status WriteBmp(const QImage& picture, const std::filesystem::path& path);

}  // namespace viewer_render
