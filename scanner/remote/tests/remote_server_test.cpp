/*
 * Drives the automation server end to end over its Unix socket, with RecordingCommands standing in
 * for the window. The server lives in this thread's event loop, so every client runs on another
 * thread through WhileServing while this thread serves events. The tests cover message dispatch
 * and results, refusal sentences for malformed frames, the peer-user check, socket and folder
 * permissions, replacement of stale sockets, and Stop requests served from inside a long-running
 * command. A Listen that returns no value has succeeded; otherwise the value is the sentence
 * saying why it refused.
 */
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <fstream>
#include <string>
#include <vector>

#include "remote_test_support.h"
#include "scanner/remote_client.h"
#include "scanner/remote_codec.h"
#include "scanner_remote/remote_server.h"

namespace scanner::test {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

class RemoteServerTest : public RuntimeFolderTest {
 protected:
  // Copies the socket path and the arguments into the lambda, because it runs on another thread
  // while the fixture keeps serving.
  RemoteExchange Send(RemoteMessage message, std::int64_t parameter = 0, std::string text = {}) {
    const fs::path socket = server_.SocketPath();
    return WhileServing([socket, message, parameter, text] {
      return SendRemoteRequest(socket, RemoteRequest{message, parameter, text}, 10000);
    });
  }

  // commands_ is declared before server_ so that it is already constructed when server_ takes it.
  RecordingCommands commands_;
  TRemoteServer server_{commands_};
};

TEST_F(RemoteServerTest, EachMessageReachesItsCommandAndItsResultComesBack) {
  ASSERT_EQ(server_.Listen(1), std::nullopt);
  EXPECT_EQ(server_.SocketPath(), Runtime() / "ScannerRemote1");
  // Shell characters, a newline and a 0xFE byte must reach OpenJob unchanged.
  const std::string path = "/jobs/a b;$(touch pwned)\n\xfe.job";
  struct Case {
    RemoteMessage message;
    std::int64_t parameter;
    std::string text;
    Call call;
    std::int64_t result;
  } const cases[] = {
      {RemoteMessage::ShowWindow, 1, "", {"ShowWindow", "1"}, RecordingCommands::kShowResult},
      {RemoteMessage::ShowWindow, 0, "", {"ShowWindow", "0"}, RecordingCommands::kShowResult},
      {RemoteMessage::ShowWindow, -5, "", {"ShowWindow", "1"}, RecordingCommands::kShowResult},
      {RemoteMessage::OpenJob, 0, path, {"OpenJob", path}, RecordingCommands::kOpenResult},
      {RemoteMessage::SaveJob, 0, "", {"SaveJob", ""}, RecordingCommands::kSaveResult},
      {RemoteMessage::CloseJob, 0, "", {"CloseJob", ""}, RecordingCommands::kCloseResult},
      {RemoteMessage::RunJob, 0, "", {"RunJob", ""}, RecordingCommands::kRunResult},
      {RemoteMessage::StopJob, 0, "", {"StopJob", ""}, RecordingCommands::kStopResult},
      {RemoteMessage::RunViewer, 0, "macro one.mcr", {"RunViewer", "macro one.mcr"}, RecordingCommands::kViewerResult},
  };
  // In the -5 row a negative parameter reaches ShowWindow as show, the same as 1.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call.method + " " + c.call.argument);
    // The calls are cleared before each row so that each message is seen to cause exactly one
    // call.
    commands_.calls.clear();
    const RemoteExchange exchange = Send(c.message, c.parameter, c.text);
    ASSERT_TRUE(exchange.reply) << exchange.error;
    EXPECT_FALSE(exchange.reply->refused) << exchange.reply->sentence;
    EXPECT_EQ(exchange.reply->result, c.result);
    EXPECT_EQ(commands_.calls, std::vector<Call>{c.call});
  }
}

