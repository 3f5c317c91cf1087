/*
 * Opens the automation socket of one probe port and serves each message sent to it. Listen finds
 * the port's socket path, removes a stale socket left there, and listens with Qt. It then narrows
 * the socket file to mode 0600 owned by this user. Each accepted connection is checked against the
 * peer's user id. After that, Serve gathers its bytes, decodes one frame at a time, hands each
 * request to RemoteCommands and writes the encoded reply. Commands may run nested event loops, so
 * Serve calls can overlap. The serving and disconnected flags in connections_ defer such
 * re-entrant reads and hang-ups to the Serve call already under way, and the alive_ flag tells
 * that call whether the server itself was destroyed.
 */
#include "scanner_remote/remote_server.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <cerrno>
#include <span>
#include <system_error>
#include <utility>

#include "scanner/remote_codec.h"
#include "scanner/remote_endpoint.h"

namespace scanner {
namespace {

namespace fs = std::filesystem;

// Owner read and write only; RestrictToUser insists on exactly these bits.
constexpr mode_t kSocketMode = 0600;

// For lpt 1 and why "x" this gives "The automation socket of the LPT1 port cannot be opened: x."
std::string Refusal(int lpt, const std::string& why) {
  return "The automation socket of the LPT" + std::to_string(lpt) + " port cannot be opened: " + why + ".";
}

// Queues the encoded reply on the socket; Qt sends it from the event loop.
void Send(QLocalSocket& socket, const RemoteReply& reply) {
  const std::vector<std::uint8_t> bytes = EncodeRemoteReply(reply);
  socket.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
}

void SendRefusal(QLocalSocket& socket, const std::string& sentence) {
  Send(socket, RemoteReply{true, 0, sentence});
}

// What stands at the socket's place must be a socket: anything else was
// not left there by a scanner and is not ours to remove.
std::optional<std::string> ClearStaleSocket(const fs::path& path) {
  // lstat judges a symlink itself rather than its target, so a link placed at the path is refused,
  // not followed.
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) {
    if (errno == ENOENT) return std::nullopt;
    return path.string() + ": " + std::generic_category().message(errno);
  }
  if (!S_ISSOCK(status.st_mode)) return path.string() + " is in the way and is not a socket";
  // Only a socket is unlinked; the caller holds the port's instance lock, so no live scanner is
  // using it.
  if (::unlink(path.c_str()) != 0) return path.string() + ": " + std::generic_category().message(errno);
  return std::nullopt;
}

// Qt makes the socket in a private folder and gives it 0700 before moving
// it into place; execute means nothing on a socket, so it is taken away and
// the result checked rather than trusted.
std::optional<std::string> RestrictToUser(const fs::path& path) {
  // The lstat re-check requires a socket owned by the effective user whose permission bits,
  // setuid, setgid and sticky included, equal 0600.
  if (::chmod(path.c_str(), kSocketMode) != 0) return path.string() + ": " + std::generic_category().message(errno);
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) return path.string() + ": " + std::generic_category().message(errno);
  if (!S_ISSOCK(status.st_mode) || status.st_uid != ::geteuid() || (status.st_mode & 07777) != kSocketMode) {
    return path.string() + " did not get mode 0600 and this user as its owner";
  }
  return std::nullopt;
}

}  // namespace

