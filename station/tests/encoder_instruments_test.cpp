// The instruments on a train table's encoder line: what they answer to
// their request byte, what each fault does to a reply, and the target's
// drive following DTR.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "station/encoder_rig.h"
#include "station/serial/heidenhain_display.h"
#include "station/serial/interferometer.h"

namespace station::serial {
namespace {

using namespace std::string_literals;

// One exchange: the carriage position the instrument reads, the fault applied, the bytes sent and
// the exact reply expected.
struct ReplyCase {
  const char* name;
  double carriageMm;
  EncoderFault fault;
  std::string sent;
  std::string reply;
};

TEST(EncoderInstruments, InterferometerAnswersEachRequestWithSignAndFiveBytes) {
  // A '!' gets a sign character and five magnitude bytes, once per '!' in the batch; other bytes
  // get nothing, too large a magnitude is held at the five-byte maximum, Short cuts the reply,
  // Missing drops it and Garbled alters its bytes.
  const ReplyCase cases[] = {
      {"one metre below zero", -1.0, EncoderFault::None, "!", "-\x00\x00\x01\x86\xA0"s},
      {"a count", 0.00001, EncoderFault::None, "!", "+\x00\x00\x00\x00\x01"s},
      {"two requests in one batch", 0.0, EncoderFault::None, "!x!", "+\x00\x00\x00\x00\x00+\x00\x00\x00\x00\x00"s},
      {"other bytes", 5.0, EncoderFault::None, "?\x02\r\n", ""},
      {"held to five bytes", 2e7, EncoderFault::None, "!", "+\xFF\xFF\xFF\xFF\xFF"s},
      {"cut short", -1.0, EncoderFault::Short, "!", "-\x00\x00"s},
      {"missing", -1.0, EncoderFault::Missing, "!", ""},
      {"garbled", -1.0, EncoderFault::Garbled, "!", "m\x40\x40\x41\xC6\xE0"s},
  };
  for (const ReplyCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new instrument per case, so no fault carries over; the lambda reads the case's position on
    // each request.
    Interferometer interferometer([&] { return c.carriageMm; }, 100000.0);
    interferometer.SetFault(c.fault);
    EXPECT_EQ(interferometer.Receive(c.sent), c.reply);
  }
}

TEST(EncoderInstruments, HeidenhainShowsFourDecimalsInAFixedWidth) {
  // 0x02 gets a sign, the value with four decimals right-aligned in eight characters, and CR LF; a
  // wider value overflows the field rather than being cut, and a value that rounds to zero shows
  // '+'.
  const ReplyCase cases[] = {
      {"positive", 12.345, EncoderFault::None, "\x02", "+  12.3450\r\n"},
      {"negative", -0.5, EncoderFault::None, "\x02", "-   0.5000\r\n"},
      {"rounds to zero without a sign of its own", -0.00001, EncoderFault::None, "\x02", "+   0.0000\r\n"},
      {"wider than the field", 123456.5, EncoderFault::None, "\x02", "+123456.5000\r\n"},
      {"other bytes", 1.0, EncoderFault::None, "!", ""},
      {"cut short", 12.345, EncoderFault::Short, "\x02", "+  12."},
      {"garbled", 1.0, EncoderFault::Garbled, "\x02", "k```q" "nppppMJ"},
  };
  for (const ReplyCase& c : cases) {
    SCOPED_TRACE(c.name);
    HeidenhainDisplay display([&] { return c.carriageMm; });
    display.SetFault(c.fault);
    EXPECT_EQ(display.Receive(c.sent), c.reply);
  }
}

TEST(EncoderInstruments, ZeroButtonMakesTheCarriagesPlaceZero) {
  double carriageMm = 40.0;
  HeidenhainDisplay display([&] { return carriageMm; });
  // Zero takes the carriage's place at that moment as the display's zero, so 37.5 mm later reads
  // 37.5 - 40 = -2.5.
  display.Zero();
  carriageMm = 37.5;
  EXPECT_EQ(display.Receive("\x02"), "-   2.5000\r\n");
  // Only the 0x02 request is counted; Zero is not one.
  EXPECT_EQ(display.Requests(), 1);
}

TEST(EncoderInstruments, TargetDriveCountsEachRiseOfDtr) {
  EncoderInstrument drive([] { return 0.0; });
  // The bare drive answers neither request byte.
  EXPECT_EQ(drive.Receive("!\x02"), "");
  drive.SetDtr(true);
  drive.SetDtr(true);
  EXPECT_TRUE(drive.Dtr());
  drive.SetDtr(false);
  drive.SetDtr(true);
  // A second raise while DTR is already high does not count; only the two low-to-high changes do.
  EXPECT_EQ(drive.DtrRaises(), 2);
}

TEST(EncoderInstruments, RigServesTheConfiguredInstrumentOnItsPort) {
  EncoderConfig config;
  config.kind = EncoderKind::Heidenhain;
  config.comPort = 3;
  EncoderRig rig(config, [] { return 1.0; });
  // Only the configured COM port gets a device; a default config gives no instrument and serves no
  // port.
  EXPECT_NE(rig.SerialDevice(3), "");
  EXPECT_EQ(rig.SerialDevice(2), "");
  ASSERT_NE(rig.Instrument(), nullptr);
  EXPECT_EQ(rig.Instrument()->Receive("\x02"), "+   1.0000\r\n");

  EncoderRig none(EncoderConfig{}, [] { return 1.0; });
  EXPECT_EQ(none.Instrument(), nullptr);
  EXPECT_EQ(none.SerialDevice(2), "");
}

}  // namespace
}  // namespace station::serial
