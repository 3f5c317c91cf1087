// The port-space drivers (Omega, MM2000) through TMotor on the virtual
// station: one table of controller families, each homed and moved on the
// world's X axis, and the faults a table must survive: a controller that
// is not there, a drive that never turns, a move cut short by a switch.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "scanner/motion/mm2000_motor.h"
#include "scanner/motion/omega_motor.h"
#include "scanner/motion/port_ex.h"
#include "scanner/motion/port_io.h"
#include "station/portio/mm2000_controller.h"
#include "station/portio/omega_controller.h"
#include "station/portio/port_bus.h"
#include "station/sim_clock.h"
#include "station/world.h"
#include "station_motion_clock.h"

namespace scanner {
namespace {

// Each base is passed both to its simulated controller and to the motor side, so the two sides
// meet on the same addresses.
constexpr std::uint16_t kOmegaBase = 0x300;
constexpr std::uint16_t kMM2000Base = 832;

// Declared ahead because a family's motor factory takes the rig, and the rig is in turn built from
// a family.
struct PortRig;

struct PortFamily {
  const char* name;
  // One step, 1 / stepsPerMm mm, is the tolerance the move test allows.
  float stepsPerMm;
  std::function<std::unique_ptr<station::portio::PortController>(station::World&)> makeController;
  std::function<std::unique_ptr<TMotor>(PortRig&)> makeMotor;
  bool stops;  // Stop() halts a running move (the Omega's does nothing)
};

// Lets gtest print a parameter by its name.
void PrintTo(const PortFamily& family, std::ostream* out) { *out << family.name; }

// Everything the port-space drivers see: the world, one controller on the
// bus, a virtual port backend over the bus and one motor on the world's X.
struct PortRig {
  // Members are built in declaration order, so the world exists before the controller made from
  // it, and the bus before the port lambdas that call it. The motor is made last, after the bus
  // holds the controller and Port[0] points at the channel.
  explicit PortRig(const PortFamily& family)
      : controller(family.makeController(world)),
        io(MakePortIO(PortBackend::Virtual,
                      {[this](std::uint16_t a) { return bus.In(a); },
                       [this](std::uint16_t a, std::uint8_t v) { bus.Out(a, v); }})),
        omegaChannel(*io, kOmegaBase, TChannel::cA) {
    bus.Attach(*controller);
    // The X-axis TOmegaMotor reaches its controller through this slot, and the wire test below
    // puts a Y motor on Port[1].
    context.Port[0] = &omegaChannel;
    motor = family.makeMotor(*this);
  }

  // Driver zero is the negative switch, where homing leaves the carriage.
  double DriverMm() const { return world.X().PositionMm() - world.X().Settings().minMm; }
  std::int64_t NowMs() { return simClock.NowUs() / 1000; }
  // Wait runs only if Init succeeds, and both must hold for the carriage to count as homed.
  bool Home() { return motor->Init(true) && motor->Wait(); }

