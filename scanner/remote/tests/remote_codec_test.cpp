/*
 * Checks the wire format of automation requests and replies against frames assembled byte by byte
 * here, so a shared mistake in encoder and decoder cannot hide. A request frame is four magic
 * bytes, a little-endian body length and a body that holds a message number, a 64-bit parameter
 * and raw text. The decoder reports each frame as Complete, Incomplete, Refused or Broken, and
 * says how many bytes it consumed. Refused frames are skipped whole so that the frame after them
 * can still be read. Broken ones cannot be skipped.
 */
#include "scanner/remote_codec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace scanner {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A frame built by hand, so that the tests do not trust the encoder to
// write what the decoder reads.
Bytes Frame(std::uint32_t declaredLength, const Bytes& body) {
  // The magic comes first, then declaredLength in four little-endian bytes. Nothing ties
  // declaredLength to body.size(), so a test can declare a length that the body does not have.
  Bytes bytes = {'K', 'S', 'R', '1'};
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(declaredLength >> (8 * i)));
  bytes.insert(bytes.end(), body.begin(), body.end());
  return bytes;
}

// The message number takes four little-endian bytes. The parameter takes eight, cast to unsigned
// first so that a negative value keeps its two's-complement bytes (-1 becomes eight 0xFF). The
// text follows with no terminator, so every body has a 12-byte head.
Bytes Body(std::uint32_t message, std::int64_t parameter, const std::string& text) {
  Bytes body;
  for (int i = 0; i < 4; ++i) body.push_back(static_cast<std::uint8_t>(message >> (8 * i)));
  for (int i = 0; i < 8; ++i)
    body.push_back(static_cast<std::uint8_t>(static_cast<std::uint64_t>(parameter) >> (8 * i)));
  body.insert(body.end(), text.begin(), text.end());
  return body;
}

Bytes Request(std::uint32_t message, std::int64_t parameter, const std::string& text) {
  const Bytes body = Body(message, parameter, text);
  // Here the declared length is the real one: 0x1402 with no text gives a 12-byte body and a
  // 20-byte frame.
  return Frame(static_cast<std::uint32_t>(body.size()), body);
}

TEST(RemoteCodecTest, ReadsEveryMessageWithItsParameterAndText) {
  // Spaces, shell characters, quotes, a newline and a 0xFF byte must all come back byte for byte
  // as the text.
  const std::string awkward = "/jobs/a b;$(rm -rf ~)\n\"'\xff.job";
  struct Case {
    std::uint32_t number;
    std::int64_t parameter;
    std::string text;
  } const cases[] = {
      {0x1400, 0, ""}, {0x1400, -1, ""}, {0x1401, 0, awkward}, {0x1402, 0, ""},          {0x1403, 0, ""},
      {0x1404, 0, ""}, {0x1405, 0, ""},  {0x1406, 0, ""},      {0x1406, 7, "macro.mcr"}, {0x1400, INT64_MIN, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    Bytes bytes = Request(c.number, c.parameter, c.text);
    bytes.push_back('K');  // the start of the next frame stays
    const DecodedRequest decoded = DecodeRemoteRequest(bytes);
    ASSERT_EQ(decoded.state, FrameState::Complete) << decoded.error;
    // The count covers only the first frame, so the trailing byte is left over for the next
    // decode.
    EXPECT_EQ(decoded.consumed, bytes.size() - 1);
    EXPECT_EQ(static_cast<std::uint32_t>(decoded.request.message), c.number);
    EXPECT_EQ(decoded.request.parameter, c.parameter);
    EXPECT_EQ(decoded.request.text, c.text);
    // The encoder must write exactly the frame that was built by hand, so decoding and encoding
    // give back the same bytes.
    EXPECT_EQ(EncodeRemoteRequest(decoded.request), Bytes(bytes.begin(), bytes.end() - 1));
  }
}

TEST(RemoteCodecTest, WaitsForTheWholeFrameAtEveryCut) {
  const Bytes bytes = Request(0x1401, 0, "/jobs/part.job");
  // Every prefix shorter than the whole frame must be Incomplete, including the empty one and cuts
  // inside the magic, never Refused or Broken.
  for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
    SCOPED_TRACE(cut);
    EXPECT_EQ(DecodeRemoteRequest(Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut))).state,
              FrameState::Incomplete);
  }
}

