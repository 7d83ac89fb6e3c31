#pragma once

#include "app/instance_lock.h"
#include "app/local_socket.h"

#include <QObject>
#include <QString>

namespace corvantis {

// The request that brings the running instance's window back from the tray: a
// line "restore 119". Any other parameter is ignored, as is any other line.
inline constexpr int kRestoreParameter = 119;
QByteArray RestoreRequest(int parameter = kRestoreParameter);
// The parameter of a restore request line, or -1 when the line is none.
int ParseRestoreRequest(const QByteArray& line);

// One running instance per user. The instance that takes the lock file beside
// the socket ("<socket>.lock") is the running one and listens on the socket; a
// later one finds the lock held, sends the restore request and ends. Taking
// the lock is atomic, so of instances started at the same moment exactly one
// listens.
//
// The socket lives in the user's private runtime folder and only its owner may
// connect to it, so no other user can reach the instance.
class SingleInstance : public QObject {
  Q_OBJECT
 public:
  // `socketPath` is where the socket lives: DefaultSocketPath() for the
  // program, a folder of their own for tests.
  explicit SingleInstance(QString socketPath, QObject* parent = nullptr);

  // "<runtime folder>/<title>-<user>": the runtime folder of the user
  // ($XDG_RUNTIME_DIR, or a private folder Qt creates), the short title and the
  // user's name.
  static QString DefaultSocketPath(const QString& title);

  enum class ListenResult {
    Listening,      // this is the running instance
    OtherInstance,  // another instance answers on the socket
    Failed,         // the socket cannot be made (the program runs on without it)
  };
  // Becomes the running instance when it gets the lock. A socket left behind by
  // an instance that died is taken over.
  ListenResult Listen();
  // Why the last Listen failed, for a message.
  QString ErrorText() const;

  // Sends the restore request to the running instance. True when it was handed
  // over before the timeout; an instance that holds the lock but does not
  // listen yet is tried again until then.
  bool SendRestoreRequest(int parameter = kRestoreParameter, int timeoutMs = 2000) const;

  const QString& socketPath() const { return socketPath_; }

 signals:
  // A restore request arrived with this parameter (the window restores itself
  // only for kRestoreParameter).
  void RestoreRequested(int parameter);

 private:
  QString socketPath_;
  InstanceLock lock_;
  LocalSocketServer server_;
};

}  // namespace corvantis
