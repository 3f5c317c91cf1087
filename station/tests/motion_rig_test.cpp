// The table's controller as the station config names it, and the ACSPL
// commands the ACS SB controller takes for homing and combined moves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "station/motion_rig.h"
#include "station/serial/acs_sb_controller.h"
#include "station/station_config.h"
#include "station/world.h"

namespace station {
namespace {

TEST(MotionConfig, ReadsTheMotionSectionAndNamesWhatIsWrong) {
  struct Case {
    const char* name;
    const char* text;
    MotionController controller;
    double unitsPerMm;
    int32_t comPort;
    int32_t portBase;
    const char* error;  // a part of the message; empty: accepted
  };
  // Error cases give only part of the expected message, and it is matched as a substring; the
  // field values are not checked for them.
  const Case cases[] = {
      {"defaults", "[Station]\nClock=Stepped\n", MotionController::None, 0.0, 1, 0x300, ""},
      {"serial", "[Motion]\nController=acssb\nUnitsPerMm=-2000\nComPort=3\n", MotionController::AcsSb, -2000.0, 3,
       0x300, ""},
      {"port", "[Motion]\nController=MM2000\nPortBase=$340\n", MotionController::MM2000, 0.0, 1, 0x340, ""},
      {"library", "[Motion]\nController=AcsLibrary\n", MotionController::AcsLibrary, 0.0, 1, 0x300, ""},
      {"unknown controller", "[Motion]\nController=Stepper\n", MotionController::None, 0.0, 1, 0x300,
       "[Motion] Controller=Stepper: expected None, Ims"},
      {"COM5", "[Motion]\nComPort=5\n", MotionController::None, 0.0, 1, 0x300,
       "[Motion] ComPort=5: expected a COM number from 1 to 4"},
      {"units not a number", "[Motion]\nUnitsPerMm=fast\n", MotionController::None, 0.0, 1, 0x300,
       "[Motion] UnitsPerMm=fast"},
      {"unknown key", "[Motion]\nSpeed=3\n", MotionController::None, 0.0, 1, 0x300, "unknown key"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ConfigResult result = ParseStationConfig(c.text, "station.ini");
    // An error case checks only that its text appears in result.error, then skips the field
    // checks.
    if (*c.error != '\0') {
      EXPECT_NE(result.error.find(c.error), std::string::npos) << result.error;
      continue;
    }
    ASSERT_TRUE(result) << result.error;
    EXPECT_EQ(result.config.motion.controller, c.controller);
    EXPECT_EQ(result.config.motion.unitsPerMm, c.unitsPerMm);
    EXPECT_EQ(result.config.motion.comPort, c.comPort);
    EXPECT_EQ(result.config.motion.portBase, c.portBase);
  }
}

TEST(MotionRig, ServesSerialControllersOnTheirComPortAndPortControllersOnTheBus) {
  SimClock clock(ClockMode::Stepped);
  World world(clock);
  struct Case {
    MotionController controller;
    bool serial;
    bool port;
  };
  // Serial controllers must appear as a device on COM 2 only, and port controllers must claim
  // 0x340. The library and None kinds get neither, so a read at 0x341 returns the bus's empty
  // value.
  for (const Case c : {Case{MotionController::Ims, true, false}, Case{MotionController::AcsSb, true, false},
                       Case{MotionController::Faulhaber, true, false}, Case{MotionController::Omega, false, true},
                       Case{MotionController::MM2000, false, true}, Case{MotionController::CardLibrary, false, false},
                       Case{MotionController::None, false, false}}) {
    SCOPED_TRACE(static_cast<int>(c.controller));
    MotionConfig config;
    config.controller = c.controller;
    config.comPort = 2;
    config.portBase = 0x340;
    MotionRig rig(world, config);
    EXPECT_EQ(!rig.SerialDevice(2).empty(), c.serial);
    // COM 1 stays empty in every case, since the config names COM 2.
    EXPECT_EQ(rig.SerialDevice(1), "");
    EXPECT_EQ(rig.PortDevice() != nullptr, c.port);
    if (c.port) {
      EXPECT_TRUE(rig.PortDevice()->Claims(0x340));
    } else {
      EXPECT_EQ(rig.Bus().In(0x341), portio::PortBus::kEmptyBus);
    }
  }
}

// The homing and combined-move commands, straight into the controller.
TEST(AcsSbController, SoftwareLimitsZeroAndVectorMoves) {
  SimClock clock(ClockMode::Stepped);
  World world(clock);
  serial::AcsSbController controller(world.X(), world.Y(), 100.0);
  // Each line is sent with CR LF, then the clock advances 60 s, so any move the line started has
  // ended before positions are checked.
  const auto run = [&](const std::string& line) {
    std::string reply = controller.Receive(line + "\r\n");
    clock.AdvanceUs(60'000'000);
    return reply;
  };
  struct Step {
    const char* sent;
    const char* reply;
    double xMm;
    double yMm;
  };
  // The steps share one controller and run in order, so each expected position depends on those
  // before it; for example, the zero set while X is held at 4 mm shifts where the later moves end.
  // The last step expects a "?" reply and no motion.
  const Step steps[] = {
      {"SHT2", ":", 0.0, 0.0},
      {"SXLV1000", ":", 0.0, 0.0},
      {"SXPH400", ":", 0.0, 0.0},
      {"SXAP1000", ":", 0.0, 0.0},
      {"BX", ":", 4.0, 0.0},  // held at the software limit, 4 mm
      {"AIRE0", "\r\n000001\r\n:", 4.0, 0.0},
      {"SXZP0", ":", 4.0, 0.0},
      {"RXCP", "XCP:         0\r\n:", 4.0, 0.0},
      {"SXRP-250", ":", 4.0, 0.0},
      {"BX", ":", 1.5, 0.0},
      {"AIRE0", "\r\n000000\r\n:", 1.5, 0.0},
      {"AVSE0 -100 300 500 500 150 150", ":", 1.5, 0.0},
      {"PX VECTOR", ":", 3.0, 3.0},  // X's zero is at 4 mm
      {"SXMM4", ":", 3.0, 3.0},
      {"SYCC100", ":", 3.0, 3.0},
      {"SRA50", ":", 3.0, 3.0},
      {"BC", ":", 3.0, 3.0},
      {"SXQQ1", "?\r\n:", 3.0, 3.0},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.sent);
    const std::string reply = run(step.sent);
    EXPECT_EQ(reply, step.reply);
    EXPECT_NEAR(world.X().PositionMm(), step.xMm, 1e-6);
    EXPECT_NEAR(world.Y().PositionMm(), step.yMm, 1e-6);
  }
}

}  // namespace
}  // namespace station
