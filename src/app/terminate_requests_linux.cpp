#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <thread>

#include "app/terminate_requests.h"

namespace corvantis {
namespace {

constexpr char kRequest = 'r';
constexpr char kQuit = 'q';

// The write end of the pipe, for the handler.
std::atomic<int> g_wake{-1};
static_assert(std::atomic<int>::is_always_lock_free);

// Async-signal-safe: one byte into the pipe, errno kept.
void OnSignal(int /*signal*/) {
  const int saved = errno;
  const int fd = g_wake.load();
  if (fd >= 0) {
    const char byte = kRequest;
    while (::write(fd, &byte, 1) < 0 && errno == EINTR) {
    }
  }
  errno = saved;
}

sigset_t TheSignals() {
  sigset_t theSignals;
  sigemptyset(&theSignals);
  sigaddset(&theSignals, SIGINT);
  sigaddset(&theSignals, SIGTERM);
  return theSignals;
}

}  // namespace

struct TerminateRequests::Platform {
  bool installed = false;
  int pipe[2] = {-1, -1};
  struct sigaction oldInt {};
  struct sigaction oldTerm {};
  std::thread watcher;
};

TerminateRequests::TerminateRequests(QObject* parent)
    : QObject(parent), platform_(std::make_unique<Platform>()) {
  Platform& p = *platform_;
  // Without the pipe the signals keep their old meaning.
  if (::pipe2(p.pipe, O_CLOEXEC) != 0) return;
  g_wake.store(p.pipe[1]);
  // The handler first: a request that waits, held back, arrives once the
  // watcher lets it through.
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigfillset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  // A signal the program was started with ignored (SIGINT for a program the
  // shell started in the background, nohup) stays ignored.
  sigaction(SIGINT, nullptr, &p.oldInt);
  sigaction(SIGTERM, nullptr, &p.oldTerm);
  if (p.oldInt.sa_handler != SIG_IGN) sigaction(SIGINT, &action, nullptr);
  if (p.oldTerm.sa_handler != SIG_IGN) sigaction(SIGTERM, &action, nullptr);
  p.watcher = std::thread([this, &p] {
    const sigset_t theSignals = TheSignals();
    pthread_sigmask(SIG_UNBLOCK, &theSignals, nullptr);
    for (;;) {
      char byte = 0;
      const ssize_t n = ::read(p.pipe[0], &byte, 1);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0 || byte == kQuit) break;
      Post();
    }
    // No signal is taken on this thread once it ends.
    pthread_sigmask(SIG_BLOCK, &theSignals, nullptr);
  });
  p.installed = true;
}

TerminateRequests::~TerminateRequests() {
  Platform& p = *platform_;
  if (p.pipe[0] < 0) return;
  if (p.installed) {
    const char quit = kQuit;
    while (::write(p.pipe[1], &quit, 1) < 0 && errno == EINTR) {
    }
    p.watcher.join();
    // The program is ending: a request from here on ends it as before.
    sigaction(SIGINT, &p.oldInt, nullptr);
    sigaction(SIGTERM, &p.oldTerm, nullptr);
  }
  g_wake.store(-1);
  ::close(p.pipe[0]);
  ::close(p.pipe[1]);
}

bool TerminateRequests::Installed() const { return platform_->installed; }

}  // namespace corvantis
