#include "app/single_instance.h"

#include <QDir>
#include <QStandardPaths>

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
    : QObject(parent),
      socketPath_(std::move(socketPath)),
      server_(
          [this](const QByteArray& line) {
            const int parameter = ParseRestoreRequest(line);
            if (parameter >= 0) emit RestoreRequested(parameter);
          },
          kMaxRequestLength) {}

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
      LocalSocketServer::Remove(socketPath_);
      return server_.Listen(socketPath_) ? ListenResult::Listening : ListenResult::Failed;
    case InstanceLock::Result::Failed:
      break;
  }
  // Without the lock file only the socket can tell: a live instance answers;
  // listening first would take the name from it.
  if (LocalSocketAnswers(socketPath_, kConnectTimeoutMs)) return ListenResult::OtherInstance;
  if (server_.Listen(socketPath_)) return ListenResult::Listening;
  if (!server_.AddressInUse()) return ListenResult::Failed;
  // Nobody answered: the socket was left behind by an instance that died.
  LocalSocketServer::Remove(socketPath_);
  return server_.Listen(socketPath_) ? ListenResult::Listening : ListenResult::Failed;
}

QString SingleInstance::ErrorText() const {
  if (!lock_.held() && !lock_.ErrorText().isEmpty()) {
    return server_.ErrorText() + QStringLiteral(" (lock file ") + lock_.ErrorText() +
           QStringLiteral(")");
  }
  return server_.ErrorText();
}

bool SingleInstance::SendRestoreRequest(int parameter, int timeoutMs) const {
  return SendToLocalSocket(socketPath_, RestoreRequest(parameter), timeoutMs);
}

}  // namespace corvantis
