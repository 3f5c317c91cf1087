// The exact texts each driver puts on the line, against a controller that
// only records and answers from a script.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "scanner/motion/faulhaber_motor.h"
#include "scanner/motion/ims_motor.h"
#include "scanner/motion/pzt_motor.h"
#include "scanner/motion/sb212_motor.h"
#include "station/serial/pty_server.h"
#include "station_motion_clock.h"

namespace scanner {
namespace {

using testing_support::StationMotionClock;

// Keeps every byte it gets and the station time of every completed line;
// answers a line that starts with a scripted prefix with its reply.
struct RecordingController final : station::serial::SerialController {
  explicit RecordingController(station::SimClock& clock) : clock_(clock) {}
  // Each completed line is stamped with station time. The reply comes from the first script key,
  // in std::map order, that begins the line. With overlapping keys, the lexicographically smaller
  // key wins. Replies to several lines in one chunk are concatenated.
  std::string Receive(std::string_view bytes) override {
    received += bytes;
    std::string reply;
    lines_.Feed(bytes, [&](const std::string& line) {
      lineTimesUs.push_back({line, clock_.NowUs()});
      for (const auto& [prefix, answer] : script) {
        if (line.rfind(prefix, 0) == 0) {
          reply += answer;
          break;
        }
      }
    });
    return reply;
  }
  std::string received;
  std::vector<std::pair<std::string, std::int64_t>> lineTimesUs;
  std::map<std::string, std::string> script;

 private:
  station::SimClock& clock_;
  station::serial::LineAssembler lines_;
};

class WireTexts : public ::testing::Test {
 protected:
  // Members are built in declaration order, so simClock_, the recorder and the server exist before
  // the clock hook and the terminal use them. After every host operation the clock waits for the
  // server to go idle.
  WireTexts()
      : recorder_(simClock_),
        server_(recorder_),
        clock_(simClock_, [this](bool afterWrite) { server_.WaitIdle(afterWrite); }),
        context_(clock_),
        term_(clock_, server_.SlavePath(), 9600, 8, 0, 0) {
    context_.Term = &term_;
    context_.ReplyTimeoutMs = 1000;
  }
  void Script(std::map<std::string, std::string> script) {
    // Receive runs on the server's thread, so the script is swapped only under the server's lock.
    server_.Locked([&] { recorder_.script = std::move(script); });
  }
  // What the controller got since the last call.
  std::string Sent() {
    // Reads and empties the record under the same lock, so each check sees only the bytes from its
    // own operation.
    return server_.Locked([&] { return std::exchange(recorder_.received, std::string()); });
  }

