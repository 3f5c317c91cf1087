// A train table on the virtual station, from a shipped station
// configuration (station/configs/train-<name>.ini, its clock switched to
// stepped time): the stage's controller, the instrument on the encoder
// line (each on its own pseudo-terminal, or the emulated card library),
// and an operator who is told things, answers the PI two-axis question
// from a script and presses the instrument's zero button when asked to.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "scanner/motion/port_io.h"
#include "scanner/motion/scan_table.h"
#include "scanner/motion/train_tables.h"
#include "station/encoder_rig.h"
#include "station/motion_rig.h"
#include "station/station.h"
#include "station_motion_clock.h"

namespace scanner::testing_support {

// The instrument's view of the encoder line's DTR signal.
class InstrumentModem final : public ModemLines {
 public:
  explicit InstrumentModem(station::EncoderRig& rig) : rig_(rig) {}
  bool SetDtr(int handle, bool on) override;

 private:
  station::EncoderRig& rig_;
};

struct TrainRig {
  // Throws std::runtime_error when the config file is missing or wrong.
  explicit TrainRig(const std::string& name);
  ~TrainRig();
  TrainRig(const TrainRig&) = delete;
  TrainRig& operator=(const TrainRig&) = delete;

  // The table of the configuration's model, on the configuration's ports.
  std::unique_ptr<TTrainTable> Make(bool home = true);

  station::serial::EncoderInstrument& Instrument() { return *encoder->Instrument(); }
  // Runs f with the instrument to itself.
  template <typename F>
  auto WithInstrument(F f) {
    return encoder->Locked([&] { return f(Instrument()); });
  }
  double WorldXMm();
  // Returns once the line the host last wrote on has been answered.
  void Settle(bool afterWrite);
  std::int64_t NowMs() const { return station->Clock().NowUs() / 1000; }
  // Switches the emulated card's fault on (C842SimFault).
  static void SetCardFault(std::int32_t fault, bool on);

  std::string model;
  station::Station* station = nullptr;
  std::unique_ptr<station::MotionRig> motion;
  std::unique_ptr<station::EncoderRig> encoder;
  std::unique_ptr<StationMotionClock> clock;
  std::unique_ptr<PortIO> ports;
  std::unique_ptr<InstrumentModem> modem;
  std::unique_ptr<TableEnvironment> environment;
  std::uint16_t motorPort = 0;
  std::uint16_t encoderPort = 0;
  TEncoderKind encoderKind = TEncoderKind::ekMotor;

  std::vector<std::string> told;     // every information box, in order
  std::vector<std::string> asked;    // every confirmation, in order
  std::deque<bool> answers;          // for the confirmations; none left: No
  bool zeroWhenTold = true;          // the operator presses the zero button
};

}  // namespace scanner::testing_support
