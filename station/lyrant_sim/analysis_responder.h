// The answering side of the double-peak analysis program's message block,
// with faults a test can switch on.  Written from the block's layout alone
// (size u16 at 0, id at 2, sequence i32 at 3, data from 7, little-endian),
// not from the library's code, so the two check each other.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lyrantsim {

enum class Fault {
  Silent,   // never answers
  BadSize,  // answers with a data size the request's reply may not have
  BadData,  // answers with a failing status
  Die,      // writes half a reply, then dies without a word
  Stale,    // first answers with the previous sequence number, then rightly
};

struct Settings {
  // Faults by request id; id 0 stands for every request.
  std::map<uint8_t, Fault> faults;
  int32_t analysisStatus = 6;     // status of a failing records reply
  int32_t frequencyRequests = 1;  // probe frequencies asked before the maximum
  int32_t frequencyStepHz = 1000;  // they are 1, 2, 3... times this
  int32_t available = 64;         // records held before any run
  std::string logPath;            // one line per request, when set
};

// Parses "KIND[:ID],KIND[:ID]..." with KIND one of silent, bad-size,
// bad-data, die, stale; nothing on a word it does not know.
std::optional<std::map<uint8_t, Fault>> ParseFaults(std::string_view text);

struct Message {
  uint8_t id = 0;
  int32_t sequence = 0;
  std::vector<uint8_t> data;
};

// One reply to put in the block; `signal` false for a reply left unsignalled.
struct Outgoing {
  Message message;
  bool signal = true;
  uint32_t pauseAfterMs = 0;
};

// What to do with one request.
struct Answer {
  std::vector<Outgoing> replies;
  bool die = false;  // after writing the replies (the last one half)
  bool end = false;  // the library said goodbye
  std::string log;   // one line describing the request
};

// Where the records of a run come from: the probe's measurements when the
// program runs beside a virtual station, else none and the responder makes
// up a layer of its own.
class RecordSource {
 public:
  virtual ~RecordSource() = default;
  // Arms a run of count records; false when refused.
  virtual bool Begin(int32_t count) = 0;
  virtual std::optional<int32_t> Available() = 0;
  // The next n records, 20 bytes each: the 16-byte record (its distance
  // the deeper peak, the surface under any layer), then the nearer peak's
  // distance as float32, 0 where there is none. Nothing when fewer are there.
  virtual std::optional<std::vector<uint8_t>> Take(int32_t n) = 0;
};

class AnalysisResponder {
 public:
  explicit AnalysisResponder(Settings settings, std::unique_ptr<RecordSource> source = nullptr)
      : settings_(std::move(settings)), source_(std::move(source)) {}

  Answer Respond(const Message& request);

 private:
  std::optional<Fault> FaultFor(uint8_t id) const;
  std::vector<uint8_t> RecordsReply(uint32_t wanted);
  // The records of a run from the source and the two results of the
  // analysis: the layer's mean thickness and the surface's mean distance, nm.
  std::vector<uint8_t> AnalysedReply(int32_t wanted);

  Settings settings_;
  std::unique_ptr<RecordSource> source_;
  float rangeMinMm_ = 0.0F;
  float rangeMaxMm_ = 1.0F;
  int32_t available_ = 0;
  bool availableSet_ = false;
  uint32_t recordsServed_ = 0;
};

// Block layout helpers.
constexpr size_t kBlockBytes = 200000;
constexpr size_t kHeaderBytes = 7;
Message ReadMessage(const uint8_t* block);
// Writes `message`; with `half`, only the first half of it (a writer cut off).
void WriteMessage(uint8_t* block, const Message& message, bool half = false);

}  // namespace lyrantsim
