/*
 * Builds a microscope stage whose two axes are Omega drives, MM2000 drives or Nanomotion SB214
 * drives. The drive objects are made up front; what connects them to hardware is set in Init.
 * Omega gets two port channels, MM2000 gets its base port, and Nanomotion gets an ACS library link
 * with optional homing. Init then starts both motors and, when homing, waits for each to stop.
 * DeInit stops the motors that can be reached and releases the channels and the link. CommonMove
 * adds a limit-switch check for Omega, and PegControl sets up the Nanomotion X axis.
 */
#include "scanner/motion/scan_table_microscope.h"

#include <cstdio>

#include "scanner/motion/mm2000_motor.h"
#include "scanner/motion/omega_motor.h"
#include "scanner/motion/sb214_motor.h"

namespace scanner {
namespace {

// Without a port space the port tables see an empty bus: no controller.
class EmptyPortSpace final : public PortIO {
 public:
  // Every read returns all bits set, and writes are dropped.
  std::uint8_t In(std::uint16_t) override { return 0xFF; }
  void Out(std::uint16_t, std::uint8_t) override {}
};

PortIO& PortsOf(TableEnvironment& environment) {
  // One empty port space serves every table that has no real one.
  static EmptyPortSpace empty;
  return environment.Ports != nullptr ? *environment.Ports : empty;
}

std::string Counts(double value) {
  char text[48];
  // + 0.0 turns a negative zero (0 mm times a reversed scale) into "0".
  std::snprintf(text, sizeof text, "%.0f", value + 0.0);
  return text;
}

bool IsMM2000(TScanTableMicroscopeKind kind) {
  return kind == TScanTableMicroscopeKind::stkMM2000DC || kind == TScanTableMicroscopeKind::stkMM2000Step15M;
}

}  // namespace

TScanTableMicroscope::TScanTableMicroscope(TableEnvironment& environment, TScanTableMicroscopeKind kind)
    : TScanTable(environment), Kind(kind) {
  MotionContext& c = Context();
  switch (kind) {
    case TScanTableMicroscopeKind::stkOmega:
      // DelayMs 50: the pause after every register write of the Omega
      // driver, the value this table has always given its axes.
      XMotor = std::make_unique<TOmegaMotor>(c, TAxis::aX, 50, 0, 100, 100, 0.4F, 2, 2, 0, 0, 0);
      // The Y axis takes the same settings as X.
      YMotor = std::make_unique<TOmegaMotor>(c, TAxis::aY, 50, 0, 100, 100, 0.4F, 2, 2, 0, 0, 0);
      break;
    case TScanTableMicroscopeKind::stkMM2000DC:
      XMotor = std::make_unique<TMM2000Motor>(c, PortsOf(environment), TAxis::aX, 10000, 0, 18000, 24, 0.01F,
                                              0.55555F, 0.55555F, 0, 0, 0);
      YMotor = std::make_unique<TMM2000Motor>(c, PortsOf(environment), TAxis::aY, 10000, 0, 18000, 24, 0.01F,
                                              0.55555F, 0.55555F, 0, 0, 0);
      break;
    case TScanTableMicroscopeKind::stkMM2000Step15M:
      XMotor = std::make_unique<TMM2000Motor>(c, PortsOf(environment), TAxis::aX, 10000, 1000, 1000, 75, 0.1F,
                                              4.5F, 4.5F, 0, 0, 0);
      YMotor = std::make_unique<TMM2000Motor>(c, PortsOf(environment), TAxis::aY, 10000, 1000, 1000, 24, 0.1F,
                                              4.5F, 4.5F, 0, 0, 0);
      break;
    case TScanTableMicroscopeKind::stkNanomotion:
      // The library comes from the environment's loader and is used only by this kind.
      library_ = std::make_unique<TAcsLibrary>(environment.MakeLoader());
      XMotor = std::make_unique<TSB214Motor>(c, *library_, TAxis::aX, 250, 2000, 10000, 50, 0.001F, 20, 50,
                                             0x4000);
      YMotor = std::make_unique<TSB214Motor>(c, *library_, TAxis::aY, 250, 2000, 10000, 50, 0.001F, 20, 50,
                                             0x4000);
      break;
  }
}

TScanTableMicroscope::~TScanTableMicroscope() { TScanTableMicroscope::DeInit(); }

bool TScanTableMicroscope::Init(std::uint16_t port, bool home) {
  MotionContext& c = Context();
  if (Kind == TScanTableMicroscopeKind::stkOmega) {
    PortIO& io = PortsOf(Environment());
    // Channels A and B of one port, indexed by axis in the context.
    ports_[0] = std::make_unique<TPortEx>(io, port, TChannel::cA);
    ports_[1] = std::make_unique<TPortEx>(io, port, TChannel::cB);
    c.Port = {ports_[0].get(), ports_[1].get()};
  } else if (IsMM2000(Kind)) {
    // These casts hold because the constructor made TMM2000Motor axes for both MM2000 kinds.
    static_cast<TMM2000Motor&>(*XMotor).BasePort = port;
    static_cast<TMM2000Motor&>(*YMotor).BasePort = port;
  } else {
    // A zero handle means the link did not open; the code still goes on, and the motor Inits below
    // then fail on it.
    c.ACSHandle = library_->OpenLink(port);
    if (c.ACSHandle == 0) Fail("the ACS controller's link on port " + std::to_string(port) + " did not open");
    if (c.ACSHandle != 0 && home) {
      auto& x = static_cast<TSB214Motor&>(*XMotor);
      library_->SetLinkMode(c.ACSHandle);
      // Starts homing, then polls until the reply text holds "OK" or kHomingLimitMs runs out.
      library_->Send(c.ACSHandle, "PX HOME", true);
      const std::uint32_t start = Environment().Clock.TickMs();
      // Cleared so an earlier "OK" cannot end the loop at once.
      library_->ClearReply();
      while (library_->ReplyText().find("OK") == std::string_view::npos) {
        if (static_cast<std::int32_t>(Environment().Clock.TickMs() - start) >= kHomingLimitMs) {
          Fail("the Nanomotion stage did not report its homing done within " + std::to_string(kHomingLimitMs) +
               " ms");
          break;
        }
        x.Delay();
        // Each pass sends SFE2 and then SFE0, with a delay before each, and reads the reply the
        // loop tests.
        x.SendCommand("SFE2");
        x.Delay();
        x.SendCommand("SFE0");
        library_->ReadReply(c.ACSHandle);
      }
    }
  }
  XMotor->Init(home);
  YMotor->Init(home);
  // After homing, each started motor is waited for until it stops.
  if (home) {
    for (TMotor* motor : {XMotor.get(), YMotor.get()}) {
      if (motor->Initialized) motor->Wait();
    }
  }
  // A failure recorded earlier, such as a homing time-out or a link that did not open, fails the
  // table even when both motors started.
  Initialized = XMotor->Initialized && YMotor->Initialized && FailureText().empty();
  if (!Initialized) {
    // Names Y when X started; Fail keeps only the first message, so an earlier one wins.
    Fail("the controller did not answer for the " + std::string(XMotor->Initialized ? "Y" : "X") + " axis");
    DeInit();
  }
  return Initialized;
}

void TScanTableMicroscope::DeInit() {
  MotionContext& c = Context();
  for (std::size_t i = 0; i < 2; ++i) {
    TMotor& motor = i == 0 ? *XMotor : *YMotor;
    // MM2000 axes are always stopped when started. The others need their port channel, so
    // Nanomotion axes, which have none, are not stopped here.
    if (motor.Initialized && (IsMM2000(Kind) || c.Port[AxisIndex(motor.Axis)] != nullptr)) motor.Stop();
  }
  c.Port = {};
  ports_ = {};
  // The handle is zeroed once the link is closed, so a second DeInit from the destructor does
  // nothing.
  if (c.ACSHandle != 0) {
    library_->CloseLink(c.ACSHandle);
    c.ACSHandle = 0;
  }
}

void TScanTableMicroscope::CommonMove(float x, float y, bool wait) {
  TScanTable::CommonMove(x, y, wait);
  // The limit check runs only after a waited Omega move with its ports open.
  if (!wait || Kind != TScanTableMicroscopeKind::stkOmega || Context().Port[0] == nullptr) return;
  for (std::size_t i = 0; i < 2; ++i) {
    auto& motor = static_cast<TOmegaMotor&>(i == 0 ? *XMotor : *YMotor);
    if (motor.StoppedAtLimit()) Fail(std::string("the table's ") + (i == 0 ? "X" : "Y") + " axis stopped at a limit switch");
  }
}

void TScanTableMicroscope::PegControl(float start, float end) {
  MotionContext& c = Context();
  if (Kind != TScanTableMicroscopeKind::stkNanomotion || c.ACSHandle == 0) return;
  auto& x = static_cast<TSB214Motor&>(*XMotor);
  // The sign of the step follows the direction from start to end.
  x.SendCommand(start > end ? "SXPI-5" : "SXPI5");
  x.SendCommand("SXSL" + Counts(static_cast<double>(start) * static_cast<double>(x.StepsPerMM)));
  x.SendCommand("SXEL" + Counts(static_cast<double>(end) * static_cast<double>(x.StepsPerMM)));
  x.SendCommand("SFE2");
  const std::uint32_t begin = Environment().Clock.TickMs();
  // Waits until no reply is pending or the reply time-out passes, without recording a fault, then
  // reads whatever came.
  while (library_->ReplyPending(c.ACSHandle) &&
         static_cast<std::int32_t>(Environment().Clock.TickMs() - begin) < c.ReplyTimeoutMs) {
    x.Delay();
  }
  library_->ReadReply(c.ACSHandle);
}

}  // namespace scanner
