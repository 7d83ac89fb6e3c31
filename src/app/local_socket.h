#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

namespace corvantis {

// The channel of the single instance: a stream socket with a name in the file
// system that only the user who made it can reach. Lines sent to it are handed
// over one by one; a peer that sends a longer line than `maxLineLength`
// without its end is cut off. Platform code (local_socket_linux.cpp: a plain
// UNIX socket, so the start needs no network library).
class LocalSocketServer {
 public:
  using LineHandler = std::function<void(const QByteArray& line)>;
  LocalSocketServer(LineHandler onLine, qint64 maxLineLength);
  ~LocalSocketServer();
  LocalSocketServer(const LocalSocketServer&) = delete;
  LocalSocketServer& operator=(const LocalSocketServer&) = delete;

  // Listens at `path`; false when the name cannot be taken (see AddressInUse
  // and ErrorText).
  bool Listen(const QString& path);
  bool AddressInUse() const;
  QString ErrorText() const;

  // Removes what is left at `path` (a socket whose owner died).
  static void Remove(const QString& path);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Whether someone listens at `path`: a connection is made within `timeoutMs`.
bool LocalSocketAnswers(const QString& path, int timeoutMs);
// Connects to `path` and sends `bytes`, trying again until `timeoutMs` have
// passed (the listener may not be listening yet). True when all were sent.
bool SendToLocalSocket(const QString& path, const QByteArray& bytes, int timeoutMs);

}  // namespace corvantis
