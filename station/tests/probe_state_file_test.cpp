// The probe state file: its bytes, its damage, and lenses kept from one
// station to the next.
#include "station/probe_state_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "host_side.h"
#include "station/station.h"

namespace station {
namespace {

namespace fs = std::filesystem;

// A head with one lens, written out byte by byte from the layout, not by
// the encoder: lens 1 of 1 active, head serial 0x01020304, instrument
// EEPROM bytes 0xA0.., lens bytes i & 0xFF.
std::vector<uint8_t> OneLensFixture() {
  // Twelve header bytes: the four signature bytes, then format version 1 at offset 4, lens count 1
  // at offset 6 and active lens 1 at offset 8, each stored lowest byte first, as the decoder's
  // error texts place them.
  std::vector<uint8_t> bytes = {'K', 'S', 'P', 'S', 1, 0, 1, 0, 1, 0, 0, 0};
  // Twelve head EEPROM bytes. The serial 0x01020304 goes in lowest byte first, to match PutU32 at
  // offset 0 in OneLensHead; the other eight bytes stay zero.
  const std::vector<uint8_t> head = {4, 3, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0};
  bytes.insert(bytes.end(), head.begin(), head.end());
  // The 256 instrument EEPROM bytes repeat 0xA0..0xAF. The 256 lens bytes that follow put the lens
  // record at offsets 280 to 535.
  for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<uint8_t>(0xA0 + (i % 16)));
  for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<uint8_t>(i));
  // Adler-32 runs over every byte so far, header included, starting from zlib's initial value. A
  // changed byte anywhere before offset 536 therefore shows up as a checksum mismatch.
  const uLong sum = adler32(adler32(0L, Z_NULL, 0), bytes.data(), static_cast<uInt>(bytes.size()));
  // The sum goes in lowest byte first at offsets 536 to 539, for 12 + 12 + 256 + 256 + 4 = 540
  // bytes in all.
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(sum >> (8 * i)));
  return bytes;
}

// The same head is built through the ProbeHead fields. The fixture's decode can then be compared
// with it, and its encoding with the fixture.
ProbeHead OneLensHead() {
  ProbeHead head;
  head.lenses.assign(1, LensRecord{});
  // One lens whose byte i is i, matching the fixture's last 256 data bytes.
  for (std::size_t i = 0; i < kLensRecordBytes; ++i) head.lenses[0][i] = static_cast<uint8_t>(i);
  head.activeLens = 1;
  // The whole head EEPROM is zeroed first, so the bytes after the serial equal the fixture's eight
  // zero bytes.
  head.headEeprom.fill(0);
  PutU32(head.headEeprom, 0, 0x01020304);
  for (std::size_t i = 0; i < kInstrumentEepromBytes; ++i) head.instrumentEeprom[i] = static_cast<uint8_t>(0xA0 + (i % 16));
  return head;
}

TEST(ProbeStateFile, DecodesAndEncodesTheLayout) {
  const std::vector<uint8_t> fixture = OneLensFixture();
  // 540 is the layout's full length. A failure here points at the fixture, before the decoder is
  // judged.
  ASSERT_EQ(fixture.size(), 540U);
  const ProbeStateDecode decoded = DecodeProbeState(fixture);
  ASSERT_EQ(decoded.error, ProbeStateError::None) << decoded.message;
  const ProbeHead expected = OneLensHead();
  EXPECT_EQ(decoded.head.lenses, expected.lenses);
  EXPECT_EQ(decoded.head.activeLens, 1);
  EXPECT_EQ(decoded.head.headEeprom, expected.headEeprom);
  EXPECT_EQ(decoded.head.instrumentEeprom, expected.instrumentEeprom);
  // Encoding must reproduce the hand-written bytes exactly, checksum included, so encoder and
  // decoder cannot agree on a layout of their own.
  EXPECT_EQ(EncodeProbeState(expected), fixture);

  // The demo head with its four lenses survives the round trip.
  ProbeHead demo;
  // An active lens other than 1 shows the field is carried through the round trip rather than
  // reset.
  demo.activeLens = 3;
  const ProbeStateDecode again = DecodeProbeState(EncodeProbeState(demo));
  ASSERT_EQ(again.error, ProbeStateError::None) << again.message;
  EXPECT_EQ(again.head.lenses, demo.lenses);
  EXPECT_EQ(again.head.activeLens, 3);
}

