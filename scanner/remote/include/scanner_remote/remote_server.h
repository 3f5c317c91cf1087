// The scanner's automation socket: a script on the same machine, run by the
// same user, asks the running scanner for what its window's commands do
// (show, open, save, close, run, stop, viewer). Each message is decoded
// (scanner/remote_codec.h) and handed to RemoteCommands, and the result goes
// back as the reply.
//
// Everything happens on the thread that owns the server, in its event loop.
// The window keeps processing events during a run, and so must this: a
// message that arrives while another is being carried out (Stop during Run)
// is served from inside that call. One connection is served one message at
// a time; its next message waits until the reply to the one before has
// gone. A command that blocks without processing events (a viewer waited
// for without an event loop) holds every client up until it returns;
// clients then give up after their own time-out (scanner-remote
// --timeout-ms).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "scanner/remote_commands.h"

class QLocalServer;
class QLocalSocket;

namespace scanner {

class TRemoteServer {
 public:
  // The user id of the program at the other end of a connected socket,
  // nothing when the system does not say.
  using PeerUidReader = std::function<std::optional<uid_t>(int socketDescriptor)>;

  explicit TRemoteServer(RemoteCommands& commands);
  // For tests: `peerUid` stands in for the system's answer.
  TRemoteServer(RemoteCommands& commands, PeerUidReader peerUid);
  TRemoteServer(const TRemoteServer&) = delete;
  TRemoteServer& operator=(const TRemoteServer&) = delete;
  ~TRemoteServer();

  // Listens on the socket of the probe port that the ProbePort setting
  // `probePort` drives (again, after the port changed), readable and
  // writable by this user only. The caller holds that port's
  // TInstanceLock, so a socket file left there by a scanner that died is
  // replaced. A refusal sentence when the socket cannot be made.
  std::optional<std::string> Listen(std::int32_t probePort);
  // Stops listening and removes the socket file; connections end.
  void Close();

  // The socket listened on; empty while not listening.
  const std::filesystem::path& SocketPath() const { return socketPath_; }

 private:
  struct Connection {
    std::vector<std::uint8_t> received;
    bool serving = false;       // a message of it is being carried out
    bool disconnected = false;  // the client went away meanwhile
  };

  void AcceptConnections();
  void Serve(QLocalSocket* socket);
  void Forget(QLocalSocket* socket);

  RemoteCommands& commands_;
  PeerUidReader peerUid_;
  std::unique_ptr<QLocalServer> server_;
  std::filesystem::path socketPath_;
  std::map<QLocalSocket*, Connection> connections_;
  // Lets a command that runs nested event loops find out, on its return,
  // whether the server was destroyed meanwhile.
  std::shared_ptr<bool> alive_;
};

// The user id behind a connected local socket (SO_PEERCRED).
std::optional<uid_t> SocketPeerUid(int socketDescriptor);

}  // namespace scanner
