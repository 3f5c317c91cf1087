#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "fake_clock.h"
#include "scanner/motion/terminal.h"
#include "station/serial/faulhaber_controller.h"
#include "station/serial/pty_server.h"
#include "station/world.h"
#include "station_motion_clock.h"

namespace scanner {
namespace {

TEST(Terminal, PortsThatCannotOpenLeaveItNotOkAndEveryCallHarmless) {
  testing_support::FakeClock clock;
  SerialPortMap map;
  map.devices[0] = "/nonexistent/ttyS0";
  struct Case {
    const char* name;
    std::uint16_t port;
  };
  const Case cases[] = {{"missing device", 1}, {"COM0", 0}, {"COM5", 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TTerminal term(clock, map, c.port, 9600, 8, 0, 0);
    EXPECT_FALSE(term.OK());
    EXPECT_FALSE(term.Write("Z\r\n"));
    EXPECT_FALSE(term.Read());
    EXPECT_EQ(term.BytesWaitingToBeRead(), 0);
    EXPECT_FALSE(term.WaitForInput(100));
  }
}

TEST(Terminal, ReadsOneBufferWithinTheTimeOutsAndIsExclusive) {
  station::SimClock simClock(station::ClockMode::Stepped);
  station::World world(simClock);
  station::serial::FaulhaberController controller(world.X(), simClock, 1000.0);
  station::serial::PtyServer server(controller);
  testing_support::StationMotionClock clock(simClock, [&](bool afterWrite) { server.WaitIdle(afterWrite); });
  TTerminal term(clock, server.SlavePath(), 9600, 8, 0, 0);
  ASSERT_TRUE(term.OK());
  TTerminal second(clock, server.SlavePath(), 9600, 8, 0, 0);
  EXPECT_FALSE(second.OK());

  // Nothing asked, nothing comes: the read gives up after 600 ms.
  std::uint32_t start = clock.TickMs();
  EXPECT_FALSE(term.Read());
  EXPECT_EQ(clock.TickMs() - start, 600u);
  EXPECT_EQ(term.Text(), "");

  // A reply ends the read 40 ms after its last byte; nine characters take
  // about 9.4 ms on a 9600-baud line.
  ASSERT_TRUE(term.Write("GMOTTYP\r\n"));
  ASSERT_TRUE(term.WaitForInput(100));
  start = clock.TickMs();
  EXPECT_TRUE(term.Read());
  EXPECT_EQ(clock.TickMs() - start, 40u);
  EXPECT_EQ(term.Text(), "1\r\n");

  // Replies longer than the buffer arrive over several reads, none past 50 bytes.
  std::string many;
  for (int i = 0; i < 20; ++i) many += "GMOTTYP\r\n";
  ASSERT_TRUE(term.Write(many));
  std::string all;
  for (int i = 0; i < 5 && term.WaitForInput(100); ++i) {
    term.Read();
    EXPECT_LE(term.Text().size(), TTerminal::kBufferBytes);
    all += term.Text();
  }
  EXPECT_EQ(all.size(), 60u);
}

TEST(Terminal, ReplyReadEndsWhenCompleteOrAtItsOwnLimit) {
  station::SimClock simClock(station::ClockMode::Stepped);
  station::World world(simClock);
  station::serial::FaulhaberController controller(world.X(), simClock, 1000.0);
  station::serial::PtyServer server(controller);
  testing_support::StationMotionClock clock(simClock, [&](bool afterWrite) { server.WaitIdle(afterWrite); });
  TTerminal term(clock, server.SlavePath(), 9600, 8, 0, 0);
  ASSERT_TRUE(term.OK());
  const auto lineEnd = [](std::string_view text) { return text.find("\r\n") != std::string_view::npos; };

  // Complete at once: no wait for a gap after the last byte.
  ASSERT_TRUE(term.Write("GMOTTYP\r\n"));
  std::uint32_t start = clock.TickMs();
  EXPECT_TRUE(term.ReadReply(100, lineEnd));
  EXPECT_EQ(clock.TickMs() - start, 0u);
  EXPECT_EQ(term.Received(), "1\r\n");

  // A reply that never completes ends at the gap after its last byte.
  ASSERT_TRUE(term.Write("GMOTTYP\r\n"));
  start = clock.TickMs();
  EXPECT_FALSE(term.ReadReply(100, [](std::string_view) { return false; }));
  EXPECT_EQ(clock.TickMs() - start, 40u);
  EXPECT_EQ(term.BytesRead(), 3u);

  // Nothing at all: the reply's own limit, not the read's 600 ms.
  start = clock.TickMs();
  EXPECT_FALSE(term.ReadReply(100, lineEnd));
  EXPECT_EQ(clock.TickMs() - start, 100u);
  EXPECT_EQ(term.BytesRead(), 0u);
}

// Records what the line asked of its modem lines.
class RecordingModem final : public ModemLines {
 public:
  bool SetDtr(int handle, bool on) override {
    handles.push_back(handle);
    states.push_back(on);
    return true;
  }
  std::vector<int> handles;
  std::vector<bool> states;
};

TEST(Terminal, DtrGoesThroughTheModemLinesSeam) {
  station::SimClock simClock(station::ClockMode::Stepped);
  station::World world(simClock);
  station::serial::FaulhaberController controller(world.X(), simClock, 1000.0);
  station::serial::PtyServer server(controller);
  testing_support::StationMotionClock clock(simClock, [&](bool afterWrite) { server.WaitIdle(afterWrite); });
  TTerminal term(clock, server.SlavePath(), 9600, 8, 0, 0);
  ASSERT_TRUE(term.OK());
  // The kernel's calls own up that a pseudo-terminal has no DTR to set.
  EXPECT_FALSE(term.SetDtr(true));

  RecordingModem modem;
  term.UseModemLines(modem);
  EXPECT_TRUE(term.SetDtr(true));
  EXPECT_TRUE(term.SetDtr(false));
  EXPECT_EQ(modem.handles, (std::vector<int>{term.Handle, term.Handle}));
  EXPECT_EQ(modem.states, (std::vector<bool>{true, false}));

  TTerminal closed(clock, std::string(), 9600, 8, 0, 0);
  closed.UseModemLines(modem);
  EXPECT_FALSE(closed.SetDtr(true));
  EXPECT_EQ(modem.states.size(), 2u);
}

}  // namespace
}  // namespace scanner
