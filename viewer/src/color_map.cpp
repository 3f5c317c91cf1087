/*
 * Names the colour maps and turns a share t between 0 and 1 into a pixel colour. Grey repeats one
 * byte in all three channels. Viridis looks t up in a 256-entry table, built once on first use by
 * evaluating the channel polynomials at 256 evenly spaced t. Names are matched without regard to
 * case against the lower-case names ColorMapName returns.
 */
#include "viewer/color_map.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "viewer/pixel_buffer.h"

namespace viewer {

namespace {

std::uint32_t Byte(double share) {
  // Rounds in the default rounding mode, halves to even: a share of 0.5 gives 127.5, which rounds
  // to 128.
  return static_cast<std::uint32_t>(std::nearbyint(std::clamp(share, 0.0, 1.0) * 255.0));
}

// Viridis as a sixth-degree polynomial in t per channel (Matt Zucker's
// least-squares fit of the published map); within 4/255 of the map's own
// colours everywhere, which the eye cannot tell apart.
constexpr double kViridis[7][3] = {
    {0.2777273272234177, 0.005407344544966578, 0.3340998053353061},
    {0.1050930431085774, 1.404613529898575, 1.384590162594685},
    {-0.3308618287255563, 0.214847559468213, 0.09509516302823659},
    {-4.634230498983486, -5.799100973351585, -19.33244095627987},
    {6.228269936347081, 14.17993336680509, 56.69055260068105},
    {4.776384997670288, -13.74514537774601, -65.35303263337234},
    {-5.435455855934631, 4.645852612178535, 26.3124352495832},
};

std::array<std::uint32_t, 256> MakeViridisTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::size_t i = 0; i < table.size(); ++i) {
    // Entry 255 gives t exactly 1, so the table's ends are the polynomial at 0 and at 1.
    const double t = static_cast<double>(i) / 255.0;
    double channel[3];
    for (int c = 0; c < 3; ++c) {
      double value = 0;
      // Horner's rule from the sixth-degree coefficient down.
      for (int k = 6; k >= 0; --k) value = value * t + kViridis[k][c];
      channel[c] = value;
    }
    table[i] = RgbPixel(Byte(channel[0]), Byte(channel[1]), Byte(channel[2]));
  }
  return table;
}

}  // namespace

std::string_view ColorMapName(ColorMap map) {
  switch (map) {
    case ColorMap::Grey:
      return "grey";
    case ColorMap::Viridis:
      return "viridis";
    case ColorMap::Shading:
      break;
  }
  return "shading";
}

std::optional<ColorMap> ColorMapFromName(std::string_view name) {
  for (ColorMap map : kColorMaps) {
    const std::string_view known = ColorMapName(map);
    // Only the given name is lowered. The four-iterator form also compares lengths, so "gre"
    // matches nothing.
    if (std::equal(name.begin(), name.end(), known.begin(), known.end(), [](char a, char b) {
          return std::tolower(static_cast<unsigned char>(a)) == b;
        })) {
      return map;
    }
  }
  return std::nullopt;
}

const std::array<std::uint32_t, 256>& ViridisTable() {
  static const std::array<std::uint32_t, 256> table = MakeViridisTable();
  return table;
}

std::uint32_t LinearMapColor(ColorMap map, double t) {
  // A NaN share takes the first colour.
  const std::uint32_t v = Byte(std::isnan(t) ? 0.0 : t);
  if (map == ColorMap::Viridis) return ViridisTable()[v];
  return RgbPixel(v, v, v);
}

}  // namespace viewer
