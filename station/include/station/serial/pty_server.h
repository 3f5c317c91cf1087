// Serves one emulated serial controller on a pseudo-terminal pair. The
// host opens SlavePath() like a real serial device; a thread of the server
// answers on the master side.
//
// Why a thread: a pty carries real bytes through the kernel, so the
// controller's answer has to come from something running while the host
// blocks in its own read. Time stays deterministic because the controller
// computes every motion from the station clock, never from how long the
// thread took; tests call WaitIdle() (through their clock) after each
// write, so a reply is always on the line before the host looks for it.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "station/faults.h"
#include "station/sim_clock.h"
#include "station/serial/serial_controller.h"

namespace station::serial {

// What can go wrong between the controller and the host. Events are replies.
struct SerialFaults {
  FaultTrigger garbleReply;  // every byte of the reply spoiled (bit 6 flipped)
  FaultTrigger dropReply;    // the reply never sent
  bool noAnswer = false;     // the controller takes commands and answers nothing
  int replyDelayMs = 0;      // real time between a command and its reply (a slow drive)
};

class PtyServer {
 public:
  // std::runtime_error when no pseudo-terminal can be made. The controller
  // must outlive the server. clock, when given, waits for the server's
  // thread: a host's reply time-out does not run while the thread that
  // answers is not scheduled. It must outlive the server.
  explicit PtyServer(SerialController& controller, SimClock* clock = nullptr);
  ~PtyServer();
  PtyServer(const PtyServer&) = delete;
  PtyServer& operator=(const PtyServer&) = delete;

  const std::string& SlavePath() const { return slavePath_; }

  // Runs f with the controller (and the world it drives) to itself.
  template <typename F>
  auto Locked(F f) {
    std::lock_guard lock(mutex_);
    return f();
  }
  // Fault settings; change them only inside Locked.
  SerialFaults& Faults() { return faults_; }

  // Returns once every byte the host wrote has been answered (or up to
  // 200 ms of real time when the line keeps busy). After a write, first
  // waits (up to 200 ms of real time) until the server has taken in
  // something new: on a loaded machine the kernel may pass the bytes across
  // the pty well after the write returned.
  void WaitIdle(bool afterWrite = false);
  // True when the server has taken in or is answering bytes since WaitIdle
  // last returned, or bytes are waiting for it: a host with several lines
  // waits for whichever line it wrote.
  bool HasNewInput() const;

 private:
  void Serve();
  void Answer(std::string reply);

  SerialController& controller_;
  SerialFaults faults_;
  std::mutex mutex_;
  int master_ = -1;
  int slaveKeeper_ = -1;  // keeps the line up while the host has it closed
  std::string slavePath_;
  std::atomic<bool> stop_{false};
  std::atomic<int64_t> handled_{0};  // batches of bytes answered so far
  int64_t handledAtLastIdle_ = 0;     // handled_ when WaitIdle last returned
  std::atomic<bool> working_{false};
  std::optional<SimClock::Watch> watch_;
  std::thread thread_;
};

}  // namespace station::serial
