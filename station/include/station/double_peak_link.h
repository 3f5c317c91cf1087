// The controller's double-peak output. A controller with double-peak
// firmware hands its exposures to the analysis program on the same
// computer instead of to the interface board: the program arms a run of so
// many records, asks how many are there and takes them, each with the
// nearer peak of a transparent layer when the world has one.
//
// The run measures at the probe's set frequency and, like a time-triggered
// run, counts its periods from the instant the X axis starts its next move,
// so its records lie along the line the stage travels.
//
// The program reaches it through an abstract Unix socket named
// "kestra-station-double-peak.<pid>" (pid: the process the station lives
// in), one text line a request:
//
//   RUN <count>      -> "OK"                    arms a run of 1..12499 records
//   COUNT            -> "<n>"                   records measured so far
//   RECORDS <n>      -> "<n>" and n x 20 bytes  the next n of them: the
//                       16-byte record, then the layer top's distance
//                       (float32 mm, 0 where there is none)
//
// and "ERROR <why>" for anything it cannot do.  Nothing of it is left in
// the file system: the socket goes with the process.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "station/world.h"

namespace station {

inline constexpr std::size_t kLinkedRecordBytes = 20;
inline constexpr int32_t kDoublePeakRunLimit = 12500;  // a run holds fewer records than this

// The socket's name without the leading zero byte.
std::string DoublePeakLinkName(int64_t pid);

// The run itself, without the socket: what each request does to the world.
class DoublePeakRun {
 public:
  explicit DoublePeakRun(World& world) : world_(world) {}
  // Arms a run of count records, one every 1/frequencyHz seconds.
  void Start(int32_t count, int32_t frequencyHz);
  // Records measured by now: none before the X axis starts its move.
  int32_t Available() const;
  // The next n records, 20 bytes each; nothing when fewer are there.
  std::optional<std::vector<uint8_t>> Take(int32_t n);

 private:
  World& world_;
  int32_t count_ = 0;
  int64_t periodUs_ = 1000;
  int64_t armedUs_ = 0;
  int32_t taken_ = 0;
};

class DoublePeakLink {
 public:
  // Runs f with the world to itself (the station's lock).
  using Locker = std::function<void(const std::function<void()>&)>;

  // Serves on a thread of its own until destroyed; frequencyHz reads the
  // probe's set frequency. Serving() false when the name is taken (another
  // station of the same process serves it).
  DoublePeakLink(World& world, std::function<int32_t()> frequencyHz, Locker locked);
  ~DoublePeakLink();
  DoublePeakLink(const DoublePeakLink&) = delete;
  DoublePeakLink& operator=(const DoublePeakLink&) = delete;

  bool Serving() const { return listenFd_ >= 0; }

  // One request line (without its newline): the reply's line, and the
  // records it carries after it.
  std::string Handle(std::string_view request, std::vector<uint8_t>& records);

 private:
  void Serve();

  DoublePeakRun run_;
  std::function<int32_t()> frequencyHz_;
  Locker locked_;
  int listenFd_ = -1;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace station
