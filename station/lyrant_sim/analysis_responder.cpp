/*
 * Answers requests arriving through the double-peak analysis message block. ReadMessage takes a
 * request out of the block, Respond builds the replies, and WriteMessage puts each reply back.
 * Bytes are little-endian. Respond answers request ids 1 to 6 with reply ids 17 to 22, and answers
 * request 3 also with frequency replies of id 24. It then bends the replies by the fault set for
 * that id, or for id 0. Between calls the responder keeps the lens range from request 2, the
 * record count, and how many made-up records it has served; records come from the RecordSource
 * when one is given.
 */
#include "analysis_responder.h"

#include <cmath>
#include <cstring>
#include <sstream>

namespace lyrantsim {
namespace {

// A lens as request 2 carries it is 256 bytes, and the two float32 ends of its range sit at these
// offsets.
constexpr size_t kLensBytes = 256;
constexpr size_t kLensRangeMinOffset = 8;
constexpr size_t kLensRangeMaxOffset = 12;
// The analysis status for "asked for more records than there are".
constexpr int32_t kStatusInconsistent = 14;
// Lets the library take in one frequency before the next reply overwrites it.
constexpr uint32_t kBetweenRepliesMs = 20;
// A layer 25 µm thick over the reference plane.
constexpr double kLayerThicknessMm = 0.025;
// A record as the probe delivers it, and as the station's output follows
// it with the nearer peak's distance.
constexpr size_t kRecordBytes = 16;
// Offsets inside a record: the float32 distance at 4, and at 14 a byte that keeps a record out of
// the analysis when it is not 0; a linked record adds the nearer peak's float32 after the 16
// bytes.
constexpr size_t kRecordDistance = 4;
constexpr size_t kRecordBitSet = 14;
constexpr size_t kLinkedRecordBytes = 20;

uint32_t U32At(const uint8_t* bytes) {
  return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8U | uint32_t{bytes[2]} << 16U | uint32_t{bytes[3]} << 24U;
}

void PutU16(std::vector<uint8_t>& out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value & 0xFFU));
  out.push_back(static_cast<uint8_t>(value >> 8U));
}

void PutU32(std::vector<uint8_t>& out, uint32_t value) {
  for (unsigned shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>((value >> shift) & 0xFFU));
}

void PutI32(std::vector<uint8_t>& out, int32_t value) { PutU32(out, static_cast<uint32_t>(value)); }

float FloatAt(const uint8_t* bytes) {
  const uint32_t bits = U32At(bytes);
  float value = 0.0F;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

void PutFloat(std::vector<uint8_t>& out, float value) {
  uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  PutU32(out, bits);
}

std::vector<uint8_t> Status(int32_t status) {
  std::vector<uint8_t> data;
  PutI32(data, status);
  return data;
}

// Adds in unsigned arithmetic so that the sequence wraps without signed overflow:
// Following(2147483647, 1) is -2147483648.
int32_t Following(int32_t sequence, int32_t step) {
  return static_cast<int32_t>(static_cast<uint32_t>(sequence) + static_cast<uint32_t>(step));
}

}  // namespace

// Items are split at commas and empty ones are skipped. An item without ":ID" is stored under id
// 0, which FaultFor reads as every request, and a later item for the same id replaces an earlier
// one: "die:3,silent" gives {0: Silent, 3: Die}.
std::optional<std::map<uint8_t, Fault>> ParseFaults(std::string_view text) {
  static const std::map<std::string_view, Fault> kKinds = {{"silent", Fault::Silent},
                                                          {"bad-size", Fault::BadSize},
                                                          {"bad-data", Fault::BadData},
                                                          {"die", Fault::Die},
                                                          {"stale", Fault::Stale}};
  std::map<uint8_t, Fault> faults;
  while (!text.empty()) {
    const size_t comma = text.find(',');
    const std::string_view item = text.substr(0, comma);
    text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
    if (item.empty()) continue;
    const size_t colon = item.find(':');
    const auto kind = kKinds.find(item.substr(0, colon));
    if (kind == kKinds.end()) return std::nullopt;
    unsigned id = 0;
    if (colon != std::string_view::npos) {
      const std::string_view number = item.substr(colon + 1);
      if (number.empty() || number.size() > 3) return std::nullopt;
      for (const char c : number) {
        if (c < '0' || c > '9') return std::nullopt;
        id = id * 10 + static_cast<unsigned>(c - '0');
      }
      // Id 0 is refused here because it is the key of the form without an id.
      if (id == 0 || id > 255) return std::nullopt;
    }
    faults[static_cast<uint8_t>(id)] = kind->second;
  }
  return faults;
}

// Trusts the size field: the data is that many bytes copied from offset 7.
Message ReadMessage(const uint8_t* block) {
  Message message;
  const size_t size = size_t{block[0]} | size_t{block[1]} << 8U;
  message.id = block[2];
  message.sequence = static_cast<int32_t>(U32At(block + 3));
  message.data.assign(block + kHeaderBytes, block + kHeaderBytes + size);
  return message;
}

