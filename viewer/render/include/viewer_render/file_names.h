#pragma once

// File names between the system and Qt. A name on Linux is bytes and need
// not be UTF-8; Qt's own decoding turns the other bytes into U+FFFD and the
// file can no longer be opened. Here each such byte becomes a lone
// surrogate U+DC80..U+DCFF, which the way back turns into the byte again,
// so every name the system accepts survives the trip.

#include <QString>
#include <filesystem>
#include <string_view>

namespace viewer_render {

QString FileNameFromBytes(std::string_view bytes);
std::filesystem::path PathFromFileName(const QString& name);

}  // namespace viewer_render
