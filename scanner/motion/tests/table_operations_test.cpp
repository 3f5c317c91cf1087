// The operations of single families beyond homing and the common move:
// the 3000's swapped axes and coordinated moves on the wire, the PI gains
// file and limit-switch question, the Nanomotion position trigger, and
// what the factory makes of settings it cannot serve.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "scanner/motion/pi_table_homing.h"
#include "scanner/motion/scan_table_3000.h"
#include "scanner/motion/scan_table_factory.h"
#include "scanner/motion/scan_table_microscope.h"
#include "station/acs_sim.h"
#include "station/serial/acs_sb_controller.h"
#include "station/serial/pty_server.h"
#include "station/stage_api.h"
#include "station/world.h"
#include "station_motion_clock.h"
#include "table_rig.h"

namespace scanner {
namespace {

using testing_support::StationMotionClock;
using testing_support::TableRig;

// Passes everything to the controller and keeps the command lines.
struct Tap final : station::serial::SerialController {
  // Every byte is forwarded, and the inner controller's reply is returned as is. Only the command
  // lines are copied aside.
  explicit Tap(station::serial::SerialController& inner) : inner_(inner) {}
  std::string Receive(std::string_view bytes) override {
    // LineAssembler keeps partial input across Receive calls and calls back once per completed
    // line. Empty lines are dropped.
    lines_.Feed(bytes, [&](const std::string& line) {
      if (!line.empty()) lines.push_back(line);
    });
    return inner_.Receive(bytes);
  }
  // Filled on the emulator's thread, so the fixture reads and clears it only under the server's
  // lock.
  std::vector<std::string> lines;

 private:
  station::serial::SerialController& inner_;
  station::serial::LineAssembler lines_;
};

// A 3000 THK table on its controller, with the line tapped.
class ThkTable : public ::testing::Test {
 protected:
  // The order of the members sets this order. The world comes before the controller, the tap wraps
  // the controller, and the server serves the tap, so every command passes through the tap. The
  // clock settles through that server.
  ThkTable()
      : controller_(world_.X(), world_.Y(), -2000.0),
        tap_(controller_),
        server_(tap_),
        clock_(simClock_, [this](bool afterWrite) { server_.WaitIdle(afterWrite); }),
        environment_(clock_) {
    // The controller sits on devices[0], which the tests reach by passing port 1 to Init.
    environment_.SerialPorts.devices[0] = server_.SlavePath();
    environment_.ReplyTimeoutMs = 1000;
  }
  std::unique_ptr<TScanTable3000> Make(TScanTable3000Kind kind, bool swap) {
    auto table = std::make_unique<TScanTable3000>(environment_, kind, swap);
    return table;
  }
  std::vector<std::string> Lines() {
    // exchange hands back the lines gathered so far and leaves the tap empty, so each call returns
    // only what was sent since the previous call.
    return server_.Locked([&] { return std::exchange(tap_.lines, {}); });
  }
  double World(int axis) {
    return server_.Locked([&] { return axis == 0 ? world_.X().PositionMm() : world_.Y().PositionMm(); });
  }

  station::SimClock simClock_{station::ClockMode::Stepped};
  station::World world_{simClock_};
  station::serial::AcsSbController controller_;
  Tap tap_;
  station::serial::PtyServer server_;
  StationMotionClock clock_;
  TableEnvironment environment_;
};

TEST_F(ThkTable, SwappedAxesSendYToTheControllersXAxis) {
  auto table = Make(TScanTable3000Kind::stkTHK, true);
  ASSERT_TRUE(table->Init(1, true)) << table->FailureText();
  EXPECT_EQ(table->XMotor->Axis, TAxis::aY);
  EXPECT_EQ(table->YMotor->Axis, TAxis::aX);
  EXPECT_FLOAT_EQ(table->VectorAcceleration, -50.0F);  // 100000 / -2000
  EXPECT_FLOAT_EQ(table->VectorVelocity, -25.0F);
  // Discards the traffic from Init, so the lines checked next start with the move.
  Lines();
  table->CommonMove(10.0F, 20.0F, true);
  const std::vector<std::string> lines = Lines();
  ASSERT_GE(lines.size(), 4u);
  // With the axes swapped, table y=20 goes to the controller's X: 20 × -2000 = -40000. Then x=10
  // goes to its Y: -20000. Each axis is given its position and then begun.
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 4),
            (std::vector<std::string>{"SXAP-40000", "BX", "SYAP-20000", "BY"}));
  EXPECT_EQ(table->FailureText(), "");
  EXPECT_NEAR(World(0), 20.0, 1e-3) << "the controller's X carries the table's y";
  EXPECT_NEAR(World(1), 10.0, 1e-3);
}

