// The single instance's channel on Windows: a named pipe through Qt's local
// sockets, which only the user may open.
#include "app/local_socket.h"

#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include <algorithm>

namespace corvantis {

struct LocalSocketServer::State {
  LineHandler onLine;
  qint64 maxLineLength = 0;
  QLocalServer server;
};

LocalSocketServer::LocalSocketServer(LineHandler onLine, qint64 maxLineLength)
    : state_(std::make_unique<State>()) {
  state_->onLine = std::move(onLine);
  state_->maxLineLength = maxLineLength;
  state_->server.setSocketOptions(QLocalServer::UserAccessOption);
  State* s = state_.get();
  QObject::connect(&s->server, &QLocalServer::newConnection, &s->server, [s] {
    while (QLocalSocket* socket = s->server.nextPendingConnection()) {
      QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      QObject::connect(socket, &QLocalSocket::readyRead, socket, [s, socket] {
        while (socket->canReadLine()) s->onLine(socket->readLine(s->maxLineLength + 1));
        // A peer that never ends its line is not kept waiting on.
        if (socket->bytesAvailable() > s->maxLineLength) socket->abort();
      });
    }
  });
}

LocalSocketServer::~LocalSocketServer() = default;

bool LocalSocketServer::Listen(const QString& path) {
  return state_->server.listen(path);
}

bool LocalSocketServer::AddressInUse() const {
  return state_->server.serverError() == QAbstractSocket::AddressInUseError;
}

QString LocalSocketServer::ErrorText() const {
  return state_->server.errorString();
}

void LocalSocketServer::Remove(const QString& path) {
  QLocalServer::removeServer(path);
}

bool LocalSocketAnswers(const QString& path, int timeoutMs) {
  QLocalSocket probe;
  probe.connectToServer(path);
  return probe.waitForConnected(timeoutMs);
}

bool SendToLocalSocket(const QString& path, const QByteArray& bytes, int timeoutMs) {
  QLocalSocket socket;
  const QDeadlineTimer deadline(timeoutMs);
  for (;;) {
    socket.connectToServer(path);
    if (socket.waitForConnected(static_cast<int>(deadline.remainingTime()))) break;
    socket.abort();
    if (deadline.hasExpired()) return false;
    QThread::msleep(static_cast<unsigned long>(std::min<qint64>(50, deadline.remainingTime())));
    if (deadline.hasExpired()) return false;
  }
  socket.write(bytes);
  if (!socket.waitForBytesWritten(timeoutMs)) return false;
  socket.disconnectFromServer();
  return true;
}

}  // namespace corvantis
