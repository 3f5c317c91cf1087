#pragma once

#include <QSize>
#include <QStringView>
#include <optional>

namespace viewer_render {

// Pictures from 320 x 240 up to 8000 x 8000 pixels: smaller ones have no
// room for the labels, larger ones only cost memory (a 8000² picture is
// 256 MB).
inline constexpr int kMinPictureWidth = 320;
inline constexpr int kMinPictureHeight = 240;
inline constexpr int kMaxPictureSide = 8000;
inline constexpr QSize kDefaultPictureSize{1200, 900};

// "WIDTHxHEIGHT" in whole pixels ("1200x900"; "X" works too); nothing for
// any other text or a size outside the range.
std::optional<QSize> PictureSizeFromText(QStringView text);

}  // namespace viewer_render
