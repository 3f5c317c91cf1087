// The machine's cameras (V4L2 on Linux) through Qt Multimedia. Needs a
// QGuiApplication (or QCoreApplication) on the calling thread. Qt's media
// backend (and the sound server it talks to) starts only when a driver
// that exists is connected.
#pragma once

#include <QCameraDevice>
#include <QList>
#include <QMediaCaptureSession>
#include <QVideoSink>
#include <memory>

#include "scanner/video/frame_capture.h"

class QCamera;

namespace scanner {

class QtCameraCapture final : public FrameCapture {
 public:
  // Driver i is devices[i]; driver 0 names and versions the capture (its
  // description and its device id), or "" when there is none.
  explicit QtCameraCapture(QList<QCameraDevice> devices);
  ~QtCameraCapture() override;
  QtCameraCapture(const QtCameraCapture&) = delete;
  QtCameraCapture& operator=(const QtCameraCapture&) = delete;

  std::string DriverName() const override;
  std::string DriverVersion() const override;
  // False for an index without a device or a camera Qt reports in error.
  // Connecting again drops the previous camera.
  bool ConnectDriver(int index) override;
  // Starts or stops the camera's pictures; nothing without a connected
  // driver.
  void SetOverlay(bool on) override;

 private:
  QList<QCameraDevice> devices_;
  // Made with the first camera, in this order, so the session goes first.
  std::unique_ptr<QVideoSink> sink_;
  std::unique_ptr<QMediaCaptureSession> session_;
  std::unique_ptr<QCamera> camera_;
};

}  // namespace scanner
