#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "link_frame.h"

namespace fifo {
namespace {

TEST(LinkFrame, AdlerSealIsZlibsLeastSignificantByteFirst) {
  std::array<uint8_t, 7> body{0x00, 'F', 'N'};
  SealBody(body.data(), 3);
  EXPECT_EQ(Adler32(body.data(), 3), 0x00DD0095U);
  EXPECT_EQ(body, (std::array<uint8_t, 7>{0x00, 'F', 'N', 0x95, 0x00, 0xDD, 0x00}));
  EXPECT_TRUE(BodyChecksumOk(body.data(), body.size()));
  // Every single-bit error in a sealed body is caught.
  for (size_t byte = 0; byte < body.size(); ++byte) {
    for (unsigned bit = 0; bit < 8; ++bit) {
      auto damaged = body;
      damaged[byte] ^= static_cast<uint8_t>(1U << bit);
      ASSERT_FALSE(BodyChecksumOk(damaged.data(), damaged.size())) << byte << ":" << bit;
    }
  }
}

TEST(LinkFrame, AdlerReducesOverLongBodies) {
  // 510 bytes of 0xFF push both sums past the modulus: the reduction must match zlib.
  std::vector<uint8_t> body(510, 0xFF);
  uint32_t a = 1;
  uint32_t b = 0;
  for (uint8_t byte : body) {
    a = (a + byte) % 65521U;
    b = (b + a) % 65521U;
  }
  EXPECT_EQ(Adler32(body.data(), body.size()), b << 16 | a);
  EXPECT_FALSE(BodyChecksumOk(body.data(), 3));
}

TEST(LinkFrame, HeadersCarryOddParity) {
  struct Case {
    uint8_t header;
    uint8_t sealed;
  };
  const Case cases[] = {
      {0x40, 0x40},  // command, toggle 0: one bit, parity stays clear
      {0x60, 0xE0},  // command, toggle 1: two bits, parity set
      {0x10, 0x10},  // repeat request, toggle 0
      {0x38, 0x38},  // link reset, toggle 1: three bits
      {0x00, 0x80},  // nothing set: parity alone makes it odd
      {0xC0, 0x40},  // a stale parity bit is recomputed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.header));
    EXPECT_EQ(WithParity(c.header), c.sealed);
    EXPECT_TRUE(HeaderParityOk(c.sealed));
    EXPECT_FALSE(HeaderParityOk(static_cast<uint8_t>(c.sealed ^ 0x01)));
  }
}

}  // namespace
}  // namespace fifo
