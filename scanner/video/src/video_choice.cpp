/*
 * Picks the video source, then builds its capture. Only the station path can fail, and it falls
 * back to AbsentCapture; only StationCameraCapture::Open writes `error`.
 */
#include "scanner/video/video_choice.h"

#include "scanner/video/absent_capture.h"
#include "scanner/video/qt_camera_capture.h"
#include "scanner/video/station_camera_capture.h"

namespace scanner {

VideoSource ChooseVideoSource(bool onVirtualStation, qsizetype cameraCount) {
  // On the station the machine's own camera would show the desk, not the
  // simulated part.
  if (onVirtualStation) return VideoSource::Station;
  // Off the station with 0 cameras this gives None; with 3 cameras it gives Camera.
  return cameraCount > 0 ? VideoSource::Camera : VideoSource::None;
}

std::unique_ptr<FrameCapture> MakeVideoCapture(const VideoSetup& setup, std::string& error) {
  switch (ChooseVideoSource(setup.onVirtualStation, setup.cameras.size())) {
    case VideoSource::Station: {
      std::unique_ptr<StationCameraCapture> camera = StationCameraCapture::Open(setup.stationLibrary, error);
      if (camera) return camera;
      // Open has already set `error`. The absent capture then makes the video step fail instead of
      // leaving no capture at all.
      return std::make_unique<AbsentCapture>();
    }
    case VideoSource::Camera:
      // Every device is handed over; ConnectDriver's index picks one, and device 0 names the
      // driver.
      return std::make_unique<QtCameraCapture>(setup.cameras);
    case VideoSource::None:
      break;
  }
  return std::make_unique<AbsentCapture>();
}

}  // namespace scanner