TEST_F(ThkTable, VectorSettingsOutsideTheirRangesWriteNothing) {
  auto table = Make(TScanTable3000Kind::stkTHK, false);
  ASSERT_TRUE(table->Init(1, true)) << table->FailureText();
  struct Case {
    const char* name;
    bool velocity;
    float value;
    std::vector<std::string> lines;
  };
  // Out-of-range values write nothing. In-range ones write one line carrying the magnitude of
  // value × -2000: 10 gives SVV20000, and 250 gives SVA500000.
  const Case cases[] = {
      {"velocity 60 is too fast", true, 60.0F, {}},
      {"velocity 0.05 is too slow", true, 0.05F, {}},
      {"velocity 10", true, 10.0F, {"SVV20000"}},
      {"acceleration 0.5 is too low", false, 0.5F, {}},
      {"acceleration 250", false, 250.0F, {"SVA500000"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Lines();
    const float velocityBefore = table->VectorVelocity;
    const float accelerationBefore = table->VectorAcceleration;
    if (c.velocity) {
      table->SetVectorVelocity(c.value);
    } else {
      table->SetVectorAcceleration(c.value);
    }
    EXPECT_EQ(Lines(), c.lines);
    if (c.lines.empty()) {
      // These are checked only for refused values, since an accepted value changes the setting.
      EXPECT_EQ(table->VectorVelocity, velocityBefore);
      EXPECT_EQ(table->VectorAcceleration, accelerationBefore);
    }
  }
}

TEST_F(ThkTable, AVectorMoveStraightUpUsesARightAngle) {
  auto table = Make(TScanTable3000Kind::stkTHK, false);
  ASSERT_TRUE(table->Init(1, true)) << table->FailureText();
  Lines();
  // 0 means the move was accepted. The kinds that refuse return -1, as the next test shows.
  EXPECT_EQ(table->VectorMove(0.0F, 10.0F, 5.0F), 0);
  const std::vector<std::string> lines = Lines();
  // After reading where the axes stand; both velocity components on the X
  // scale: cos 90 deg gives 0, sin the whole |5 x -2000|.
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 4),
            (std::vector<std::string>{"RXCP", "RYCP", "AVSE0 0 -20000 0 10000 150 150", "PX VECTOR"}));
  EXPECT_NEAR(World(1), 10.0, 1e-3);
  EXPECT_NEAR(World(0), 0.0, 1e-3);
}

TEST_F(ThkTable, ArcsAndVectorMovesBelongToTheirKindsOnly) {
  auto table = Make(TScanTable3000Kind::stkMini, false);
  ASSERT_TRUE(table->Init(1, true)) << table->FailureText();
  Lines();
  // A Mini table refuses VectorMove with -1 and sends nothing at all.
  EXPECT_EQ(table->VectorMove(5.0F, 5.0F, 5.0F), -1);
  EXPECT_EQ(Lines(), std::vector<std::string>{}) << "vector moves are the THK's";
  table->Arc(1.0F, 2.0F, 0.5F, true);
  const std::vector<std::string> lines = Lines();
  // Only the first six lines of the arc and its last two are fixed. Anything in between is not
  // checked, so at least eight lines must arrive.
  const std::vector<std::string> arc = {"SXMM4", "SYMM4", "SXCC4000", "SYCC8000", "SRA2000", "BC"};
  ASSERT_GE(lines.size(), arc.size() + 2);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 6), arc);
  EXPECT_EQ(std::vector<std::string>(lines.end() - 2, lines.end()), (std::vector<std::string>{"SXMM0", "SYMM0"}));

  // On a CNC table, Init, vector velocity, arcs, vector moves and CommonMove all put nothing on
  // this line.
  auto cnc = Make(TScanTable3000Kind::stkCNC, false);
  ASSERT_TRUE(cnc->Init(1, true));
  cnc->SetVectorVelocity(10.0F);
  cnc->Arc(1.0F, 1.0F, 1.0F, false);
  EXPECT_EQ(cnc->VectorMove(1.0F, 1.0F, 1.0F), -1);
  cnc->CommonMove(5.0F, 5.0F, true);
  // Nothing sent after the Mini's arc lines were taken, including the CNC's Init, reached the
  // tapped controller.
  EXPECT_EQ(Lines(), std::vector<std::string>{}) << "a CNC table has no line";
}

