// A video capture that also hands its pictures on, for the probe window's
// video area, and describes its driver for the factory's status row.
#pragma once

#include <QImage>
#include <functional>
#include <string>

#include "scanner/scanner_factory.h"

namespace scanner {

using FrameHandler = std::function<void(const QImage& frame)>;

class FrameCapture : public VideoCapture {
 public:
  // Shown as the information of "Initializing video"; set before any
  // driver is connected.
  virtual std::string DriverName() const = 0;
  virtual std::string DriverVersion() const = 0;

  // Called on the capture's (the GUI) thread with every new picture while
  // the overlay is on; one handler at a time, an empty one stops the calls.
  void SetFrameHandler(FrameHandler handler) { handler_ = std::move(handler); }
  // The newest picture; a null image before the first.
  const QImage& LastFrame() const { return lastFrame_; }

 protected:
  void Deliver(const QImage& frame) {
    lastFrame_ = frame;
    if (handler_) handler_(lastFrame_);
  }

 private:
  FrameHandler handler_;
  QImage lastFrame_;
};

// Makes `capture` the factory's video window with its driver's name and
// version, as the probe window does when it finds driver 0. The capture
// must outlive the factory's use of it.
void AttachVideoCapture(TScannerFactory& factory, FrameCapture& capture);

}  // namespace scanner