TEST_F(RemoteServerTest, MalformedMessagesGetASentenceAndCallNothing) {
  ASSERT_EQ(server_.Listen(2), std::nullopt);
  // Byte 8 is the low byte of the message number, after four magic and four length bytes, so
  // SaveJob's 0x02 is overwritten.
  Bytes unknown = EncodeRemoteRequest({RemoteMessage::SaveJob, 0, ""});
  unknown[8] = 0x07;  // 0x1407
  Bytes withNul = EncodeRemoteRequest({RemoteMessage::OpenJob, 0, "/jobs/a.job"});
  // The 8-byte header, the 12-byte body head and three more bytes land on the fourth byte of the
  // path, the 'b' of "/jobs".
  withNul[8 + 12 + 3] = 0;
  Bytes tooLong = EncodeRemoteRequest({RemoteMessage::OpenJob, 0, std::string(kMaxRemoteTextBytes + 1, 'a')});
  // The frame declares a body of 3 bytes and carries them, fewer than the 12-byte head.
  Bytes shortFrame = {'K', 'S', 'R', '1', 3, 0, 0, 0, 0, 0x14, 0};
  struct Case {
    const char* what;
    Bytes bytes;
    const char* sentence;
  } const cases[] = {
      {"short", shortFrame, "a message of 3 bytes is too short"},
      {"long", {'K', 'S', 'R', '1', 0xff, 0xff, 0xff, 0x7f}, "is longer than any the scanner takes"},
      {"unknown number", unknown, "message 0x1407 is none the scanner knows"},
      {"text too long", tooLong, "is longer than any the scanner takes"},
      {"NUL inside", withNul, "holds a NUL byte"},
      {"garbage", {'G', 'E', 'T', ' ', '/', '\r', '\n', '\r', '\n'}, "not a scanner message"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path socket = server_.SocketPath();
    const Bytes bytes = c.bytes;
    // RawExchange sends bytes the encoder would never produce and returns the raw reply, which is
    // decoded here.
    const Bytes received = WhileServing([socket, bytes] { return RawExchange(socket, bytes); });
    const DecodedReply decoded = DecodeRemoteReply(received);
    ASSERT_EQ(decoded.state, FrameState::Complete);
    EXPECT_TRUE(decoded.reply.refused);
    EXPECT_NE(decoded.reply.sentence.find(c.sentence), std::string::npos) << decoded.reply.sentence;
  }
  // Not one of the malformed frames reached a command.
  EXPECT_TRUE(commands_.calls.empty());
  // Torn off in the middle: nothing is carried out either.
  const Bytes save = EncodeRemoteRequest({RemoteMessage::SaveJob, 0, ""});
  const fs::path socket = server_.SocketPath();
  // All but the last byte is sent, then the connection is closed.
  WhileServing([socket, save] { return RawExchange(socket, Bytes(save.begin(), save.end() - 1), true); });
  // The condition never holds, so this only serves events for 200 ms to give the server a chance
  // to act on the torn frame.
  ServeUntil([] { return false; }, 200);
  EXPECT_TRUE(commands_.calls.empty());
  // And the server still serves.
  const RemoteExchange after = Send(RemoteMessage::SaveJob);
  ASSERT_TRUE(after.reply) << after.error;
  EXPECT_EQ(after.reply->result, RecordingCommands::kSaveResult);
}

TEST_F(RemoteServerTest, ARefusedFrameLeavesTheNextOnTheSameConnection) {
  ASSERT_EQ(server_.Listen(1), std::nullopt);
  Bytes both = EncodeRemoteRequest({RemoteMessage::SaveJob, 0, ""});
  // 0x1410 is outside 0x1400 to 0x1406, so this frame is Refused and skipped whole by its declared
  // length.
  both[8] = 0x10;  // 0x1410
  const Bytes close = EncodeRemoteRequest({RemoteMessage::CloseJob, 0, ""});
  both.insert(both.end(), close.begin(), close.end());
  const fs::path socket = server_.SocketPath();
  // RawExchange stops at the first whole reply; the second comes after.
  const Bytes received = WhileServing([socket, both] { return RawExchange(socket, both); });
  EXPECT_TRUE(DecodeRemoteReply(received).reply.refused);
  // The CloseJob that follows on the same connection is carried out after the first reply has been
  // read.
  ServeUntil([&] { return !commands_.calls.empty(); });
  EXPECT_EQ(commands_.calls, (std::vector<Call>{{"CloseJob", ""}}));
}

TEST_F(RemoteServerTest, AnotherUsersConnectionIsRefusedAndClosed) {
  struct Case {
    const char* what;
    std::optional<uid_t> peer;
  } const cases[] = {{"another uid", ::geteuid() + 1}, {"root", 0}, {"unknown", std::nullopt}};
  for (const Case& c : cases) {
    if (c.peer == ::geteuid()) continue;  // tests run as root: that row is the same user
    SCOPED_TRACE(c.what);
    RecordingCommands commands;
    // The peer lookup is injected. It is given an int and returns the uid to judge, or no value
    // when the uid is unknown, which is also refused.
    TRemoteServer server(commands, [&c](int) { return c.peer; });
    ASSERT_EQ(server.Listen(1), std::nullopt);
    const fs::path socket = server.SocketPath();
    const RemoteExchange exchange = WhileServing([socket] {
      return SendRemoteRequest(socket, RemoteRequest{RemoteMessage::RunJob, 0, {}}, 10000);
    });
    ASSERT_TRUE(exchange.reply) << exchange.error;
    EXPECT_TRUE(exchange.reply->refused);
    // The exact sentence is required, and no command may have run.
    EXPECT_EQ(exchange.reply->sentence, "the scanner takes messages only from programs of the user who runs it");
    EXPECT_TRUE(commands.calls.empty());
  }
}

TEST_F(RemoteServerTest, TheSocketIsOnlyForThisUser) {
  ::umask(0);  // what a careless environment would give
  const std::optional<std::string> refusal = server_.Listen(1);
  ::umask(022);
  ASSERT_EQ(refusal, std::nullopt);
  struct stat status {};
  ASSERT_EQ(::lstat(server_.SocketPath().c_str(), &status), 0);
  EXPECT_TRUE(S_ISSOCK(status.st_mode));
  // Even with umask 0 the socket ends up 0600 and owned by the effective user.
  EXPECT_EQ(status.st_mode & 07777, 0600u);
  EXPECT_EQ(status.st_uid, ::geteuid());
  // The real peer check lets this user in.
  const RemoteExchange exchange = Send(RemoteMessage::SaveJob);
  ASSERT_TRUE(exchange.reply) << exchange.error;
  EXPECT_FALSE(exchange.reply->refused);
}

TEST_F(RemoteServerTest, ASocketLeftByADeadScannerIsReplacedButNothingElse) {
  // A scanner killed while listening leaves its socket file behind, with
  // nobody listening on it.
  const fs::path stale = Runtime() / "ScannerRemote1";
  // Binding creates the socket file. Closing the descriptor without listening leaves the file
  // behind with nobody on it.
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, stale.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ::close(fd);
  ASSERT_TRUE(fs::is_socket(stale));
  // Listen takes over the stale socket and then serves on it.
  ASSERT_EQ(server_.Listen(1), std::nullopt);
  EXPECT_TRUE(Send(RemoteMessage::SaveJob).reply);

  // A regular file in the way of port 2 makes Listen refuse, and the file is left as it was.
  std::ofstream(Runtime() / "ScannerRemote2") << "notes";
  const std::optional<std::string> refusal = server_.Listen(2);
  ASSERT_TRUE(refusal);
  EXPECT_EQ(*refusal, "The automation socket of the LPT2 port cannot be opened: " +
                          (Runtime() / "ScannerRemote2").string() + " is in the way and is not a socket.");
  EXPECT_TRUE(fs::is_regular_file(Runtime() / "ScannerRemote2"));
}

TEST_F(RemoteServerTest, AnUnsafeRuntimeFolderIsRefusedWithAReason) {
  // The folder becomes 0707, open to others, and Listen must refuse before it creates any socket.
  fs::permissions(Runtime(), fs::perms::owner_all | fs::perms::others_all);
  const std::optional<std::string> refusal = server_.Listen(1);
  ASSERT_TRUE(refusal);
  EXPECT_EQ(*refusal, "The automation socket of the LPT1 port cannot be opened: the runtime folder " +
                          Runtime().string() + " is open to other users (its mode must be 0700).");
  EXPECT_FALSE(fs::exists(Runtime() / "ScannerRemote1"));
}

// The window processes events while it runs a job or waits for the viewer;
// a Stop sent meanwhile by another client must be carried out then, not
// after the run.
TEST_F(RemoteServerTest, StopIsServedDuringARunAndDuringTheViewer) {
  ASSERT_EQ(server_.Listen(1), std::nullopt);
  for (const RemoteMessage longOne : {RemoteMessage::RunJob, RemoteMessage::RunViewer}) {
    SCOPED_TRACE(RemoteMessageWord(longOne));
    commands_.calls.clear();
    // running is atomic because the stopper thread polls it. stopped is written by whileStopping
    // and read by ServeUntil, both on this thread.
    std::atomic<bool> running = false;
    bool stopped = false;
    commands_.whileStopping = [&] { stopped = true; };
    commands_.whileRunning = [&] {
      running = true;
      // The command serves events from inside itself, as the window does, so the Stop request
      // arriving meanwhile is handled before the run returns.
      EXPECT_TRUE(ServeUntil([&] { return stopped; }));
    };
    const fs::path socket = server_.SocketPath();
    auto runner = std::async(std::launch::async, [socket, longOne] {
      // RunViewer is given a text ("m"), RunJob none.
      return SendRemoteRequest(socket, RemoteRequest{longOne, 0, longOne == RemoteMessage::RunViewer ? "m" : ""}, -1);
    });
    // Sent once the run is under way, and answered from inside it.
    auto stopper = std::async(std::launch::async, [socket, &running] {
      while (!running) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      return SendRemoteRequest(socket, RemoteRequest{RemoteMessage::StopJob, 0, {}}, 10000);
    });
    // Serving continues until the long request's reply has arrived. Stop must have been answered
    // before that.
    ASSERT_TRUE(ServeUntil([&] { return runner.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    const RemoteExchange stop = stopper.get();
    ASSERT_TRUE(stop.reply) << stop.error;
    EXPECT_EQ(stop.reply->result, RecordingCommands::kStopResult);
    const RemoteExchange run = runner.get();
    ASSERT_TRUE(run.reply) << run.error;
    EXPECT_EQ(run.reply->result, longOne == RemoteMessage::RunJob ? RecordingCommands::kRunResult
                                                                   : RecordingCommands::kViewerResult);
    // Exactly two calls: the long command, then StopJob.
    EXPECT_EQ(commands_.calls.size(), 2u);
    EXPECT_EQ(commands_.calls.back().method, "StopJob");
  }
}

TEST_F(RemoteServerTest, AClientThatLeavesDuringARunOrAServerClosedMeanwhileBreaksNothing) {
  ASSERT_EQ(server_.Listen(1), std::nullopt);
  const fs::path socket = server_.SocketPath();
  const Bytes run = EncodeRemoteRequest({RemoteMessage::RunJob, 0, ""});
  // The run outlives its client and then the listening socket.
  commands_.whileRunning = [&] {
    // Waits 300 ms inside the run, so the client that sent it is gone by the time the server is
    // closed.
    ServeUntil([] { return false; }, 300);
    server_.Close();
    ServeUntil([] { return false; }, 100);
  };
  // The client disconnects right after sending RunJob, without waiting for a reply.
  WhileServing([socket, run] { return RawExchange(socket, run, true); });
  // Done once the run has been recorded and the closed server reports an empty socket path.
  ServeUntil([&] { return !commands_.calls.empty() && server_.SocketPath().empty(); });
  EXPECT_EQ(commands_.calls, (std::vector<Call>{{"RunJob", ""}}));
  EXPECT_FALSE(fs::exists(socket));
  // The hook is cleared before listening again, so it cannot close the server a second time.
  commands_.whileRunning = nullptr;
  ASSERT_EQ(server_.Listen(1), std::nullopt);
  EXPECT_TRUE(Send(RemoteMessage::SaveJob).reply);
}

}  // namespace
}  // namespace scanner::test
