// The probe controller's end of the command link: it takes the host's frames
// from the board's transmit FIFO, keeps the link's sequence and toggle state
// as the host does on its side, runs the commands and answers through the
// board's receive FIFO.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "station/byte_fifo.h"
#include "station/controller_commands.h"
#include "station/faults.h"
#include "station/link_frame.h"
#include "station/measurement_engine.h"
#include "station/sim_clock.h"
#include "station/world.h"

namespace station {

// Headers the board announces to the host, oldest first.
class HeaderQueue {
 public:
  static constexpr std::size_t kCapacity = 64;
  // False (and the header is lost) when the queue is full.
  bool Push(uint8_t header);
  std::optional<uint8_t> Pop();
  bool Empty() const { return headers_.empty(); }
  std::size_t Size() const { return headers_.size(); }
  void Clear() { headers_.clear(); }

 private:
  std::deque<uint8_t> headers_;
};

struct LinkState {
  uint8_t rxSequence = 0;
  uint8_t rxToggle = 0;
  uint8_t txSequence = 0;
  uint8_t txToggle = 0;
};

struct ControllerCounters {
  int64_t framesFromHost = 0;       // headers the host wrote
  int64_t commandsExecuted = 0;
  int64_t repliesSent = 0;          // data, acknowledgement and error frames, repeats included
  int64_t repeatsSent = 0;          // repeats of the last frame, asked for by the host
  int64_t repeatRequestsSent = 0;
  int64_t linkResetsSent = 0;
  int64_t badParity = 0;            // host headers with even parity
  int64_t badLength = 0;
  int64_t badChecksum = 0;
  int64_t badSequence = 0;
  int64_t badToggle = 0;
  int64_t repeatRequestsFromHost = 0;
  int64_t linkResetsFromHost = 0;
  int64_t bytesLost = 0;            // reply bytes that did not fit the receive FIFO
  int64_t headersLost = 0;          // reply headers that did not fit the header queue
};

// Reply latency on a stepped clock: the controller's turnaround plus the time
// the bytes take through the FIFO. A real clock answers at once, so that a
// host that polls without pause finds the reply on its next look.
inline constexpr int64_t kReplyTurnaroundUs = 150;
inline constexpr int64_t kReplyPerByteUs = 1;

class Controller {
 public:
  // All references must outlive the controller (the board owns them all,
  // the station the world). dividerWord reads the board's encoder divider.
  Controller(SimClock& clock, FaultPlan& faults, ByteFifo& fromHost, ByteFifo& toHost, HeaderQueue& headers,
             World& world, std::function<uint16_t()> dividerWord);

  // The host wrote a header to the board; its body, if any, waits in fromHost.
  void OnHostHeader(uint8_t header);
  // Measures what fell due, then moves frames whose time has come into
  // the receive FIFO and the header queue. The board calls it on every
  // port access.
  void DeliverDue();
  // The board's FIFO reset: the link state starts over, pending replies and
  // the last frame are forgotten, a run or stream stops. The probe's own
  // state stays.
  void Reset();

  const LinkState& Link() const { return link_; }
  const ControllerCounters& Counters() const { return counters_; }
  ProbeCommands& Commands() { return commands_; }
  MeasurementEngine& Measurements() { return engine_; }
  // Frames sent but not yet visible to the host.
  std::size_t FramesInFlight() const { return inFlight_.size(); }

 private:
  enum class BodyCheck { Accepted, BadLength, BadChecksum, BadSequence, BadToggle };
  struct Frame {
    FrameType type = FrameType::Acknowledge;
    std::vector<uint8_t> body;  // empty for a frame without body
    bool isReply = false;       // data, acknowledgement or error, as opposed to link control
  };
  struct Delivery {
    int64_t dueUs = 0;
    uint8_t header = 0;
    std::vector<uint8_t> wire;  // length bytes, body, padding; empty without body
    uint64_t frameNumber = 0;
  };

  BodyCheck ReadBody(uint8_t header, bool isCommand, std::vector<uint8_t>& body);
  void OnCommandFrame(uint8_t header, bool& noToggle);
  void OnBodyFault(BodyCheck check, bool& noToggle);
  void RunCommand(const std::vector<uint8_t>& body, bool& noToggle);
  void ResetLinkFromHere(bool& noToggle);
  void ClearCounters();
  void Send(Frame frame);
  void RepeatLastFrame();
  void Transmit(const Frame& frame, bool headerOnly);
  bool LastBodyUnread() const;

  SimClock& clock_;
  FaultPlan& faults_;
  ByteFifo& fromHost_;
  ByteFifo& toHost_;
  HeaderQueue& headers_;
  MeasurementEngine engine_;
  ProbeCommands commands_;
  LinkState link_;
  ControllerCounters counters_;
  std::optional<Frame> lastFrame_;
  std::deque<Delivery> inFlight_;
  uint64_t framesTransmitted_ = 0;
  uint64_t lastFrameNumber_ = 0;  // transmission that carries lastFrame_ most recently
  // Where the last frame's wire bytes begin in the receive stream, once
  // delivered whole; tells whether the host has started to read it.
  std::optional<uint64_t> lastWireStart_;
  bool answerNextCommand_ = false;  // the host repeats a command we reset the link on
  int64_t commandsAccepted_ = 0;
};

}  // namespace station
