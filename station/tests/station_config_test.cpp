#include "station/station_config.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

namespace station {
namespace {

TEST(StationConfig, ReadsGoodFiles) {
  struct Case {
    const char* name;
    const char* text;
    std::function<void(const StationConfig&)> check;
  };
  const Case cases[] = {
      {"empty file keeps the defaults", "",
       [](const StationConfig& c) {
         EXPECT_EQ(c.boardBases, std::vector<int32_t>{0x378});
         EXPECT_EQ(c.clockMode, ClockMode::Real);
         EXPECT_EQ(c.clockSpeed, 1.0);
         EXPECT_EQ(c.faults.muteAfterCommands, -1);
         EXPECT_EQ(c.faults.corruptReply.every, 0);
       }},
      {"every key, with comments and CR LF",
       "; demo station\r\n[Station]\r\nBoards=0x378, 0x278   ; two ports\r\nClock=Stepped\r\nClockSpeed=2.5\r\n"
       "[Faults]\r\nCorruptReplyEvery=3\r\nCorruptReplyNext=1\r\nDropReplyByteEvery=4\r\nDropReplyByteNext=2\r\n"
       "BadParityEvery=5\r\nBadParityNext=6\r\nCorruptCommandEvery=7\r\nCorruptCommandNext=8\r\n"
       "LinkResetEvery=9\r\nLinkResetNext=10\r\nReplyDelayMs=250\r\nMuteAfterCommands=0\r\n"
       "NeverReady=yes\r\nRegisterTestFails=1\r\n",
       [](const StationConfig& c) {
         EXPECT_EQ(c.boardBases, (std::vector<int32_t>{0x378, 0x278}));
         EXPECT_EQ(c.clockMode, ClockMode::Stepped);
         EXPECT_EQ(c.clockSpeed, 2.5);
         const FaultPlan& f = c.faults;
         EXPECT_EQ(f.corruptReply.every, 3);
         EXPECT_EQ(f.corruptReply.next, 1);
         EXPECT_EQ(f.dropReplyByte.every, 4);
         EXPECT_EQ(f.dropReplyByte.next, 2);
         EXPECT_EQ(f.badParity.every, 5);
         EXPECT_EQ(f.badParity.next, 6);
         EXPECT_EQ(f.corruptCommand.every, 7);
         EXPECT_EQ(f.corruptCommand.next, 8);
         EXPECT_EQ(f.linkReset.every, 9);
         EXPECT_EQ(f.linkReset.next, 10);
         EXPECT_EQ(f.replyDelayMs, 250);
         EXPECT_EQ(f.muteAfterCommands, 0);
         EXPECT_TRUE(f.neverReady.on);
         EXPECT_TRUE(f.registerTestFails.on);
       }},
      {"no boards at all", "[Station]\nBoards=none\n",
       [](const StationConfig& c) { EXPECT_TRUE(c.boardBases.empty()); }},
      {"names in any case, hexadecimal with $", "[station]\nboards=$3BC\nclock=real\n[FAULTS]\nneverready=Off\n",
       [](const StationConfig& c) {
         EXPECT_EQ(c.boardBases, std::vector<int32_t>{0x3BC});
         EXPECT_EQ(c.clockMode, ClockMode::Real);
         EXPECT_FALSE(c.faults.neverReady.on);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ConfigResult result = ParseStationConfig(c.text, "demo.ini");
    ASSERT_TRUE(result) << result.error;
    c.check(result.config);
  }
}

TEST(StationConfig, RefusesBadFilesNamingSectionKeyAndValue) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"[Faults]\nReplyDelayMs=abc\n", "demo.ini: [Faults] ReplyDelayMs=abc: expected a whole number from 0 to 600000"},
      {"[Faults]\nReplyDelayMs=600001\n", "demo.ini: [Faults] ReplyDelayMs=600001: expected"},
      {"[Faults]\nCorruptReplyEvry=3\n", "demo.ini: [Faults] CorruptReplyEvry=3: unknown key"},
      {"[Fault]\nCorruptReplyEvery=3\n", "demo.ini: [Fault]: unknown section"},
      {"[Station]\nClock=Fast\n", "demo.ini: [Station] Clock=Fast: expected Real or Stepped"},
      {"[Station]\nClockSpeed=0\n", "demo.ini: [Station] ClockSpeed=0: expected a number above 0"},
      {"[Station]\nClockSpeed=1,5\n", "demo.ini: [Station] ClockSpeed=1,5: expected"},
      {"[Station]\nBoards=0x378,0x379\n", "demo.ini: [Station] Boards=0x378,0x379: expected"},
      {"[Station]\nBoards=0x10000\n", "demo.ini: [Station] Boards=0x10000: expected"},
      {"[Station]\nBoards=\n", "demo.ini: [Station] Boards=: expected \"none\""},
      {"[Faults]\nNeverReady=maybe\n", "demo.ini: [Faults] NeverReady=maybe: expected 1 or 0"},
      {"[Faults]\nMuteAfterCommands=-2\n", "demo.ini: [Faults] MuteAfterCommands=-2: expected a whole number from -1"},
      {"[Faults]\nLinkResetEvery=-1\n", "demo.ini: [Faults] LinkResetEvery=-1: expected a whole number from 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const ConfigResult result = ParseStationConfig(c.text, "demo.ini");
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error.rfind(c.error, 0), 0U) << result.error;
  }
}

TEST(StationConfig, LoadNamesTheFileInEveryError) {
  const std::string missing = "/nonexistent/station.ini";
  const ConfigResult absent = LoadStationConfig(missing);
  ASSERT_FALSE(absent);
  EXPECT_NE(absent.error.find(missing), std::string::npos) << absent.error;

  char path[] = "/tmp/station_config_testXXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  std::ofstream(path) << "[Station]\nClock=Stepped\n[Faults]\nBadParityEvery=x\n";
  const ConfigResult bad = LoadStationConfig(path);
  std::remove(path);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error, std::string(path) + ": [Faults] BadParityEvery=x: expected a whole number from 0 to 1000000");
}

}  // namespace
}  // namespace station
