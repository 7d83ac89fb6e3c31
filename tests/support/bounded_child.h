#pragma once

// Runs a piece of work in a child process with a cap on its memory and on its
// time, for work that, when broken, would block for ever or read without end.

#include <cstddef>
#include <functional>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace corvantis::testing {

// The child's exit status, or -1 when it did not end within `seconds` (it is
// then killed), or 128 + the signal that ended it.
inline int RunBounded(const std::function<int()>& work, int seconds,
                      std::size_t memoryBytes = std::size_t{512} << 20) {
  const pid_t child = ::fork();
  if (child < 0) return -2;
  if (child == 0) {
    rlimit limit{memoryBytes, memoryBytes};
    ::setrlimit(RLIMIT_AS, &limit);
    // The child never returns into the test runner, not even by an exception.
    int code = 99;
    try {
      code = work();
    } catch (...) {
    }
    ::_exit(code);
  }
  const timespec slice{0, 20'000'000};
  for (int waited = 0; waited < seconds * 50; ++waited) {
    int status = 0;
    if (::waitpid(child, &status, WNOHANG) == child) {
      if (WIFEXITED(status)) return WEXITSTATUS(status);
      return 128 + WTERMSIG(status);
    }
    ::nanosleep(&slice, nullptr);
  }
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  return -1;
}

}  // namespace corvantis::testing