TEST(PiGainsFile, SixWholeNumbersOrTheDefaults) {
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("pi-gains-" + std::to_string(::getpid()) + ".cfg");
  struct Case {
    const char* name;
    const char* text;  // nullptr: no file
    PiGains gains;
  };
  // The first six integers are taken across spaces and lines, CR LF included, and any beyond six
  // are ignored. Fewer than six, a word among them, an empty file or a missing file all give
  // kDefaultPiGains.
  const Case cases[] = {
      {"six on one line", "1 2 3 4 5 6", {1, 2, 3, 4, 5, 6}},
      {"six over lines", "10\n20\r\n30 40\n\n50\n-60\n", {10, 20, 30, 40, 50, -60}},
      {"seven: the first six", "1 2 3 4 5 6 7", {1, 2, 3, 4, 5, 6}},
      {"five", "1 2 3 4 5", kDefaultPiGains},
      {"a word among them", "1 2 x 4 5 6", kDefaultPiGains},
      {"empty", "", kDefaultPiGains},
      {"missing", nullptr, kDefaultPiGains},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removing the file first makes the missing case real and keeps the previous case's text out.
    std::filesystem::remove(file);
    if (c.text != nullptr) std::ofstream(file) << c.text;
    EXPECT_EQ(ReadPiGains(file), c.gains);
  }
  std::filesystem::remove(file);
}

TEST(PiTable, ALimitSwitchPressedAtStartIsAskedAboutUntilFree) {
  TableRig rig("3000-pi500");
  int asked = 0;
  // Receives the limit-switch question. Moving the stage off the switch and returning false lets
  // Init go on and find the switch free, so the question is asked once.
  rig.environment->AskAbort = [&](const std::string& text) {
    EXPECT_EQ(text, kLimitSwitchText);
    ++asked;
    StationStagePlaceMm(0, 5.0);  // the operator moves the stage off the switch
    return false;
  };
  ASSERT_TRUE(rig.Make()) << rig.made.Error;
  // The stage is put on the switch after Make but before Init.
  StationStagePlaceMm(0, -10.0);
  EXPECT_TRUE(rig.Init()) << rig.made.Table->FailureText();
  EXPECT_EQ(asked, 1);
}

TEST(PiTable, AbortOnAPressedSwitchFailsInit) {
  TableRig rig("2000-pi500-1axis");
  int asked = 0;
  rig.environment->AskAbort = [&](const std::string&) {
    ++asked;
    // Returning true abandons Init. Init then fails with a failure text, after asking once.
    return true;
  };
  ASSERT_TRUE(rig.Make()) << rig.made.Error;
  StationStagePlaceMm(0, -10.0);
  EXPECT_FALSE(rig.Init());
  EXPECT_EQ(asked, 1);
  EXPECT_NE(rig.made.Table->FailureText(), "");
}

TEST(NanomotionTable, PegControlArmsTheTriggerOnlyWithAnOpenLink) {
  TableRig rig("microscope-nanomotion");
  ASSERT_TRUE(rig.Make()) << rig.made.Error;
  auto& table = static_cast<TScanTableMicroscope&>(*rig.made.Table);
  // Reads the emulated library's peg window straight through dlsym, on the library named by
  // SCANNER_ACS_LIBRARY, without going through the table.
  const auto window = [] {
    std::int32_t start = 0, end = 0, interval = 0;
    const auto read = reinterpret_cast<void (*)(std::int32_t*, std::int32_t*, std::int32_t*)>(
        ::dlsym(::dlopen(std::getenv("SCANNER_ACS_LIBRARY"), RTLD_NOW | RTLD_LOCAL), "AcsSimPegWindow"));
    read(&start, &end, &interval);
    return std::vector<std::int32_t>{start, end, interval};
  };
  table.PegControl(10.0F, 2.0F);
  // Before Init there is no link, so PegControl leaves the window at zeros.
  EXPECT_EQ(window(), (std::vector<std::int32_t>{0, 0, 0})) << "no link yet";
  ASSERT_TRUE(rig.Init()) << table.FailureText();
  table.PegControl(10.0F, 2.0F);
  // Start and end scale by 10000 per unit: 10 gives 100000 and 2 gives 20000. In the next call, 1
  // gives 10000 and 4.5 gives 45000.
  EXPECT_EQ(window(), (std::vector<std::int32_t>{100000, 20000, -5}));
  table.PegControl(1.0F, 4.5F);
  EXPECT_EQ(window(), (std::vector<std::int32_t>{10000, 45000, 5}));
}