TEST(RemoteCodecTest, RefusesWhatNoCommandTakes) {
  // The longest text allowed. Together with the 12-byte head it gives the 4108 in the expected
  // sentence of the "long" row.
  const std::string longest(kMaxRemoteTextBytes, 'a');
  struct Case {
    const char* what;
    Bytes bytes;
    FrameState state;
    const char* error;
  } const cases[] = {
      {"short", Frame(5, Bytes(5, 0)), FrameState::Refused, "a message of 5 bytes is too short"},
      {"empty body", Frame(0, {}), FrameState::Refused, "a message of 0 bytes is too short"},
      {"long", Frame(0xFFFFFFFF, Body(0x1402, 0, "")), FrameState::Broken,
       "a message of 4294967295 bytes is longer than any the scanner takes (4108 at most)"},
      {"text too long", Request(0x1401, 0, longest + "b"), FrameState::Broken, "is longer than any the scanner takes"},
      {"unknown number above", Request(0x1407, 0, ""), FrameState::Refused,
       "message 0x1407 is none the scanner knows (it takes 0x1400 to 0x1406)"},
      {"unknown number below", Request(0x13FF, 0, ""), FrameState::Refused, "message 0x13FF is none"},
      {"unknown number far", Request(0xFFFFFFFF, 0, ""), FrameState::Refused, "message 0xFFFFFFFF is none"},
      {"NUL inside", Request(0x1401, 0, std::string("/jobs/a\0b.job", 13)), FrameState::Refused,
       "the text of message 0x1401 (open) holds a NUL byte"},
      {"text where none is taken", Request(0x1402, 0, "x"), FrameState::Refused, "message 0x1402 (save) takes no text"},
      {"open without a path", Request(0x1401, 0, ""), FrameState::Refused,
       "message 0x1401 (open) needs the job's path"},
      {"garbage", Bytes{'h', 'e', 'l', 'l', 'o', '\n'}, FrameState::Broken, "not a scanner message"},
      {"garbage after one byte", Bytes{'K', 'x'}, FrameState::Broken, "not a scanner message"},
  };
  // Broken rows are a length over the limit, which is judged from the header alone even when only
  // 12 body bytes follow a declared 0xFFFFFFFF, or magic that is wrong from its first differing
  // byte, as in 'K','x'.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const DecodedRequest decoded = DecodeRemoteRequest(c.bytes);
    EXPECT_EQ(decoded.state, c.state);
    // Only a fragment of each sentence is required, found by substring search.
    EXPECT_NE(decoded.error.find(c.error), std::string::npos) << decoded.error;
    // A refused frame is passed over whole, so the next one is read right.
    if (c.state == FrameState::Refused) {
      EXPECT_EQ(decoded.consumed, c.bytes.size());
    }
  }
  // A text of exactly kMaxRemoteTextBytes is accepted, so the limit is inclusive.
  EXPECT_EQ(DecodeRemoteRequest(Request(0x1401, 0, longest)).state, FrameState::Complete);
}

TEST(RemoteCodecTest, RepliesCarryAResultOrASentence) {
  const RemoteReply cases[] = {{false, 0, ""}, {false, -1, ""}, {false, INT64_MAX, ""}, {true, 0, "refused: \xff\n"}};
  for (const RemoteReply& reply : cases) {
    SCOPED_TRACE(reply.sentence);
    const Bytes bytes = EncodeRemoteReply(reply);
    const DecodedReply decoded = DecodeRemoteReply(bytes);
    ASSERT_EQ(decoded.state, FrameState::Complete) << decoded.error;
    EXPECT_EQ(decoded.consumed, bytes.size());
    EXPECT_EQ(decoded.reply.refused, reply.refused);
    EXPECT_EQ(decoded.reply.result, reply.result);
    EXPECT_EQ(decoded.reply.sentence, reply.sentence);
  }
  // Reply bodies of 3 and 1 bytes are Refused rather than Broken.
  EXPECT_EQ(DecodeRemoteReply(Frame(3, {0, 1, 2})).state, FrameState::Refused);
  EXPECT_EQ(DecodeRemoteReply(Frame(1, {9})).state, FrameState::Refused);
}

}  // namespace
}  // namespace scanner
