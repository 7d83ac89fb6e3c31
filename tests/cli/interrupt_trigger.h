#pragma once
// Ctrl-C at a chosen moment of a command run in-process (Linux): the output
// stream raises SIGINT at the process when a text first appears in it and
// waits until the console interrupt facility has handed it on.

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>

#include "cli/console_interrupt.h"

namespace corvantis::cli::testing_support {

// Sends `signal` to the process, as the terminal does on Ctrl-C, and returns
// once a facility took it (false when none did within five seconds).
inline bool InterruptNow(int signal = SIGINT) {
  const int before = ConsoleInterrupt::TakenInProcess();
  ::kill(::getpid(), signal);
  for (int i = 0; i < 5000; ++i) {
    if (ConsoleInterrupt::TakenInProcess() != before) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

// A string stream that interrupts `times` times when `trigger` first shows up.
class InterruptingBuffer final : public std::stringbuf {
 public:
  InterruptingBuffer(std::string trigger, int times = 1, int signal = SIGINT)
      : trigger_(std::move(trigger)), times_(times), signal_(signal) {}
  bool Fired() const { return fired_; }
  bool Taken() const { return taken_; }

 protected:
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    const auto written = std::stringbuf::xsputn(s, n);
    Check();
    return written;
  }
  int_type overflow(int_type c) override {
    const auto result = std::stringbuf::overflow(c);
    Check();
    return result;
  }

 private:
  void Check() {
    if (fired_ || str().find(trigger_) == std::string::npos) return;
    fired_ = true;
    taken_ = true;
    for (int i = 0; i < times_; ++i) taken_ = InterruptNow(signal_) && taken_;
  }

  std::string trigger_;
  int times_;
  int signal_;
  bool fired_ = false;
  bool taken_ = false;
};

// The handler a test puts in place before a command, to see it back after.
inline void MarkerHandler(int /*signal*/) {}

inline bool HandlerIs(int signal, void (*handler)(int)) {
  struct sigaction current {};
  sigaction(signal, nullptr, &current);
  return current.sa_handler == handler;
}

inline bool Blocked(int signal) {
  sigset_t mask;
  pthread_sigmask(SIG_BLOCK, nullptr, &mask);
  return sigismember(&mask, signal) == 1;
}

}  // namespace corvantis::cli::testing_support
