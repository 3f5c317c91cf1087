// The command link against the virtual station: reply kinds, the counters
// of both ends, repeats and resets, and the controller's bad bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fifo_load.h"
#include "recording_port.h"
#include "station_port.h"

namespace fifo {
namespace {

// Base address of the single board used by every test here.
constexpr int32_t kBase = 0x378;

// Drives TFifoLoad directly against a stepped virtual station; the port opener routes the loader's
// port I/O into station_, so Init's frames reach that board's controller.
class LinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    load_.SetPortOpener(inprocess::OpenerFor(station_));
    ASSERT_TRUE(load_.Init(kBase));
    ASSERT_EQ(load_.ErrorCode, kErrorNone);
  }

  station::Board& Board() { return *station_.BoardAt(kBase); }
  station::Controller& Controller() { return Board().ProbeController(); }

  // Both ends agree on what comes next in each direction.
  void ExpectCountersInStep() {
    // The controller's receive counters must equal the host's transmit counters and the reverse,
    // including after a recovered fault or reset.
    const station::LinkState& far = Controller().Link();
    EXPECT_EQ(load_.TxSequence, far.rxSequence);
    EXPECT_EQ(load_.TxToggle, far.rxToggle);
    EXPECT_EQ(load_.RxSequence, far.txSequence);
    EXPECT_EQ(load_.RxToggle, far.txToggle);
  }

  // Puts a frame into the board as the controller would, bypassing it.
  void ShowFromController(uint8_t header, const std::vector<uint8_t>& body,
                          size_t announcedLength) {
    // Frames a body as the host expects it: two length bytes low first, the body, then 0xFE
    // padding up to 16 bytes. The header is pushed last so the host finds the body in place when
    // the header arrives. announcedLength may differ from the body's size to fake bad lengths.
    if (HeaderHasBody(header)) {
      Board().ReceiveFifo().Push(static_cast<uint8_t>(announcedLength & 0xFF));
      Board().ReceiveFifo().Push(static_cast<uint8_t>(announcedLength >> 8));
      for (const uint8_t byte : body) Board().ReceiveFifo().Push(byte);
      for (size_t i = body.size(); i < 16; ++i) Board().ReceiveFifo().Push(0xFE);
    }
    Board().Headers().Push(header);
  }

  // A well-formed reply under the counters the host expects now.
  std::vector<uint8_t> ReplyBody(const std::string& code, const std::string& data) {
    // Sequence the host expects next, two code letters, the data, then four bytes for the seal
    // computed over everything before them; "VE" with "999" gives 3 + 3 + 4 = 10 bytes.
    std::vector<uint8_t> body{load_.RxSequence, static_cast<uint8_t>(code[0]),
                              static_cast<uint8_t>(code[1])};
    body.insert(body.end(), data.begin(), data.end());
    body.resize(body.size() + 4);
    SealBody(body.data(), body.size() - 4);
    return body;
  }
  uint8_t ReplyHeader(uint8_t type, bool withBody) {
    // Body flag, the toggle shifted to bit 5 and the frame type shifted to bit 3, with the parity
    // bit computed by WithParity.
    return WithParity(static_cast<uint8_t>((withBody ? kHeaderBody : 0) | load_.RxToggle << 5 |
                                           type << 3));
  }

  // Declared before load_, so the station is built before the loader and outlives it.
  station::Station station_{inprocess::SteppedStation()};
  TFifoLoad load_;
};

