// What a camera beside the probe would see: a top view of the part around
// the probe spot, its heights shaded, with a cross where the probe points.
#pragma once

#include <cstdint>

namespace station {

class World;

struct CameraView {
  int32_t widthPx = 0;
  int32_t heightPx = 0;
  double mmPerPixel = 0.0;
};

// Shading: within one picture the lowest surface is dark and the highest
// bright; spans below kCameraMinSpanMm are stretched no further, so a flat
// plate shows its roughness only faintly.
inline constexpr double kCameraMinSpanMm = 0.05;
// A hole (no surface) shows in this colour.
inline constexpr uint8_t kCameraHoleRgb[3] = {0, 0, 80};
// The probe spot's cross.
inline constexpr uint8_t kCameraCrossRgb[3] = {255, 0, 0};

// Whether a view can be rendered: both sizes from 1 to kCameraMaxSidePx
// and a finite scale above 0.
inline constexpr int32_t kCameraMaxSidePx = 4096;
bool IsValidCameraView(const CameraView& view);

// Fills `rgb` (3 bytes a pixel, rows from the top, widthPx * heightPx * 3
// bytes) with the part around the stage's present X and Y: the picture's
// centre (pixel widthPx / 2, heightPx / 2) is the probe spot, +X points
// right and +Y up. The view must be valid.
void RenderCameraView(const World& world, const CameraView& view, uint8_t* rgb);

}  // namespace station