TEST(TableFactory, SettingsItCannotServeGiveAReasonInsteadOfATable) {
  station::SimClock simClock{station::ClockMode::Stepped};
  // A settle that does nothing is enough, since only the factory runs and no line is served.
  StationMotionClock clock(simClock, [](bool) {});
  TableEnvironment environment(clock);
  struct Case {
    const char* name;
    ScanTableChoice choice;
    bool table;
    const char* error;
    bool storeAs3;
  };
  // Type 0 gives neither a table nor an error. Unknown types and kinds are named by their numbers.
  // Type 2 kind 1 makes a table and asks for its type to be stored as 3.
  const Case cases[] = {
      {"no table", {0, 0, false}, false, "", false},
      {"type 5", {5, 0, false}, false, "the table type 5 does not exist", false},
      {"2000 kind 5", {2, 5, false}, false, "the table kind 5 does not exist for table type 2", false},
      {"3000 kind -1", {3, -1, false}, false, "the table kind -1 does not exist for table type 3", false},
      {"microscope kind 4", {4, 4, false}, false, "the table kind 4 does not exist for table type 4", false},
      {"2000 extended", {2, 1, false}, true, "", true},
      {"1000", {1, 0, false}, true, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MadeScanTable made = MakeScanTable(c.choice, environment);
    EXPECT_EQ(made.Table != nullptr, c.table);
    EXPECT_EQ(made.Error, c.error);
    EXPECT_EQ(made.StoreTypeAs3, c.storeAs3);
  }
}

TEST(SerialTable, APortThatDoesNotOpenFailsInitAndSaysWhich) {
  station::SimClock simClock{station::ClockMode::Stepped};
  StationMotionClock clock(simClock, [](bool) {});
  TableEnvironment environment(clock);
  // COM2 maps to devices[1], here a path that does not exist.
  environment.SerialPorts.devices[1] = "/nonexistent/ttyS9";
  for (const ScanTableChoice choice : {ScanTableChoice{2, 0, false}, ScanTableChoice{3, 2, false}}) {
    SCOPED_TRACE(choice.Type);
    MadeScanTable made = MakeScanTable(choice, environment);
    ASSERT_NE(made.Table, nullptr) << made.Error;
    // Init fails on port 2. The failure text names both COM2 and the path, and the context keeps
    // no terminal.
    EXPECT_FALSE(made.Table->Init(2, true));
    EXPECT_EQ(made.Table->FailureText(), "the serial port COM2 (/nonexistent/ttyS9) did not open");
    EXPECT_EQ(made.Table->Context().Term, nullptr);
  }
}

TEST(TableFactory, AMissingVendorLibraryIsNamed) {
  station::SimClock simClock{station::ClockMode::Stepped};
  StationMotionClock clock(simClock, [](bool) {});
  TableEnvironment environment(clock);
  struct Case {
    const char* variable;
    ScanTableChoice choice;
  };
  // Each variable names the vendor library of one choice and is pointed at a missing file, so the
  // factory must give its reason instead of a table.
  for (const Case c : {Case{"SCANNER_C842_LIBRARY", {3, 1, false}}, Case{"SCANNER_ACS_LIBRARY", {4, 3, false}}}) {
    SCOPED_TRACE(c.variable);
    const char* before = std::getenv(c.variable);
    // The old value is copied before setenv, because a later setenv may overwrite the string
    // getenv returned.
    const std::string kept = before != nullptr ? before : "";
    ::setenv(c.variable, "/nonexistent/libvendor.so", 1);
    const MadeScanTable made = MakeScanTable(c.choice, environment);
    // The variable is restored right after MakeScanTable and before the expectations, so a failing
    // check cannot leave it pointing at the missing file for later tests.
    if (before != nullptr) {
      ::setenv(c.variable, kept.c_str(), 1);
    } else {
      ::unsetenv(c.variable);
    }
    EXPECT_EQ(made.Table, nullptr);
    EXPECT_EQ(made.Error, "Unable to find the file /nonexistent/libvendor.so");
  }
}

}  // namespace
}  // namespace scanner
