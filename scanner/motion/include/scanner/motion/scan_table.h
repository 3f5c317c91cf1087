// A scan table: the two-axis stage under the probe. It owns its X and Y
// motors, chooses their drivers and fixed parameters, opens the transport
// they share (serial line, port space, PI card library, ACS library link),
// homes them and moves both together.
//
// Lifecycle: construct (from the settings, scan_table_factory.h) -> Init
// once -> CommonMove and the family's own operations -> destroy (which
// DeInits). Init may be called again after DeInit. Main thread only; the
// waits block, each bounded by a time-out on the environment's clock.
//
// Failures are data: Init returns false and FailureText() says why, a
// waited move that did not end at its target leaves a text there too;
// nothing here shows a message box except through the environment's
// AskAbort (the PI card's limit-switch question).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "scanner/motion/acspl_motor.h"
#include "scanner/motion/library_loader.h"
#include "scanner/motion/motion_context.h"
#include "scanner/motion/motor.h"
#include "scanner/motion/pi_table_homing.h"
#include "scanner/motion/port_io.h"
#include "scanner/motion/terminal.h"

namespace scanner {

// What a table takes from the program around it. Everything named here
// must outlive the table.
struct TableEnvironment {
  explicit TableEnvironment(MotionClock& clock) : Clock(clock) {}

  MotionClock& Clock;
  // Which device each COM number of the settings opens.
  SerialPortMap SerialPorts;
  // The port space of the Omega and MM2000 tables; null: no port access
  // (those tables then find no controller).
  PortIO* Ports = nullptr;
  // Loads the vendor libraries (PI card, ACS link).
  std::function<std::unique_ptr<LibraryLoader>()> MakeLoader = MakeDynamicLoader;
  // The ini file and dialog of the ACSPL axes.
  AcsplSettingsPlace AcsplSettings;
  // Where "PI500.cfg" is looked for; empty: the process's working directory.
  std::filesystem::path WorkingDirectory;
  // The error box with OK and Abort; true when the operator chose Abort.
  // Empty: nobody to ask, which counts as Abort.
  std::function<bool(const std::string& text)> AskAbort;
  // An information box with OK; returns when it was closed. Empty: nobody
  // to tell (a batch run).
  std::function<void(const std::string& text)> Inform;
  // A confirmation box with Yes and No; true for Yes. Empty: nobody to
  // ask, which counts as No.
  std::function<bool(const std::string& text)> Confirm;
  // Where the DTR signal of a line opened here goes; null: the kernel's
  // modem-line calls on the tty.
  ModemLines* Modem = nullptr;
  // How long a controller may leave a query unanswered.
  std::int32_t ReplyTimeoutMs = 3000;
};

class TScanTable {
 public:
  virtual ~TScanTable() = default;
  TScanTable(const TScanTable&) = delete;
  TScanTable& operator=(const TScanTable&) = delete;

  // Opens the transport at port (a COM number, an I/O base address or the
  // ACS link's port, by kind) and brings both axes into service; returns
  // and stores Initialized. On failure the transport is closed again.
  virtual bool Init(std::uint16_t port, bool home) = 0;
  // Stops the axes in service and closes the transport. Idempotent.
  virtual void DeInit() = 0;
  // Moves both axes to the absolute positions x and y (mm). With wait,
  // returns when both stopped (Delay X, Delay Y, Wait X, Wait Y) and checks
  // that they stand at the targets; a miss is kept in FailureText().
  virtual void CommonMove(float x, float y, bool wait);

  // The settings' family number: 1 to 3 for the 1000 to 3000, 4 microscope.
  virtual int Type() const = 0;
  // The settings' kind within the family (0 for the 1000).
  virtual int KindNumber() const = 0;

  // What went wrong since the last ClearFailure: the table's own failure,
  // else the first fault of the X motor, else of the Y motor; empty when
  // nothing did.
  std::string FailureText() const;
  void ClearFailure();

  MotionContext& Context() { return context_; }

  bool Initialized = false;
  std::unique_ptr<TMotor> XMotor;
  std::unique_ptr<TMotor> YMotor;

 protected:
  explicit TScanTable(TableEnvironment& environment);

  TableEnvironment& Environment() { return environment_; }
  // The PI card's homing at I/O base `port`, with the gains of "PI500.cfg"
  // in the environment's working directory (else the process's) and the
  // environment's Abort question.
  PiHomingOptions PiCardHoming(std::uint16_t port);
  // Keeps the first failure until ClearFailure, as the motors do.
  void Fail(std::string text);
  // Delay X, Delay Y, Wait X, Wait Y; then the arrival check of both.
  void WaitForBoth(float x, float y);
  // Opens the serial line on COM port at 9600 8N1 into Context().Term;
  // false (and a failure text) when it did not open.
  bool OpenLine(std::uint16_t port);
  void CloseLine();

 private:
  void CheckArrival(TMotor& motor, const char* name, float target);

  TableEnvironment& environment_;
  MotionContext context_;
  std::unique_ptr<TTerminal> line_;
  std::string failure_;
};

// A table without drives: two simulated axes.
class TScanTable1000 final : public TScanTable {
 public:
  explicit TScanTable1000(TableEnvironment& environment);
  ~TScanTable1000() override { TScanTable1000::DeInit(); }
  bool Init(std::uint16_t port, bool home) override;
  void DeInit() override {}
  int Type() const override { return 1; }
  int KindNumber() const override { return 0; }
};

}  // namespace scanner
