// The analysis program writes the shared block; the library reads its
// replies from it.  This target lets arbitrary bytes stand for the block
// after a reply (the first two input bytes are the number of records the
// library asked for, the rest the block's start) and checks that every
// decoder keeps within the reply's data, writes its out values only on
// success, and accepts records only at their exact size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "double_peak_messages.h"
#include "error_codes.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const auto wanted = static_cast<uint16_t>(data[0] | data[1] << 8U);
  // Only the bytes the fuzzer gave are the block: reading past them is the
  // fault this target looks for.
  const std::vector<uint8_t> block(data + 2, data + size);
  const auto header = fifo::ReadDoublePeakHeader(block);
  const auto reply = fifo::DoublePeakData(block);
  if (!header) {
    Require(!reply);
    return 0;
  }
  if (!reply) return 0;
  Require(reply->size() == header->size);

  using fifo::kErrorNone;
  const uint8_t status = fifo::DecodeStatusReply(*reply);
  Require(status == kErrorNone || status == fifo::kErrorDoublePeakReplySize ||
          status == fifo::kErrorDoublePeakReplyData);

  int32_t value = 0x5A5A5A5A;
  if (fifo::DecodeFrequencyRequest(*reply, value) != kErrorNone) Require(value == 0x5A5A5A5A);
  value = 0x5A5A5A5A;
  if (fifo::DecodeRecordsAvailableReply(*reply, value) != kErrorNone) Require(value == 0x5A5A5A5A);
  value = 0x5A5A5A5A;
  if (fifo::DecodeMaxFrequencyReply(*reply, value) != kErrorNone) Require(value == 0x5A5A5A5A);

  // One record at least, so that the buffer is never null.
  std::vector<FifoMeasurement> records(wanted > 0 ? wanted : 1U);
  std::memset(records.data(), 0xA5, records.size() * sizeof(FifoMeasurement));
  int32_t first = 0x5A5A5A5A;
  int32_t second = 0x5A5A5A5A;
  const uint8_t code = fifo::DecodeRecordsReply(*reply, wanted, records.data(), first, second);
  if (code == kErrorNone) {
    Require(reply->size() == size_t{wanted} * sizeof(FifoMeasurement) + fifo::kRecordsReplyExtraBytes);
    Require(wanted == 0 || std::memcmp(records.data(), reply->data() + 4, sizeof(FifoMeasurement)) == 0);
  } else {
    Require(code == fifo::kErrorDoublePeakReplySize || (code >= 28 && code <= fifo::kErrorUnknown));
    Require(first == 0x5A5A5A5A && second == 0x5A5A5A5A);
    Require(records[0].Tag == 0xA5);
  }
  return 0;
}
