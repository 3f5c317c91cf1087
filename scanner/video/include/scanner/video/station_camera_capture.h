// The virtual station's camera: pictures of the simulated part around the
// probe spot, taken from the station library the probe library also uses.
#pragma once

#include <QTimer>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "scanner/video/frame_capture.h"

namespace scanner {

struct StationCameraSettings {
  std::int32_t widthPx = 229;   // the probe window's preview area
  std::int32_t heightPx = 229;
  double mmPerPixel = 0.02;     // some 4.6 mm across the picture
  int intervalMs = 100;         // while the overlay is on
};

class StationCameraCapture final : public FrameCapture {
 public:
  using FrameFunction = std::int32_t (*)(std::int32_t width, std::int32_t height, double mmPerPixel,
                                         std::uint8_t* rgb);

  // Loads `library` (already loaded by the probe library, so the same
  // world) and finds its camera. Nothing, with `error` saying why, when it
  // cannot be loaded or has no camera.
  static std::unique_ptr<StationCameraCapture> Open(const std::filesystem::path& library,
                                                    std::string& error,
                                                    StationCameraSettings settings = {});
  StationCameraCapture(FrameFunction frame, StationCameraSettings settings);

  std::string DriverName() const override;
  std::string DriverVersion() const override;
  // The station has one camera, driver 0; it connects when it takes a
  // picture.
  bool ConnectDriver(int index) override;
  // On: a picture at once and then every intervalMs (needs a Qt event
  // loop); off: no more pictures. Nothing without a connected driver.
  void SetOverlay(bool on) override;

  // Takes one picture now and delivers it; a null image when the station
  // refuses.
  QImage Grab();

 private:
  FrameFunction frame_;
  StationCameraSettings settings_;
  bool connected_ = false;
  QTimer timer_;
};

}  // namespace scanner
