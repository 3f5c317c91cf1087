// The file that keeps the probe's memory (lens table, active lens, head and
// instrument EEPROMs) from one run of the station to the next.
//
// Layout, version 1, all numbers little-endian:
//
//   offset      size   content
//   0           4      "KSPS"
//   4           2      format version, 1
//   6           2      lens count n, 1..32
//   8           2      active lens, 1..n
//   10          2      0
//   12          12     head EEPROM
//   24          256    instrument EEPROM, in the EEPROM's own order
//   280         256 n  lens records 1..n, in the order "LR" delivers them
//   280 + 256 n 4      Adler-32 (zlib) of all bytes before it
//
// The power settings are not kept: the station starts at the default power.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "station/probe_head.h"

namespace station {

inline constexpr uint16_t kProbeStateVersion = 1;
inline constexpr std::size_t kProbeStateHeaderBytes = 280;

enum class ProbeStateError {
  None,
  Truncated,           // shorter than its header says
  BadMagic,            // not a probe state file
  UnsupportedVersion,  // written by a newer station
  BadLensCount,        // 0 or more than 32 lenses
  BadActiveLens,       // active lens outside 1..n
  ChecksumMismatch,
  TrailingBytes,       // longer than its header says
};

struct ProbeStateDecode {
  ProbeStateError error = ProbeStateError::None;
  std::string message;  // for an error: what was wrong, with the byte offset
  ProbeHead head;       // meaningful only without error; default power
};

std::vector<uint8_t> EncodeProbeState(const ProbeHead& head);
// Never reads past the end of bytes.
ProbeStateDecode DecodeProbeState(std::span<const uint8_t> bytes);

// Where the state is kept when the config does not say:
// $XDG_STATE_HOME/kestra-station/probe-state.bin, else
// $HOME/.local/state/kestra-station/probe-state.bin; empty (memory only)
// when neither variable is set.
std::string DefaultProbeStatePath();

// Reads the state at path into head. A missing file leaves head as it is
// and is no problem (the first run); an unreadable or damaged one leaves it
// as well and gives a message for the operator. Empty: all went well.
std::string LoadProbeState(const std::string& path, ProbeHead& head);
// Writes the state so that the file is never half-written. A missing state
// folder is made, but only below a per-user state or home folder that is
// there (or, for a file elsewhere, only its own last level).
// Empty: written; otherwise why not.
std::string SaveProbeState(const std::string& path, const ProbeHead& head);

}  // namespace station