TEST(LinkWire, ACommandWithoutDataIsSevenBytesPaddedToSixteen) {
  TFifoLink link;
  test::RecordingPort* port = nullptr;
  // Keeps a raw pointer to the recording port while the link owns it, so the bytes written can be
  // inspected after each send.
  link.SetPortOpener([&port](int32_t) {
    auto opened = std::make_unique<test::RecordingPort>();
    port = opened.get();
    return opened;
  });
  link.Init(kBase);  // fails at the reset wait; the port stays open

  struct Case {
    uint8_t sequence;
    uint8_t toggle;
    uint8_t header;
  };
  // Toggle 0: one bit set, the parity bit stays clear; toggle 1: parity set.
  for (const Case c : {Case{0, 0, 0x40}, Case{1, 1, 0xE0}}) {
    SCOPED_TRACE(static_cast<int>(c.toggle));
    link.TxSequence = c.sequence;
    link.TxToggle = c.toggle;
    port->log.clear();
    link.SendCommand("FN", nullptr, 0);
    // Expected bytes: transmit FIFO select, length 7 low then high, the 7-byte body (sequence, F,
    // N, 4-byte seal), 9 bytes of 0xFE padding to 16, then the write of the transmit header
    // register with the header.
    const std::vector<uint8_t> written = port->DataWrites(kBase);
    std::vector<uint8_t> body{c.sequence, 'F', 'N'};
    body.resize(7);
    SealBody(body.data(), 3);
    std::vector<uint8_t> expected{kTransmitFifo, 7, 0};
    expected.insert(expected.end(), body.begin(), body.end());
    expected.insert(expected.end(), 9, 0xFE);
    expected.insert(expected.end(), {kCardAddressWrite, kCardTxHeader, c.header});
    EXPECT_EQ(written, expected);
    // Each send advances the sequence by one and flips the toggle.
    EXPECT_EQ(link.TxSequence, c.sequence + 1);
    EXPECT_EQ(link.TxToggle, c.toggle ^ 1);
  }
}

TEST_F(LinkTest, EveryReplyKindIsReported) {
  struct Case {
    const char* command;
    const char* argument;
    ReplyKind kind;
  };
  // VE answers with data, FN with an acknowledgement, an unknown code and LF with the argument 77
  // with error replies.
  const Case cases[] = {{"VE", "", kReplyData},
                        {"FN", "", kReplyAcknowledge},
                        {"ZZ", "", kReplyError},
                        {"LF", "77", kReplyError}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    EXPECT_EQ(load_.Transact(c.command, c.argument), c.kind);
    EXPECT_EQ(load_.LastRxKind, c.kind);
    // An error reply is still a valid reply kind, so it leaves ErrorCode clear.
    EXPECT_EQ(load_.ErrorCode, kErrorNone);
    ExpectCountersInStep();
  }
  load_.TimeOut = 20;
  // Muting from command zero means no reply at all, so the transaction ends with nothing and a
  // time-out.
  Board().Faults().muteAfterCommands = 0;
  EXPECT_EQ(load_.Transact("VE", ""), kReplyNothing);
  EXPECT_EQ(load_.LastRxKind, kReplyNothing);
  EXPECT_EQ(load_.ErrorCode, kErrorTimeOut);
}

TEST_F(LinkTest, ErrorRepliesPassCheckReplyKindOnlyWhenExpected) {
  EXPECT_EQ(load_.Transact("ZZ", ""), kReplyError);
  // An error reply passes when the error kind is the expected one, while CheckReply turns it into
  // bad status with the command in the text.
  EXPECT_TRUE(load_.CheckReplyKind(kReplyError, kReplyError));
  EXPECT_FALSE(load_.CheckReply(kReplyError));
  EXPECT_EQ(load_.ErrorCode, kErrorBadStatus);
  EXPECT_NE(std::string(load_.ErrorString()).find("ZZ"), std::string::npos) << load_.ErrorString();
}

TEST_F(LinkTest, RecoverableFaultsNeverChangeAnAnswer) {
  using Plan = station::FaultPlan;
  const std::vector<std::pair<const char*, void (*)(Plan&)>> faults{
      {"corrupted reply byte", [](Plan& p) { p.corruptReply.every = 3; }},
      {"dropped reply byte", [](Plan& p) { p.dropReplyByte.every = 3; }},
      {"reply header with bad parity", [](Plan& p) { p.badParity.every = 3; }},
      {"corrupted command byte", [](Plan& p) { p.corruptCommand.every = 3; }},
      {"link reset mid-transaction", [](Plan& p) { p.linkReset.every = 3; }},
      {"slow replies within the time-out", [](Plan& p) { p.replyDelayMs = 40; }},
      {"all of them at once",
       [](Plan& p) {
         p.corruptReply.every = 4;
         p.dropReplyByte.every = 5;
         p.badParity.every = 7;
         p.corruptCommand.every = 6;
         p.linkReset.every = 9;
       }},
  };
  for (const auto& [name, arm] : faults) {
    SCOPED_TRACE(name);
    // The plan is reset before arming so faults from the previous case do not carry over.
    Board().Faults() = Plan{};
    arm(Board().Faults());
    for (int i = 0; i < 30; ++i) {
      // Alternating VE and MF means a stale or repeated reply would carry the other command's
      // value and fail the equality.
      const bool version = i % 2 == 0;
      const int32_t value = load_.QueryNumber(version ? "VE" : "MF");
      ASSERT_EQ(load_.ErrorCode, kErrorNone) << "command " << i << ": " << load_.ErrorString();
      ASSERT_EQ(value, version ? station::kMcuVersion : station::kMaxFrequencyHz) << "command " << i;
    }
    const Plan& plan = Board().Faults();
    // At least one fault must have fired, so the case did exercise recovery.
    EXPECT_GT(plan.corruptReply.fired + plan.dropReplyByte.fired + plan.badParity.fired +
                  plan.corruptCommand.fired + plan.linkReset.fired + plan.repliesDelayed,
              0);
    ExpectCountersInStep();
  }
}

