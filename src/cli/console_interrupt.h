#pragma once

#include <functional>
#include <memory>

namespace corvantis::cli {

// Ctrl-C (and on Linux a termination request, SIGTERM) while a command does
// long work on a drive. While one of these lives, an interrupt no longer ends
// the process: `onInterrupt` is called with the number of the interrupt (1 for
// the first), and the command ends in good order at its next safe point. The
// handlers that were in place before come back when it goes.
//
// The calls come from a thread of the facility's own (never from inside a
// signal handler), one at a time. On Linux the two signals are held back from
// the thread that made the facility, so a command to the drive in flight there
// is never interrupted (an interrupted pass-through call is not sent again, see
// sg_transport_linux.h); a thread of its own takes them. One facility at a time.
class ConsoleInterrupt {
 public:
  using Handler = std::function<void(int number)>;

  explicit ConsoleInterrupt(Handler onInterrupt);
  ~ConsoleInterrupt();
  ConsoleInterrupt(const ConsoleInterrupt&) = delete;
  ConsoleInterrupt& operator=(const ConsoleInterrupt&) = delete;

  // Interrupts taken so far; each has been handed to `onInterrupt` already.
  int Count() const;
  bool Requested() const { return Count() > 0; }

  // Interrupts taken by every facility of the process so far: a test raises
  // a signal and waits for this to grow, so the handler has run.
  static int TakenInProcess();

  // A line on standard error at once, from any thread (the notices of a
  // handler; the command's own output may be between two lines of its own).
  static void Notice(const char* text);

 private:
  struct Platform;
  // The platform part: Deliver() for each interrupt, between Activate() and
  // Deactivate().
  static void Deliver();
  static void Activate(ConsoleInterrupt* facility);
  static void Deactivate();

  Handler onInterrupt_;
  std::unique_ptr<Platform> platform_;
};

}  // namespace corvantis::cli
