// The two ACS drivers on their own: the ACSPL axis's configuration, dialog
// and homing texts on the serial line, and the Nanomotion axis's commands
// through a stand-in for the ACS library resolved by name.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fake_clock.h"
#include "ini/ini_file.h"
#include "scanner/motion/acs_library.h"
#include "scanner/motion/acspl_motor.h"
#include "scanner/motion/sb214_motor.h"
#include "station/serial/pty_server.h"
#include "station_motion_clock.h"

namespace scanner {
namespace {

using testing_support::FakeClock;
using testing_support::StationMotionClock;

// Records every command line; answers the presence test, position and
// motion queries as a controller at rest at 0 would.
struct AcsplRecorder final : station::serial::SerialController {
  // Incoming bytes are split into lines. Each nonempty line is recorded and may add to one reply
  // for the whole chunk, and every answer ends in the ":" prompt.
  std::string Receive(std::string_view bytes) override {
    std::string reply;
    lines_.Feed(bytes, [&](const std::string& line) {
      if (!line.empty()) lines.push_back(line);
      if (line.rfind("AVSE", 0) == 0) reply += ":";
      if (line == "T2") reply += "EX1EY1\r\n:";
      // A four-character position query echoes its axis letter: RXCP is answered with XCP: and a
      // zero, then CR LF and the prompt.
      if (line.size() == 4 && line[0] == 'R' && line.substr(2) == "CP") reply += line.substr(1, 1) + "CP:         0\r\n:";
    });
    return reply;
  }
  std::vector<std::string> lines;

 private:
  station::serial::LineAssembler lines_;
};

class AcsplAxis : public ::testing::Test {
 protected:
  // The stepped clock moves only when told to. The motion clock waits for the pty server to go
  // idle around writes, so the driver's timeouts and the server's replies stay in step.
  AcsplAxis()
      : server_(recorder_),
        clock_(simClock_, [this](bool afterWrite) { server_.WaitIdle(afterWrite); }),
        context_(clock_),
        term_(clock_, server_.SlavePath(), 9600, 8, 0, 0) {
    context_.Term = &term_;
    context_.ReplyTimeoutMs = 1000;
    // The file name carries the process id, so parallel test processes each use their own file.
    // Any leftover is removed so each test starts without one.
    place_.IniFile = std::filesystem::temp_directory_path() / ("acspl-" + std::to_string(::getpid()) + ".ini");
    std::filesystem::remove(place_.IniFile);
  }
  ~AcsplAxis() override { std::filesystem::remove(place_.IniFile); }