TEST_F(LinkTest, UploadsSurviveDamagedBlocksUnchanged) {
  std::vector<uint8_t> clean(4224);
  uint16_t words = 0;
  ASSERT_TRUE(load_.Upload("RAWA", clean.data(), clean.size(), &words));
  // 4224 bytes are 2112 two-byte words.
  ASSERT_EQ(words, 2112);

  Board().Faults().corruptReply.every = 2;
  Board().Faults().badParity.every = 5;
  std::vector<uint8_t> damaged(4224);
  ASSERT_TRUE(load_.Upload("RAWA", damaged.data(), damaged.size(), &words)) << load_.ErrorString();
  // Despite corrupted replies and bad parity, the data must match the clean upload byte for byte.
  EXPECT_EQ(damaged, clean);
  EXPECT_GT(Board().Faults().corruptReply.fired, 0);
}

TEST_F(LinkTest, ALateReplyIsNeverTakenForTheNextOne) {
  load_.TimeOut = 500;
  // The reply delay exceeds the 500 time-out, so VE ends with 0 and a time-out.
  Board().Faults().replyDelayMs = 2000;
  EXPECT_EQ(load_.QueryNumber("VE"), 0);
  EXPECT_EQ(load_.ErrorCode, kErrorTimeOut);
  Board().Faults().replyDelayMs = 0;
  // The version reply would arrive during the next query; it must not
  // become its answer.
  EXPECT_EQ(load_.QueryNumber("MF"), station::kMaxFrequencyHz);
  EXPECT_EQ(load_.ErrorCode, kErrorNone);
  // Later commands keep getting their own answers, and the counters end in step.
  EXPECT_EQ(load_.Transact("FN", ""), kReplyAcknowledge);
  EXPECT_EQ(load_.QueryNumber("VE"), station::kMcuVersion);
  ExpectCountersInStep();
}

TEST_F(LinkTest, ASilencedControllerTimesOutEveryCommandAfterItFalls) {
  load_.TimeOut = 100;
  // Counted from the controller's start, which answered Init's commands.
  Board().Faults().muteAfterCommands = static_cast<int32_t>(Controller().Counters().commandsExecuted) + 3;
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const int32_t value = load_.QueryNumber("VE");
    // The first three queries are answered; from the fourth on, each times out and returns 0.
    if (i < 3) {
      EXPECT_EQ(value, station::kMcuVersion);
      EXPECT_EQ(load_.ErrorCode, kErrorNone);
    } else {
      EXPECT_EQ(value, 0);
      EXPECT_EQ(load_.ErrorCode, kErrorTimeOut);
    }
  }
}

TEST_F(LinkTest, RepeatRequestsResendUnderCurrentCountersAtMostThreeTimes) {
  load_.TimeOut = 50;
  Board().Faults().muteAfterCommands = 0;  // the controller reads frames but answers none
  const int64_t framesBefore = Board().Counters().framesFromHost;
  // Queues four repeat requests as if from the controller; the host serves three and stops.
  for (int i = 0; i < 4; ++i) Board().Headers().Push(WithParity(kFrameRepeat << 3));
  EXPECT_EQ(load_.Transact("VE", ""), kReplyNothing);
  // The command and three repeats; the fourth request is not served.
  const int64_t framesBeforeReset = Board().Counters().framesFromHost - framesBefore;
  EXPECT_EQ(framesBeforeReset, 4);
  // Resent frames carry the current sequence and toggle, so the controller counts neither as
  // wrong.
  EXPECT_EQ(Controller().Counters().badSequence, 0);
  EXPECT_EQ(Controller().Counters().badToggle, 0);
}

