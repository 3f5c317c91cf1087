// Which camera the scanner shows: on the virtual station the station's
// camera, otherwise the machine's first camera, otherwise none (the video
// step then fails).
#pragma once

#include <QCameraDevice>
#include <QList>
#include <filesystem>
#include <memory>
#include <string>

#include "scanner/video/frame_capture.h"

namespace scanner {

enum class VideoSource { Station, Camera, None };

VideoSource ChooseVideoSource(bool onVirtualStation, qsizetype cameraCount);

struct VideoSetup {
  bool onVirtualStation = false;
  std::filesystem::path stationLibrary;  // used on the virtual station
  QList<QCameraDevice> cameras;          // QMediaDevices::videoInputs() in service
};

// The capture ChooseVideoSource names. A station library without a camera
// gives the absent capture, with `error` saying why; `error` stays
// untouched otherwise.
std::unique_ptr<FrameCapture> MakeVideoCapture(const VideoSetup& setup, std::string& error);

}  // namespace scanner
