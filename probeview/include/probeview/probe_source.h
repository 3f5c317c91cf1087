// The probe as the live measurement view sees it: one measurement, the two
// truncated raw signals, the three settings sent live, and the reason of the
// last failure.  The scanner's window and the library's dialog each hand in
// their own source; tests hand in a scripted one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "fifo/fifo.h"

namespace probeview {

enum class RawSignal : std::uint8_t { A = 2, B = 3 };  // the library's raw-read kinds
enum class PowerChannel : std::uint8_t { Fine = 1, Coarse = 2 };

class ProbeSource {
 public:
  virtual ~ProbeSource() = default;

  // Blocks for at most the library's time-out.  False on failure; the record
  // is then unspecified and ErrorCode/ErrorText tell why.
  virtual bool ReadMeasurement(FifoMeasurement& record) = 0;
  // Fills the front of samples with the signal and sets count to the number
  // of samples delivered (never more than samples.size()).  False on failure.
  virtual bool ReadRaw(RawSignal signal, std::span<std::int16_t> samples, std::size_t& count) = 0;
  virtual bool SetPower(PowerChannel channel, std::uint16_t power) = 0;
  virtual bool SetFrequency(std::int32_t hertz) = 0;
  // The code and text of the last failure, as the library reports them.
  virtual int ErrorCode() = 0;
  virtual std::string ErrorText() = 0;
};

// The source over libfifo's exports (the caller has opened the library).
class FifoProbeSource final : public ProbeSource {
 public:
  bool ReadMeasurement(FifoMeasurement& record) override;
  bool ReadRaw(RawSignal signal, std::span<std::int16_t> samples, std::size_t& count) override;
  bool SetPower(PowerChannel channel, std::uint16_t power) override;
  bool SetFrequency(std::int32_t hertz) override;
  int ErrorCode() override;
  std::string ErrorText() override;
};

}  // namespace probeview
