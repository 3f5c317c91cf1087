// The emulated serial motion controllers speak their languages and move
// the world's axes in station time.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>

#include "station/serial/acs_sb_controller.h"
#include "station/serial/faulhaber_controller.h"
#include "station/serial/ims_controller.h"
#include "station/serial/piezo_controller.h"
#include "station/serial/pty_server.h"
#include "station/world.h"

namespace station::serial {
namespace {

// One line of a script: the text sent, the reply expected for it, and how far the stepped clock
// moves afterwards, in milliseconds.
struct Exchange {
  std::string sent;
  std::string reply;
  int64_t thenAdvanceMs = 0;
};

// A controller built on a fresh world, its exchanges in order, and where X and Y must stand after
// the last one.
struct Script {
  const char* name;
  std::function<std::unique_ptr<SerialController>(World&)> make;
  std::vector<Exchange> exchanges;
  double finalXMm;
  double finalYMm;
};

TEST(SerialControllers, AnswerTheirLanguageAndMoveTheAxes) {
  // IMS gives no reply to a command until its line end arrives, and O zeroes the reported position
  // while X stays at 10 mm. ACS SB answers each command with its own prompt, three for three
  // commands, and T2 shows EY0 100 ms into the Y move and EY1 a second later. The piezo holds POS
  // 1500 at its 1000 high limit.
  const Script scripts[] = {
      {"IMS",
       [](World& w) { return std::make_unique<ImsController>(w.X(), -200.0); },
       {{"Z\r\n", "Z          0\r\n"},
        {"V-2000\r\n", "V-2000\r\n"},
        {"-2000\r\n", "-2000\r\n", 100},
        {"^\r\n", "^   1\r\n", 2000},
        {"^\r\n", "^   0\r\n"},
        {"Z", ""},
        {"\r\n", "Z      -2000\r\n"},
        {"O\r\nZ\r\n", "O\r\nZ          0\r\n"},
        {"what\r\n", "?\r\n"}},
       10.0, 0.0},
      {"ACS SB",
       [](World& w) { return std::make_unique<AcsSbController>(w.X(), w.Y(), 1000.0); },
       {{"\r\n", ":"},
        {"SYLV20000\r\nSYRP5000\r\nBY\r\n", ":::", 100},
        {"T2\r\n", "EX1EY0\r\n:", 1000},
        {"T2\r\n", "EX1EY1\r\n:"},
        {"RYCP\r\n", "YCP:      5000\r\n:"},
        {"RZCP\r\nBX1\r\n", "?\r\n:?\r\n:"}},
       0.0, 5.0},
      {"Faulhaber",
       [](World& w) { return std::make_unique<FaulhaberController>(w.X(), w.Clock(), 1000.0); },
       {{"GMOTTYP\r\n", "1\r\n"},
        {"SP600\r\nLA3000\r\nM\r\n", "", 100},
        {"GN\r\n", "600\r\n", 1000},
        {"GN\r\n", "0\r\n"},
        {"POS\r\n", "3000\r\n"},
        {"nonsense\r\n", "?\r\n"}},
       3.0, 0.0},
      {"piezo",
       [](World& w) { return std::make_unique<PiezoController>(w.X(), 10.0, 1000.0); },
       {{"POS 500\r\n", ""},
        {"DEV:CONT?\r\n", "Local: Front panel\r\n"},
        {"DEV:CONT REM\r\nDEV:CONT?\r\n", "Remote: Interface commands\r\n"},
        {"POS:LIM:HIGH?\r\nPOS:LIM:LOW?\r\n", "1000.000\r\n0.000\r\n"},
        {"POS 1500\r\nPOS?\r\n", "1000.000\r\n"},
        {"POS 250\r\nPOS?\r\n", "250.000\r\n"}},
       25.0, 0.0},
  };
  for (const Script& script : scripts) {
    SCOPED_TRACE(script.name);
    // Each script gets its own stepped clock and world, so time moves only by the advances its
    // exchanges list.
    SimClock clock(ClockMode::Stepped);
    World world(clock);
    auto controller = script.make(world);
    for (const Exchange& exchange : script.exchanges) {
      SCOPED_TRACE(exchange.sent);
      EXPECT_EQ(controller->Receive(exchange.sent), exchange.reply);
      // The advance comes after the reply is checked, so each reply shows the state before that
      // time passes.
      clock.AdvanceUs(exchange.thenAdvanceMs * 1000);
    }
    EXPECT_NEAR(world.X().PositionMm(), script.finalXMm, 1e-6);
    EXPECT_NEAR(world.Y().PositionMm(), script.finalYMm, 1e-6);
  }
}

TEST(SerialControllers, StalledDriveReportsMotionUntilStopped) {
  SimClock clock(ClockMode::Stepped);
  World world(clock);
  ImsController ims(world.X(), 100.0);
  // A stalled drive echoes the move, still reports motion after a minute and leaves X at 0. Only @
  // ends the motion.
  ims.SetStalled(true);
  EXPECT_EQ(ims.Receive("500\r\n"), "500\r\n");
  clock.AdvanceUs(60'000'000);
  EXPECT_EQ(ims.Receive("^\r\n"), "^   1\r\n");
  EXPECT_EQ(world.X().PositionMm(), 0.0);
  EXPECT_EQ(ims.Receive("@\r\n^\r\n"), "@\r\n^   0\r\n");
}

TEST(SerialControllers, DriveStallsAfterItsMovesAreUsedUp) {
  SimClock clock(ClockMode::Stepped);
  World world(clock);
  AcsSbController acs(world.X(), world.Y(), 1000.0);
  // One move may finish; the next is accepted but never ends.
  acs.StallAfterMoves(1);
  acs.Receive("SXLV20000\r\nSXRP2000\r\nBX\r\n");
  clock.AdvanceUs(2'000'000);
  // T2 shows EX1 here, with X at 2 mm after the first move. After the second BX it shows EX0 for
  // as long as the move is not killed.
  EXPECT_EQ(acs.Receive("T2\r\n"), "EX1EY1\r\n:");
  EXPECT_NEAR(world.X().PositionMm(), 2.0, 1e-9);
  // The second move is taken, never turns and keeps the drive busy until
  // it is killed.
  acs.Receive("BX\r\n");
  clock.AdvanceUs(2'000'000);
  EXPECT_EQ(acs.Receive("T2\r\n"), "EX0EY1\r\n:");
  EXPECT_NEAR(world.X().PositionMm(), 2.0, 1e-9);
  // KX kills the stalled move, and T2 shows X idle again.
  acs.Receive("KX\r\n");
  EXPECT_EQ(acs.Receive("T2\r\n"), "EX1EY1\r\n:");
}

// Reads what the server answers on the slave side, within a real second.
std::string ReadAnswer(int fd, std::size_t expected) {
  std::string got;
  // At most 100 waits of 10 ms, about one real second. It returns early once the expected count
  // has arrived; otherwise it returns whatever came, possibly nothing.
  for (int i = 0; i < 100 && got.size() < expected; ++i) {
    pollfd entry{fd, POLLIN, 0};
    // A wait that times out or fails just counts as one try.
    if (::poll(&entry, 1, 10) <= 0) continue;
    char buffer[64];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) got.append(buffer, static_cast<std::size_t>(n));
  }
  return got;
}

TEST(PtyServer, ServesTheControllerAndSpoilsRepliesOnRequest) {
  SimClock clock(ClockMode::Stepped);
  World world(clock);
  FaulhaberController controller(world.X(), clock, 1000.0);
  PtyServer server(controller);
  // The slave end of the pseudo-terminal, opened without making it the controlling terminal.
  const int fd = ::open(server.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, "GMOTTYP\r\n", 9), 9);
  EXPECT_EQ(ReadAnswer(fd, 3), "1\r\n");

  // Locked runs the change while holding the server's lock, so the serving thread sees the fault
  // settings whole. every = 1 spoils each reply.
  server.Locked([&] { server.Faults().garbleReply.every = 1; });
  ASSERT_EQ(::write(fd, "GMOTTYP\r\n", 9), 9);
  EXPECT_EQ(ReadAnswer(fd, 3), std::string("q\x4D\x4A"));

  server.Locked([&] {
    server.Faults().garbleReply.every = 0;
    server.Faults().noAnswer = true;
  });
  ASSERT_EQ(::write(fd, "GMOTTYP\r\n", 9), 9);
  // WaitIdle lets the server finish with the request, so the empty read below means no answer
  // rather than an answer not yet sent.
  server.WaitIdle();
  EXPECT_EQ(ReadAnswer(fd, 1), "");
  ::close(fd);
}

}  // namespace
}  // namespace station::serial
