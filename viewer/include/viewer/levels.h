#pragma once

#include <cstdint>
#include <vector>

namespace viewer {

// A point of the map that falls into a height level.
struct TLevelPoint {
  std::int32_t Line = 0;
  std::int32_t Column = 0;
  float X = 0;  // mm
  float Y = 0;  // mm
  float Z = 0;  // mm
  std::uint8_t Snr = 0;
  std::int16_t Total = 0;
  bool operator==(const TLevelPoint&) const = default;
};

// A height band painted in its own colour; its points are collected by the
// holder each time it colours the map.
struct TLevel {
  float CentreZ = 0;      // mm
  float HalfWidth = 0.05f;  // mm
  std::uint32_t Color = 0;       // display colour, red in the low byte
  std::uint32_t PixelColor = 0;  // the same colour as a pixel, blue in the low byte
  std::vector<TLevelPoint> Points;

  // Strict on both sides: a height exactly on the edge belongs to no level.
  bool Holds(float z) const {
    return CentreZ - HalfWidth < z && z < CentreZ + HalfWidth;
  }
};

// The holder's levels, in the order they were added; the first level that
// holds a height takes its point.
struct TLevelList {
  std::vector<TLevel> Items;

  void ClearPoints() {
    for (TLevel& level : Items) level.Points.clear();
  }
  // Index of the first level holding z, or -1.
  int Find(float z) const {
    for (std::size_t i = 0; i < Items.size(); ++i) {
      if (Items[i].Holds(z)) return static_cast<int>(i);
    }
    return -1;
  }
};

}  // namespace viewer
