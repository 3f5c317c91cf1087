// The card wrapper's own logic against a table of stand-in library
// functions: what it resolves, what it passes, and how it waits.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "fake_clock.h"
#include "scanner/motion/c842_motor.h"
#include "scanner/motion/qfl_wrapper.h"

namespace scanner {
namespace {

using testing_support::FakeClock;

// What the stand-in library saw and what it answers. One per test.
struct Library {
  std::vector<std::string> calls;      // "name(arg,arg)" in call order
  std::vector<std::int32_t> positions; // get_pos answers in turn; the last repeats
  // Index of the next positions entry that get_pos hands out; it stops at the last entry, so that
  // entry answers every later read.
  std::size_t nextPosition = 0;
  std::int32_t movingAnswers = 0;      // moving() is nonzero this many times (< 0: always)
  std::int32_t openResult = 1;
  // When nonzero, get_pos ignores nextPosition and keeps raising the last entry, so {0} with 100
  // reads as 100, 200, 300 and on.
  std::int32_t creepPerRead = 0;       // added to the last position at each read
};
// The extern "C" stubs take no context argument, so they reach the current test's state through
// this pointer. SetUp points it at the fixture's Library and TearDown clears it.
Library* theLibrary = nullptr;

void Record(std::string call) { theLibrary->calls.push_back(std::move(call)); }
// Joins the values with commas, so {1, 2, 3, 4} gives "1,2,3,4" and a single value has none; this
// is the text between the parentheses of each recorded call.
std::string Args(std::initializer_list<std::int32_t> values) {
  std::string text;
  for (std::int32_t v : values) text += (text.empty() ? "" : ",") + std::to_string(v);
  return text;
}

extern "C" {
std::int32_t StubOpen() { Record("c842_open()"); return theLibrary->openResult; }
void StubClose() { Record("c842_close()"); }
// Answers in one of three ways. It gives 0 when no positions are scripted, the rising last entry
// when creepPerRead is set, and otherwise the next entry, holding at the last. Reads are not
// recorded, so polling never shows in calls.
std::int32_t StubGetPos(std::int32_t axis) {
  Library& lib = *theLibrary;
  if (lib.positions.empty()) return 0;
  if (lib.creepPerRead != 0) {
    lib.positions.back() += lib.creepPerRead;
    return lib.positions.back();
  }
  const std::size_t i = lib.nextPosition < lib.positions.size() ? lib.nextPosition++ : lib.positions.size() - 1;
  (void)axis;
  return lib.positions[i];
}
// A negative count never stops. A positive one is spent one per call, so 3 answers 1, 1, 1 and
// then 0 for good. These calls are not recorded either.
std::int32_t StubMoving(std::int32_t) {
  Library& lib = *theLibrary;
  if (lib.movingAnswers < 0) return 1;
  if (lib.movingAnswers == 0) return 0;
  --lib.movingAnswers;
  return 1;
}
// Writes a three-byte reply into the caller's buffer.
std::int32_t StubTranslate(const char* text, char* reply) {
  Record(std::string("translate(") + text + ")");
  std::strcpy(reply, "ok");
  return 0;
}
// Records the axis, the command's Code and Length, the first Length characters of its Mnemonic and
// the parameter; the stop record on axis 2 gives "execute(2,5349,3,ST:,0)".
std::int32_t StubExecute(std::int32_t axis, TCmdipc command, std::int32_t parameter, char* reply) {
  Record("execute(" + Args({axis, command.Code, command.Length}) + "," +
         std::string(command.Mnemonic.data(), command.Length) + "," + std::to_string(parameter) + ")");
  reply[0] = '\0';
  return 0;
}
std::int32_t StubSetBase(std::int32_t a) { Record("Set_BaseAddress(" + Args({a}) + ")"); return 0; }
// Each stub answers a distinct value, so a test can see which library result a wrapper method
// passed back.
std::int32_t StubAxisInstalled() { Record("Axis_Installed()"); return 2; }
// Volatile, so the division below happens at run time instead of being folded away.
volatile std::int32_t divisor = 0;
// The card's set-up dividing by zero, as the hardware faults on it: the
// sanitizer would stop the test before the processor does.
__attribute__((no_sanitize("undefined"))) std::int32_t StubInitBoard(std::int32_t v) {
  Record("InitBoard(" + Args({v}) + ")");
  // Only the argument 13 faults; every other value returns 7.
  if (v == 13) return 100 / divisor;
  return 7;
}
std::int32_t StubInitAxis(std::int32_t a) { Record("InitAxis(" + Args({a}) + ")"); return 0; }
std::int32_t StubBoardInstalled() { Record("Board_Installed()"); return 1; }
std::int32_t StubInitLS(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) {
  Record("Init_LS(" + Args({a, b, c, d}) + ")");
  return 0;
}
std::int32_t StubAxisSelect(std::int32_t a) { Record("axis_select(" + Args({a}) + ")"); return 0; }
std::int32_t StubSetQMC(std::int32_t a, std::int32_t v) { Record("setQMC(" + Args({a, v}) + ")"); return 0; }
std::int32_t StubGetQMC(std::int32_t a) { Record("getQMC(" + Args({a}) + ")"); return 9; }
std::int32_t StubAutoDetect() { Record("autodetect()"); return -1; }
std::int32_t StubPosErr(std::int32_t a) { Record("get_PosErr(" + Args({a}) + ")"); return 4; }
std::int32_t StubStat(std::int32_t a) { Record("get_stat(" + Args({a}) + ")"); return 5; }
// Bound to MoveA, MoveR and WaitStop in the table. It records "never", which no expected list
// holds, so any call through it fails a checked list.
std::int32_t StubUnused(std::int32_t, std::int32_t) { Record("never"); return 0; }
}

template <typename F>
void* Address(F function) {
  // Turns a stub into the untyped pointer that a Resolve answer carries.
  return reinterpret_cast<void*>(function);
}

// Built on first use and shared by every loader. A name absent from the map resolves to null, just
// as a name listed as missing does.
const std::map<std::string, void*>& AllFunctions() {
  static const std::map<std::string, void*> functions = {
      {"c842_open", Address(&StubOpen)},       {"c842_close", Address(&StubClose)},
      {"get_pos", Address(&StubGetPos)},       {"moving", Address(&StubMoving)},
      {"translate", Address(&StubTranslate)},  {"execute", Address(&StubExecute)},
      {"Set_BaseAddress", Address(&StubSetBase)}, {"Axis_Installed", Address(&StubAxisInstalled)},
      {"InitBoard", Address(&StubInitBoard)},  {"InitAxis", Address(&StubInitAxis)},
      {"Board_Installed", Address(&StubBoardInstalled)}, {"Init_LS", Address(&StubInitLS)},
      {"axis_select", Address(&StubAxisSelect)}, {"setQMC", Address(&StubSetQMC)},
      {"getQMC", Address(&StubGetQMC)},        {"autodetect", Address(&StubAutoDetect)},
      {"get_PosErr", Address(&StubPosErr)},    {"get_stat", Address(&StubStat)},
      {"MoveA", Address(&StubUnused)},         {"MoveR", Address(&StubUnused)},
      {"WaitStop", Address(&StubUnused)},
  };
  return functions;
}

// Serves AllFunctions() minus some names, for files it agrees to open.
class StubLoader final : public LibraryLoader {
 public:
  // Each file name passed to Open is written to opened, so a test can read back which library file
  // the wrapper chose. fileExists decides whether Open succeeds.
  StubLoader(std::set<std::string> missing, std::string* opened, bool fileExists = true)
      : missing_(std::move(missing)), opened_(opened), fileExists_(fileExists) {}
  bool Open(const std::string& file) override {
    *opened_ = file;
    return fileExists_;
  }
  void* Resolve(const char* name) override {
    // Missing names are refused before the table is searched, so a case can withhold any subset.
    if (missing_.count(name) != 0) return nullptr;
    const auto found = AllFunctions().find(name);
    return found == AllFunctions().end() ? nullptr : found->second;
  }
  void Close() override {}

