/*
 * Models a scanning table. The base class opens the serial line for the position encoder, and a
 * second line for the motor when the motor is on another port. It checks that an external encoder
 * answers and records the first failure through Fail. Derived tables fill XMotor and YMotor, and
 * the shared context's Term points at whichever line carries motor commands. A position comes
 * either from a motor's own count from home or from one request and reply with the interferometer
 * or the Heidenhain display, parsed by the reply helpers.
 */
#include "scanner/motion/train_table.h"

#include <array>

#include "scanner/motion/encoder_replies.h"

namespace scanner {
namespace {

constexpr char kInterferometerRequest = '!';
constexpr char kHeidenhainRequest = '\x02';

// Every line runs at 9600 baud and only the framing varies with the caller. Modem control lines
// are attached only when the environment supplies a modem.
std::unique_ptr<TTerminal> OpenLine(TableEnvironment& environment, std::uint16_t port, std::uint8_t dataBits,
                                    std::uint8_t parity, std::uint8_t stopBits) {
  auto line = std::make_unique<TTerminal>(environment.Clock, environment.SerialPorts, port,
                                          static_cast<std::uint16_t>(9600), dataBits, parity, stopBits);
  if (environment.Modem != nullptr) line->UseModemLines(*environment.Modem);
  return line;
}

const char* InstrumentName(TEncoderKind encoder) {
  return encoder == TEncoderKind::ekInterferometer ? "the interferometer" : "the Heidenhain display";
}

}  // namespace

TTrainTable::TTrainTable(TableEnvironment& environment, std::uint16_t motorPort, TEncoderKind encoder,
                         std::uint16_t encoderPort)
    : Encoder(encoder), environment_(environment), context_(environment.Clock) {
  context_.ReplyTimeoutMs = environment.ReplyTimeoutMs;
  const bool heidenhain = encoder == TEncoderKind::ekHeidenhain;
  // The Heidenhain display is opened with 7 data bits and framing codes 2 and 2. The
  // interferometer and motor-counted lines use 8 data bits with codes 0 and 0.
  EncoderLine = heidenhain ? OpenLine(environment, encoderPort, 7, 2, 2) : OpenLine(environment, encoderPort, 8, 0, 0);
  // A line that did not open is reported before any request, so AskInstrument is never reached on
  // a closed port here. With motor-counted positions no instrument is asked at all.
  if (!EncoderLine->OK()) {
    Fail(TTrainTableError::tteTerminal, "the encoder's serial port COM" + std::to_string(encoderPort) + " did not open");
  } else if (encoder != TEncoderKind::ekMotor && !AskInstrument()) {
    Fail(heidenhain ? TTrainTableError::tteHeidenhain : TTrainTableError::tteInterferometer,
         std::string(InstrumentName(encoder)) + " on COM" + std::to_string(encoderPort) + " did not answer");
  }
  // Equal port numbers mean the motor and the encoder share one line, and motorLine_ stays empty.
  // The motor line is opened even after an encoder failure; Initialized carries that failure on to
  // the derived constructors.
  if (motorPort == encoderPort) {
    context_.Term = EncoderLine.get();
  } else {
    motorLine_ = OpenLine(environment, motorPort, 8, 0, 0);
    context_.Term = motorLine_.get();
  }
}

// Term points into a line this table owns, so it is cleared before the member lines are destroyed.
TTrainTable::~TTrainTable() { context_.Term = nullptr; }

// Only the first detail is kept, so a later follow-on failure cannot hide the cause.
void TTrainTable::Fail(TTrainTableError error, std::string detail) {
  Initialized = false;
  Error = error;
  if (failure_.empty()) failure_ = std::move(detail);
}

void TTrainTable::StopMotors() {
  // IMS, PZT and Faulhaber motors are stopped only while the terminal exists and is open; other
  // types are stopped regardless. Motors that never initialized are skipped.
  for (TMotor* motor : {XMotor.get(), YMotor.get()}) {
    if (motor == nullptr || !motor->Initialized) continue;
    const bool serial = motor->MotorType == TMotorType::mtIMS || motor->MotorType == TMotorType::mtPZT ||
                        motor->MotorType == TMotorType::mtFaulhaber;
    if (!serial || (context_.Term != nullptr && context_.Term->OK())) motor->Stop();
  }
}

// Returns whatever arrived, complete or not, as long as at least one byte came back. nullopt means
// the write failed or nothing was read. The caller tells a partial reply from a full one.
std::optional<std::string> TTrainTable::AskInstrument() {
  TTerminal& line = *EncoderLine;
  const bool heidenhain = Encoder == TEncoderKind::ekHeidenhain;
  // A reply left over from an earlier request would pass for this one's.
  line.DiscardInput();
  if (!line.Write(std::string(1, heidenhain ? kHeidenhainRequest : kInterferometerRequest))) return std::nullopt;
  if (heidenhain) {
    // A Heidenhain reply is complete at its first CR LF; an interferometer reply is complete at a
    // fixed count of kInterferometerReplyBytes.
    line.ReadReply(kHeidenhainReplyMs, [](std::string_view text) { return text.find("\r\n") != std::string_view::npos; });
  } else {
    line.ReadReply(kInterferometerReplyMs, [](std::string_view bytes) { return bytes.size() >= kInterferometerReplyBytes; });
  }
  if (line.BytesRead() == 0) return std::nullopt;
  return std::string(line.Received());
}

std::optional<float> TTrainTable::GetEncoderPosition(TAxis axis) {
  // Each reading starts with an empty failure text, so a message left from an earlier call never
  // sticks to this one.
  failure_.clear();
  if (Encoder == TEncoderKind::ekMotor) {
    TMotor* motor = axis == TAxis::aX ? XMotor.get() : YMotor.get();
    if (motor == nullptr) {
      failure_ = axis == TAxis::aX ? "the table has no motor in service" : "the table has no Y axis";
      return std::nullopt;
    }
    // Motor-counted positions are relative to the motor's home, so after ResetEncoder's SetHome
    // the next X reading starts from that point.
    return motor->Position(TMotorRefers::mrHome);
  }
  if (!EncoderLine->OK()) {
    failure_ = "the encoder's serial port is not open";
    return std::nullopt;
  }
  const std::optional<std::string> reply = AskInstrument();
  const std::string name = InstrumentName(Encoder);
  if (!reply) {
    failure_ = name + " did not answer";
    return std::nullopt;
  }
  const std::optional<double> reading =
      Encoder == TEncoderKind::ekHeidenhain ? ParseHeidenhainReply(*reply) : ParseInterferometerReply(*reply);
  // The checks follow AskInstrument's completion rules. A short interferometer reply, or a
  // Heidenhain reply without CR LF, never met its end condition; anything else was complete but
  // did not parse.
  if (!reading) {
    const std::string bytes = " (" + std::to_string(reply->size()) + " bytes)";
    if (Encoder == TEncoderKind::ekInterferometer && reply->size() < kInterferometerReplyBytes) {
      failure_ = name + "'s reply was cut short" + bytes;
    } else if (Encoder == TEncoderKind::ekHeidenhain && reply->find("\r\n") == std::string::npos) {
      failure_ = name + "'s reply had no line end" + bytes;
    } else {
      failure_ = name + "'s reply was not a reading";
    }
    return std::nullopt;
  }
  return static_cast<float>(*reading);
}

void TTrainTable::ResetEncoder() {
  // With motor counts only X gets a new home. For the external instruments nothing is sent; the
  // operator is only shown a text through Inform.
  switch (Encoder) {
    case TEncoderKind::ekMotor:
      if (XMotor) XMotor->SetHome();
      break;
    case TEncoderKind::ekInterferometer: Inform(kZeroInterferometerText); break;
    case TEncoderKind::ekHeidenhain: Inform(kZeroHeidenhainText); break;
  }
}

std::string TTrainTable::ErrorDescription() const {
  // Indexed directly by the enum's value, so TTrainTableError must keep its first six values in
  // exactly this order, the first meaning no error.
  static constexpr std::array<const char*, 6> kTexts = {
      "", "Can't open COM port", "Interferometer not found", "Heidenhain not found", "Motor not found", "Motor Collision"};
  return kTexts[static_cast<std::size_t>(Error)];
}

void TTrainTable::SetTargetSpin(bool on) {
  // Only a disk target spins, and asking for the state it already has does nothing.
  if (TargetKind != TTargetKind::tkDisk || on == TargetSpinOn) return;
  if (TargetSpinning == TTargetSpinning::tsManual) {
    TargetSpinOn = on;
    Inform(on ? kTargetOnText : kTargetOffText);
    return;
  }
  // The state is kept only once the drive's line really switched, so a
  // later request tries again instead of taking the target as spinning.
  if (!EncoderLine->SetDtr(on)) {
    failure_ = "the target's drive line did not switch";
    return;
  }
  TargetSpinOn = on;
  // The pause on the environment's clock gives the drive its spin-up or spin-down time before the
  // caller goes on.
  Environment().Clock.SleepMs(on ? SpinUpDelay : SpinDownDelay);
}

void TTrainTable::Inform(const std::string& text) {
  // Without an Inform callback the message is dropped.
  if (environment_.Inform) environment_.Inform(text);
}

}  // namespace scanner
