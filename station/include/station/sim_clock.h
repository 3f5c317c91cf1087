// The station clock: the one time base of every emulated device.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <vector>

namespace station {

enum class ClockMode {
  Real,     // follows the machine's monotonic clock, optionally scaled
  Stepped,  // moves only when devices are accessed or somebody sleeps on it
};

// What one register access costs on the stepped clock: a polling host thus
// sees time pass at the pace of its own port accesses.
inline constexpr int64_t kPortAccessUs = 1;

// The most station time a real clock lets pass in one step nobody saw:
// half the shortest time-out a host keeps (the 40 ms a serial read waits
// for a reply's next byte; a stream's is 500 ms) and a fiftieth of what
// the probe's FIFO holds at the scan rates.
inline constexpr int64_t kMaxUnseenStepUs = 20000;
// ... but never less than this much real time, so that a clock sped up a
// thousand times still runs between two looks of a busy host.
inline constexpr int64_t kMinUnseenStepRealUs = 1000;

// The machine's time as the real clock sees it; tests replace it to play
// a host that is not scheduled.
class RealTime {
 public:
  virtual ~RealTime() = default;
  virtual int64_t NowUs() = 0;
  virtual void SleepUs(int64_t us) = 0;
};

// The machine's monotonic clock and sleep.
RealTime& MachineTime();

// Monotonic station time in microseconds, starting at 0 when the clock is
// made. Safe to read and advance from several threads.
//
// A real clock follows the machine's time, scaled, but only while the
// programs it serves are running: the host polls it and every emulated
// device thread reports that it is alive (Watch). A loaded machine
// deschedules any of them for tens or hundreds of milliseconds; a station
// clock that ran on meanwhile (ten times as fast, at that) would expire the
// host's time-outs and overfill the probe's FIFO for a delay that a real
// station never has. So a step between two looks at the clock counts at
// most kMaxUnseenStepUs, and time stands still while a watched thread has
// not run for that long. On an idle machine the looks come every few
// microseconds and the clock keeps its speed.
class SimClock {
 public:
  // speed scales real time (2.0: a station second passes in half a real
  // second); it must be finite and above 0, else std::invalid_argument.
  // Stepped clocks ignore it. real: the machine's time unless given; it
  // must outlive the clock.
  explicit SimClock(ClockMode mode, double speed = 1.0, RealTime* real = nullptr);

  ClockMode Mode() const { return mode_; }
  double Speed() const { return speed_; }

  int64_t NowUs();
  // Real: returns once us of station time have passed. Stepped: advances
  // the clock by us and returns at once. Zero or negative durations do
  // nothing.
  void SleepUs(int64_t us);
  // Stepped: advances kPortAccessUs. Real: nothing.
  void OnPortAccess();
  // Stepped: advances us (tests use it to let device time pass). Real:
  // nothing, since real time cannot be pushed.
  void AdvanceUs(int64_t us);

  // A thread of an emulated device that the station's time waits for.
  // Seen() after every round of its work (at least every few
  // milliseconds); Away() before it waits on purpose (a reply delayed by
  // a fault), so that the wait passes as station time.
  class Watch {
   public:
    explicit Watch(SimClock& clock);
    ~Watch();
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;
    void Seen();
    void Away();

   private:
    SimClock& clock_;
    int id_;
  };

 private:
  struct Watched {
    int id = 0;
    int64_t seenRealUs = 0;
    bool away = false;
  };
  int64_t RealNowUs();
  int64_t UnseenStepRealUs() const;

  ClockMode mode_;
  double speed_;
  RealTime& real_;
  int64_t startRealUs_;
  std::atomic<int64_t> steppedUs_{0};

  std::mutex mutex_;  // guards what follows
  double stationUs_ = 0;
  int64_t lastRealUs_ = 0;
  std::vector<Watched> watched_;
  int nextWatchId_ = 0;
};

}  // namespace station