  void WriteIni(const std::string& text) { std::ofstream(place_.IniFile) << text; }
  std::string ReadIni() {
    std::ifstream in(place_.IniFile);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::vector<std::string> Lines() {
    // Takes the recorded lines under the server's lock and leaves the list empty, so each call
    // returns only what was sent since the previous call.
    return server_.Locked([&] { return std::exchange(recorder_.lines, {}); });
  }

  // Every field of the X section is filled, so Init has no reason to show the form.
  static constexpr const char* kComplete =
      "[ACSPL Motor Settings-X]\nDelay=5\nPulsesPerMM=4000.000\nStepsPerMM=4000.000\nStageSize=120.000\n"
      "MinVelocity=0.100\nWorkVelocity=25.000\nMaxVelocity=37.500\nEdges=$0000\nLoLimit=2\nHiLimit=3\n";

  station::SimClock simClock_{station::ClockMode::Stepped};
  AcsplRecorder recorder_;
  station::serial::PtyServer server_;
  StationMotionClock clock_;
  MotionContext context_;
  TTerminal term_;
  AcsplSettingsPlace place_;
};

TEST_F(AcsplAxis, HomesWithTheStoredValuesWithoutAskingAndNarrowsTheTravel) {
  WriteIni(kComplete);
  int shown = 0;
  place_.ShowForm = [&](TAcsplForm&) { ++shown; };
  TAcsplMotor motor(context_, TAxis::aX, place_);
  ASSERT_TRUE(motor.Init(true)) << motor.FaultText();
  EXPECT_EQ(shown, 0);
  EXPECT_EQ(motor.MotorType, TMotorType::mtAcspl);
  EXPECT_EQ(motor.DelayMs, 5);
  // n = 4000 x 120 = 480000; limits open to twice that, then closed to n - 2 mm.
  const std::vector<std::string> expected = {
      "SHT2", "SXMO1", "SXMM0", "SXLV100000.000", "SXPL-960000.000", "SXPH960000.000", "SXAP-960000.000", "BX",
      "T2", "SXMO1", "SXRP8000.000", "BX", "T2", "SXZP0", "SXPL0", "SXPH472000.000", "AVSE0 0 0 0 0 0 0"};
  std::vector<std::string> lines = Lines();
  // The start-up's own velocity set-up follows; the homing is what counts here.
  lines.resize(std::min(lines.size(), expected.size()));
  EXPECT_EQ(lines, expected);
  EXPECT_FLOAT_EQ(motor.StageSize, 115.0F);
}

TEST_F(AcsplAxis, AnIncompleteSectionIsAskedForOnceAndWrittenBack) {
  // The Y section holds only StepsPerMM and Edges, so the form must be shown, prefilled from these
  // values and defaults.
  WriteIni("[ACSPL Motor Settings-Y]\nStepsPerMM=2000\nEdges=$4000\n");
  TAcsplForm seen;
  // The callback copies the form as shown, then fills every field as an operator would. Entry 2 of
  // the edge combo box is written back as $8000.
  place_.ShowForm = [&](TAcsplForm& form) {
    seen = form;
    form.Edit_Delay = "7";
    form.Edit_PulsesPerMM = "2000";
    form.Edit_StepsPerMM = "2000";
    form.Edit_StageSize = "50.5";
    form.Edit_MinVelocity = "0.1";
    form.Edit_WorkVelocity = "10";
    form.Edit_MaxVelocity = "20";
    form.Edit_LoLimit = "1";
    form.Edit_HiLimit = "0";
    form.ComboBox_Edges = 2;
  };
  TAcsplMotor motor(context_, TAxis::aY, place_);
  ASSERT_TRUE(motor.Init(true)) << motor.FaultText();
  EXPECT_EQ(seen.Caption, "Acspl Motor Settings - Y Axis");
  // Stored numbers are shown with three decimals, and an absent Delay shows as 0.
  EXPECT_EQ(seen.Edit_StepsPerMM, "2000.000");
  EXPECT_EQ(seen.Edit_Delay, "0");
  EXPECT_EQ(seen.ComboBox_Edges, 1) << "$4000 reads back as falling edges";

  ini::IniFile written;
  ASSERT_TRUE(written.Load(place_.IniFile));
  const std::string section = "ACSPL Motor Settings-Y";
  const std::map<std::string, std::string> keys = {
      {"Delay", "7"},           {"PulsesPerMM", "2000.000"}, {"StepsPerMM", "2000.000"},
      {"StageSize", "50.500"},  {"MinVelocity", "0.100"},    {"WorkVelocity", "10.000"},
      {"MaxVelocity", "20.000"}, {"Edges", "$8000"},         {"LoLimit", "1"},
      {"HiLimit", "0"}};
  // Each key is read with "-" as its default, so a key that was not written fails the comparison.
  for (const auto& [key, value] : keys) EXPECT_EQ(written.ReadString(section, key, "-"), value) << key;
  // The entered 50.5 mm comes back narrowed to 49.5 mm once homing has run.
  EXPECT_FLOAT_EQ(motor.StageSize, 49.5F);

  // Complete now: the next homing asks nobody.
  int shownAgain = 0;
  place_.ShowForm = [&](TAcsplForm&) { ++shownAgain; };
  TAcsplMotor again(context_, TAxis::aY, place_);
  EXPECT_TRUE(again.Init(true));
  EXPECT_EQ(shownAgain, 0);
}

TEST_F(AcsplAxis, AWholeNumberFieldThatIsNotOneLeavesInitAndTheFileAlone) {
  struct Case {
    const char* name;
    const char* delay;
    const char* loLimit;
  };
  // Delay and the limits must be whole decimal numbers. Letters, an empty field, a fraction and a
  // $-prefixed value are each refused, although Edges itself is stored in $ form.
  for (const Case c : {Case{"letters in the delay", "abc", "0"}, Case{"an empty limit", "0", ""},
                       Case{"a fraction as limit", "0", "1.5"}, Case{"a hexadecimal delay", "$10", "0"}}) {
    SCOPED_TRACE(c.name);
    // Each case rewrites the same incomplete section, so the form is shown every time and the file
    // as read before Init is the reference.
    WriteIni("[ACSPL Motor Settings-X]\nStepsPerMM=2000\n");
    const std::string before = ReadIni();
    place_.ShowForm = [&](TAcsplForm& form) {
      form.Edit_Delay = c.delay;
      form.Edit_LoLimit = c.loLimit;
      form.Edit_StageSize = "10";
    };
    TAcsplMotor motor(context_, TAxis::aX, place_);
    // The conversion error leaves Init as an exception rather than a false result, and nothing is
    // written to the file.
    EXPECT_THROW(motor.Init(true), AcsplConversionError);
    EXPECT_EQ(ReadIni(), before);
  }
}

TEST_F(AcsplAxis, AnIncompleteSectionWithNobodyToAskFailsTheAxis) {
  // No ShowForm callback is set and the fixture removed the file, so the section is incomplete
  // with nobody to fill it.
  TAcsplMotor motor(context_, TAxis::aX, place_);
  EXPECT_FALSE(motor.Init(true));
  EXPECT_EQ(motor.LastFault(), MotionFault::Unconfigured);
  EXPECT_EQ(Lines(), std::vector<std::string>{}) << "no homing without a configuration";
}

// A stand-in for the ACS library: each name resolves to a function of this
// file, which records the command and answers from a script.
struct FakeAcs {
  std::vector<std::string> sent;
  std::map<std::string, std::string> answers;  // command -> reply
  std::string reply;
  bool neverDone = false;
  std::vector<std::string> missing;  // names the library lacks
};
// The C-style functions cannot capture state, so they reach the active script through this
// pointer. It is set by the fixture's constructor and cleared by its destructor.
FakeAcs* fake = nullptr;

// Any positive port opens as handle 77, the value the tests put in ACSHandle; port 0 or below
// gives 0.
extern "C" std::int32_t FakeOpen(std::int32_t port, std::int32_t, std::int32_t) { return port > 0 ? 77 : 0; }
extern "C" std::int32_t FakeMode(std::int32_t, std::int32_t) { return 0; }
extern "C" std::int32_t FakeSend(std::int32_t, const char* text, std::int32_t flag) {
  // A nonzero flag is recorded with a " [program]" suffix, so the two send modes can be told apart
  // in the log.
  fake->sent.push_back(std::string(text) + (flag != 0 ? " [program]" : ""));
  const auto answer = fake->answers.find(text);
  // Commands without a scripted answer get the bare ":" prompt.
  fake->reply = answer != fake->answers.end() ? answer->second : ":";
  return 0;
}
// With neverDone set, a reply stays pending forever, so the driver can only end by its own
// timeout.
extern "C" std::int32_t FakePending(std::int32_t) { return fake->neverDone ? 1 : 0; }
extern "C" std::int32_t FakeRead(std::int32_t, char* buffer, std::int32_t) {
  // Copies the last reply, cut to kAcsReplyBytes including the terminating zero.
  std::snprintf(buffer, kAcsReplyBytes, "%s", fake->reply.c_str());
  return 0;
}
extern "C" std::int32_t FakeClose(std::int32_t) { return 0; }

struct FakeLoader final : LibraryLoader {
  bool Open(const std::string&) override { return true; }
  void* Resolve(const char* name) override {
    // Names listed as missing resolve to null before the table is consulted, which lets a test
    // withhold a single function.
    for (const std::string& gone : fake->missing) {
      if (gone == name) return nullptr;
    }
    const std::map<std::string, void*> table = {
        {"AcsOpenLink", reinterpret_cast<void*>(&FakeOpen)},    {"AcsSetLinkMode", reinterpret_cast<void*>(&FakeMode)},
        {"AcsSendCommand", reinterpret_cast<void*>(&FakeSend)}, {"AcsReplyPending", reinterpret_cast<void*>(&FakePending)},
        {"AcsReadReply", reinterpret_cast<void*>(&FakeRead)},   {"AcsCloseLink", reinterpret_cast<void*>(&FakeClose)}};
    const auto found = table.find(name);
    return found != table.end() ? found->second : nullptr;
  }
  void Close() override {}
};

class NanomotionAxis : public ::testing::Test {
 protected:
  NanomotionAxis() : context_(clock_) {
    // Points the C functions at this fixture's script. library_ is built afterwards, while missing
    // is still empty, so it resolves every name.
    fake = &acs_;
    context_.ReplyTimeoutMs = 2000;
    library_ = std::make_unique<TAcsLibrary>(std::make_unique<FakeLoader>());
  }
  ~NanomotionAxis() override { fake = nullptr; }
  std::unique_ptr<TSB214Motor> Motor(TAxis axis) {
    return std::make_unique<TSB214Motor>(context_, *library_, axis, 250, 2000, 10000, 50, 0.001F, 20, 50, 0x4000);
  }

