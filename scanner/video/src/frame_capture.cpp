/*
 * Copies the capture's driver name and version into the factory and makes it the factory's video
 * window.
 */
#include "scanner/video/frame_capture.h"

namespace scanner {

void AttachVideoCapture(TScannerFactory& factory, FrameCapture& capture) {
  factory.VideoDriverName = capture.DriverName();
  factory.VideoDriverVersion = capture.DriverVersion();
  factory.VideoWindow = &capture;
}

}  // namespace scanner
