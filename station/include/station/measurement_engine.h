// The controller's measuring side: single captures, buffered runs into its
// record store, and streams into the board's receive FIFO, triggered by
// time or by the X axis's encoder pulses.
//
// Nothing runs by itself: every look (CatchUp, which the controller makes
// on each board access) measures the records that fell due since the last
// one, at the station times they were due and with the stage where it was
// then. So a host that polls sees records arrive at the measuring rate of
// the station clock, and a stepped clock makes every run repeatable.
//
// Time-trigger: after "TT" the next run or stream in time mode waits until
// the X axis starts a move, and counts its periods from that instant; the
// scanner arms it and then starts the stage.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "station/byte_fifo.h"
#include "station/faults.h"
#include "station/probe_records.h"
#include "station/world.h"

namespace station {

enum class TriggerMode {
  Time,   // one record every period
  Pulse,  // one record every so many encoder pulses of the X axis
};

struct RunSetup {
  TriggerMode trigger = TriggerMode::Time;
  // Time mode: the period in microseconds, 0 for the set frequency; never
  // faster than the maximum frequency. Pulse mode: divided pulses per
  // record (at least 1), each divided pulse being d encoder pulses, d the
  // low 11 bits of the board's divider word (0 counts as 1).
  int64_t interval = 0;
  int32_t frequencyHz = 1000;  // for an interval of 0 in time mode
  // Pulse mode: pulses let pass before the first record's interval begins;
  // divided pulses when skipDivided, else encoder pulses. Time mode ignores it.
  int64_t skip = 0;
  bool skipDivided = false;
  int32_t inBits = 0;  // the in-bit set, which shapes the records
};

struct MeasurementCounters {
  int64_t recordsMeasured = 0;  // by runs and streams
  int64_t recordsStreamed = 0;  // reached the receive FIFO
  int64_t recordsLost = 0;      // streamed into a full FIFO
};

// A capture: what the detector saw and the record made of it.
struct CapturedMeasurement {
  ProbeSample sample;
  MeasurementRecord record{};
};

// The record a measurement makes: the encoders where the stage was at
// timeUs (or, with the rough distance estimate in inBits, that estimate),
// the sample's distance and signals, valid or out of range, and the tag.
MeasurementRecord MakeMeasurementRecord(const World& world, int64_t timeUs, const ProbeSample& sample, uint8_t tag,
                                        int32_t inBits);

class MeasurementEngine {
 public:
  // All references must outlive the engine (the board owns them all).
  MeasurementEngine(World& world, FaultPlan& faults, ByteFifo& toHost, std::function<uint16_t()> dividerWord);

  // One record now, with Tag 0.
  CapturedMeasurement MeasureNow(int32_t inBits);

  // Starts a buffered run of `count` records (0..kMaxRunRecords; the caller
  // checks) into an emptied store, or a stream into the receive FIFO. Either
  // replaces what ran before. Streamed records carry Tag = their number
  // since the start, from 0, modulo 256; a record that finds no room for its
  // 16 bytes in the FIFO is lost with its tag.
  void StartRun(int32_t count, const RunSetup& setup);
  void StartStream(const RunSetup& setup);
  // Arms the time-trigger for the next set-up in time mode (any set-up uses
  // the arming up).
  void ArmTimeTrigger() { armed_ = true; }
  // Catches up, stops, and gives the number of records the run collected or
  // the stream measured (lost ones included). Without anything running:
  // the number of the last run or stream, 0 before the first.
  int32_t Stop();
  // Stops without catching up (a reset of the board or of the host's session).
  void Halt();

  // Measures what fell due by now.
  void CatchUp();

  bool Running() const { return running_; }
  // Records collected by the current or last run, or measured by the
  // current or last stream.
  int32_t Progress() const;
  // The run's records, 16 bytes each, as the store holds them.
  std::vector<uint8_t> StoreBytes() const;
  // Measurement triggers of the current or last run or stream, modulo 256.
  uint8_t TriggerCount() const { return static_cast<uint8_t>(measured_ & 0xFF); }
  const MeasurementCounters& Counters() const { return counters_; }

 private:
  enum class Mode { None, Run, Stream };

  void Start(Mode mode, int32_t count, const RunSetup& setup);
  // Record number k (from 1) is due at this time; only for k not beyond
  // what CatchUp found due by nowUs.
  int64_t DueTimeOf(int64_t k, int64_t nowUs) const;
  int64_t DueBy(int64_t nowUs) const;
  bool StreamStalled();
  void Deliver(int64_t k, int64_t timeUs);

  World& world_;
  FaultPlan& faults_;
  ByteFifo& toHost_;
  std::function<uint16_t()> dividerWord_;

  Mode mode_ = Mode::None;  // of the current or last run or stream
  bool running_ = false;
  RunSetup setup_;
  int32_t count_ = 0;                // records a run collects
  int64_t periodUs_ = 0;             // time mode
  int64_t pulsesPerRecord_ = 1;      // pulse mode, encoder pulses
  int64_t skipPulses_ = 0;           // pulse mode, encoder pulses
  int64_t setUpUs_ = 0;
  std::optional<int64_t> startUs_;   // nothing while waiting for the time-trigger
  int64_t measured_ = 0;             // records due and measured (or lost) so far
  int64_t lastDueUs_ = 0;            // pulse mode: where the search for the next one starts
  bool armed_ = false;
  bool stallCounted_ = false;
  std::vector<MeasurementRecord> store_;
  MeasurementCounters counters_;
};

}  // namespace station
