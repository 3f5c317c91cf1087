/*
 * Takes pictures from the station library's StationCameraFrame function, found with dlopen and
 * dlsym. Grab has the station fill a packed RGB buffer, copies it into a QImage and hands it on
 * through Deliver. ConnectDriver counts as connected only when a test picture comes back. While
 * connected, SetOverlay drives a QTimer that calls Grab every intervalMs.
 */
#include "scanner/video/station_camera_capture.h"

#include <dlfcn.h>

#include <cstddef>
#include <vector>

namespace scanner {

std::unique_ptr<StationCameraCapture> StationCameraCapture::Open(const std::filesystem::path& library,
                                                                 std::string& error,
                                                                 StationCameraSettings settings) {
  // The probe library holds the same copy, which stays loaded for the life
  // of the process; this handle is never closed either.
  void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  // The error carries the loader's own reason text.
  if (handle == nullptr) {
    error = std::string("The virtual station could not be loaded: ") + ::dlerror();
    return nullptr;
  }
  auto frame = reinterpret_cast<FrameFunction>(::dlsym(handle, "StationCameraFrame"));
  // The library loaded but offers no camera function; the caller gets nothing and the reason.
  if (frame == nullptr) {
    error = "The virtual station library " + library.string() + " has no camera.";
    return nullptr;
  }
  return std::make_unique<StationCameraCapture>(frame, settings);
}

StationCameraCapture::StationCameraCapture(FrameFunction frame, StationCameraSettings settings)
    : frame_(frame), settings_(settings) {
  timer_.setInterval(settings_.intervalMs);
  // The timer is the connection's context object, so the slot disappears together with the timer
  // member.
  QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { Grab(); });
}

std::string StationCameraCapture::DriverName() const { return "Virtual station camera"; }

std::string StationCameraCapture::DriverVersion() const {
  return std::to_string(settings_.widthPx) + " x " + std::to_string(settings_.heightPx) + " pixels";
}

bool StationCameraCapture::ConnectDriver(int index) {
  // Reset first, so a failed reconnect leaves the capture disconnected with no timer running.
  connected_ = false;
  timer_.stop();
  if (index != 0) return false;
  // The test picture also reaches the frame handler.
  connected_ = !Grab().isNull();
  return connected_;
}

void StationCameraCapture::SetOverlay(bool on) {
  // When off or not connected, the timer stops and no picture is taken.
  if (!connected_ || !on) {
    timer_.stop();
    return;
  }
  Grab();
  timer_.start();
}

QImage StationCameraCapture::Grab() {
  if (settings_.widthPx <= 0 || settings_.heightPx <= 0) return {};
  // With the default 229 x 229 pixels, a row is 3 * 229 = 687 bytes and the buffer 687 * 229 =
  // 157323 bytes.
  const auto rowBytes = 3 * static_cast<std::size_t>(settings_.widthPx);
  std::vector<std::uint8_t> rgb(rowBytes * static_cast<std::size_t>(settings_.heightPx));
  // Any nonzero return from the station means it refused. A null image comes back and nothing is
  // delivered.
  if (frame_(settings_.widthPx, settings_.heightPx, settings_.mmPerPixel, rgb.data()) != 0) return {};
  // QImage pads its rows; the station's are packed.
  const QImage packed(rgb.data(), settings_.widthPx, settings_.heightPx, static_cast<qsizetype>(rowBytes),
                      QImage::Format_RGB888);
  // The packed QImage only wraps rgb's memory; copy gives the picture its own data before rgb is
  // freed at return.
  const QImage picture = packed.copy();
  Deliver(picture);
  return picture;
}

}  // namespace scanner
