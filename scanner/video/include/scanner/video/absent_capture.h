// The capture when the machine has no camera and no station offers one:
// its driver never connects, so the start-up shows the video step failed.
#pragma once

#include "scanner/video/frame_capture.h"

namespace scanner {

class AbsentCapture final : public FrameCapture {
 public:
  std::string DriverName() const override { return "No video capture device"; }
  std::string DriverVersion() const override { return ""; }
  bool ConnectDriver(int /*index*/) override { return false; }
  void SetOverlay(bool /*on*/) override {}
};

}  // namespace scanner