 private:
  std::set<std::string> missing_;
  std::string* opened_;
  bool fileExists_;
};

enum class Build { Nt, W95 };

// Chooses the wrapper class by build, and the new wrapper takes ownership of the loader.
std::unique_ptr<TQflWrapper> Make(Build build, FakeClock& clock, std::unique_ptr<LibraryLoader> loader) {
  if (build == Build::Nt) return std::make_unique<TNtQflWrapper>(clock, std::move(loader));
  return std::make_unique<T95QflWrapper>(clock, std::move(loader));
}

class QflWrapperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    theLibrary = &library_;
    // The expectations on default file names hold only while the library variable is unset.
    ASSERT_EQ(std::getenv(TQflWrapper::kLibraryVariable), nullptr);
  }
  void TearDown() override { theLibrary = nullptr; }
  std::unique_ptr<TQflWrapper> Card(Build build = Build::Nt) {
    // A wrapper for which every name resolves and the file is present.
    return Make(build, clock_, std::make_unique<StubLoader>(std::set<std::string>{}, &opened_));
  }
  Library library_;
  FakeClock clock_;
  std::string opened_;
};

TEST_F(QflWrapperTest, LoadingFailsWithTheMessageThatNamesWhatIsMissing) {
  struct Case {
    const char* name;
    Build build;
    bool fileExists;
    std::set<std::string> missing;
    const char* message;  // nullptr: loads
  };
  // With autodetect and execute both withheld, execute is the one named, so it is looked up first.
  // The pairs show what each build requires: W95 fails without WaitStop but loads without
  // c842_open and c842_close. NT loads without the five names that only W95 needs.
  const Case cases[] = {
      {"no NT library", Build::Nt, false, {}, "Unable to find the file libqflnt.so"},
      {"no 9x library", Build::W95, false, {}, "Unable to find the file libqflw32d.so"},
      {"NT without open", Build::Nt, true, {"c842_open"}, "Unable to access the function c842_open"},
      {"first missing in list order is named", Build::Nt, true, {"autodetect", "execute"},
       "Unable to access the function execute"},
      {"9x needs its unused WaitStop", Build::W95, true, {"WaitStop"},
       "Unable to access the function WaitStop"},
      {"9x does not need c842_open", Build::W95, true, {"c842_open", "c842_close"}, nullptr},
      {"NT does not need the 9x-only functions", Build::Nt, true,
       {"MoveA", "MoveR", "WaitStop", "get_PosErr", "get_stat"}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh loader is needed on each pass because Make takes ownership of it.
    auto loader = std::make_unique<StubLoader>(c.missing, &opened_, c.fileExists);
    if (c.message == nullptr) {
      EXPECT_NO_THROW(Make(c.build, clock_, std::move(loader)));
      continue;
    }
    try {
      Make(c.build, clock_, std::move(loader));
      // Loading happens in the constructor, so reaching this line means nothing was thrown.
      ADD_FAILURE() << "loaded";
    } catch (const QflError& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
  }
}

TEST_F(QflWrapperTest, EnvironmentNamesTheLibraryFile) {
  ::setenv(TQflWrapper::kLibraryVariable, "/opt/card/libother.so", 1);
  auto card = Card();
  ::unsetenv(TQflWrapper::kLibraryVariable);
  EXPECT_EQ(opened_, "/opt/card/libother.so");
  ::setenv(TQflWrapper::kLibraryVariable, "", 1);
  card = Card(Build::W95);
  ::unsetenv(TQflWrapper::kLibraryVariable);
  EXPECT_EQ(opened_, "libqflw32d.so");
}

TEST_F(QflWrapperTest, OperationsReachTheLibraryWithTheirArguments) {
  MotionContext context(clock_);
  struct Case {
    const char* name;
    Build build;
    std::function<void(TQflWrapper&)> call;
    std::vector<std::string> expected;
  };
  // Moves travel as text through translate: the axis, then MA or MR, then the signed distance. For
  // example, MoveA(1, -5000) sends "1MA-5000".
  const Case cases[] = {
      {"text command", Build::Nt, [](TQflWrapper& w) { w.Translate("1MA1000", w.Report); },
       {"translate(1MA1000)"}},
      {"absolute move", Build::Nt, [](TQflWrapper& w) { w.MoveA(1, -5000); }, {"translate(1MA-5000)"}},
      {"relative move of the whole card", Build::W95, [](TQflWrapper& w) { w.MoveR(0, -3000000); },
       {"translate(0MR-3000000)"}},
      {"stop record", Build::Nt, [](TQflWrapper& w) { w.Execute(2, kCmdST, 0, w.Report); },
       {"execute(2,5349,3,ST:,0)"}},
      {"several commands in order", Build::Nt, [](TQflWrapper& w) { w.Exec({"DP30", "DI5", "SOP"}); },
       {"translate(DP30)", "translate(DI5)", "translate(SOP)"}},
      {"set-up calls", Build::Nt,
       [](TQflWrapper& w) {
         // 0x300 is recorded in decimal as 768.
         w.SetBaseAddress(0x300);
         EXPECT_TRUE(w.BoardInstalled());
         EXPECT_EQ(w.InitBoard(9), 7);
         EXPECT_EQ(w.AutoDetect(), -1);
         EXPECT_EQ(w.AxisInstalled(), 2);
         EXPECT_TRUE(w.C842Open());
         // On NT, C842Close succeeds without reaching the library, since the expected list ends at
         // c842_open().
         EXPECT_TRUE(w.C842Close());
       },
       {"Set_BaseAddress(768)", "Board_Installed()", "InitBoard(9)", "autodetect()", "Axis_Installed()",
        "c842_open()"}},
      {"calls the program never makes", Build::W95,
       [](TQflWrapper& w) {
         w.InitLS(1, 2, 3, 4);
         w.InitAxis(2);
         w.AxisSelect(1);
         w.SetQMC(2, 7);
         EXPECT_EQ(w.GetQMC(1), 9);
         EXPECT_EQ(w.GetPosErr(1), 4);
         EXPECT_EQ(w.GetStatus(2), 5);
         // On W95, C842Open returns true without calling c842_open, since this list holds no
         // c842_open() entry.
         EXPECT_TRUE(w.C842Open());
       },
       {"Init_LS(1,2,3,4)", "InitAxis(2)", "axis_select(1)", "setQMC(2,7)", "getQMC(1)", "get_PosErr(1)",
        "get_stat(2)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share library_, so each starts from an empty call list.
    library_.calls.clear();
    auto card = Card(c.build);
    c.call(*card);
    EXPECT_EQ(library_.calls, c.expected);
  }
}

TEST_F(QflWrapperTest, NtBuildRefusesTheUntestedFunctions) {
  auto card = Card(Build::Nt);
  // The unary plus turns each captureless lambda into a plain function pointer, so both share one
  // type in the initializer list.
  for (auto call : {+[](TQflWrapper& w) { w.GetPosErr(1); }, +[](TQflWrapper& w) { w.GetStatus(2); }}) {
    try {
      call(*card);
      ADD_FAILURE() << "no exception";
    } catch (const QflError& error) {
      EXPECT_STREQ(error.what(), "Accessing untested function. Error 17");
    }
  }
  // Neither refused call reached the library.
  EXPECT_TRUE(library_.calls.empty());
}

TEST_F(QflWrapperTest, NtBoardSetUpAbsorbsADivisionByZero) {
  struct sigaction before {};
  // The SIGFPE disposition is read before and after the calls, so the test catches a handler left
  // installed by the wrapper.
  ASSERT_EQ(::sigaction(SIGFPE, nullptr, &before), 0);
  auto card = Card(Build::Nt);
  // Two rounds show that the fault is absorbed more than once and that a normal call in between
  // still works: 13 gives 0 and 9 gives the stub's 7.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(card->InitBoard(13), 0);
    EXPECT_EQ(card->InitBoard(9), 7);
  }
  struct sigaction after {};
  ASSERT_EQ(::sigaction(SIGFPE, nullptr, &after), 0);
  EXPECT_EQ(after.sa_sigaction, before.sa_sigaction) << "the previous handler is back";
  const std::vector<std::string> expected = {"InitBoard(13)", "InitBoard(9)", "InitBoard(13)", "InitBoard(9)"};
  EXPECT_EQ(library_.calls, expected);
}

TEST_F(QflWrapperTest, MotorSendsVelocityAndStopAsTheCardTakesThem) {
  MotionContext context(clock_);
  auto card = Card();
  // Axis aY appears as axis 2 in the recorded commands.
  TC842Motor motor(context, *card, TAxis::aY, 10, 10000, 10000, 205, 0.1F, 40, 60, 0);
  EXPECT_EQ(motor.MotorType, TMotorType::mtC842);
  ASSERT_TRUE(motor.Init(true));
  motor.SetVelocity(60.0F);   // the maximum is allowed
  motor.SetVelocity(60.5F);   // above it is not
  motor.SetVelocity(0.05F);   // nor below the minimum
  EXPECT_FLOAT_EQ(motor.Velocity, 60.0F);
  // The stop record and the first velocity command come from Init. Only the 60.0 request adds a
  // command; the other two are refused before reaching the card.
  const std::vector<std::string> expected = {"execute(2,5349,3,ST:,0)", "translate(2SV200000)",
                                             "translate(2SV300000)"};
  EXPECT_EQ(library_.calls, expected);
}

// Waiting for the end of a move and for settling, on scripted readings.
TEST_F(QflWrapperTest, WaitsForStopAndSettlingByTheReadings) {
  struct Case {
    const char* name;
    std::vector<std::int32_t> positions;
    std::int32_t movingAnswers;
    std::int32_t creepPerRead;
    bool waitStop;             // WaitStop, else WaitForRelaxation alone
    std::int32_t result;       // of WaitStop; or 1/0 for Relaxed
    float settled;
    std::uint32_t minMs, maxMs;  // time the wait took
  };
  // The stalled axis reads rising positions while moving never clears, and WaitStop returns 1
  // after more than 5000 ms. The creeping axis is given up after 120000 ms. The drifting one stops
  // at once, but its readings step by 25, so WaitStop gives -1.
  const Case cases[] = {
      {"close readings settle on the third", {100, 115, 118, 110, 500}, 0, 0, false, 1, 105.0F, 40, 40},
      {"readings swinging by 30 never settle", {0, 30, 0, 30, 0, 30, 0, 30, 0, 30, 0, 30, 0, 30, 0, 30,
        0, 30, 0, 30, 0, 30, 0, 30, 0, 30, 0, 30, 0, 30, 0, 30, 0}, 0, 0, false, 0, 0.0F, 600, 620},
      {"an axis that does not advance is stalled", {1000, 1010, 1020, 1030, 1040}, -1, 0, true, 1, 0.0F,
       5001, 5200},
      {"a still axis stops settled", {7, 7}, 3, 0, true, 0, 7.0F, 640, 680},
      {"an axis creeping on for ever is given up", {0}, -1, 100, true, 1, 0.0F, 120000, 120200},
      {"a stopped axis that keeps drifting", {0, 25, 50, 75, 100, 125, 150, 175, 200, 225, 250, 275, 300,
        325, 350, 375, 400, 425, 450, 475, 500, 525, 550, 575, 600, 625, 650, 675, 700, 725, 750, 775,
        800, 825, 850}, 0, 0, true, -1, 0.0F, 600, 620},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Resets every field, nextPosition and calls included, before the new script is loaded.
    library_ = Library{};
    library_.positions = c.positions;
    library_.movingAnswers = c.movingAnswers;
    library_.creepPerRead = c.creepPerRead;
    auto card = Card();
    // Elapsed time is read from the fixture's clock, the same one handed to each wrapper.
    const std::uint32_t start = clock_.TickMs();
    if (c.waitStop) {
      EXPECT_EQ(card->WaitStop(1), c.result);
    } else {
      EXPECT_EQ(card->WaitForRelaxation(1), c.result == 1);
    }
    // Relaxed must be set exactly when the wait ended settled: WaitStop returned 0, or
    // WaitForRelaxation returned true.
    EXPECT_EQ(card->Relaxed, c.result == (c.waitStop ? 0 : 1));
    EXPECT_FLOAT_EQ(card->SettledPosition, c.settled);
    const std::uint32_t spent = clock_.TickMs() - start;
    EXPECT_GE(spent, c.minMs);
    EXPECT_LE(spent, c.maxMs);
  }
}

TEST_F(QflWrapperTest, AbnormalResultAsksAndRetriesUnlessAborted) {
  auto card = Card();
  struct Case {
    std::int32_t result;
    std::uint8_t axis;
    bool abort;
    bool asked, retried;
  };
  // Only result 1 asks. The ask callback's return decides whether a retry follows, and a retry
  // carries the axis and the passed 1234.
  const Case cases[] = {{1, 1, false, true, true}, {1, 2, true, true, false}, {0, 1, false, false, false},
                        {-1, 1, false, false, false}};
  for (const Case& c : cases) {
    // The trace label packs both fields, such as 12 for result 1 on axis 2, or -9 for result -1 on
    // axis 1.
    SCOPED_TRACE(c.result * 10 + c.axis);
    std::string asked;
    std::vector<std::int32_t> retried;
    card->ProcessAbnormalResult(
        c.result, c.axis, 1234, [&](const std::string& text) { asked = text; return c.abort; },
        [&](std::uint8_t axis, std::int32_t position) { retried = {axis, position}; });
    EXPECT_EQ(!asked.empty(), c.asked);
    if (c.asked) {
      // Axis 1 is named X; any other axis is named Y.
      EXPECT_EQ(asked, std::string("Diagnostics displays that the ") + (c.axis == 1 ? "X" : "Y") +
                           " motor is inmobile because any problems.Either correct hardware problems or "
                           "press abort to terminate application");
    }
    const std::vector<std::int32_t> expected =
        c.retried ? std::vector<std::int32_t>{c.axis, 1234} : std::vector<std::int32_t>{};
    EXPECT_EQ(retried, expected);
  }
}

}  // namespace
}  // namespace scanner
