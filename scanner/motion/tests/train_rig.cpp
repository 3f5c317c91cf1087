/*
 * Builds a complete train table test bench on the virtual station from the shipped configuration
 * named "train-<name>". The constructor switches the loaded configuration to stepped time and
 * drops its state file before it resets the Station singleton and the emulated card library. It
 * then wires the motion rig, the encoder rig, the clock, the port I/O, the modem and the
 * TableEnvironment together. The clock calls Settle after host I/O, and Settle waits on the
 * pseudo-terminal servers of both rigs. Make then picks the table class that matches the model.
 */
#include "train_rig.h"

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "station/c842_sim.h"
#include "station/stage_api.h"
#include "table_rig.h"

namespace scanner::testing_support {
namespace {

// Looks up a function in the emulated card library named by the environment variable. It returns
// null when that variable is unset, when dlopen fails or when the symbol is absent, so a caller's
// `if` skips the call. RTLD_LOCAL keeps the library's symbols out of the global namespace.
template <typename F>
F CardControl(const char* name) {
  const char* file = std::getenv(TQflWrapper::kLibraryVariable);
  if (file == nullptr) return nullptr;
  void* handle = ::dlopen(file, RTLD_NOW | RTLD_LOCAL);
  return handle != nullptr ? reinterpret_cast<F>(::dlsym(handle, name)) : nullptr;
}

// A TargetDrive encoder, no encoder and any value outside the named ones all leave the table
// reading positions from its motor (ekMotor).
TEncoderKind HostKind(station::EncoderKind kind) {
  switch (kind) {
    case station::EncoderKind::Interferometer: return TEncoderKind::ekInterferometer;
    case station::EncoderKind::Heidenhain: return TEncoderKind::ekHeidenhain;
    case station::EncoderKind::None:
    case station::EncoderKind::TargetDrive: break;
  }
  return TEncoderKind::ekMotor;
}

}  // namespace

// The handle argument is ignored. Without an instrument, false tells the table that the line did
// not switch. Otherwise DTR is set while the rig's lock is held.
bool InstrumentModem::SetDtr(int, bool on) {
  if (rig_.Instrument() == nullptr) return false;
  rig_.Locked([&] { rig_.Instrument()->SetDtr(on); });
  return true;
}

TrainRig::TrainRig(const std::string& name) : model(name) {
  station::ConfigResult loaded = station::LoadStationConfig(StationConfigFile("train-" + name).string());
  if (!loaded) throw std::runtime_error(loaded.error);
  // Under stepped time, tests can compare station-time delays exactly, such as the 1500 ms spin-up
  // wait.
  loaded.config.clockMode = station::ClockMode::Stepped;
  loaded.config.stateFile.clear();
  // The station is replaced in place, and the rig keeps only a raw pointer to the new instance.
  station = &station::Station::ResetInstance(loaded.config);
  // Puts the emulated card back to its initial state, so a fault left by an earlier rig does not
  // carry into this one. This only happens when the library can be loaded.
  if (auto reset = CardControl<void (*)()>("C842SimReset")) reset();
  motion = std::make_unique<station::MotionRig>(station->World(), loaded.config.motion);
  // The encoder reads the world X through WorldXMm, which uses motion. For that reason motion is
  // built first and, in the destructor, released last.
  encoder = std::make_unique<station::EncoderRig>(loaded.config.encoder, [this] { return WorldXMm(); });
  // Each host operation on the clock ends in Settle, so replies are ready before the host reads.
  clock = std::make_unique<StationMotionClock>(station->Clock(), [this](bool afterWrite) { Settle(afterWrite); });
  ports = MakePortIO(PortBackend::Virtual, {[this](std::uint16_t a) { return motion->Bus().In(a); },
                                            [this](std::uint16_t a, std::uint8_t v) { motion->Bus().Out(a, v); }});
  modem = std::make_unique<InstrumentModem>(*encoder);

  const station::MotionConfig& m = loaded.config.motion;
  // Serial controllers are addressed by their COM port number, and the others by their I/O port
  // base.
  const bool serial = m.controller == station::MotionController::Ims ||
                      m.controller == station::MotionController::Piezo ||
                      m.controller == station::MotionController::Faulhaber;
  motorPort = static_cast<std::uint16_t>(serial ? m.comPort : m.portBase);
  encoderPort = static_cast<std::uint16_t>(loaded.config.encoder.comPort);
  encoderKind = HostKind(loaded.config.encoder.kind);

  environment = std::make_unique<TableEnvironment>(*clock);
  // Fills slots COM1 to COM4, stored at index com-1. A motion device takes precedence over an
  // encoder device on the same COM number. A slot with neither device is cleared, so a table finds
  // nothing to open there.
  for (std::int32_t com = 1; com <= 4; ++com) {
    std::string device = motion->SerialDevice(com);
    if (device.empty()) device = encoder->SerialDevice(com);
    if (!device.empty()) environment->SerialPorts.devices[static_cast<std::size_t>(com - 1)] = device;
    else environment->SerialPorts.devices[static_cast<std::size_t>(com - 1)].clear();
  }
  environment->Ports = ports.get();
  environment->Modem = modem.get();
  environment->ReplyTimeoutMs = 1000;
  // Records every message. When zeroWhenTold is set, it also zeroes the instrument under its lock,
  // which plays the part of the operator pressing the zero button after a prompt.
  environment->Inform = [this](const std::string& text) {
    told.push_back(text);
    if (zeroWhenTold && encoder->Instrument() != nullptr) WithInstrument([](auto& instrument) { instrument.Zero(); });
  };
  // Consumes scripted answers front first. For example, with answers {true}, the first question
  // gets Yes and every later one gets No.
  environment->Confirm = [this](const std::string& text) {
    asked.push_back(text);
    if (answers.empty()) return false;
    const bool yes = answers.front();
    answers.pop_front();
    return yes;
  };
}

// Both stages are stopped before the rigs go. The encoder is released before motion because its
// position callback calls into motion.
TrainRig::~TrainRig() {
  StationStageStop(0);
  StationStageStop(1);
  encoder.reset();
  motion.reset();
}

// "pi-2axis" has its own class. Every other model must match an entry of kKinds exactly, and an
// unknown model throws.
std::unique_ptr<TTrainTable> TrainRig::Make(bool home) {
  if (model == "pi-2axis") {
    return std::make_unique<TTrainTablePI2Axis>(*environment, motorPort, encoderKind, encoderPort, home);
  }
  static const std::vector<std::pair<std::string, TTrainKind>> kKinds = {
      {"omega", TTrainKind::tkOmega}, {"pi", TTrainKind::tkPI},   {"aerotech", TTrainKind::tkAerotech},
      {"pzt", TTrainKind::tkPZT},     {"thk", TTrainKind::tkTHK}, {"ofd", TTrainKind::tkOFD},
      {"faulhaber", TTrainKind::tkFaulhaber}};
  for (const auto& [name, kind] : kKinds) {
    if (name == model) return MakeTrainTable(kind, *environment, motorPort, encoderKind, encoderPort, home);
  }
  throw std::runtime_error("no train table model " + model);
}

void TrainRig::Settle(bool afterWrite) {
  // The host wrote on one of two lines: wait for that one's server to take
  // the bytes in, not for the other's, which would get nothing.
  std::vector<station::serial::PtyServer*> servers;
  // Either rig may have no server (a card-driven stage, for example), so only servers that exist
  // are kept.
  for (station::serial::PtyServer* server : {motion->Server(), encoder->Server()}) {
    if (server != nullptr) servers.push_back(server);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
  const auto anyNew = [&] {
    return std::any_of(servers.begin(), servers.end(), [](auto* server) { return server->HasNewInput(); });
  };
  // This loop runs only after a write. It polls every 100 µs, for at most 200 ms of wall time,
  // until a server reports new input, and then carries on even if none came.
  while (afterWrite && !anyNew() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  // Waits for every collected server to go idle, whether or not the host wrote.
  for (station::serial::PtyServer* server : servers) server->WaitIdle(false);
}

double TrainRig::WorldXMm() {
  // Reads the world position under the motion rig's lock, so it never races the motion server
  // thread.
  return motion->Locked([this] { return station->World().X().PositionMm(); });
}

void TrainRig::SetCardFault(std::int32_t fault, bool on) {
  // Maps on and off to 1 and 0 for the library. Without the library, the call does nothing.
  if (auto set = CardControl<std::int32_t (*)(std::int32_t, std::int32_t)>("C842SimSetFault")) set(fault, on ? 1 : 0);
}

}  // namespace scanner::testing_support
