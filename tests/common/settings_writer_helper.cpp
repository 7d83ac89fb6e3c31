// Writes settings in a loop for the crash and concurrency tests.
//
//   settings_writer_helper HIVE sequence FIRST COUNT
//     writes "Sequence" = "<n>:<padding>" for n = FIRST .. FIRST+COUNT-1 and prints
//     n on its own line after each write has returned
//   settings_writer_helper HIVE distinct PREFIX COUNT
//     writes the integers PREFIX0 .. PREFIX<COUNT-1>, each in a save of its own

#include "common/settings_store_linux.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

using corvantis::LinuxSettingsStore;
using corvantis::RegistryRoot;

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s HIVE sequence|distinct FIRST|PREFIX COUNT\n", argv[0]);
    return 2;
  }
  const QString hive = QString::fromLocal8Bit(argv[1]);
  LinuxSettingsStore store({hive, hive + ".machine", hive + ".autostart"});
  const QString key = QStringLiteral("\\SOFTWARE\\CORVANTIS");
  const int count = std::atoi(argv[4]);
  if (std::strcmp(argv[2], "sequence") == 0) {
    const int first = std::atoi(argv[3]);
    for (int n = first; n < first + count; ++n) {
      // Padding makes each save several pages long, so a kill can land inside one.
      const QString value = QString::number(n) + u':' + QString(16384, QChar(u'a' + n % 26));
      if (!store.WriteString(RegistryRoot::CurrentUser, key, "Sequence", value)) return 1;
      std::printf("%d\n", n);
      std::fflush(stdout);
    }
    return 0;
  }
  const QString prefix = QString::fromLocal8Bit(argv[3]);
  for (int n = 0; n < count; ++n) {
    if (!store.WriteInteger(RegistryRoot::CurrentUser, key, prefix + QString::number(n), n)) {
      return 1;
    }
  }
  return 0;
}