void WriteMessage(uint8_t* block, const Message& message, bool half) {
  std::vector<uint8_t> bytes;
  PutU16(bytes, static_cast<uint16_t>(message.data.size()));
  bytes.push_back(message.id);
  PutI32(bytes, message.sequence);
  bytes.insert(bytes.end(), message.data.begin(), message.data.end());
  // With half, the copy rounds down: 7 header bytes plus 4 data bytes write 5 bytes, which ends
  // inside the header.
  std::memcpy(block, bytes.data(), half ? bytes.size() / 2 : bytes.size());
}

// A fault for the exact id wins over the one stored under id 0.
std::optional<Fault> AnalysisResponder::FaultFor(uint8_t id) const {
  auto found = settings_.faults.find(id);
  if (found == settings_.faults.end()) found = settings_.faults.find(0);
  if (found == settings_.faults.end()) return std::nullopt;
  return found->second;
}

// Builds status 0, then wanted made-up 16-byte records, then the layer's thickness and the
// reference plane in nm. Indices continue across calls through recordsServed_. With a range of 0
// to 1 mm, the middle is 0.5, each distance is 0.475 + 0.005 sin(index × 0.1), and the closing
// values are 25000 and 500000.
std::vector<uint8_t> AnalysisResponder::RecordsReply(uint32_t wanted) {
  std::vector<uint8_t> data = Status(0);
  const double midMm = (static_cast<double>(rangeMinMm_) + static_cast<double>(rangeMaxMm_)) / 2.0;
  for (uint32_t i = 0; i < wanted; ++i) {
    const uint32_t index = recordsServed_ + i;
    // The layer's roof, gently waved; distances shrink as the surface rises.
    const double roofMm = midMm - kLayerThicknessMm + 0.005 * std::sin(index * 0.1);
    PutU16(data, static_cast<uint16_t>(index & 0xFFFFU));
    PutU16(data, 0);
    PutFloat(data, static_cast<float>(roofMm));
    PutU16(data, 700);    // SNR
    PutU16(data, 0);      // saturated pixels
    PutU16(data, 18000);  // total signal
    // Sits at offset 14; 0 keeps the record in the analysis.
    data.push_back(0);    // valid
    data.push_back(static_cast<uint8_t>(index & 0xFFU));
  }
  recordsServed_ += wanted;
  PutI32(data, static_cast<int32_t>(std::lround(kLayerThicknessMm * 1e6)));  // layer, nm
  PutI32(data, static_cast<int32_t>(std::lround(midMm * 1e6)));              // reference plane, nm
  return data;
}

// A refused Take gives status 14 alone. Only records whose byte 14 is 0 count toward the means,
// and only those with a nearer peak count toward the thickness: a surface at 0.5 with a top at
// 0.475 adds 0.025 mm, 25000 nm. With no counted record, a mean is 0.
std::vector<uint8_t> AnalysisResponder::AnalysedReply(int32_t wanted) {
  const std::optional<std::vector<uint8_t>> linked = source_->Take(wanted);
  if (!linked) return Status(kStatusInconsistent);
  std::vector<uint8_t> data = Status(0);
  double surfaceSumMm = 0.0;
  double thicknessSumMm = 0.0;
  int32_t surfaces = 0;
  int32_t layers = 0;
  for (int32_t i = 0; i < wanted; ++i) {
    const uint8_t* record = linked->data() + static_cast<size_t>(i) * kLinkedRecordBytes;
    data.insert(data.end(), record, record + kRecordBytes);
    if (record[kRecordBitSet] != 0) continue;
    const double surfaceMm = FloatAt(record + kRecordDistance);
    const double topMm = FloatAt(record + kRecordBytes);
    surfaceSumMm += surfaceMm;
    ++surfaces;
    if (topMm != 0.0) {
      thicknessSumMm += surfaceMm - topMm;
      ++layers;
    }
  }
  PutI32(data, layers == 0 ? 0 : static_cast<int32_t>(std::lround(thicknessSumMm / layers * 1e6)));
  PutI32(data, surfaces == 0 ? 0 : static_cast<int32_t>(std::lround(surfaceSumMm / surfaces * 1e6)));
  return data;
}

