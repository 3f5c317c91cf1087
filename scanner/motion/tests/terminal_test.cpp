#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace scanner
