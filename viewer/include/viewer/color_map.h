#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace viewer {

// How the holder turns heights into colours.
//   Shading  equalised: a point's shade is the share of good points below
//            its height bin, black to yellow (the viewer's classic look)
//   Grey     linear in height, black to white
//   Viridis  linear in height, dark blue through green to yellow; even in
//            lightness, so equal height steps look equally large
enum class ColorMap : std::uint8_t { Shading = 0, Grey = 1, Viridis = 2 };

inline constexpr std::array<ColorMap, 3> kColorMaps = {ColorMap::Shading, ColorMap::Grey, ColorMap::Viridis};

// "shading", "grey", "viridis": the names in settings and on command lines.
std::string_view ColorMapName(ColorMap map);
// The map of a name, in any letter case; nothing for an unknown name.
std::optional<ColorMap> ColorMapFromName(std::string_view name);

// Pixel colour (blue in the low byte) of a linear map at t in 0..1 (held to
// that range). Shading is not linear and gives the grey ramp here; the
// holder colours it from its cumulative table instead.
std::uint32_t LinearMapColor(ColorMap map, double t);

// The viridis map sampled at 256 even steps, pixel colours, index 0 at t = 0.
const std::array<std::uint32_t, 256>& ViridisTable();

}  // namespace viewer