Answer AnalysisResponder::Respond(const Message& request) {
  // The first request seeds the count from the settings; request 4 replaces it later.
  if (!availableSet_) {
    available_ = settings_.available;
    availableSet_ = true;
  }
  Answer answer;
  std::ostringstream log;
  log << "request " << unsigned{request.id} << " sequence " << request.sequence << " size " << request.data.size();
  const int32_t replySequence = Following(request.sequence, 1);
  const auto fault = FaultFor(request.id);
  const bool hasInt = request.data.size() >= 4;
  // The first four data bytes as int32, or 0 when the data is shorter.
  const int32_t argument = hasInt ? static_cast<int32_t>(U32At(request.data.data())) : 0;

  Message reply{0, replySequence, {}};
  switch (request.id) {
    case 1:
      reply.id = 17;
      break;
    case 2:
      if (request.data.size() == kLensBytes) {
        rangeMinMm_ = FloatAt(request.data.data() + kLensRangeMinOffset);
        rangeMaxMm_ = FloatAt(request.data.data() + kLensRangeMaxOffset);
        log << " range " << rangeMinMm_ << " " << rangeMaxMm_;
      }
      reply = {18, replySequence, Status(fault == Fault::BadData ? 1 : 0)};
      break;
    case 3: {
      log << " argument " << argument;
      // Each frequency reply is signalled and followed by a 20 ms pause, so that the library reads
      // one before the next overwrites the block. With a step of 1000 Hz and two requests, they
      // carry 1000 and 2000.
      const int32_t asked = settings_.frequencyRequests;
      for (int32_t k = 0; k < asked; ++k) {
        Outgoing frequency{{24, replySequence, Status(settings_.frequencyStepHz * (k + 1))}, true, kBetweenRepliesMs};
        if (k == 0 && fault == Fault::BadSize) frequency.message.data.resize(2);
        answer.replies.push_back(std::move(frequency));
      }
      // The argument is clamped to 1..50: an argument of 0 gives 50000, 10 gives 5000, and 99
      // gives 1000.
      const int32_t maximumHz = 50000 / (argument < 1 ? 1 : argument > 50 ? 50 : argument);
      reply = {19, replySequence, Status(fault == Fault::BadData ? 1 : 0)};
      PutI32(reply.data, maximumHz);
      // With no frequency reply to cut short, BadSize cuts reply 19 to its status plus half the
      // maximum.
      if (fault == Fault::BadSize && asked == 0) reply.data.resize(6);
      break;
    }
    case 4: {
      log << " count " << argument;
      available_ = argument;
      // Without a source, arming always succeeds; a source that refuses gives status 1.
      const bool armed = source_ == nullptr || source_->Begin(argument);
      reply = {20, replySequence, Status(fault == Fault::BadData || !armed ? 1 : 0)};
      break;
    }
    case 5:
      reply = {21, replySequence, Status(source_ ? source_->Available().value_or(0) : available_)};
      break;
    case 6: {
      log << " wanted " << argument;
      // Order of checks: BadData first, then the source for any count of 0 or more, then the
      // made-up records, where a count below 0 or above available_ gives status 14.
      const auto wanted = static_cast<uint32_t>(argument);
      if (fault == Fault::BadData) {
        reply = {22, replySequence, Status(settings_.analysisStatus)};
      } else if (source_ && argument >= 0) {
        reply = {22, replySequence, AnalysedReply(argument)};
      } else if (argument < 0 || argument > available_) {
        reply = {22, replySequence, Status(kStatusInconsistent)};
      } else {
        reply = {22, replySequence, RecordsReply(wanted)};
        available_ -= argument;
        // BadSize drops the last record's 16 bytes, or leaves 2 bytes when the reply is shorter
        // than 20.
        if (fault == Fault::BadSize) reply.data.resize(reply.data.size() >= 16 + 4 ? reply.data.size() - 16 : 2);
      }
      break;
    }
    // Request 7 is only logged: reply.id stays 0, so nothing is sent back.
    case 7:
      if (request.data.size() == 8) {
        log << " start " << FloatAt(request.data.data()) << " step " << FloatAt(request.data.data() + 4);
      }
      break;
    case 15:
      answer.end = true;
      break;
    default:
      log << " unknown";
      break;
  }
  // Cuts these status replies to half their status.
  if (fault == Fault::BadSize && (reply.id == 18 || reply.id == 20 || reply.id == 21)) reply.data.resize(2);
  answer.log = log.str();
  // Silent also drops frequency replies already queued by request 3. With reply id 0, those queued
  // replies are still sent.
  if (reply.id == 0 || fault == Fault::Silent) {
    if (fault == Fault::Silent) answer.replies.clear();
    return answer;
  }
  // The stale copy carries the request's sequence minus one and status 9, and goes ahead of every
  // other reply.
  if (fault == Fault::Stale) {
    // Different data under the old number: taken for the answer, it shows.
    const Message stale{reply.id, Following(replySequence, -2), Status(9)};
    answer.replies.insert(answer.replies.begin(), Outgoing{stale, true, kBetweenRepliesMs});
  }
  // The last reply goes unsignalled, and per Answer only half of it is written.
  if (fault == Fault::Die) {
    answer.replies.push_back(Outgoing{reply, false, 0});
    answer.die = true;
    return answer;
  }
  answer.replies.push_back(Outgoing{reply, true, 0});
  return answer;
}

}  // namespace lyrantsim