TEST(ProbeStateFile, EveryShortenedFileIsTruncated) {
  const std::vector<uint8_t> fixture = OneLensFixture();
  // Every length from 0 to 539 is tried. Each prefix must be reported as Truncated with a message,
  // never as a checksum mismatch or any other error.
  for (std::size_t n = 0; n < fixture.size(); ++n) {
    const ProbeStateDecode decoded = DecodeProbeState(std::span<const uint8_t>(fixture).first(n));
    ASSERT_EQ(decoded.error, ProbeStateError::Truncated) << "length " << n;
    ASSERT_FALSE(decoded.message.empty());
  }
}

TEST(ProbeStateFile, NamesWhatIsWrongWithADamagedFile) {
  struct Case {
    const char* name;
    std::size_t offset;  // byte to change
    uint8_t value;
    ProbeStateError error;
    const char* message;
  };
  // Each case changes one byte of a valid fixture. A count of 33 is reported as a bad count, not
  // as a file too short for 33 lenses, so the count's range is checked before the length it
  // implies. Offset 300 lies in the lens record (280..535), which only the checksum covers.
  const Case cases[] = {
      {"another file", 0, 'X', ProbeStateError::BadMagic, "signature"},
      {"a newer format", 4, 2, ProbeStateError::UnsupportedVersion, "format version 2 at offset 4"},
      {"no lenses", 6, 0, ProbeStateError::BadLensCount, "lens count 0 at offset 6"},
      {"33 lenses", 6, 33, ProbeStateError::BadLensCount, "lens count 33"},
      {"active lens beyond the table", 8, 2, ProbeStateError::BadActiveLens, "active lens 2 at offset 8 is not 1..1"},
      {"a flipped lens byte", 300, 0x55, ProbeStateError::ChecksumMismatch, "checksum at offset 536"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh fixture per case, so only the one byte differs from a valid file.
    std::vector<uint8_t> bytes = OneLensFixture();
    bytes[c.offset] = c.value;
    const ProbeStateDecode decoded = DecodeProbeState(bytes);
    EXPECT_EQ(decoded.error, c.error);
    EXPECT_NE(decoded.message.find(c.message), std::string::npos) << decoded.message;
  }
  // One byte past the checksum. The length must match exactly, and extra bytes are an error of
  // their own.
  std::vector<uint8_t> longer = OneLensFixture();
  longer.push_back(0);
  EXPECT_EQ(DecodeProbeState(longer).error, ProbeStateError::TrailingBytes);
}

// Each test gets its own temporary folder. The state file sits in a sub folder that SetUp does not
// make, so a station that writes must create it.
class ProbeStateStations : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the XXXXXX in place, which is why the pattern is a writable array and not a
    // literal.
    char pattern[] = "/tmp/station_state_testXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    path_ = folder_ + "/sub/probe-state.bin";
  }
  // Removes the folder along with everything the station wrote into it.
  void TearDown() override { fs::remove_all(folder_); }

  StationConfig Config() const {
    StationConfig config;
    config.clockMode = ClockMode::Stepped;
    config.stateFile = path_;
    return config;
  }

  std::string folder_;
  std::string path_;
};

// The host's lens write: "<n> ", the XOR of the record, the record with
// every 16-bit word byte-swapped and the listed 32-bit values' halves
// exchanged.
std::vector<uint8_t> LensWrite(int lens, const LensRecord& record) {
  std::vector<uint8_t> argument = hostside::TextBytes(std::to_string(lens) + " ");
  uint8_t check = 0;
  // The check byte is the XOR over the record before any byte is moved.
  for (const uint8_t b : record) check ^= b;
  argument.push_back(check);
  std::vector<uint8_t> body(record.begin(), record.end());
  // Swaps each byte pair, so a 16-bit word b0 b1 travels as b1 b0.
  for (std::size_t i = 0; i < body.size(); i += 2) std::swap(body[i], body[i + 1]);
  // Within these byte ranges each 4-byte group also has its halves exchanged. Together with the
  // pair swap before it, b0 b1 b2 b3 ends up as b3 b2 b1 b0.
  for (const auto& [begin, end] : {std::pair<std::size_t, std::size_t>{4, 16}, {72, 92}, {124, 148}}) {
    for (std::size_t i = begin; i < end; i += 4) {
      std::swap(body[i], body[i + 2]);
      std::swap(body[i + 1], body[i + 3]);
    }
  }
  argument.insert(argument.end(), body.begin(), body.end());
  return argument;
}

