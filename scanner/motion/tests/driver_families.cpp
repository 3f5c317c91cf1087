/*
 * Builds, once, the table of serial controller families that the shared driver tests run over.
 * Each row pairs a factory for the simulated controller on the station's world with a factory for
 * the matching scanner motor. After the factories each row gives a position mapping, two
 * positions, a homing style, a flag and the fault a failed move is expected to report. The three
 * piezo constants feed both the piezo motor's limits and its position mapping.
 */
#include "driver_families.h"

#include "scanner/motion/faulhaber_motor.h"
#include "scanner/motion/ims_motor.h"
#include "scanner/motion/pzt_motor.h"
#include "scanner/motion/sb212_motor.h"
#include "station/serial/acs_sb_controller.h"
#include "station/serial/faulhaber_controller.h"
#include "station/serial/ims_controller.h"
#include "station/serial/piezo_controller.h"

namespace scanner::testing_support {
namespace {

// Identity mapping, used by the three families whose driver millimetres are taken unchanged.
double Same(double mm) { return mm; }

// The piezo's range and margins: its zero sits at the top of the narrowed
// range, and driver positions count downwards from there.
constexpr double kPiezoRangeUnits = 120.0;
constexpr std::int32_t kPiezoHiLimit = 10;
constexpr std::int32_t kPiezoLoLimit = 5;
// 110 units, the 120-unit range less the high margin, so with the piezo's mapping a driver
// position of 10 gives 100.
constexpr double kPiezoTop = kPiezoRangeUnits - kPiezoHiLimit;

}  // namespace

// A function-local static, so the rows are built on the first call and every later call returns
// the same vector.
const std::vector<DriverFamily>& SerialDriverFamilies() {
  // Parameters as the tables that use each controller pass them.
  static const std::vector<DriverFamily> families = {
      {"IMS",
       [](station::World& world) {
         return std::make_unique<station::serial::ImsController>(world.X(), -200.0);
       },
       [](MotionContext& context) -> std::unique_ptr<TMotor> {
         return std::make_unique<TIMSMotor>(context, TAxis::aX, 200, 200, -200, 127, 0.1F, 15,
                                            15, 0x4000, 0, 0);
       },
       Same, 0.0, 210.0, DriverFamily::HomeMove::FromHome, true, MotionFault::MoveTimeout},
      {"SB212",
       [](station::World& world) {
         return std::make_unique<station::serial::AcsSbController>(world.X(), world.Y(), -2000.0);
       },
       [](MotionContext& context) -> std::unique_ptr<TMotor> {
         return std::make_unique<TSB212Motor>(context, TAxis::aX, 50, 2000, -2000, 150, 0.1F, 50,
                                              50, 0, 0, 0);
       },
       Same, std::nullopt, 210.0, DriverFamily::HomeMove::FromHome, true, MotionFault::MoveTimeout},
      {"Faulhaber",
       [](station::World& world) {
         return std::make_unique<station::serial::FaulhaberController>(world.X(), world.Clock(),
                                                                       10000.0);
       },
       [](MotionContext& context) -> std::unique_ptr<TMotor> {
         return std::make_unique<TFaulhaberMotor>(context, TAxis::aX, 10, 10000, 10000, 205, 0.1F,
                                                  40, 60, 0, 0, 0);
       },
       Same, std::nullopt, 210.0, DriverFamily::HomeMove::ToZero, true, MotionFault::MoveTimeout},
      {"Piezo",
       [](station::World& world) {
         // Unlike the other rows, the piezo row maps positions downwards from kPiezoTop, homes
         // with AsAbsolute, passes false for the flag and expects TargetNotReached rather than
         // MoveTimeout.
         return std::make_unique<station::serial::PiezoController>(world.X(), 1.0,
                                                                   kPiezoRangeUnits);
       },
       [](MotionContext& context) -> std::unique_ptr<TMotor> {
         return std::make_unique<TPZTMotor>(context, TAxis::aX, 10, 0, 0, 0, 0, 0, 0, 0,
                                            kPiezoLoLimit, kPiezoHiLimit);
       },
       [](double mm) { return kPiezoTop - mm; }, kPiezoTop,
       kPiezoTop, DriverFamily::HomeMove::AsAbsolute, false,
       MotionFault::TargetNotReached},
  };
  return families;
}

}  // namespace scanner::testing_support
