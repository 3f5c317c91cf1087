/*
 * Builds a two-axis table whose drives are chosen by kind: SB212 serial drives with a scale, stage
 * and speeds per kind, two PI C-842 card channels, placeholder CNC motors, or ACSPL drives.
 * SwapAxes exchanges which controller axis stands behind X and Y. Serial kinds move by writing
 * controller commands straight to the line: absolute moves, vector acceleration and velocity, arcs
 * and a vector move. The PI kind moves through the card's MoveA. Init opens whatever the kind
 * needs; a failure is recorded with Fail and undone by DeInit.
 */
#include "scanner/motion/scan_table_3000.h"

#include <cmath>
#include <cstdio>

#include "scanner/motion/acspl_motor.h"
#include "scanner/motion/c842_motor.h"
#include "scanner/motion/pi_table_homing.h"
#include "scanner/motion/reply_parsers.h"
#include "scanner/motion/sb212_motor.h"

namespace scanner {
namespace {

std::string Counts(double value) {
  char text[48];
  // + 0.0 turns a negative zero (0 mm times a reversed scale) into "0".
  std::snprintf(text, sizeof text, "%.0f", value + 0.0);
  return text;
}

// Steps per mm, whose sign sets the direction of travel, stage size in mm, and the working and top
// velocities.
struct Sb212Values {
  float steps;
  float stageSize;
  float workVelocity;
  float maxVelocity;
};

}  // namespace

TScanTable3000::TScanTable3000(TableEnvironment& environment, TScanTable3000Kind kind, bool swapAxes)
    : TScanTable(environment), Kind(kind), SwapAxes(swapAxes) {
  MotionContext& c = Context();
  // ACSPL drives always keep their own axes.
  const bool swap = swapAxes && kind != TScanTable3000Kind::stkAcspl;
  const TAxis xAxis = swap ? TAxis::aY : TAxis::aX;
  const TAxis yAxis = swap ? TAxis::aX : TAxis::aY;
  const auto sb212 = [&](Sb212Values v) {
    // The pulse scale is the absolute value of the step scale, so the THK's -2000 gives 2000
    // pulses and a reversed direction.
    XMotor = std::make_unique<TSB212Motor>(c, xAxis, 50, std::fabs(v.steps), v.steps, v.stageSize, 0.1F, v.workVelocity,
                                           v.maxVelocity, 0, 0, 0);
    YMotor = std::make_unique<TSB212Motor>(c, yAxis, 50, std::fabs(v.steps), v.steps, v.stageSize,
                                           0.1F, v.workVelocity, v.maxVelocity, 0, 0, 0);
  };
  switch (kind) {
    // THK: -2000 steps per mm, a 150 mm stage, 50 mm/s working and top velocity.
    case TScanTable3000Kind::stkTHK: sb212({-2000, 150, 50, 50}); break;
    case TScanTable3000Kind::stkMini: sb212({4000, 120, 25, 37.5F}); break;
    case TScanTable3000Kind::stkMiniEscap: sb212({2000, 120, 25, 50}); break;
    case TScanTable3000Kind::stkMiniShort: sb212({4000, 87.5F, 25, 37.5F}); break;
    case TScanTable3000Kind::stkPI500:
      card_ = std::make_unique<TNtQflWrapper>(environment.Clock, environment.MakeLoader());
      XMotor = std::make_unique<TC842Motor>(c, *card_, xAxis, 10, 10000, 10000, 205, 0.1F, 40, 60, 0);
      YMotor = std::make_unique<TC842Motor>(c, *card_, yAxis, 10, 10000, 10000, 205, 0.1F, 40, 60, 0);
      break;
    case TScanTable3000Kind::stkCNC:
      XMotor = std::make_unique<TMotor>(c, xAxis, 100, 400, 400, 300, 0.02F, 80, 80, 0x8000, 0, 0);
      YMotor = std::make_unique<TMotor>(c, yAxis, 100, 400, 400, 300, 0.02F, 80, 80, 0x8000, 0, 0);
      break;
    case TScanTable3000Kind::stkAcspl:
      XMotor = std::make_unique<TAcsplMotor>(c, TAxis::aX, environment.AcsplSettings);
      YMotor = std::make_unique<TAcsplMotor>(c, TAxis::aY, environment.AcsplSettings);
      break;
  }
}

TScanTable3000::~TScanTable3000() {
  TScanTable3000::DeInit();
  if (card_) card_->C842Close();
}

// These are the kinds that move by writing to the serial line; PI500 and CNC are not among them.
bool TScanTable3000::SerialKind() const {
  return Kind == TScanTable3000Kind::stkTHK || Kind == TScanTable3000Kind::stkMini ||
         Kind == TScanTable3000Kind::stkMiniEscap || Kind == TScanTable3000Kind::stkMiniShort ||
         Kind == TScanTable3000Kind::stkAcspl;
}

bool TScanTable3000::Init(std::uint16_t port, bool home) {
  if (Kind == TScanTable3000Kind::stkPI500) {
    if (!home) {
      Initialized = true;
      return true;
    }
    PiHomingOptions options = PiCardHoming(port);
    // Asks the homing to bring both card channels home.
    options.BothAxes = true;
    std::string failure;
    Initialized = HomePiCard(*card_, Environment().Clock, options, failure);
    if (!Initialized) {
      Fail(failure);
      return false;
    }
    XMotor->Init(home);
    YMotor->Init(home);
    return Initialized;
  }
  // CNC has no line or controller to start.
  if (Kind == TScanTable3000Kind::stkCNC) {
    Initialized = true;
    return true;
  }
  if (!OpenLine(port)) {
    Initialized = false;
    return false;
  }
  // Both Inits run even when X fails, so each motor has its own state and fault text.
  XMotor->Init(home);
  YMotor->Init(home);
  Initialized = XMotor->Initialized && YMotor->Initialized;
  // Both set even when the start-up failed: the line opened. An ACSPL axis
  // whose configuration could not be read has no scale yet.
  if (XMotor->StepsPerMM != 0.0F) {
    // Fixed count rates turned into mm, e.g. 4000 steps per mm gives an acceleration of 25 and a
    // velocity of 12.5.
    VectorAcceleration = 100000.0F / XMotor->StepsPerMM;
    VectorVelocity = 50000.0F / XMotor->StepsPerMM;
  }
  if (!Initialized) {
    // Blames X when X failed, and Y otherwise.
    const TMotor& silent = XMotor->Initialized ? *YMotor : *XMotor;
    Fail("the controller did not answer for the " + std::string(&silent == XMotor.get() ? "X" : "Y") +
         " axis" + (silent.FaultText().empty() ? std::string() : ": " + silent.FaultText()));
    DeInit();
  }
  return Initialized;
}

void TScanTable3000::DeInit() {
  // PI axes stop through the card and need no line; every other kind needs an open line to send
  // the stop.
  const bool stopHere = Kind == TScanTable3000Kind::stkPI500 || Context().Term != nullptr;
  for (TMotor* motor : {XMotor.get(), YMotor.get()}) {
    if (motor->Initialized && stopHere) motor->Stop();
  }
  if (Kind == TScanTable3000Kind::stkPI500 && card_) card_->C842Close();
  CloseLine();
}

// A missing line and a refused write both become a table failure, and only the first failure is
// kept.
bool TScanTable3000::Write(const std::string& text) {
  TTerminal* line = Context().Term;
  if (line == nullptr || !line->Write(text)) {
    Fail("the serial line refused a command of the table");
    return false;
  }
  return true;
}

void TScanTable3000::CommonMove(float x, float y, bool wait) {
  if (SerialKind()) {
    const double xCounts = static_cast<double>(x) * static_cast<double>(XMotor->StepsPerMM);
    const double yCounts = static_cast<double>(y) * static_cast<double>(YMotor->StepsPerMM);
    // With SwapAxes the X value goes to the controller's Y. E.g. x 10, y 20 at 4000 steps per mm
    // sends "SXAP80000" then "SYAP40000" with no swap, and the reverse with it.
    const double first = SwapAxes ? yCounts : xCounts;
    const double second = SwapAxes ? xCounts : yCounts;
    // AP sets the absolute target and B starts that axis, so X is already moving when Y is set.
    Write("SXAP" + Counts(first) + "\r\nBX\r\n");
    Write("SYAP" + Counts(second) + "\r\nBY\r\n");
  } else if (Kind == TScanTable3000Kind::stkPI500) {
    // lround rounds halves away from zero. Card channel 1 takes the first axis and channel 2 the
    // second.
    const auto xCounts = static_cast<std::int32_t>(std::lround(static_cast<double>(x) * static_cast<double>(XMotor->StepsPerMM)));
    const auto yCounts = static_cast<std::int32_t>(std::lround(static_cast<double>(y) * static_cast<double>(YMotor->StepsPerMM)));
    card_->MoveA(1, SwapAxes ? yCounts : xCounts);
    card_->MoveA(2, SwapAxes ? xCounts : yCounts);
  }
  // Without waiting the call returns once the commands are out; CNC sends nothing at all.
  if (!wait) return;
  // The controller carries no position for a table without drives.
  if (Kind == TScanTable3000Kind::stkCNC) {
    XMotor->Delay();
    YMotor->Delay();
    XMotor->Wait();
    YMotor->Wait();
    return;
  }
  WaitForBoth(x, y);
}

void TScanTable3000::SetVectorAcceleration(float a) {
  // Values outside 1 to 500000, NaN included, are ignored, as is any call on a kind that is not
  // serial.
  if (!SerialKind() || !(a >= 1.0F && a <= 500000.0F)) return;
  VectorAcceleration = a;
  // The X scale is used, and its sign is removed so a reversed axis still sends a positive rate.
  Write("SVA" + Counts(std::fabs(static_cast<double>(a) * static_cast<double>(XMotor->StepsPerMM))) + "\r\n");
  XMotor->Delay();
}

void TScanTable3000::SetVectorVelocity(float v) {
  // Velocities outside 0.1 to 50, and NaN, are ignored.
  if (!SerialKind() || !(v >= 0.1F && v <= 50.0F)) return;
  VectorVelocity = v;
  Write("SVV" + Counts(std::fabs(static_cast<double>(v) * static_cast<double>(XMotor->StepsPerMM))) + "\r\n");
  XMotor->Delay();
}

// Puts both axes into mode 4, sends the centre, then the radius on the X scale, and BC to begin.
// Mode 0 is written afterwards whether or not the call waited.
void TScanTable3000::Arc(float cx, float cy, float r, bool wait) {
  if (!SerialKind()) return;
  Write("SXMM4\r\nSYMM4\r\n");
  XMotor->Delay();
  YMotor->Delay();
  Write("SXCC" + Counts(static_cast<double>(cx) * static_cast<double>(XMotor->StepsPerMM)) + "\r\nSYCC" +
        Counts(static_cast<double>(cy) * static_cast<double>(YMotor->StepsPerMM)) + "\r\nSRA" +
        Counts(static_cast<double>(r) * static_cast<double>(XMotor->StepsPerMM)) + "\r\nBC\r\n");
  XMotor->Delay();
  YMotor->Delay();
  if (wait) {
    XMotor->Wait();
    YMotor->Wait();
  }
  Write("SXMM0\r\nSYMM0\r\n");
}

int TScanTable3000::VectorMove(float xMm, float yMm, float vMmPerS) {
  // Only the THK kind with an open line takes a vector move; anything else gets -1 and nothing is
  // sent.
  if (Kind != TScanTable3000Kind::stkTHK || Context().Term == nullptr) return -1;
  const double x = static_cast<double>(xMm);
  const double y = static_cast<double>(yMm);
  const double v = static_cast<double>(vMmPerS);
  const double dx = std::fabs(static_cast<double>(XMotor->Position(TMotorRefers::mrAbsolute)) - x);
  const double dy = std::fabs(static_cast<double>(YMotor->Position(TMotorRefers::mrAbsolute)) - y);
  // The angle of travel from the current position; a zero dx gives pi/2, which puts all the speed
  // on Y. E.g. dx 3 and dy 4 give cos 0.6 and sin 0.8, so 10 mm/s at a scale of 2000 in size gives
  // 12000 and 16000 counts.
  const double theta = dx != 0.0 ? std::atan(dy / dx) : 1.5707963267948966;
  const double xSteps = static_cast<double>(XMotor->StepsPerMM);
  const double ySteps = static_cast<double>(YMotor->StepsPerMM);
  // Both velocity components use the X scale; the last two fields are the
  // controller's fixed ramp values.
  Write("AVSE0 " + Counts(x * xSteps) + " " + Counts(y * ySteps) + " " +
        Counts(std::fabs(std::cos(theta) * v * xSteps)) + " " + Counts(std::fabs(std::sin(theta) * v * xSteps)) +
        " 150 150\r\n");
  XMotor->Delay();
  // Runs the controller program that carries out the move.
  Write("PX VECTOR\r\n");
  XMotor->Delay();
  YMotor->Delay();
  XMotor->Wait();
  YMotor->Wait();
  TTerminal& line = *Context().Term;
  // Asks for the program's end code, then gives the controller DelayMs to answer.
  Write("AIRE0\r\n");
  Environment().Clock.SleepMs(XMotor->DelayMs);
  // The waits above took in every earlier answer; what comes now is this one's.
  line.ClearBuffer();
  line.Read();
  const auto code = ParseAcsplEndCode(line.Text());
  // A reply that is not an integer throws, quoting the reply.
  if (!code) throw AcsplEndCodeError("'" + std::string(TrimReply(line.Text())) + "' is not a valid integer value");
  return *code;
}

}  // namespace scanner
