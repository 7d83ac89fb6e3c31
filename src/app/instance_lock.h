#pragma once

#include <QString>

#include <memory>

namespace corvantis {

// The lock that makes one instance per user: a lock file held for the life of
// the object. Taking it is one atomic step of the system, so of any number of
// instances that start at the same moment exactly one gets it; the system
// lets go of it when its holder ends, however that happens.
class InstanceLock {
 public:
  enum class Result {
    Acquired,       // this object holds the lock
    HeldByAnother,  // a running instance holds it
    Failed,         // the lock file cannot be made or locked (see ErrorText)
  };

  InstanceLock();
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // Takes the lock on `path` (created when missing) without waiting.
  Result Acquire(const QString& path);
  bool held() const;
  const QString& ErrorText() const { return error_; }

 private:
  struct Handle;
  std::unique_ptr<Handle> handle_;
  QString error_;
};

}  // namespace corvantis
