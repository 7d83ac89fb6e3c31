// Saves the program's history item over and over: item n has the Version "n" and
// a Description of 64 KiB of one letter chosen by n. After each save it prints n.
// Usage: history_writer_helper FILE FIRST COUNT
#include "update/update_history.h"

#include <QString>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  corvantis::UpdateHistory history(QString::fromLocal8Bit(argv[1]));
  const int first = QString::fromLocal8Bit(argv[2]).toInt();
  const int count = QString::fromLocal8Bit(argv[3]).toInt();
  for (int n = first; n < first + count; ++n) {
    corvantis::ProgramUpdateInfo info;
    corvantis::ResetUpdateInfo(info, corvantis::kApplicationSection.toString());
    info.foundGroupPresent = true;
    info.bUpdateFound = true;
    info.Version = QString::number(n);
    info.Description = QString(64 * 1024, QChar(static_cast<char16_t>(u'a' + n % 26)));
    if (!history.SaveUpdateInfo(info)) return 1;
    std::printf("%d\n", n);
    std::fflush(stdout);
  }
  return 0;
}