  station::SimClock simClock_{station::ClockMode::Stepped};
  RecordingController recorder_;
  station::serial::PtyServer server_;
  StationMotionClock clock_;
  MotionContext context_;
  TTerminal term_;
};

TEST_F(WireTexts, CommandsCarryTheControllersUnitsAndSigns) {
  TIMSMotor ims(context_, TAxis::aX, 0, 200, -200, 127, 0.1F, 15, 15, 0x4000, 0, 0);
  TSB212Motor sb(context_, TAxis::aY, 0, 2000, -2000, 150, 0.1F, 25, 50, 0, 0, 0);
  TFaulhaberMotor faulhaber(context_, TAxis::aX, 0, 10000, 10000, 205, 0.1F, 40, 60, 0, 0, 0);
  struct Case {
    const char* name;
    std::function<void()> operation;
    std::string sent;
  };
  // The expected texts scale IMS by 200 per mm and SB212 by 2000 per mm, both with the sign
  // flipped. For example, IMS -2.5 mm becomes +500 and SB212 25 becomes -50000. Faulhaber
  // positions scale by 10000 per mm with the sign kept, and its velocity by 600, so 40 becomes
  // 24000. An empty text means the out-of-range velocity sent nothing.
  const Case cases[] = {
      {"IMS back 2.5 mm", [&] { ims.Move(-2.5F, TMotorRefers::mrRelative, false); },
       "+500.000\r\n"},
      {"IMS forward 2.5 mm", [&] { ims.Move(2.5F, TMotorRefers::mrRelative, false); },
       "-500.000\r\n"},
      {"IMS velocity", [&] { ims.SetVelocity(15.0F); }, "V-3000.000\r\n"},
      {"IMS velocity over the maximum", [&] { ims.SetVelocity(15.001F); }, ""},
      {"IMS stop", [&] { ims.Stop(); }, "@\r\n"},
      {"SB212 relative move on Y",
       [&] { sb.Move(1.0F, TMotorRefers::mrRelative, false); }, "SYRP-2000.000\r\nBY\r\n"},
      {"SB212 velocity", [&] { sb.SetVelocity(25.0F); }, "SYLV-50000.000\r\n"},
      {"SB212 velocity under the minimum", [&] { sb.SetVelocity(0.05F); }, ""},
      {"SB212 stop", [&] { sb.Stop(); }, "KY\r\n"},
      {"Faulhaber absolute", [&] { faulhaber.Move(-1.5F, TMotorRefers::mrAbsolute, false); },
       "LA-15000.000\r\nM\r\n"},
      {"Faulhaber home is its zero",
       [&] { faulhaber.Move(7.0F, TMotorRefers::mrHome, false); }, "LA0.000\r\nM\r\n"},
      {"Faulhaber velocity in rpm", [&] { faulhaber.SetVelocity(40.0F); }, "SP24000.000\r\n"},
      {"Faulhaber stop", [&] { faulhaber.Stop(); }, "LR0\r\nM\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.operation();
    EXPECT_EQ(Sent(), c.sent);
  }
}

TEST_F(WireTexts, ImsHomeSequenceWaitsForTheSearchThenSetsTheOrigin) {
  // The scripted replies answer the "^" and "F" lines. Without them, Init stops early, as the next
  // test shows.
  Script({{"^", "^   0\r\n"}, {"F", "F\r\n"}});
  TIMSMotor ims(context_, TAxis::aX, 200, 200, -200, 127, 0.1F, 15, 15, 0x4000, 0, 0);
  ASSERT_TRUE(ims.Init(true));
  const std::string sent = Sent();
  // Checks that the sent text begins with this sequence, since rfind at position 0 is a prefix
  // test.
  EXPECT_EQ(sent.rfind(" #\r\nO\r\nF 3000.000 0\r\n^\r\n", 0), 0u) << sent;
  const std::string tail = "\x1b\r\nO\r\nV-3000.000\r\n";
  ASSERT_GE(sent.size(), tail.size());
  EXPECT_EQ(sent.substr(sent.size() - tail.size()), tail) << sent;
}

TEST_F(WireTexts, ImsInitFailsWhenNothingEchoes) {
  TIMSMotor ims(context_, TAxis::aX, 200, 200, -200, 127, 0.1F, 15, 15, 0x4000, 0, 0);
  EXPECT_FALSE(ims.Init(true));
  EXPECT_FALSE(ims.Initialized);
  // With no script nothing echoes, so Init stops after its third line.
  EXPECT_EQ(Sent(), " #\r\nO\r\nF 3000.000 0\r\n");
}

TEST_F(WireTexts, Sb212WaitedMoveDelaysFourTimesBeforePolling) {
  Script({{"T2", "EX1EY1\r\n"}, {"RXCP", "XCP:         0\r\n"}});
  TSB212Motor sb(context_, TAxis::aX, 50, 2000, 2000, 150, 0.1F, 25, 50, 0, 0, 0);
  // A zero-distance waited move. The test measures only the station time from the BX line to the
  // first T2 poll after it.
  sb.Move(0.0F, TMotorRefers::mrRelative, true);
  std::int64_t beginUs = -1;
  std::int64_t pollUs = -1;
  const auto lines = server_.Locked([&] { return recorder_.lineTimesUs; });
  for (const auto& [line, us] : lines) {
    if (line == "BX") beginUs = us;
    if (line == "T2" && beginUs >= 0 && pollUs < 0) pollUs = us;
  }
  ASSERT_GE(beginUs, 0);
  ASSERT_GE(pollUs, 0);
  // At least 200000 µs, that is 200 ms of station time, must pass between the begin command and
  // the first poll.
  EXPECT_GE(pollUs - beginUs, 200000);
}

TEST_F(WireTexts, PiezoInitNarrowsTheRangeAndGoesToItsTop) {
  Script({{"DEV:CONT?", "Remote: Interface commands\r\n"},
          {"POS:LIM:HIGH?", "400.000\r\n"},
          {"POS:LIM:LOW?", "0.000\r\n"},
          {"POS?", "300.000\r\n"}});
  // The last two arguments narrow the reported limits. High 400 less 100 gives 300, and low 0 plus
  // 100 gives 100. The stage size is therefore 200, and the origin is the top at 300.
  TPZTMotor pzt(context_, TAxis::aX, 10, 0, 0, 0, 0, 0, 0, 0, 100, 100);
  ASSERT_TRUE(pzt.Init(true));
  EXPECT_EQ(pzt.HighPosition, 300);
  EXPECT_EQ(pzt.LowPosition, 100);
  EXPECT_FLOAT_EQ(pzt.StageSize, 200.0F);
  EXPECT_FLOAT_EQ(pzt.Origin, 300.0F);
  EXPECT_EQ(Sent(),
            "DEV:CONT REM\r\nDEV:CONT?\r\nPOS:LIM:HIGH?\r\nPOS:LIM:LOW?\r\nPOS 300.000\r\nPOS?\r\n");
  pzt.Move(12.5F, TMotorRefers::mrAbsolute, false);
  // An absolute 12.5 is measured down from the origin: 300 - 12.5 = 287.5.
  EXPECT_EQ(Sent(), "POS 287.500\r\n");
}

TEST_F(WireTexts, PiezoInitFailsWithoutRemoteControl) {
  Script({{"DEV:CONT?", "Local: Front panel\r\n"}});
  TPZTMotor pzt(context_, TAxis::aX, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  EXPECT_FALSE(pzt.Init(true));
  // A control-mode reply that does not report remote control is treated as a garbled reply.
  EXPECT_EQ(pzt.LastFault(), MotionFault::GarbledReply);
}

}  // namespace
}  // namespace scanner