std::optional<uid_t> SocketPeerUid(int socketDescriptor) {
  ucred credentials{};
  socklen_t length = sizeof credentials;
  // Any failure gives nullopt, which AcceptConnections treats the same as another user.
  if (::getsockopt(socketDescriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return std::nullopt;
  return credentials.uid;
}

TRemoteServer::TRemoteServer(RemoteCommands& commands) : TRemoteServer(commands, SocketPeerUid) {}

TRemoteServer::TRemoteServer(RemoteCommands& commands, PeerUidReader peerUid)
    : commands_(commands), peerUid_(std::move(peerUid)), alive_(std::make_shared<bool>(true)) {}

TRemoteServer::~TRemoteServer() { Close(); }

std::optional<std::string> TRemoteServer::Listen(std::int32_t probePort) {
  // Closing first drops the old port's socket file and connections before the new path is made.
  Close();
  const int lpt = ProbeLptNumber(probePort);
  std::string error;
  const std::optional<fs::path> path = RemoteSocketPath(lpt, error);
  if (!path) return Refusal(lpt, error);
  if (std::optional<std::string> problem = ClearStaleSocket(*path)) return Refusal(lpt, *problem);

  auto server = std::make_unique<QLocalServer>();
  // Qt's user-only access is a first step; RestrictToUser then sets and verifies the exact mode.
  server->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server->listen(QString::fromStdString(path->string()))) {
    return Refusal(lpt, path->string() + ": " + server->errorString().toStdString());
  }
  if (std::optional<std::string> problem = RestrictToUser(*path)) {
    // A socket whose mode cannot be confirmed is not kept, and server_ stays unset.
    server->close();
    return Refusal(lpt, *problem);
  }
  // The context object is the server, so the signal link ends when Close destroys it.
  QObject::connect(server.get(), &QLocalServer::newConnection, server.get(), [this] { AcceptConnections(); });
  server_ = std::move(server);
  socketPath_ = *path;
  return std::nullopt;
}

void TRemoteServer::Close() {
  if (!server_) return;
  // Connections still being served are left to their callers, which find
  // them gone on return.
  for (auto& [socket, connection] : connections_) {
    // Drops the readyRead and disconnected links, whose lambdas capture this.
    socket->disconnect();
    // A serving socket is still used by a Serve call up the stack, which deletes it when it finds
    // the entry gone.
    if (!connection.serving) socket->deleteLater();
  }
  connections_.clear();
  server_->close();  // removes the socket file
  server_.reset();
  socketPath_.clear();
}

void TRemoteServer::AcceptConnections() {
  // server_ is checked on each pass because Serve, at the end of the body, may run commands whose
  // event loops close or re-listen the server.
  while (server_ && server_->hasPendingConnections()) {
    QLocalSocket* socket = server_->nextPendingConnection();
    // The server owns its sockets; they must outlive it only until deleted.
    socket->setParent(nullptr);
    const std::optional<uid_t> peer = peerUid_(static_cast<int>(socket->socketDescriptor()));
    // A peer whose user id is unknown is refused like any other user.
    if (!peer || *peer != ::geteuid()) {
      SendRefusal(*socket, "the scanner takes messages only from programs of the user who runs it");
      // Never added to connections_, so it is never served; it is deleted once the client hangs
      // up.
      QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      socket->disconnectFromServer();
      continue;
    }
    // The entry is added before Serve, which ignores sockets not in the map.
    connections_.emplace(socket, Connection{});
    QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] { Serve(socket); });
    QObject::connect(socket, &QLocalSocket::disconnected, socket, [this, socket] { Forget(socket); });
    // Served at once because bytes may have arrived before readyRead was connected.
    Serve(socket);
  }
}

void TRemoteServer::Serve(QLocalSocket* socket) {
  auto found = connections_.find(socket);
  if (found == connections_.end() || found->second.serving) return;  // the call under way reads on
  found->second.serving = true;
  const std::weak_ptr<bool> alive = alive_;
  while (true) {
    // Looked up again each round rather than held across the dispatch, during which entries may be
    // erased.
    Connection& connection = connections_.at(socket);
    // readAll drains everything pending; several frames read at once are handled one per round,
    // and a partial frame stays in received.
    const QByteArray bytes = socket->readAll();
    connection.received.insert(connection.received.end(), bytes.begin(), bytes.end());
    const DecodedRequest decoded = DecodeRemoteRequest(connection.received);
    if (decoded.state == FrameState::Incomplete) break;
    // After a broken frame nothing more can be framed: the rest is dropped and the client is hung
    // up on after one refusal.
    if (decoded.state == FrameState::Broken) {
      SendRefusal(*socket, decoded.error);
      connection.received.clear();
      socket->disconnectFromServer();
      break;
    }
    connection.received.erase(connection.received.begin(),
                              connection.received.begin() + static_cast<std::ptrdiff_t>(decoded.consumed));
    // A well-formed frame whose request was rejected gets a refusal, and the connection goes on to
    // its next frame.
    if (decoded.state == FrameState::Refused) {
      SendRefusal(*socket, decoded.error);
      continue;
    }
    // Replies go out one per message, in order; the next frame is decoded only after this reply is
    // queued.
    const std::int64_t result = DispatchRemoteRequest(commands_, decoded.request);
    // The command may have run event loops: the server, or this
    // connection, may be gone by now.
    if (alive.expired()) {
      socket->deleteLater();
      return;
    }
    found = connections_.find(socket);
    if (found == connections_.end()) {
      socket->deleteLater();
      return;
    }
    // The client left during the dispatch: no reply is sent, and the Forget below completes the
    // hang-up.
    if (found->second.disconnected) break;
    Send(*socket, RemoteReply{false, result, {}});
  }
  // Every break leaves this connection's entry in place, so the lookup finds it.
  found = connections_.find(socket);
  found->second.serving = false;
  if (found->second.disconnected) Forget(socket);
}

void TRemoteServer::Forget(QLocalSocket* socket) {
  auto found = connections_.find(socket);
  if (found == connections_.end()) return;
  // Serve is on the stack with this socket; it is marked, and that Serve forgets it when it ends.
  if (found->second.serving) {
    found->second.disconnected = true;
    return;
  }
  connections_.erase(found);
  socket->disconnect();
  socket->deleteLater();
}

}  // namespace scanner
