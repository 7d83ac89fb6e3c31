#include "app/single_instance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>

namespace corvantis {
namespace {

constexpr int kConnectTimeoutMs = 500;
constexpr qint64 kMaxRequestLength = 64;
const QByteArray kRestoreKeyword = "restore";

QString UserName() {
  QString name = qEnvironmentVariable("USER");
  if (name.isEmpty()) name = qEnvironmentVariable("LOGNAME");
  if (name.isEmpty()) name = QDir::home().dirName();
  // Only characters that are safe in a file name.
  for (QChar& c : name) {
    if (!c.isLetterOrNumber() && c != u'_' && c != u'-' && c != u'.') c = u'_';
  }
  return name;
}

}  // namespace

QByteArray RestoreRequest(int parameter) {
  return kRestoreKeyword + ' ' + QByteArray::number(parameter) + '\n';
}

int ParseRestoreRequest(const QByteArray& line) {
  const QList<QByteArray> words = line.trimmed().split(' ');
  if (words.size() != 2 || words[0] != kRestoreKeyword) return -1;
  bool ok = false;
  const int parameter = words[1].toInt(&ok);
  return ok && parameter >= 0 ? parameter : -1;
}

SingleInstance::SingleInstance(QString socketPath, QObject* parent)
    : QObject(parent), socketPath_(std::move(socketPath)) {
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::AcceptConnections);
}

QString SingleInstance::DefaultSocketPath(const QString& title) {
  // Qt makes sure this folder exists, belongs to the user and is private (0700).
  QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (folder.isEmpty()) folder = QDir::tempPath();
  return folder + u'/' + title + u'-' + UserName();
}

SingleInstance::ListenResult SingleInstance::Listen() {
  switch (lock_.Acquire(socketPath_ + QStringLiteral(".lock"))) {
    case InstanceLock::Result::HeldByAnother:
      return ListenResult::OtherInstance;
    case InstanceLock::Result::Acquired:
      // Only the lock's holder listens, so a socket there was left behind by an
      // instance that died.
      QLocalServer::removeServer(socketPath_);
      return server_.listen(socketPath_) ? ListenResult::Listening : ListenResult::Failed;
    case InstanceLock::Result::Failed:
      break;
  }
  // Without the lock file only the socket can tell: a live instance answers;
  // listening first would take the name from it.
  QLocalSocket probe;
  probe.connectToServer(socketPath_);
  if (probe.waitForConnected(kConnectTimeoutMs)) return ListenResult::OtherInstance;
  if (server_.listen(socketPath_)) return ListenResult::Listening;
  if (server_.serverError() != QAbstractSocket::AddressInUseError) return ListenResult::Failed;
  // Nobody answered: the socket was left behind by an instance that died.
  QLocalServer::removeServer(socketPath_);
  return server_.listen(socketPath_) ? ListenResult::Listening : ListenResult::Failed;
}

QString SingleInstance::ErrorText() const {
  if (!lock_.held() && !lock_.ErrorText().isEmpty()) {
    return server_.errorString() + QStringLiteral(" (lock file ") + lock_.ErrorText() +
           QStringLiteral(")");
  }
  return server_.errorString();
}

bool SingleInstance::SendRestoreRequest(int parameter, int timeoutMs) const {
  QLocalSocket socket;
  QDeadlineTimer deadline(timeoutMs);
  for (;;) {
    socket.connectToServer(socketPath_);
    if (socket.waitForConnected(static_cast<int>(deadline.remainingTime()))) break;
    // The running instance may have taken the lock and not yet be listening.
    socket.abort();
    if (deadline.hasExpired()) return false;
    QThread::msleep(static_cast<unsigned long>(std::min<qint64>(50, deadline.remainingTime())));
    if (deadline.hasExpired()) return false;
  }
  socket.write(RestoreRequest(parameter));
  if (!socket.waitForBytesWritten(timeoutMs)) return false;
  socket.disconnectFromServer();
  return true;
}

void SingleInstance::AcceptConnections() {
  while (QLocalSocket* socket = server_.nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      while (socket->canReadLine()) {
        const int parameter = ParseRestoreRequest(socket->readLine(kMaxRequestLength + 1));
        if (parameter >= 0) emit RestoreRequested(parameter);
      }
      // A peer that never ends its line is not kept waiting on.
      if (socket->bytesAvailable() > kMaxRequestLength) socket->abort();
    });
  }
}

}  // namespace corvantis
