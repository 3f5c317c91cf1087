/*
 * Shows the machine's cameras through Qt. A sink and a capture session are made on the first valid
 * connect; the sink's frames become images handed on through Deliver. ConnectDriver swaps the
 * camera behind the session, and SetOverlay starts or stops it.
 */
#include "scanner/video/qt_camera_capture.h"

#include <QCamera>
#include <QVideoFrame>
#include <utility>

namespace scanner {

QtCameraCapture::QtCameraCapture(QList<QCameraDevice> devices) : devices_(std::move(devices)) {}

QtCameraCapture::~QtCameraCapture() {
  // The session points at the camera and the sink; let go before either
  // goes.
  if (session_) {
    session_->setCamera(nullptr);
    session_->setVideoSink(nullptr);
  }
}

std::string QtCameraCapture::DriverName() const {
  return devices_.isEmpty() ? std::string() : devices_.front().description().toStdString();
}

std::string QtCameraCapture::DriverVersion() const {
  return devices_.isEmpty() ? std::string() : QString::fromUtf8(devices_.front().id()).toStdString();
}

bool QtCameraCapture::ConnectDriver(int index) {
  // The old camera is detached and dropped even when the new index is invalid, so a failed connect
  // leaves no camera and SetOverlay does nothing.
  if (session_) session_->setCamera(nullptr);
  camera_.reset();
  if (index < 0 || index >= devices_.size()) return false;
  // Sink and session are made once and reused by every later connect. The sink is also the
  // lambda's context, so the connection ends with the sink.
  if (!session_) {
    sink_ = std::make_unique<QVideoSink>();
    session_ = std::make_unique<QMediaCaptureSession>();
    session_->setVideoSink(sink_.get());
    QObject::connect(sink_.get(), &QVideoSink::videoFrameChanged, sink_.get(),
                     [this](const QVideoFrame& frame) {
                       const QImage image = frame.toImage();
                       if (!image.isNull()) Deliver(image);
                     });
  }
  camera_ = std::make_unique<QCamera>(devices_[index]);
  session_->setCamera(camera_.get());
  // A camera in error or unavailable is detached and dropped again before reporting failure.
  if (camera_->error() != QCamera::NoError || !camera_->isAvailable()) {
    session_->setCamera(nullptr);
    camera_.reset();
    return false;
  }
  return true;
}

void QtCameraCapture::SetOverlay(bool on) {
  if (!camera_) return;
  if (on) {
    camera_->start();
  } else {
    camera_->stop();
  }
}

}  // namespace scanner