  station::SimClock simClock{station::ClockMode::Stepped};
  station::World world{simClock};
  std::unique_ptr<station::portio::PortController> controller;
  station::portio::PortBus bus;
  std::unique_ptr<PortIO> io;
  TPortEx omegaChannel;
  testing_support::StationMotionClock clock{simClock, [](bool) {}};
  MotionContext context{clock};
  std::unique_ptr<TMotor> motor;
};

const PortFamily kFamilies[] = {
    {"Omega", 100.0F,
     [](station::World& world) {
       return std::make_unique<station::portio::OmegaController>(
           world, station::portio::OmegaSettings{kOmegaBase, 100.0});
     },
     [](PortRig& rig) -> std::unique_ptr<TMotor> {
       return std::make_unique<TOmegaMotor>(rig.context, TAxis::aX, 10, 1000.0F, 100.0F, 200.0F,
                                            0.5F, 2.0F, 4.0F, 0, 0, 0);
     },
     false},
    {"MM2000", 1000.0F,
     [](station::World& world) {
       return std::make_unique<station::portio::MM2000Controller>(
           world, station::portio::MM2000Settings{kMM2000Base, 1000.0});
     },
     [](PortRig& rig) -> std::unique_ptr<TMotor> {
       auto motor = std::make_unique<TMM2000Motor>(rig.context, *rig.io, TAxis::aX, 10000, 1000.0F,
                                                   1000.0F, 200.0F, 0.5F, 2.0F, 20.0F, 0, 0, 0);
       // The base is set after construction but before Init or any move reaches the port.
       motor->BasePort = kMM2000Base;
       return motor;
     },
     true},
};

class PortDriverTest : public ::testing::TestWithParam<PortFamily> {};

TEST_P(PortDriverTest, HomesAtTheNegativeSwitchAndReachesEveryTarget) {
  PortRig rig(GetParam());
  ASSERT_TRUE(rig.Home()) << rig.motor->FaultText();
  EXPECT_TRUE(rig.world.X().AtLowLimit());
  EXPECT_NEAR(rig.motor->Position(TMotorRefers::mrAbsolute), 0.0F, 1e-4F);

  struct Step {
    float x;
    TMotorRefers refers;
    double expectMm;
  };
  // The relative step starts from 12.5, so -2.25 lands at 10.25, and the last step returns to the
  // home switch.
  const Step steps[] = {
      {12.5F, TMotorRefers::mrAbsolute, 12.5},
      {-2.25F, TMotorRefers::mrRelative, 10.25},
      {3.0F, TMotorRefers::mrAbsolute, 3.0},
      {0.0F, TMotorRefers::mrAbsolute, 0.0},
  };
  // One controller step, which is 0.01 mm for the 100-step family and 0.001 mm for the 1000-step
  // one.
  const double resolution = 1.0 / static_cast<double>(GetParam().stepsPerMm);
  for (const Step& step : steps) {
    SCOPED_TRACE(step.expectMm);
    rig.motor->Move(step.x, step.refers, true);
    EXPECT_EQ(rig.motor->LastFault(), MotionFault::None) << rig.motor->FaultText();
    EXPECT_FALSE(rig.world.X().IsMoving());
    EXPECT_NEAR(rig.DriverMm(), step.expectMm, resolution);
    // The driver's own reading must agree with the world's within the same step.
    EXPECT_NEAR(rig.motor->AbsolutePosition(), step.expectMm, resolution);
  }
}

TEST_P(PortDriverTest, ReportsBusyUntilAnUnwaitedMoveEnds) {
  PortRig rig(GetParam());
  ASSERT_TRUE(rig.Home());
  rig.motor->Move(8.0F, TMotorRefers::mrAbsolute, false);
  EXPECT_TRUE(rig.motor->Busy());
  EXPECT_TRUE(rig.motor->Wait());
  EXPECT_FALSE(rig.motor->Busy());
  EXPECT_NEAR(rig.DriverMm(), 8.0, 0.01);
}

TEST_P(PortDriverTest, StopHaltsARunningMoveWhereTheControllerCan) {
  PortRig rig(GetParam());
  ASSERT_TRUE(rig.Home());
  rig.motor->Move(20.0F, TMotorRefers::mrAbsolute, false);
  rig.clock.SleepMs(1000);
  rig.motor->Stop();
  // For a family whose Stop does nothing, the move is still under way after Stop, so only busy is
  // checked.
  if (!GetParam().stops) {
    EXPECT_TRUE(rig.motor->Busy());  // nothing to stop it with: the move runs on
    return;
  }
  EXPECT_FALSE(rig.motor->Busy());
  const double stoppedMm = rig.DriverMm();
  EXPECT_GT(stoppedMm, 0.5);
  EXPECT_LT(stoppedMm, 19.0);
  // Two more seconds must leave the carriage exactly where it stopped, so a stop that only paused
  // the move fails here.
  rig.clock.SleepMs(2000);
  EXPECT_DOUBLE_EQ(rig.DriverMm(), stoppedMm);
}

TEST_P(PortDriverTest, FaultsEndInTheirFailureWithinATimeout) {
  struct Case {
    const char* name;
    station::portio::PortFault fault;
    float targetMm;          // after homing; no fault injected before homing except NoAnswer
    MotionFault expected;
  };
  // Each case gets a fresh rig, so an injected fault never carries into the next. The 400 mm case
  // injects no fault and still expects the move to end short of its target.
  const Case cases[] = {
      {"no answer", station::portio::PortFault::NoAnswer, 5.0F, MotionFault::NoReply},
      {"stalled axis", station::portio::PortFault::Stall, 5.0F, MotionFault::MoveTimeout},
      {"limit hit", station::portio::PortFault::None, 400.0F, MotionFault::TargetNotReached},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PortRig rig(GetParam());
    // With no controller answering, the rig is never homed, so this case ends at Init's failure
    // instead of trying a move.
    if (c.fault == station::portio::PortFault::NoAnswer) {
      rig.controller->SetFault(c.fault);
      EXPECT_FALSE(rig.motor->Init(true));
      EXPECT_FALSE(rig.motor->Initialized);
      EXPECT_EQ(rig.motor->LastFault(), c.expected);
      continue;
    }
    ASSERT_TRUE(rig.Home());
    rig.controller->SetFault(c.fault);
    const std::int64_t startMs = rig.NowMs();
    rig.motor->Move(c.targetMm, TMotorRefers::mrAbsolute, true);
    EXPECT_EQ(rig.motor->LastFault(), c.expected) << rig.motor->FaultText();
    // The failure must come before the default wait would run out, and the carriage must stop more
    // than 1 mm short of the target.
    EXPECT_LT(rig.NowMs() - startMs, TMotor::kDefaultWaitMs);
    EXPECT_LT(rig.DriverMm(), static_cast<double>(c.targetMm) - 1.0);  // never taken as reached
  }
}

// The family names become the test suffixes, so they must stay valid gtest identifiers.
INSTANTIATE_TEST_SUITE_P(Families, PortDriverTest, ::testing::ValuesIn(kFamilies),
                         [](const auto& entry) { return std::string(entry.param.name); });

// A port space that only records, to read back what went over the bus.
class RecordingPorts final : public PortIO {
 public:
  // Only the status port at kMM2000Base + 1 answers, and every other read gives 0.
  std::uint8_t In(std::uint16_t address) override { return address == kMM2000Base + 1 ? mmStatus_ : 0; }
  // Every write is kept in order. A nonzero write to the status port clears it, and a zero write
  // sets 0x80 again, starting from 0x80.
  void Out(std::uint16_t address, std::uint8_t value) override {
    writes.push_back({address, value});
    // Enough of the MM2000 handshake to let a command out: ready, then
    // taken while the host strobes.
    if (address == kMM2000Base + 1) mmStatus_ = value != 0 ? 0 : 0x80;
  }
  struct Write {
    std::uint16_t address;
    std::uint8_t value;
  };
  std::vector<Write> writes;