TEST_F(LinkTest, BadBytesFromTheControllerAreRefusedAndTheLinkRecovers) {
  struct Case {
    const char* name;
    enum Fault { ShortLength, OversizeLength, Checksum, Sequence, Toggle, Parity } fault;
    bool linkReset;
  };
  // Bad length, sequence or toggle make the host reset the link; a bad checksum or header parity
  // gets a repeat request instead.
  const Case cases[] = {{"length below seven", Case::ShortLength, true},
                        {"length above 510", Case::OversizeLength, true},
                        {"bad checksum", Case::Checksum, false},
                        {"wrong sequence", Case::Sequence, true},
                        {"wrong toggle", Case::Toggle, true},
                        {"header with even parity", Case::Parity, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    load_.TimeOut = 50;
    Board().Faults() = station::FaultPlan{};
    Board().Faults().muteAfterCommands = 0;
    // Start from a FIFO reset, which also makes the controller forget its
    // last frame: a repeat it sent would be the answer to an older command.
    load_.ResetFifo();
    load_.Poll();
    ExpectCountersInStep();
    const auto before = Controller().Counters();

    std::vector<uint8_t> body = ReplyBody("VE", "999");
    uint8_t header = ReplyHeader(kFrameCommand, true);
    size_t length = body.size();
    switch (c.fault) {
      // Announces 5 bytes, below the minimum frame of seven.
      case Case::ShortLength: length = 5; break;
      case Case::OversizeLength: length = 600; body.resize(600, 0x55); break;
      // Flips a data byte after sealing, so the seal no longer matches.
      case Case::Checksum: body[4] ^= 0x01; break;
      // Reseals after changing the sequence, so only the sequence is wrong.
      case Case::Sequence: body[0] ^= 0x01; SealBody(body.data(), body.size() - 4); break;
      // Flips the toggle and recomputes parity, so only the toggle is wrong.
      case Case::Toggle: header = WithParity(static_cast<uint8_t>(header ^ kHeaderToggle)); break;
      case Case::Parity: header ^= kHeaderParity; break;
    }
    ShowFromController(header, body, length);

    // Nothing valid ever arrives: the caller sees a time-out, never "999".
    EXPECT_EQ(load_.QueryNumber("VE"), 0);
    EXPECT_EQ(load_.ErrorCode, kErrorTimeOut);
    const auto& after = Controller().Counters();
    if (c.linkReset) {
      EXPECT_EQ(after.linkResetsFromHost - before.linkResetsFromHost, 1);
    } else {
      EXPECT_EQ(after.repeatRequestsFromHost - before.repeatRequestsFromHost, 1);
    }

    // -1 lets the controller answer again, and the next query must get the real version.
    Board().Faults().muteAfterCommands = -1;
    EXPECT_EQ(load_.QueryNumber("VE"), station::kMcuVersion);
    ExpectCountersInStep();
  }
}

TEST_F(LinkTest, RepliesLongerThanTheCallersBufferAreRefused) {
  Board().Faults().muteAfterCommands = 0;
  load_.TimeOut = 50;
  const std::string longText(200, '7');
  // 207 is the sequence, two code bytes, 200 data bytes and four seal bytes, so the frame is well
  // formed and only its size makes Query refuse it.
  ShowFromController(ReplyHeader(kFrameCommand, true), ReplyBody("VE", longText), 207);
  EXPECT_STREQ(load_.Query("VE"), "");
  EXPECT_EQ(load_.ErrorCode, kErrorUploadSize);
}

TEST(PortFaults, BoardFaultsEndInitWithTheirPortError) {
  struct Case {
    const char* name;
    bool neverReady;
    bool registerTestFails;
    uint8_t portError;
  };
  const Case cases[] = {{"never ready after a reset", true, false, kPortNotReady},
                        {"register test fails", false, true, kPortRegisterTestFailed}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case builds its own station, so one board fault never leaks into the other case.
    station::Station station(inprocess::SteppedStation());
    station.BoardAt(kBase)->Faults().neverReady.on = c.neverReady;
    station.BoardAt(kBase)->Faults().registerTestFails.on = c.registerTestFails;
    TFifoLoad load;
    load.SetPortOpener(inprocess::OpenerFor(station));
    EXPECT_FALSE(load.Init(kBase));
    // Init fails with a communication error, and PortError names which board fault stopped it.
    EXPECT_EQ(load.ErrorCode, kErrorCommunication);
    EXPECT_EQ(load.PortError, c.portError);
  }
}

}  // namespace
}  // namespace fifo
