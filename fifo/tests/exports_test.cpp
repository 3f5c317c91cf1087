// The C exports, driven as an outside caller drives them, against a virtual
// station in the same process.
#include <fifo/fifo.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "exports_fixture.h"

namespace fifo {
namespace {

// 0x378 is tried first and 0x278 only when it fails to answer. When neither answers, the result is
// 0 with a communication error and a port error set. Each case builds a new station.
TEST_F(ExportsTest, DetectPrefersTheFirstPortAndFallsBackToTheSecond) {
  struct Case {
    const char* name;
    std::vector<int32_t> boards;
    int32_t detected;
    uint8_t error;
  };
  const Case cases[] = {{"both boards answer", {0x378, 0x278}, 0x378, 0},
                        {"only the second answers", {0x278}, 0x278, 0},
                        {"only the first answers", {0x378}, 0x378, 0},
                        {"no board", {}, 0, FIFO_ERROR_COMMUNICATION}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UseStation(c.boards);
    EXPECT_EQ(FifoDetect(), c.detected);
    EXPECT_EQ(FifoGetError(), c.error);
    if (c.detected == 0) {
      EXPECT_NE(FifoGetPortError(), FIFO_PORT_OK);
    }
  }
}

TEST_F(ExportsTest, InitWithoutABoardFailsWithCommunicationAndAPortError) {
  struct Case {
    const char* name;
    bool portOpens;
    uint8_t portError;
  };
  // Both ways of having no board report a communication error; only the port error tells them
  // apart.
  const Case cases[] = {{"port opens, nothing answers", true, FIFO_PORT_NOT_READY},
                        {"port device missing", false, FIFO_PORT_DEVICE_UNAVAILABLE}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UseStation({});
    if (!c.portOpens) Library().Load.SetPortOpener([](int32_t) { return nullptr; });
    EXPECT_EQ(FifoInit(0x378), 0);
    EXPECT_EQ(FifoGetError(), FIFO_ERROR_COMMUNICATION);
    EXPECT_STREQ(FifoGetErrorString(), "Communication");
    EXPECT_EQ(FifoGetPortError(), c.portError);
  }
}

TEST_F(ExportsTest, InitBringsTheProbeIntoServiceAfterTheSettlingPause) {
  UseStation();
  const int64_t before = StationNowUs();
  ASSERT_EQ(FifoInit(0x378), 1);
  // Init includes a pause of at least 1,000,000 µs, one second, on the station's clock before the
  // probe is in service.
  EXPECT_GE(StationNowUs() - before, 1'000'000);
  EXPECT_EQ(FifoGetError(), FIFO_ERROR_NONE);
  EXPECT_TRUE(Library().Load.FnAcknowledged);
  EXPECT_FALSE(Library().Load.SnrFilter);
  EXPECT_GT(FifoGetMCUVersion(), 0);
  EXPECT_EQ(FifoGetMCUVersionRequired(), 248);
}

TEST_F(ExportsTest, InitSucceedsEvenWhenTheControllerIsSilent) {
  UseStation();
  // A limit of 0 commands mutes the controller from its first command. Init still returns 1 but
  // leaves the time-out error and no acknowledgement.
  station_->BoardAt(0x378)->Faults().muteAfterCommands = 0;
  ASSERT_EQ(FifoInit(0x378), 1);
  EXPECT_FALSE(Library().Load.FnAcknowledged);
  EXPECT_EQ(FifoGetError(), FIFO_ERROR_TIMEOUT);
  // The caller finds out from its next command.
  EXPECT_EQ(FifoGetMCUVersion(), 0);
  EXPECT_EQ(FifoGetError(), FIFO_ERROR_TIMEOUT);
}

TEST_F(ExportsTest, ATimeOutOfZeroFailsEveryCommandAtOnce) {
  UseStation();
  ASSERT_EQ(FifoInit(0x378), 1);
  // Setting 0 returns 0 yet stores the value, as the read-back shows.
  EXPECT_EQ(FifoSetTimeOut(0), 0);
  EXPECT_EQ(FifoGetTimeOut(), 0);
  const int64_t before = StationNowUs();
  EXPECT_EQ(FifoGetMCUVersion(), 0);
  EXPECT_EQ(FifoGetError(), FIFO_ERROR_TIMEOUT);
  EXPECT_EQ(FifoWriteInteger("UF", 1000), 0);
  EXPECT_EQ(FifoGetError(), FIFO_ERROR_TIMEOUT);
  EXPECT_STREQ(FifoReadString("MF", nullptr), "");
  EXPECT_EQ(FifoGetError(), FIFO_ERROR_TIMEOUT);
  // Each command still went out; none waited for its reply.
  EXPECT_LT(StationNowUs() - before, 10'000);
}

TEST_F(ExportsTest, ASilentControllerEndsTheWaitAtTheTimeOut) {
  UseStation();
  ASSERT_EQ(FifoInit(0x378), 1);
  station_->BoardAt(0x378)->Faults().muteAfterCommands = 0;
  // Two limits show that each wait follows the time-out currently set: at least that long and less
  // than 10 ms more.
  for (const int32_t timeOutMs : {5000, 250}) {
    SCOPED_TRACE(timeOutMs);
    FifoSetTimeOut(timeOutMs);
    const int64_t before = StationNowUs();
    EXPECT_EQ(FifoReadInteger("VE", nullptr), 0);
    EXPECT_EQ(FifoGetError(), FIFO_ERROR_TIMEOUT);
    const int64_t waitedUs = StationNowUs() - before;
    EXPECT_GE(waitedUs, int64_t{timeOutMs} * 1000);
    EXPECT_LT(waitedUs, int64_t{timeOutMs} * 1000 + 10'000);
  }
}

TEST_F(ExportsTest, TerminateClearsTheErrorAndKeepsTheConnection) {
  UseStation();
  ASSERT_EQ(FifoInit(0x378), 1);
  // "ZZ" is unknown to the controller, which leaves an error behind for Terminate to clear.
  EXPECT_EQ(FifoWriteString("ZZ", ""), 0);
  EXPECT_NE(FifoGetError(), FIFO_ERROR_NONE);
  FifoTerminate();
  EXPECT_EQ(FifoGetError(), FIFO_ERROR_NONE);
  EXPECT_GT(FifoGetMCUVersion(), 0);
}

TEST_F(ExportsTest, GenericCommandsCarryTextBothWays) {
  UseStation();
  ASSERT_EQ(FifoInit(0x378), 1);
  EXPECT_EQ(std::string(FifoReadString("VE", nullptr)), std::to_string(FifoGetMCUVersion()));
  EXPECT_GT(FifoReadInteger("MF", nullptr), 0);
  EXPECT_EQ(FifoWriteInteger("UF", 1000), 1);
  EXPECT_EQ(FifoWriteString("LF", "1"), 1);
  EXPECT_EQ(FifoGetError(), FIFO_ERROR_NONE);
  // An acknowledged query has no text: empty, and no error.
  EXPECT_STREQ(FifoReadString("RD", nullptr), "");
  EXPECT_EQ(FifoGetError(), FIFO_ERROR_NONE);
  EXPECT_EQ(FifoReadInteger("RD", nullptr), 0);
}

TEST_F(ExportsTest, RefusedCommandsShowTheControllersMessage) {
  UseStation();
  ASSERT_EQ(FifoInit(0x378), 1);
  struct Case {
    const char* name;
    const char* command;
    const char* argument;
  };
  // Each refusal gives the bad-status code and an error reply status. The text holds the prefix
  // followed by the controller's own non-empty message.
  const Case cases[] = {{"unknown command", "ZZ", "1"},
                        {"argument out of range", "LF", "99"},
                        {"malformed argument", "UF", "fast"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FifoWriteString(c.command, c.argument), 0);
    EXPECT_EQ(FifoGetError(), FIFO_ERROR_BAD_STATUS);
    EXPECT_EQ(FifoGetLinkRxStatus(), FIFO_REPLY_ERROR);
    const std::string text = FifoGetErrorString();
    EXPECT_EQ(text.rfind("Bad status received - ", 0), 0U) << text;
    EXPECT_GT(text.size(), std::strlen("Bad status received - ")) << text;
  }
}

TEST_F(ExportsTest, CallerArgumentsAreCheckedBeforeAnythingIsSent) {
  UseStation();
  ASSERT_EQ(FifoInit(0x378), 1);
  const std::string tooLong(504, 'a');
  uint8_t buffer[16];
  struct Case {
    const char* name;
    bool result;
  };
  // Every call runs while the array is built, before the loop. Only the error of the last call is
  // checked, and it must be the parameters code. 504 characters is longer than a frame.
  const Case cases[] = {
      {"null command", FifoWriteString(nullptr, "1") != 0},
      {"one-letter command", FifoWriteInteger("V", 1) != 0},
      {"null text to write", FifoWriteString("LF", nullptr) != 0},
      {"argument longer than a frame", FifoWriteString("LF", tooLong.c_str()) != 0},
      {"upload into no buffer", FifoRead("RAWA", nullptr, 16, nullptr) != 0},
      {"upload source longer than a frame", FifoRead(tooLong.c_str(), buffer, 16, nullptr) != 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(c.result);
  }
  EXPECT_EQ(FifoGetError(), FIFO_ERROR_PARAMETERS);
  // A null command gives an empty string rather than a null pointer.
  EXPECT_STREQ(FifoReadString(nullptr, nullptr), "");
  EXPECT_EQ(FifoGetError(), FIFO_ERROR_PARAMETERS);
}

TEST_F(ExportsTest, UploadsFillWordsAndRefuseSmallBuffers) {
  UseStation();
  ASSERT_EQ(FifoInit(0x378), 1);
  uint8_t head[12] = {};
  uint16_t words = 0;
  // Sizes are counted in 2-byte words: 12 bytes give 6 words and 4224 bytes give 2112. The head's
  // first four bytes hold the serial.
  ASSERT_EQ(FifoRead("HEAD_EEROM", head, sizeof head, &words), 1);
  EXPECT_EQ(words, 6);
  int32_t serial = 0;
  std::memcpy(&serial, head, sizeof serial);
  EXPECT_GT(serial, 0);

  std::vector<uint8_t> raw(4224);
  ASSERT_EQ(FifoRead("RAWA", raw.data(), static_cast<int32_t>(raw.size()), &words), 1);
  EXPECT_EQ(words, 2112);

  // Announced words that do not fit: error 9 before any block moves.
  uint8_t small[16];
  // 2112 words need 4224 bytes, far more than 16, so the upload is refused. The announced word
  // count is still reported.
  EXPECT_EQ(FifoRead("RAWA", small, sizeof small, &words), 0);
  EXPECT_EQ(FifoGetError(), FIFO_ERROR_UPLOAD_SIZE);
  EXPECT_EQ(words, 2112);
}

TEST_F(ExportsTest, PortLevelExportsWorkWithoutTheLink) {
  UseStation();
  EXPECT_EQ(FifoPortInit(0x378), 1);
  EXPECT_EQ(FifoGetPortError(), FIFO_PORT_OK);
  // The board keeps the low 16 bits, so 0x184E2 arrives as 0x84E2.
  EXPECT_EQ(FifoWriteDividerToEPLD(0x184E2), 1);
  EXPECT_EQ(station_->BoardAt(0x378)->DividerWord(), 0x84E2);
  FifoResetFifo();
  EXPECT_EQ(FifoGetPortError(), FIFO_PORT_OK);
}

}  // namespace
}  // namespace fifo
