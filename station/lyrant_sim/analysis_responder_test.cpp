// The stand-in's analysis of a run whose records come from the station:
// the records go back as measured, the line's two results are the layer's
// mean thickness and the surface's mean distance over the valid records,
// and a refused or short source becomes a failing status.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <vector>

#include "analysis_responder.h"

namespace lyrantsim {
namespace {

// A record of 20 bytes as the station's output gives it.
std::vector<uint8_t> Linked(float surfaceMm, float topMm, uint8_t bitSet) {
  std::vector<uint8_t> bytes(20, 0);
  std::memcpy(bytes.data() + 4, &surfaceMm, 4);
  bytes[14] = bitSet;
  std::memcpy(bytes.data() + 16, &topMm, 4);
  return bytes;
}

class FixedSource final : public RecordSource {
 public:
  FixedSource(bool arms, std::vector<uint8_t> records) : arms_(arms), records_(std::move(records)) {}
  bool Begin(int32_t) override { return arms_; }
  std::optional<int32_t> Available() override { return static_cast<int32_t>(records_.size() / 20); }
  std::optional<std::vector<uint8_t>> Take(int32_t n) override {
    if (static_cast<size_t>(n) * 20 > records_.size()) return std::nullopt;
    return std::vector<uint8_t>(records_.begin(), records_.begin() + n * 20);
  }

 private:
  bool arms_;
  std::vector<uint8_t> records_;
};

int32_t I32At(const std::vector<uint8_t>& data, size_t offset) {
  int32_t value = 0;
  std::memcpy(&value, data.data() + offset, 4);
  return value;
}

Message Request(uint8_t id, int32_t argument) {
  Message request{id, 2, std::vector<uint8_t>(4)};
  std::memcpy(request.data.data(), &argument, 4);
  return request;
}

TEST(AnalysisResponder, AnalysesTheStationsRecords) {
  std::vector<uint8_t> records;
  for (const auto& r : {Linked(2.5F, 2.47F, 0), Linked(2.7F, 2.67F, 0), Linked(0.0F, 0.0F, 1)}) {
    records.insert(records.end(), r.begin(), r.end());
  }
  AnalysisResponder responder(Settings{}, std::make_unique<FixedSource>(true, records));
  EXPECT_EQ(I32At(responder.Respond(Request(4, 3)).replies.back().message.data, 0), 0);
  EXPECT_EQ(I32At(responder.Respond(Request(5, 0)).replies.back().message.data, 0), 3);
  const Message reply = responder.Respond(Request(6, 3)).replies.back().message;
  ASSERT_EQ(reply.data.size(), 4U + 3 * 16 + 8);
  EXPECT_EQ(I32At(reply.data, 0), 0);
  EXPECT_EQ(std::vector<uint8_t>(reply.data.begin() + 4, reply.data.begin() + 20),
            std::vector<uint8_t>(records.begin(), records.begin() + 16));
  // The record without light counts in neither result.
  EXPECT_NEAR(I32At(reply.data, 4 + 48), 30000, 2);
  EXPECT_NEAR(I32At(reply.data, 4 + 48 + 4), 2600000, 2);
}

TEST(AnalysisResponder, ARefusedRunOrMissingRecordsFail) {
  struct Case {
    const char* name;
    bool arms;
    uint8_t id;
    int32_t argument;
    int32_t status;
  };
  const Case cases[] = {{"run refused", false, 4, 10, 1},
                        {"more records than measured", true, 6, 2, 14},
                        {"a negative count", true, 6, -1, 14}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AnalysisResponder responder(Settings{}, std::make_unique<FixedSource>(c.arms, Linked(2.5F, 0.0F, 0)));
    EXPECT_EQ(I32At(responder.Respond(Request(c.id, c.argument)).replies.back().message.data, 0), c.status);
  }
}

}  // namespace
}  // namespace lyrantsim
