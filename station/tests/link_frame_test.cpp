/*
 * Checks the station's frame helpers against values worked by hand: sealing a body, header bits
 * and parity, the bytes a body takes on the wire, and how the checksum reacts to damage.
 */
#include "station/link_frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace station {
namespace {

TEST(LinkFrame, SealsTheIdentifyCommandAsTheHostExpects) {
  // Adler-32 of 00 46 4E by hand: a = 1 + 0 + 0x46 + 0x4E = 0x95,
  // b = 1 + 0x47 + 0x95 = 0xDD.
  std::vector<uint8_t> body = MakeBody("FN", {});
  SealBody(body, 0);
  // The sum is b << 16 | a = 0x00DD0095, stored least significant byte first after the sequence
  // and code bytes.
  EXPECT_EQ(body, (std::vector<uint8_t>{0x00, 0x46, 0x4E, 0x95, 0x00, 0xDD, 0x00}));
  EXPECT_TRUE(ChecksumMatches(body));
}

TEST(LinkFrame, HeadersCarryOddParity) {
  struct Case {
    const char* name;
    FrameType type;
    bool hasBody;
    uint8_t toggle;
    uint8_t header;
  };
  // Bit 0x80 is added when the other bits are even: 0x40 | 0x20 becomes 0xE0, 0x18 becomes 0x98,
  // 0x40 | 0x10 becomes 0xD0.
  const Case cases[] = {
      {"command toggle 0", FrameType::CommandOrData, true, 0, 0x40},
      {"command toggle 1", FrameType::CommandOrData, true, 1, 0xE0},
      {"acknowledge", FrameType::Acknowledge, false, 0, 0x08},
      {"repeat request toggle 1", FrameType::RepeatOrError, false, 1, 0xB0},
      {"error reply", FrameType::RepeatOrError, true, 0, 0xD0},
      {"link reset", FrameType::LinkReset, false, 0, 0x98},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const uint8_t header = MakeHeader(c.type, c.hasBody, c.toggle);
    EXPECT_EQ(header, c.header);
    EXPECT_TRUE(HasOddParity(header));
    EXPECT_EQ(HeaderType(header), c.type);
    EXPECT_EQ(HeaderHasBody(header), c.hasBody);
    EXPECT_EQ(HeaderToggle(header), c.toggle);
  }
}

TEST(LinkFrame, WireBytesPadShortBodiesAndCapLongOnes) {
  struct Case {
    const char* name;
    std::size_t bodyBytes;
    std::size_t wireBytes;
    std::size_t padBytes;
  };
  // 7 bytes get 9 pad bytes to reach 16; 600 keeps 600 in the length field but only 510 bytes go
  // out. Body bytes are 0x11, so only padding is counted.
  const Case cases[] = {
      {"shortest body", 7, 2 + 16, 9},
      {"exactly 16", 16, 2 + 16, 0},
      {"longest body", 510, 2 + 510, 0},
      {"too long: length kept, bytes capped", 600, 2 + 510, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> body(c.bodyBytes, 0x11);
    const std::vector<uint8_t> wire = WireBytes(body);
    ASSERT_EQ(wire.size(), c.wireBytes);
    EXPECT_EQ(wire[0] | wire[1] << 8, static_cast<int>(c.bodyBytes));
    EXPECT_EQ(static_cast<std::size_t>(std::count(wire.begin() + 2, wire.end(), kPadByte)), c.padBytes);
  }
}

TEST(LinkFrame, ChecksumCatchesEveryFlippedByteAndEveryTruncation) {
  const std::vector<uint8_t> data{'1', ' ', '3', 'f', 0x00, 0xFF, 0x80};
  std::vector<uint8_t> body = MakeBody("PW", data);
  SealBody(body, 0x5C);
  ASSERT_TRUE(ChecksumMatches(body));
  // A one-bit flip in any byte, sequence and checksum bytes included, must fail.
  for (std::size_t i = 0; i < body.size(); ++i) {
    SCOPED_TRACE(i);
    std::vector<uint8_t> flipped = body;
    flipped[i] ^= 0x01;
    EXPECT_FALSE(ChecksumMatches(flipped));
  }
  // Every shorter prefix fails too, down to the empty one.
  for (std::size_t length = 0; length < body.size(); ++length) {
    SCOPED_TRACE(length);
    EXPECT_FALSE(ChecksumMatches(std::span<const uint8_t>(body).first(length)));
  }
}

}  // namespace
}  // namespace station
