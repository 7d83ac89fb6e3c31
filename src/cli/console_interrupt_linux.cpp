#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <ctime>
#include <thread>
#include <utility>

#include "cli/console_interrupt.h"

namespace corvantis::cli {
namespace {

constexpr char kInterrupt = 'i';
constexpr char kQuit = 'q';

// The write end of the facility's pipe, for the handler.
std::atomic<int> g_wake{-1};
static_assert(std::atomic<int>::is_always_lock_free);

// Async-signal-safe: one byte into the pipe, errno kept.
void OnSignal(int /*signal*/) {
  const int saved = errno;
  const int fd = g_wake.load();
  if (fd >= 0) {
    const char byte = kInterrupt;
    while (::write(fd, &byte, 1) < 0 && errno == EINTR) {
    }
  }
  errno = saved;
}

}  // namespace

struct ConsoleInterrupt::Platform {
  bool installed = false;
  int pipe[2] = {-1, -1};
  sigset_t signals{};
  sigset_t oldMask{};
  struct sigaction oldInt {};
  struct sigaction oldTerm {};
  std::thread watcher;
};

ConsoleInterrupt::ConsoleInterrupt(Handler onInterrupt)
    : onInterrupt_(std::move(onInterrupt)), platform_(std::make_unique<Platform>()) {
  Platform& p = *platform_;
  // Without the pipe the interrupts keep their old meaning.
  if (::pipe2(p.pipe, O_CLOEXEC) != 0) return;
  Activate(this);
  g_wake.store(p.pipe[1]);
  sigemptyset(&p.signals);
  sigaddset(&p.signals, SIGINT);
  sigaddset(&p.signals, SIGTERM);
  // Held back here (and in threads started from here): the drive commands of
  // this thread run to their end.
  pthread_sigmask(SIG_BLOCK, &p.signals, &p.oldMask);
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigfillset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, &p.oldInt);
  sigaction(SIGTERM, &action, &p.oldTerm);
  p.watcher = std::thread([&p] {
    pthread_sigmask(SIG_UNBLOCK, &p.signals, nullptr);
    for (;;) {
      char byte = 0;
      const ssize_t n = ::read(p.pipe[0], &byte, 1);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0 || byte == kQuit) break;
      Deliver();
    }
  });
  p.installed = true;
}

ConsoleInterrupt::~ConsoleInterrupt() {
  Platform& p = *platform_;
  if (p.pipe[0] < 0) return;
  if (p.installed) {
    const char quit = kQuit;
    while (::write(p.pipe[1], &quit, 1) < 0 && errno == EINTR) {
    }
    p.watcher.join();
    // Signals that came after the watcher stopped wait, held back; they are
    // taken here and not left for the handlers that come back.
    const timespec none{};
    while (sigtimedwait(&p.signals, nullptr, &none) > 0) Deliver();
    sigaction(SIGINT, &p.oldInt, nullptr);
    sigaction(SIGTERM, &p.oldTerm, nullptr);
    pthread_sigmask(SIG_SETMASK, &p.oldMask, nullptr);
  }
  g_wake.store(-1);
  ::close(p.pipe[0]);
  ::close(p.pipe[1]);
  Deactivate();
}

}  // namespace corvantis::cli
