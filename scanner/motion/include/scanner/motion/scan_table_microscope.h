// The microscope table: two axes on the Omega stepper controller or the
// MM2000 controller (both on the port space), or the Nanomotion stage on
// an ACS controller reached through the ACS communication library.
#pragma once

#include <memory>

#include "scanner/motion/acs_library.h"
#include "scanner/motion/port_ex.h"
#include "scanner/motion/scan_table.h"

namespace scanner {

enum class TScanTableMicroscopeKind : std::uint8_t {
  stkOmega = 0, stkMM2000DC = 1, stkMM2000Step15M = 2, stkNanomotion = 3
};

class TScanTableMicroscope final : public TScanTable {
 public:
  // The Nanomotion kind loads the ACS library here: AcsLibraryError when
  // it cannot.
  TScanTableMicroscope(TableEnvironment& environment, TScanTableMicroscopeKind kind);
  ~TScanTableMicroscope() override;

  // port: the controller's I/O base address, or the ACS link's port.
  // With home, every axis in service is waited for at its home; the
  // Nanomotion homing is given kHomingLimitMs to report it is done.
  bool Init(std::uint16_t port, bool home) override;
  void DeInit() override;
  // The Omega's positions are bookkept, not read: a run cut short at a
  // switch is caught from the controller's limit flag instead.
  void CommonMove(float x, float y, bool wait) override;
  int Type() const override { return 4; }
  int KindNumber() const override { return static_cast<int>(Kind); }

  // Nanomotion with an open link only: arms the stage's position-event
  // trigger on X between start and end (mm); the pulse interval's sign
  // follows the direction of the line.
  void PegControl(float start, float end);

  static constexpr std::int32_t kHomingLimitMs = 120000;

  TScanTableMicroscopeKind Kind;

 private:
  std::unique_ptr<TAcsLibrary> library_;
  std::array<std::unique_ptr<TPortEx>, 2> ports_;
};

}  // namespace scanner