  FakeAcs acs_;
  FakeClock clock_;
  MotionContext context_;
  std::unique_ptr<TAcsLibrary> library_;
};

TEST_F(NanomotionAxis, LibraryFunctionsAreResolvedByTheirNames) {
  // Only AcsReadReply is withheld; the library must refuse to be constructed rather than fail on
  // first use.
  acs_.missing = {"AcsReadReply"};
  try {
    TAcsLibrary lacking(std::make_unique<FakeLoader>());
    FAIL() << "a library without AcsReadReply was taken";
  } catch (const AcsLibraryError& error) {
    EXPECT_STREQ(error.what(), "Unable to access the function AcsReadReply");
  }
}

TEST_F(NanomotionAxis, VelocityPicksTheGainSetByAxisAndSpeed) {
  struct Case {
    const char* name;
    TAxis axis;
    float v;
    std::vector<std::string> sent;
  };
  // The slow and fast gain sets differ in three commands. The velocity command follows with mm/s
  // times 10000, so 0.5 gives 5000 and 20 gives 200000.
  const std::vector<std::string> slow = {"ADXSE8 300", "ADXSE22 2000", "SXGA10"};
  const std::vector<std::string> fast = {"ADXSE8 900", "ADXSE22 300", "SXGA14"};
  // A speed of 1.0 still counts as slow. 0.0005 is below the motor's 0.001 minimum and sends
  // nothing at all, not even a gain set.
  const Case cases[] = {
      {"slow X", TAxis::aX, 0.5F, {slow[0], slow[1], slow[2], "SXLV5000"}},
      {"X at 1 mm/s is still slow", TAxis::aX, 1.0F, {slow[0], slow[1], slow[2], "SXLV10000"}},
      {"fast X", TAxis::aX, 20.0F, {fast[0], fast[1], fast[2], "SXLV200000"}},
      // The gain set sits on X: a slow Y still gets the fast one.
      {"slow Y", TAxis::aY, 0.5F, {fast[0], fast[1], fast[2], "SYLV5000"}},
      {"below the minimum", TAxis::aX, 0.0005F, {}},
  };
  // The handle value matches what FakeOpen hands out for a positive port.
  context_.ACSHandle = 77;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    acs_.sent.clear();
    Motor(c.axis)->SetVelocity(c.v);
    EXPECT_EQ(acs_.sent, c.sent);
  }
}

TEST_F(NanomotionAxis, InitNeedsAnOpenLinkAndPositionsReadFromTheReply) {
  auto motor = Motor(TAxis::aX);
  // Before a handle is set, Init fails without sending a single command.
  EXPECT_FALSE(motor->Init(true));
  EXPECT_EQ(acs_.sent, std::vector<std::string>{});

  context_.ACSHandle = 77;
  // A position of 123450 counts reads as 12.345 mm, which is 10000 counts to the mm. In the T0
  // status X shows R and Y shows S, and only X reads as busy.
  acs_.answers = {{" RXCP", "XCP:    123450\r\n:"}, {"T0", "X R\rY S\r:"}};
  EXPECT_TRUE(motor->Init(true));
  EXPECT_EQ(acs_.sent.front(), " SXMO1");
  EXPECT_FLOAT_EQ(motor->AbsolutePosition(), 12.345F);
  EXPECT_TRUE(motor->Busy());
  EXPECT_FALSE(Motor(TAxis::aY)->Busy());
  acs_.answers[" RXCP"] = "?\r\n:";
  EXPECT_FLOAT_EQ(motor->AbsolutePosition(), 0.0F) << "a reply without a number reads as 0";

  acs_.sent.clear();
  acs_.answers[" RXCP"] = "XCP:     10000\r\n:";
  // The absolute move is sent as a relative one. The current 10000 counts are 1 mm, so reaching 3
  // mm needs SXRP20000, started by BX.
  motor->Move(3.0F, TMotorRefers::mrAbsolute, false);
  EXPECT_EQ(acs_.sent, (std::vector<std::string>{" RXCP", " SXRP20000", " BX"}));
}

TEST_F(NanomotionAxis, AControllerThatNeverFinishesEndsInNoReply) {
  context_.ACSHandle = 77;
  acs_.neverDone = true;
  auto motor = Motor(TAxis::aX);
  const std::uint32_t start = clock_.TickMs();
  EXPECT_FLOAT_EQ(motor->AbsolutePosition(), 0.0F);
  EXPECT_EQ(motor->LastFault(), MotionFault::NoReply);
  // The bound is the 2000 ms reply timeout plus 250 ms of slack.
  EXPECT_LE(clock_.TickMs() - start, 2000u + 250u);
}

}  // namespace
}  // namespace scanner
