// The C fault switches on the process-wide station.
#include <gtest/gtest.h>

#include <string>

#include "station/fault_api.h"
#include "station/station.h"

namespace station {
namespace {

TEST(FaultApi, MutesAndRestoresTheProbeBehindABoard) {
  StationConfig config;
  config.boardBases = {0x378};
  config.clockMode = ClockMode::Stepped;
  Station::ResetInstance(config);
  FaultPlan& faults = Station::Instance().BoardAt(0x378)->Faults();

  // Muting with 1 sets muteAfterCommands to 0, so the probe is silent from its next command; 0
  // puts back -1.
  ASSERT_EQ(StationSetProbeMute(0x378, 1), 0);
  EXPECT_EQ(faults.muteAfterCommands, 0);
  ASSERT_EQ(StationSetProbeMute(0x378, 0), 0);
  EXPECT_EQ(faults.muteAfterCommands, -1);

  EXPECT_EQ(StationSetProbeMute(0x278, 1), -1);
  // A base with no board returns -1 and leaves a message for StationLastError, with the base in
  // decimal (0x278 is 632).
  EXPECT_EQ(std::string(StationLastError()), "The virtual station has no probe board at 632.");
  Station::DiscardInstance();
}

}  // namespace
}  // namespace station
