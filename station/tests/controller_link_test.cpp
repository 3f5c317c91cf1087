/*
 * Checks the controller's framed link protocol from the host side. Damaged command frames draw a
 * repeat request or a link reset, and nothing is executed. Sequence and toggle counters on both
 * ends stay mirrored through normal traffic, and repeat requests and host link resets resend the
 * last frame. Replies appear only after the controller's turnaround time. Most tests use a stepped
 * clock; one uses the default config with a real clock.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "host_side.h"
#include "station/station.h"

namespace station {
namespace {

using hostside::HostBody;
using hostside::HostHeader;
using hostside::HostLink;
using hostside::SeenFrame;
using hostside::TextBytes;

StationConfig SteppedConfig() {
  StationConfig config;
  config.clockMode = ClockMode::Stepped;
  return config;
}

class ControllerLink : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(host_.Init(), 0); }

  Controller& Probe() { return station_.BoardAt(0x378)->ProbeController(); }
  const LinkState& Link() { return Probe().Link(); }

  Station station_{SteppedConfig()};
  HostLink host_{station_, 0x378};
};

struct LinkExpectation {
  uint8_t rxSequence, rxToggle, txSequence, txToggle;
};

void ExpectLink(const LinkState& link, LinkExpectation expected) {
  EXPECT_EQ(link.rxSequence, expected.rxSequence);
  EXPECT_EQ(link.rxToggle, expected.rxToggle);
  EXPECT_EQ(link.txSequence, expected.txSequence);
  EXPECT_EQ(link.txToggle, expected.txToggle);
}

TEST_F(ControllerLink, RefusesDamagedCommandFramesAsTheHostRefusesReplies) {
  const std::vector<uint8_t> good = HostBody(0, "VE", {});
  struct Case {
    const char* name;
    std::function<void(HostLink&)> send;
    int replyType;                 // 2 repeat request, 3 link reset
    LinkExpectation link;          // controller state afterwards
    int64_t ControllerCounters::*counter;
  };
  // Repeat-request cases (type 2) leave a receive toggle of 1, and the checksum faults also a
  // receive sequence of 1. Link-reset cases (type 3) leave every counter at zero.
  const Case cases[] = {
      {"even parity: body left unread", [&](HostLink& h) { h.SendFrame(HostHeader(0, true, 0) ^ 0x80, good); }, 2,
       {0, 1, 0, 1}, &ControllerCounters::badParity},
      {"bad checksum",
       [&](HostLink& h) {
         std::vector<uint8_t> bad = good;
         bad[2] ^= 0x04;
         h.SendFrame(HostHeader(0, true, 0), bad);
       },
       2, {1, 1, 0, 1}, &ControllerCounters::badChecksum},
      {"length below 7",
       [&](HostLink& h) { h.SendFrame(HostHeader(0, true, 0), std::vector<uint8_t>(good.begin(), good.end() - 1)); },
       3, {0, 0, 0, 0}, &ControllerCounters::badLength},
      {"length above 510",
       [&](HostLink& h) {
         // The 600 body bytes exceed the 510-byte limit before the header is written through card
         // register 4.
         h.WriteBlock(std::vector<uint8_t>(600, 0x20));
         h.WriteCardRegister(4, HostHeader(0, true, 0));
       },
       3, {0, 0, 0, 0}, &ControllerCounters::badLength},
      {"length says more than came", [&](HostLink& h) {
         // The stated length exceeds the bytes actually sent, and the controller treats this as a
         // checksum fault rather than a length fault.
         h.WriteBlock(good, 40);
         h.WriteCardRegister(4, HostHeader(0, true, 0));
       },
       2, {1, 1, 0, 1}, &ControllerCounters::badChecksum},
      {"wrong sequence", [&](HostLink& h) { h.SendFrame(HostHeader(0, true, 0), HostBody(5, "VE", {})); }, 3,
       {0, 0, 0, 0}, &ControllerCounters::badSequence},
      {"wrong toggle", [&](HostLink& h) { h.SendFrame(HostHeader(0, true, 1), good); }, 3, {0, 0, 0, 0},
       &ControllerCounters::badToggle},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh station for each case keeps counters and FIFO leftovers from one case out of the
    // next.
    Station station(SteppedConfig());
    HostLink host(station, 0x378);
    ASSERT_EQ(host.Init(), 0);
    Board& board = *station.BoardAt(0x378);
    c.send(host);
    const std::optional<SeenFrame> reply = host.NextFrame();
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->Type(), c.replyType);
    EXPECT_TRUE(reply->body.empty());
    ExpectLink(board.ProbeController().Link(), c.link);
    // The pointer to member picks the single counter that this case must have raised to 1.
    EXPECT_EQ(board.ProbeController().Counters().*(c.counter), 1);
    EXPECT_EQ(board.ProbeController().Counters().commandsExecuted, 0);
    EXPECT_TRUE(board.TransmitFifo().Empty()) << "nothing of a refused frame may stay behind";
  }
}

TEST_F(ControllerLink, BothEndsStayInStepOverDataAcknowledgementAndErrorReplies) {
  const char* codes[] = {"VE", "FN", "XY", "LR", "LC", "PW"};
  const char* arguments[] = {"", "", "", "1", "", "2 10"};
  const int kinds[] = {hostside::kData, hostside::kAck, hostside::kError, hostside::kData, hostside::kData, hostside::kAck};
  // Fifty rounds cycle through the six commands, so the sequences advance far past their first
  // values and every reply kind recurs.
  for (int round = 0; round < 50; ++round) {
    const int i = round % 6;
    SCOPED_TRACE(round);
    const hostside::HostReply reply = host_.Transact(codes[i], arguments[i]);
    ASSERT_EQ(reply.kind, kinds[i]);
    // The controller's receive side is the host's transmit side and back.
    ExpectLink(Link(), {host_.txSequence, host_.txToggle, host_.rxSequence, host_.rxToggle});
  }
  EXPECT_EQ(Probe().Counters().commandsExecuted, 50);
  // Staying in step means no frame ever needed repeating.
  EXPECT_EQ(Probe().Counters().repeatsSent, 0);
}

TEST_F(ControllerLink, RepeatRequestResendsTheLastFrameWithCurrentSequenceAndToggle) {
  host_.SendFrame(HostHeader(0, true, 0), HostBody(0, "VE", {}));
  const SeenFrame first = host_.NextFrame().value();
  ASSERT_EQ(first.Type(), 0);
  EXPECT_EQ(first.body, HostBody(0, "VE", TextBytes("264")));
  EXPECT_EQ(first.Toggle(), 0);

  // A repeat request with toggle 1 gets the same reply data, resent with sequence 1 and toggle 1
  // instead of the original 0 and 0.
  host_.SendFrame(HostHeader(2, false, 1), {});
  const SeenFrame again = host_.NextFrame().value();
  EXPECT_EQ(again.Type(), 0);
  EXPECT_EQ(again.Toggle(), 1);
  EXPECT_EQ(again.body, HostBody(1, "VE", TextBytes("264")));
  // The controller has now sent two frames, so its transmit sequence is 2.
  ExpectLink(Link(), {1, 0, 2, 0});
  EXPECT_EQ(Probe().Counters().repeatsSent, 1);
}

TEST_F(ControllerLink, LinkResetFromTheHostResendsTheLastFrameWithClearedCounters) {
  for (int i = 0; i < 3; ++i) ASSERT_EQ(host_.Transact("LA").kind, hostside::kData);
  // Three exchanges leave every sequence at 3 and every toggle at 1.
  ExpectLink(Link(), {3, 1, 3, 1});
  host_.SendFrame(HostHeader(3, false, 1), {});
  const SeenFrame again = host_.NextFrame().value();
  EXPECT_EQ(again.Toggle(), 0);
  // The resent LA reply carries sequence 0 and toggle 0 because the reset cleared them; once it is
  // sent, the transmit side stands at 1, 1.
  EXPECT_EQ(again.body, HostBody(0, "LA", TextBytes("1")));
  ExpectLink(Link(), {0, 0, 1, 1});
  EXPECT_EQ(Probe().Counters().linkResetsFromHost, 1);
}

TEST_F(ControllerLink, RepeatRequestAfterABoardResetSendsNothing) {
  ASSERT_EQ(host_.Transact("VE").kind, hostside::kData);
  host_.ResetFifo();
  host_.Poll();
  host_.SendFrame(HostHeader(2, false, 0), {});
  // After the board reset and a poll, the controller has no last frame left to resend.
  EXPECT_FALSE(host_.NextFrame().has_value());
  ExpectLink(Link(), {0, 1, 0, 0});
}

TEST_F(ControllerLink, RepliesAppearOnlyAfterTheControllerLatency) {
  host_.SendFrame(HostHeader(0, true, 0), HostBody(0, "VE", {}));
  const int64_t sentUs = station_.Clock().NowUs();
  while ((host_.Status() & 0x40) == 0) ASSERT_LT(station_.Clock().NowUs() - sentUs, 10000);
  EXPECT_GE(station_.Clock().NowUs() - sentUs, kReplyTurnaroundUs);
}

TEST(ControllerLinkRealClock, RepliesAtOnceForABusyPollingHost) {
  Station station{StationConfig{}};
  HostLink host(station, 0x378);
  ASSERT_EQ(host.Init(), 0);
  host.SendFrame(HostHeader(0, true, 0), HostBody(0, "VE", {}));
  // With the real clock, the first status read already shows attention (0x40), so a host polling
  // right after sending sees the reply.
  EXPECT_NE(host.Status() & 0x40, 0);
}

}  // namespace
}  // namespace station
