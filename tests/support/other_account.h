#pragma once

// A second local account for tests of what another user of the machine can
// do: files and folders are handed to it with chown. Only root can make the
// account and hand files over; elsewhere the tests that need it are skipped.

#include <pwd.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>

namespace corvantis::testing {

inline constexpr const char* kOtherAccountName = "corvantis-other";

// The uid of the second account, made with useradd when missing; nullopt when
// the test does not run as root or the account cannot be made.
inline std::optional<uid_t> OtherAccount() {
  if (::geteuid() != 0) return std::nullopt;
  if (const passwd* entry = ::getpwnam(kOtherAccountName)) return entry->pw_uid;
  // Another test program may make it, or an account of its own, at the same
  // time (useradd then refuses while the account files are locked): look
  // again after each try.
  for (int attempt = 0; attempt < 20; ++attempt) {
    if (std::system("useradd --system --no-create-home --shell /usr/sbin/nologin "
                    "corvantis-other >/dev/null 2>&1") != 0)
      ::usleep(500 * 1000);
    if (const passwd* entry = ::getpwnam(kOtherAccountName)) return entry->pw_uid;
  }
  return std::nullopt;
}

}  // namespace corvantis::testing
