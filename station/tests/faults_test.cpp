/*
 * Builds stations with one fault plan each, drives them through HostLink, a host-side
 * implementation of the port and link rules, and judges the result as a host sees it. Recoverable
 * faults must fire, be matched one for one by the controller's own counters, and still leave the
 * host every correct reply, with no command executed twice and no body left in the receive FIFO.
 * Controllers that are dead or faulty must fail the host's start-up with its port error or leave
 * commands unanswered. A delayed reply must cost its delay on the station's stepped clock.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host_side.h"
#include "station/station.h"

namespace station {
namespace {

using hostside::HostLink;
using hostside::HostReply;

// Every fault test runs on a stepped clock; arrange edits only the config's fault plan.
StationConfig ConfigWith(const std::function<void(FaultPlan&)>& arrange) {
  StationConfig config;
  config.clockMode = ClockMode::Stepped;
  arrange(config.faults);
  return config;
}

// A mix of replies with and without bodies, so that a frame applied to the
// wrong command shows as wrong data.
struct Exchange {
  const char* code;
  const char* argument;
  int kind;
  std::string text;  // expected data for short replies
};

// LR takes a 1-based lens number and is checked against the head's lens bytes instead of text; XY
// must draw an error reply.
std::vector<Exchange> Script() {
  return {
      {"VE", "", hostside::kData, "264"}, {"LR", "1", hostside::kData, ""},  {"FN", "", hostside::kAck, ""},
      {"LC", "", hostside::kData, "4"},   {"XY", "", hostside::kError, ""},  {"MF", "", hostside::kData, "8000"},
      {"LR", "3", hostside::kData, ""},   {"LA", "", hostside::kData, "1"},  {"VD", "", hostside::kData, "305"},
      {"RA", "0000 4", hostside::kData, "0000 4 0000 27FA 00F4 2400"},
  };
}

// Runs the script as the host would and checks every reply is the right one.
void RunScriptCleanly(Station& station, HostLink& host) {
  const ProbeHead& head = station.World().Head();
  for (const Exchange& e : Script()) {
    SCOPED_TRACE(std::string(e.code) + " " + e.argument);
    const HostReply reply = host.Transact(e.code, e.argument);
    ASSERT_EQ(reply.kind, e.kind);
    if (std::string(e.code) == "LR") {
      const auto lens = static_cast<std::size_t>(std::stoi(e.argument) - 1);
      EXPECT_EQ(reply.data, std::vector<uint8_t>(head.lenses[lens].begin(), head.lenses[lens].end()));
    } else if (e.kind == hostside::kData) {
      EXPECT_EQ(reply.Text(), e.text);
    }
  }
}

TEST(Faults, RecoverableFaultsFireAndTheHostStillGetsEveryReply) {
  struct Case {
    const char* name;
    std::function<void(FaultPlan&)> arrange;
    std::function<int64_t(const FaultPlan&)> fired;
    std::function<int64_t(const ControllerCounters&)> evidence;  // what the controller saw, same count
  };
  // Each fault pairs with the controller's count of its effect: a spoiled reply is sent again
  // (repeatsSent), a spoiled command fails its checksum (badChecksum), a reset replaces a reply
  // (linkResetsSent), a late reply still counts as sent.
  const Case cases[] = {
      {"corrupt every 3rd reply", [](FaultPlan& f) { f.corruptReply.every = 3; },
       [](const FaultPlan& f) { return f.corruptReply.fired; },
       [](const ControllerCounters& c) { return c.repeatsSent; }},
      {"corrupt the next 2 replies", [](FaultPlan& f) { f.corruptReply.next = 2; },
       [](const FaultPlan& f) { return f.corruptReply.fired; },
       [](const ControllerCounters& c) { return c.repeatsSent; }},
      {"drop a byte of every 2nd reply", [](FaultPlan& f) { f.dropReplyByte.every = 2; },
       [](const FaultPlan& f) { return f.dropReplyByte.fired; },
       [](const ControllerCounters& c) { return c.repeatsSent; }},
      {"bad parity every 2nd reply", [](FaultPlan& f) { f.badParity.every = 2; },
       [](const FaultPlan& f) { return f.badParity.fired; },
       [](const ControllerCounters& c) { return c.repeatsSent; }},
      {"corrupt every 3rd command", [](FaultPlan& f) { f.corruptCommand.every = 3; },
       [](const FaultPlan& f) { return f.corruptCommand.fired; },
       [](const ControllerCounters& c) { return c.badChecksum; }},
      {"link reset instead of every 4th reply", [](FaultPlan& f) { f.linkReset.every = 4; },
       [](const FaultPlan& f) { return f.linkReset.fired; },
       [](const ControllerCounters& c) { return c.linkResetsSent; }},
      {"link reset instead of every reply", [](FaultPlan& f) { f.linkReset.every = 1; },
       [](const FaultPlan& f) { return f.linkReset.fired; },
       [](const ControllerCounters& c) { return c.linkResetsSent; }},
      {"every reply 5 ms late", [](FaultPlan& f) { f.replyDelayMs = 5; },
       [](const FaultPlan& f) { return f.repliesDelayed; },
       [](const ControllerCounters& c) { return c.repliesSent; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Station station(ConfigWith(c.arrange));
    HostLink host(station, 0x378);
    ASSERT_EQ(host.Init(), 0);
    RunScriptCleanly(station, host);
    Board& board = *station.BoardAt(0x378);
    EXPECT_GT(c.fired(board.Faults()), 0);
    // Equal counts mean every firing was noticed and handled exactly once.
    EXPECT_EQ(c.fired(board.Faults()), c.evidence(board.ProbeController().Counters()));
    EXPECT_TRUE(board.ReceiveFifo().Empty()) << "no stale body may wait for the next reply";
    // Recovery resends frames, but each script command must execute once only.
    EXPECT_EQ(board.ProbeController().Counters().commandsExecuted, static_cast<int64_t>(Script().size()));
  }
}

TEST(Faults, ALateReplyTakesItsDelayOnTheStationClock) {
  Station station(ConfigWith([](FaultPlan& f) { f.replyDelayMs = 5; }));
  HostLink host(station, 0x378);
  ASSERT_EQ(host.Init(), 0);
  const int64_t beforeUs = station.Clock().NowUs();
  ASSERT_EQ(host.Transact("VE").kind, hostside::kData);
  // The 5 ms delay must show as at least 5000 us of station time across one transaction.
  EXPECT_GE(station.Clock().NowUs() - beforeUs, 5000);
}

TEST(Faults, DeadOrFaultyControllersFailAsTheHostSeesThem) {
  struct Case {
    const char* name;
    std::function<void(FaultPlan&)> arrange;
    int portError;                 // of the host's start-up
    std::vector<int> replyKinds;   // of three "VE" after a good start-up
    std::function<int64_t(const FaultPlan&)> fired;
    int64_t expectedFired;
  };
  // Never ready fails start-up with 2 after two firings; a failing register test gives 3 after
  // one, as Init stops at the first mismatch; muting after one command lets only the first VE
  // through.
  const Case cases[] = {
      {"never ready", [](FaultPlan& f) { f.neverReady.on = true; }, 2, {},
       [](const FaultPlan& f) { return f.neverReady.fired; }, 2},
      {"register test fails", [](FaultPlan& f) { f.registerTestFails.on = true; }, 3, {},
       [](const FaultPlan& f) { return f.registerTestFails.fired; }, 1},
      {"mute after 1 command", [](FaultPlan& f) { f.muteAfterCommands = 1; }, 0,
       {hostside::kData, hostside::kNothing, hostside::kNothing},
       [](const FaultPlan& f) { return f.commandsMuted; }, 2},
      {"mute from the start", [](FaultPlan& f) { f.muteAfterCommands = 0; }, 0,
       {hostside::kNothing, hostside::kNothing, hostside::kNothing},
       [](const FaultPlan& f) { return f.commandsMuted; }, 3},
      {"reply later than the host waits", [](FaultPlan& f) { f.replyDelayMs = 2000; }, 0,
       {hostside::kNothing},
       [](const FaultPlan& f) { return f.repliesDelayed; }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Station station(ConfigWith(c.arrange));
    HostLink host(station, 0x378);
    ASSERT_EQ(host.Init(), c.portError);
    for (std::size_t i = 0; i < c.replyKinds.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(host.Transact("VE", "", 100000).kind, c.replyKinds[i]);
    }
    EXPECT_EQ(c.fired(station.BoardAt(0x378)->Faults()), c.expectedFired);
  }
}

TEST(Faults, ARefusedHeaderIsRepeatedWithoutASecondCopyOfTheBody) {
  // Only the first reply's header gets bad parity.
  Station station(ConfigWith([](FaultPlan& f) { f.badParity.next = 1; }));
  HostLink host(station, 0x378);
  ASSERT_EQ(host.Init(), 0);
  Board& board = *station.BoardAt(0x378);
  const hostside::HostReply reply = host.Transact("VE");
  ASSERT_EQ(reply.kind, hostside::kData);
  EXPECT_EQ(reply.Text(), "264");
  // The host's repeat request brings one repeated header and no second body, so the FIFO is empty
  // and the next LC reply is not shifted.
  EXPECT_EQ(board.ProbeController().Counters().repeatsSent, 1);
  EXPECT_TRUE(board.ReceiveFifo().Empty());
  EXPECT_EQ(host.Transact("LC").Text(), "4");
}

}  // namespace
}  // namespace station
