#pragma once

#include <QObject>

#include <memory>

namespace corvantis {

// The system's requests to end the program, turned into a signal on the
// window's thread: on Linux SIGTERM (logout, shutdown, kill) and SIGINT
// (Ctrl-C in the terminal it was started from); on Windows the console's
// control events. While one lives these no longer end the process at once;
// the window decides when to end (see TCorvantisMain::TerminateRequested).
//
// On Linux a thread of this object's own is always there to take the
// signals; a thread sending a command to a drive holds them back for the
// command (see SendSgRequest), so no drive command is interrupted. Programs
// the window starts get the signal mask it had. One object at a time.
class TerminateRequests final : public QObject {
  Q_OBJECT
 public:
  explicit TerminateRequests(QObject* parent = nullptr);
  ~TerminateRequests() override;
  TerminateRequests(const TerminateRequests&) = delete;
  TerminateRequests& operator=(const TerminateRequests&) = delete;

  // Whether the requests are taken (false: they keep their old meaning).
  bool Installed() const;
  int Count() const { return count_; }

 signals:
  // One request; `number` is 1 for the first.
  void Requested(int number);

 private:
  struct Platform;
  // From the platform's thread: one request, handed to the window's thread.
  void Post();
  void Deliver();

  int count_ = 0;
  std::unique_ptr<Platform> platform_;
};

}  // namespace corvantis
