#include <algorithm>
#include <string_view>
#include <utility>

#include "station/controller.h"

namespace station {
namespace {

constexpr uint8_t kEmptyFifoByte = 0xFF;  // what a read of an empty FIFO returns
constexpr uint8_t kNoiseMask = 0x5A;

}  // namespace

bool HeaderQueue::Push(uint8_t header) {
  if (headers_.size() >= kCapacity) return false;
  headers_.push_back(header);
  return true;
}

std::optional<uint8_t> HeaderQueue::Pop() {
  if (headers_.empty()) return std::nullopt;
  const uint8_t header = headers_.front();
  headers_.pop_front();
  return header;
}

Controller::Controller(SimClock& clock, FaultPlan& faults, ByteFifo& fromHost, ByteFifo& toHost,
                       HeaderQueue& headers, World& world, std::function<uint16_t()> dividerWord)
    : clock_(clock),
      faults_(faults),
      fromHost_(fromHost),
      toHost_(toHost),
      headers_(headers),
      engine_(world, faults, toHost, std::move(dividerWord)),
      commands_(world, engine_) {}

// The receive rules mirror the host's, so that both ends agree on the
// sequence numbers and toggles after every kind of fault: every body read
// advances the expected sequence, every header toggles the expected toggle
// except those that reset the link.
void Controller::OnHostHeader(uint8_t header) {
  ++counters_.framesFromHost;
  bool noToggle = false;
  if (!HasOddParity(header)) {
    ++counters_.badParity;
    // Whatever body came with it cannot be told apart from the one the
    // host sends again with its repeat.
    fromHost_.Clear();
    ++counters_.repeatRequestsSent;
    Send(Frame{FrameType::RepeatOrError, {}, false});
  } else {
    switch (HeaderType(header)) {
      case FrameType::CommandOrData:
        OnCommandFrame(header, noToggle);
        break;
      case FrameType::Acknowledge:
        break;  // a host has nothing to acknowledge; there is nothing to answer
      case FrameType::RepeatOrError:
        if (HeaderHasBody(header)) {
          // An error report from the host means nothing to the controller;
          // only its body must leave the FIFO in step.
          std::vector<uint8_t> body;
          const BodyCheck check = ReadBody(header, false, body);
          if (check != BodyCheck::Accepted) OnBodyFault(check, noToggle);
        } else {
          ++counters_.repeatRequestsFromHost;
          RepeatLastFrame();
        }
        break;
      case FrameType::LinkReset:
        ++counters_.linkResetsFromHost;
        ClearCounters();
        noToggle = true;
        RepeatLastFrame();
        break;
    }
  }
  if (!noToggle) link_.rxToggle ^= 1U;
}

// Records go first: one due by now was measured before any reply that
// arrives now was sent.
void Controller::DeliverDue() {
  engine_.CatchUp();
  if (inFlight_.empty()) return;
  const int64_t nowUs = clock_.NowUs();
  while (!inFlight_.empty() && inFlight_.front().dueUs <= nowUs) {
    const Delivery& delivery = inFlight_.front();
    const uint64_t start = toHost_.PushedTotal();
    int64_t lost = 0;
    for (const uint8_t byte : delivery.wire) {
      if (!toHost_.Push(byte)) ++lost;
    }
    counters_.bytesLost += lost;
    if (delivery.frameNumber == lastFrameNumber_ && !delivery.wire.empty()) {
      lastWireStart_ = lost == 0 ? std::optional<uint64_t>(start) : std::nullopt;
    }
    if (!headers_.Push(delivery.header)) ++counters_.headersLost;
    inFlight_.pop_front();
  }
}

void Controller::Reset() {
  engine_.Halt();
  ClearCounters();
  inFlight_.clear();
  lastFrame_.reset();
  lastWireStart_.reset();
  answerNextCommand_ = false;
}

void Controller::OnCommandFrame(uint8_t header, bool& noToggle) {
  std::vector<uint8_t> body;
  const BodyCheck check = ReadBody(header, true, body);
  if (check == BodyCheck::Accepted) {
    RunCommand(body, noToggle);
  } else {
    OnBodyFault(check, noToggle);
  }
}

Controller::BodyCheck Controller::ReadBody(uint8_t header, bool isCommand, std::vector<uint8_t>& body) {
  const auto next = [this] { return fromHost_.Pop().value_or(kEmptyFifoByte); };
  const uint8_t lengthLow = next();
  const uint8_t lengthHigh = next();
  const std::size_t length = lengthLow | static_cast<std::size_t>(lengthHigh) << 8U;
  BodyCheck check = BodyCheck::Accepted;
  if (length < kMinBodyBytes || length > kMaxBodyBytes) {
    check = BodyCheck::BadLength;
  } else {
    // The padding of a short body is read and dropped with it.
    body.resize(WireBodyBytes(length));
    std::generate(body.begin(), body.end(), next);
    body.resize(length);
    if (isCommand && faults_.corruptCommand.Strikes()) body[length / 2] ^= kNoiseMask;
    if (!ChecksumMatches(body)) {
      check = BodyCheck::BadChecksum;
    } else if (body[0] != link_.rxSequence) {
      check = BodyCheck::BadSequence;
    } else if (HeaderToggle(header) != link_.rxToggle) {
      check = BodyCheck::BadToggle;
    }
  }
  ++link_.rxSequence;
  return check;
}

void Controller::OnBodyFault(BodyCheck check, bool& noToggle) {
  switch (check) {
    case BodyCheck::Accepted:
      return;
    case BodyCheck::BadChecksum:
      ++counters_.badChecksum;
      ++counters_.repeatRequestsSent;
      Send(Frame{FrameType::RepeatOrError, {}, false});
      return;
    case BodyCheck::BadLength:
      ++counters_.badLength;
      break;
    case BodyCheck::BadSequence:
      ++counters_.badSequence;
      break;
    case BodyCheck::BadToggle:
      ++counters_.badToggle;
      break;
  }
  ResetLinkFromHere(noToggle);
}

void Controller::RunCommand(const std::vector<uint8_t>& body, bool& noToggle) {
  ++commandsAccepted_;
  if (faults_.muteAfterCommands >= 0 && commandsAccepted_ > faults_.muteAfterCommands) {
    ++faults_.commandsMuted;
    return;
  }
  if (answerNextCommand_) {
    answerNextCommand_ = false;
  } else if (faults_.linkReset.Strikes()) {
    answerNextCommand_ = true;
    ResetLinkFromHere(noToggle);
    return;
  }
  const std::string_view code(reinterpret_cast<const char*>(body.data()) + 1, 2);
  const auto argument = std::span<const uint8_t>(body).subspan(3, body.size() - kBodyOverheadBytes);
  Reply reply = commands_.Execute(code, argument);
  ++counters_.commandsExecuted;

  Frame frame;
  frame.isReply = true;
  switch (reply.kind) {
    case ReplyKind::Data:
      frame.type = FrameType::CommandOrData;
      break;
    case ReplyKind::Acknowledge:
      frame.type = FrameType::Acknowledge;
      break;
    case ReplyKind::Error:
      frame.type = FrameType::RepeatOrError;
      break;
  }
  if (reply.kind != ReplyKind::Acknowledge) {
    reply.data.resize(std::min(reply.data.size(), kMaxFrameDataBytes));
    frame.body = MakeBody(reply.code, reply.data);
  }
  Send(std::move(frame));
}

// Drops what the host has queued, sends a link reset and starts the counters
// over, as the host does when it refuses a reply.
void Controller::ResetLinkFromHere(bool& noToggle) {
  fromHost_.Clear();
  ++counters_.linkResetsSent;
  Send(Frame{FrameType::LinkReset, {}, false});
  ClearCounters();
  noToggle = true;
}

void Controller::ClearCounters() { link_ = LinkState{}; }

void Controller::Send(Frame frame) {
  lastFrame_ = std::move(frame);
  lastWireStart_.reset();
  Transmit(*lastFrame_, false);
}

void Controller::RepeatLastFrame() {
  if (!lastFrame_) return;
  ++counters_.repeatsSent;
  // A host that asks again without having read the body (it refused the
  // header) still finds the earlier copy at the head of its FIFO; a second
  // copy behind it would put every later reply one body out of step. So
  // only the header goes again, and the body keeps its sequence number,
  // which is the one the host still expects.
  const bool headerOnly = !lastFrame_->body.empty() && lastWireStart_ && toHost_.ConsumedTotal() <= *lastWireStart_;
  if (!headerOnly) lastWireStart_.reset();
  Transmit(*lastFrame_, headerOnly);
}

void Controller::Transmit(const Frame& frame, bool headerOnly) {
  const bool hasBody = !frame.body.empty();
  uint8_t header = MakeHeader(frame.type, hasBody, link_.txToggle);
  std::vector<uint8_t> wire;
  if (hasBody && !headerOnly) {
    std::vector<uint8_t> body = frame.body;
    SealBody(body, link_.txSequence);
    wire = WireBytes(body);
    const std::size_t middle = 2 + body.size() / 2;  // a body byte, past the length
    if (frame.isReply && faults_.corruptReply.Strikes()) wire[middle] ^= kNoiseMask;
    if (frame.isReply && faults_.dropReplyByte.Strikes()) wire.erase(wire.begin() + static_cast<std::ptrdiff_t>(middle));
    ++link_.txSequence;
  }
  if (frame.isReply && faults_.badParity.Strikes()) header ^= kHeaderParityBit;
  link_.txToggle ^= 1U;

  int64_t delayUs = 0;
  if (clock_.Mode() == ClockMode::Stepped) {
    delayUs = kReplyTurnaroundUs + kReplyPerByteUs * static_cast<int64_t>(wire.size());
  }
  if (frame.isReply && faults_.replyDelayMs > 0) {
    delayUs += static_cast<int64_t>(faults_.replyDelayMs) * 1000;
    ++faults_.repliesDelayed;
  }
  if (frame.isReply) ++counters_.repliesSent;
  lastFrameNumber_ = ++framesTransmitted_;
  inFlight_.push_back(Delivery{clock_.NowUs() + delayUs, header, std::move(wire), lastFrameNumber_});
}

}  // namespace station