TEST_F(ProbeStateStations, LensesAndEepromsWrittenInOneRunAreThereInTheNext) {
  LensRecord fifth{};
  {
    // The first station lives only in this block; its changes must be on disk by the time it is
    // destroyed.
    Station first(Config());
    EXPECT_FALSE(fs::exists(path_)) << "nothing is written before something changes";
    hostside::HostLink host(first, 0x378);
    ASSERT_EQ(host.Init(), 0);
    // The second lens of the table the station starts with is the base for the new record.
    fifth = first.World().Head().lenses[1];
    PutF32(fifth, kLensRangeLowMm, 7.0F);
    PutF32(fifth, kLensRangeHighMm, 7.5F);
    PutU16(fifth, kLensZTweakUser, 1234);
    // Writing lens 5 onto a table of four adds a fifth lens, as LC reports 5 in the next run.
    ASSERT_EQ(host.Transact("LW", LensWrite(5, fifth)).kind, hostside::kAck) << "a fifth lens joins the table";
    // Makes lens 5 active; the next run's LA answers 5.
    ASSERT_EQ(host.Transact("LF", "5").kind, hostside::kAck);
    // The next run reads 777 from the head EEPROM at offset 0.
    ASSERT_EQ(host.Transact("EF", "777 H").kind, hostside::kAck);
    // Four words at 000C; the next run's RA reads the same four back.
    ASSERT_EQ(host.Transact("WA", "000C 4 0001 0002 0003 0004 001A").kind, hostside::kAck);
    EXPECT_TRUE(first.World().StateFileProblem().empty()) << first.World().StateFileProblem();
  }
  // The file exists only after the changes, and it must be the only entry in its folder.
  EXPECT_TRUE(fs::exists(path_));
  for (const auto& entry : fs::directory_iterator(fs::path(path_).parent_path())) {
    EXPECT_EQ(entry.path(), fs::path(path_)) << "no temporary file is left behind";
  }

  // The second station reads the file at construction and reports no problem with it.
  Station second(Config());
  EXPECT_TRUE(second.World().StateFileProblem().empty()) << second.World().StateFileProblem();
  hostside::HostLink host(second, 0x378);
  ASSERT_EQ(host.Init(), 0);
  EXPECT_EQ(host.Transact("LC").Text(), "5");
  EXPECT_EQ(host.Transact("LA").Text(), "5");
  // LR returns the record as it was before LensWrite reordered it, so the host's encoding is
  // undone on the way in.
  EXPECT_EQ(host.Transact("LR", "5").data, std::vector<uint8_t>(fifth.begin(), fifth.end()));
  EXPECT_EQ(GetU32(second.World().Head().headEeprom, 0), 777U);
  EXPECT_EQ(host.Transact("RA", "000C 4").Text(), "000C 4 0001 0002 0003 0004");
  // The active range comes from the persisted fifth lens, whose low end was set to 7.0.
  EXPECT_EQ(second.World().Head().ActiveRange().lowMm, 7.0);
}

TEST_F(ProbeStateStations, ADamagedFileIsReportedAndTheDemoHeadStandsIn) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* message;
  };
  // Half of a valid encoding keeps the header intact, so the message names the length the header
  // asks for.
  std::vector<uint8_t> halved = EncodeProbeState(ProbeHead{});
  halved.resize(halved.size() / 2);
  // The empty and text files both fail at the signature, the empty one because it ends inside it.
  const Case cases[] = {
      {"cut in half", halved, "header calls for"},
      {"empty", {}, "ends inside its signature"},
      {"text", {'[', 'S', 't', 'a', 't', 'i', 'o', 'n', ']'}, "signature"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The sub folder is made here because SetUp leaves it out. The temporary stream is closed at
    // the end of the statement, before the station opens the file.
    fs::create_directories(fs::path(path_).parent_path());
    std::ofstream(path_, std::ios::binary).write(reinterpret_cast<const char*>(c.bytes.data()),
                                                  static_cast<std::streamsize>(c.bytes.size()));
    // The problem text must name the file, the word damaged and the decoder's reason, while the
    // station carries on with the demo lens table and lens 1 active.
    Station station(Config());
    const std::string& problem = station.World().StateFileProblem();
    EXPECT_NE(problem.find(path_), std::string::npos) << problem;
    EXPECT_NE(problem.find("damaged"), std::string::npos) << problem;
    EXPECT_NE(problem.find(c.message), std::string::npos) << problem;
    EXPECT_EQ(station.World().Head().lenses, MakeDemoLensTable());
    EXPECT_EQ(station.World().Head().activeLens, 1);
  }
}