 private:
  std::uint8_t mmStatus_ = 0x80;
};

// The data bytes of an Omega channel: writes to base + 1 while the control
// register does not select commands.
std::vector<int> OmegaData(const std::vector<RecordingPorts::Write>& writes) {
  std::vector<int> data;
  std::uint8_t control = 0;
  for (const auto& w : writes) {
    // The last control write decides how each following write to base + 1 is read, with bit 0
    // clear marking data.
    if (w.address == kOmegaBase) control = w.value;
    if (w.address == kOmegaBase + 1 && (control & 0x01) == 0) data.push_back(w.value);
  }
  return data;
}

TEST(OmegaWire, StepCountsRatesAndEndRunsGoOutAsTheControllerTakesThem) {
  struct Case {
    const char* name;
    std::function<void(TOmegaMotor&)> act;
    std::vector<int> data;
  };
  // At 100 steps per mm, 1.005 mm is 100.5 steps, sent as 100 and counted as n = 99 over three
  // low-first bytes. The half step left over joins the next 0.005 mm to make one step, n = 0.
  // 70000 steps give n = 69999 = 0x01116F, sent 0x6F, 0x11, 0x01.
  const Case cases[] = {
      {"1.005 mm is 100 steps, n = 99", [](TOmegaMotor& m) { m.Move(1.005F, TMotorRefers::mrRelative, false); },
       {99, 0, 0}},
      {"the half step left over makes one more",
       [](TOmegaMotor& m) {
         m.Move(1.005F, TMotorRefers::mrRelative, false);
         m.Move(0.005F, TMotorRefers::mrRelative, false);
       },
       {99, 0, 0, 0, 0, 0}},
      {"700 mm is 70000 steps", [](TOmegaMotor& m) { m.Move(700.0F, TMotorRefers::mrRelative, false); },
       {0x6F, 0x11, 0x01}},
      {"speed 10 sends nothing", [](TOmegaMotor& m) { m.MoveEnd(false, 10); }, {}},
      {"speed 300 sends nothing", [](TOmegaMotor& m) { m.MoveEnd(true, 300); }, {}},
      {"speed 50 is one data byte", [](TOmegaMotor& m) { m.MoveEnd(false, 50); }, {50}},
      {"2 mm/s is rate code 50", [](TOmegaMotor& m) { m.SetVelocity(2.0F); }, {100, 50, 50, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingPorts ports;
    station::SimClock simClock{station::ClockMode::Stepped};
    testing_support::StationMotionClock clock{simClock, [](bool) {}};
    MotionContext context{clock};
    TPortEx channel(ports, kOmegaBase, TChannel::cA);
    context.Port[0] = &channel;
    TOmegaMotor motor(context, TAxis::aX, 10, 1000.0F, 100.0F, 200.0F, 0.5F, 2.0F, 4.0F, 0, 0, 0);
    // Each case builds its own recording ports and motor, so only the writes of that one action
    // are compared.
    c.act(motor);
    EXPECT_EQ(OmegaData(ports.writes), c.data);
  }
}

// Half a millimetre back on channel B must produce exactly one command byte, written while the
// control register holds 0x0B.
TEST(OmegaWire, CommandBytesCarryDirectionAndSelectTheChannel) {
  RecordingPorts ports;
  station::SimClock simClock{station::ClockMode::Stepped};
  testing_support::StationMotionClock clock{simClock, [](bool) {}};
  MotionContext context{clock};
  TPortEx channelB(ports, kOmegaBase, TChannel::cB);
  context.Port[1] = &channelB;
  TOmegaMotor motor(context, TAxis::aY, 10, 1000.0F, 100.0F, 200.0F, 0.5F, 2.0F, 4.0F, 0, 0, 0);
  motor.Move(-0.5F, TMotorRefers::mrRelative, false);
  std::vector<int> commands;
  std::uint8_t control = 0;
  for (const auto& w : ports.writes) {
    if (w.address == kOmegaBase) control = w.value;
    // Bit 0 set in the last control write marks the write as a command rather than data.
    if (w.address == kOmegaBase + 1 && (control & 0x01) != 0) {
      commands.push_back(w.value);
      EXPECT_EQ(control, 0x0B);
    }
  }
  EXPECT_EQ(commands, std::vector<int>{0x40 | 3 | 0x10 | 0x08});
}

TEST(MM2000Wire, RelativeMoveSendsSignedStepsAfterTheAxisDigit) {
  RecordingPorts ports;
  station::SimClock simClock{station::ClockMode::Stepped};
  testing_support::StationMotionClock clock{simClock, [](bool) {}};
  MotionContext context{clock};
  TMM2000Motor motor(context, ports, TAxis::aX, 100, 1000.0F, 1000.0F, 200.0F, 0.5F, 2.0F, 20.0F,
                     0, 0, 0);
  motor.BasePort = kMM2000Base;
  // At 1000 steps per mm, -0.5 mm is -500 steps, sent as the text 1PR-500 followed by CR.
  motor.Move(-0.5F, TMotorRefers::mrRelative, false);
  std::string text;
  std::uint8_t data = 0;
  for (const auto& w : ports.writes) {
    if (w.address == kMM2000Base) data = w.value;
    // A data byte counts as sent when 0x80 is written to the status port after it, which the fake
    // ports answer by clearing the status.
    if (w.address == kMM2000Base + 1 && w.value == 0x80) text += static_cast<char>(data);
  }
  EXPECT_EQ(text, "1PR-500\r");
}

}  // namespace
}  // namespace scanner