// A change the station cannot keep is answered with an error naming the
// file and the reason, not acknowledged; it holds in memory meanwhile. A
// home folder that is not there is never made.
TEST_F(ProbeStateStations, AChangeThatCannotBeKeptIsAnErrorWithTheReason) {
  struct Case {
    const char* name;
    std::function<std::string(const std::string& folder)> arrange;  // gives the state file
    int kind;
    const char* fragment;  // of the error text, or the file that must exist after
  };
  // The first two cases put something other than a file at the path. The last two take the path
  // from HOME with XDG_STATE_HOME unset: one HOME is missing, the other exists but lacks the
  // folders below it.
  const Case cases[] = {
      {"a folder where the file belongs",
       [](const std::string& folder) {
         fs::create_directories(folder + "/sub/probe-state.bin");
         return folder + "/sub/probe-state.bin";
       },
       hostside::kError, "it is a folder"},
      {"a FIFO where the file belongs",
       [](const std::string& folder) {
         fs::create_directories(folder + "/sub");
         mkfifo((folder + "/sub/probe-state.bin").c_str(), 0600);
         return folder + "/sub/probe-state.bin";
       },
       hostside::kError, "FIFO"},
      {"a home folder that is not there",
       [](const std::string& folder) {
         unsetenv("XDG_STATE_HOME");
         setenv("HOME", (folder + "/gone").c_str(), 1);
         return DefaultProbeStatePath();
       },
       hostside::kError, "/gone does not exist"},
      {"a home folder without the state folders",
       [](const std::string& folder) {
         unsetenv("XDG_STATE_HOME");
         fs::create_directories(folder + "/home");
         setenv("HOME", (folder + "/home").c_str(), 1);
         return DefaultProbeStatePath();
       },
       hostside::kAck, "/home/.local/state/kestra-station/probe-state.bin"},
  };
  // Copies are taken because the cases call setenv, which may change what the returned pointers
  // show.
  const char* savedState = getenv("XDG_STATE_HOME");
  const char* savedHome = getenv("HOME");
  const std::string oldState = savedState != nullptr ? savedState : "";
  const std::string oldHome = savedHome != nullptr ? savedHome : "";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty temporary folder, so a FIFO or folder made by one case cannot
    // reach the next.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    StationConfig config = Config();
    config.stateFile = c.arrange(folder_);
    Station station(config);
    hostside::HostLink host(station, 0x378);
    ASSERT_EQ(host.Init(), 0);
    // Selecting lens 2 is a change the station must write out.
    const hostside::HostReply reply = host.Transact("LF", "2");
    EXPECT_EQ(reply.kind, c.kind) << reply.Text();
    // Even when the write fails, lens 2 stays active in memory.
    EXPECT_EQ(host.Transact("LA").Text(), "2");
    if (c.kind == hostside::kError) {
      EXPECT_NE(reply.Text().find(config.stateFile), std::string::npos) << reply.Text();
      EXPECT_NE(reply.Text().find(c.fragment), std::string::npos) << reply.Text();
      // The reply text and the stored problem must be the same string.
      EXPECT_EQ(reply.Text(), station.World().StateFileProblem());
      // No case may create the missing home folder.
      EXPECT_FALSE(fs::exists(folder_ + "/gone"));
    } else {
      // In the acknowledged case the fragment is a path below the test folder, and a regular file
      // must be there. The missing state folders under an existing home are created.
      EXPECT_TRUE(fs::is_regular_file(folder_ + c.fragment));
    }
  }
  if (savedState != nullptr) setenv("XDG_STATE_HOME", oldState.c_str(), 1);
  if (savedHome != nullptr) setenv("HOME", oldHome.c_str(), 1);
}

// XDG_STATE_HOME wins when set. Without it the path lies under HOME's .local/state, and with
// neither variable set the result is an empty string.
TEST(ProbeStatePath, FollowsTheStateHomeThenTheHomeFolder) {
  const char* savedState = getenv("XDG_STATE_HOME");
  const char* savedHome = getenv("HOME");
  const std::string oldState = savedState != nullptr ? savedState : "";
  const std::string oldHome = savedHome != nullptr ? savedHome : "";
  setenv("XDG_STATE_HOME", "/srv/state", 1);
  setenv("HOME", "/home/op", 1);
  EXPECT_EQ(DefaultProbeStatePath(), "/srv/state/kestra-station/probe-state.bin");
  unsetenv("XDG_STATE_HOME");
  EXPECT_EQ(DefaultProbeStatePath(), "/home/op/.local/state/kestra-station/probe-state.bin");
  unsetenv("HOME");
  EXPECT_EQ(DefaultProbeStatePath(), "");
  if (savedState != nullptr) setenv("XDG_STATE_HOME", oldState.c_str(), 1);
  if (savedHome != nullptr) setenv("HOME", oldHome.c_str(), 1);
}

}  // namespace
}  // namespace station
