#include "update/update_history.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <random>

#include <signal.h>

namespace corvantis {
namespace {

// n of the stored item, or -1 when the item is not one the writer saved whole.
int StoredSequence(const UpdateHistory& history) {
  ProgramUpdateInfo info;
  history.LoadUpdateInfo(info, kApplicationSection.toString());
  bool ok = false;
  const int n = info.Version.toInt(&ok);
  if (!ok || !info.bUpdateFound ||
      info.Description != QString(64 * 1024, QChar(static_cast<char16_t>(u'a' + n % 26)))) {
    return -1;
  }
  return n;
}

// Kills a writer at random moments in the middle of its saves; each time the file
// must still hold a whole item, either the last one the writer reported or the one
// it was saving, and the section it never touched.
TEST(HistoryCrashTest, KilledWriterLeavesTheOldOrTheNewItem) {
  QTemporaryDir dir;
  UpdateHistory history(HistoryFilePath(dir.path()));
  ProgramUpdateInfo other;
  ResetUpdateInfo(other, "/dev/sr0VENDOR  PRODUCT         1.00");
  other.foundGroupPresent = true;
  other.bUpdateFound = true;
  ASSERT_TRUE(history.SaveUpdateInfo(other));

  std::mt19937 random(20261216);
  std::uniform_int_distribution<int> delayMs(2, 40);
  int next = 0;
  constexpr int kRounds = 30;
  for (int round = 0; round < kRounds; ++round) {
    QProcess writer;
    writer.start(HISTORY_WRITER_HELPER, {history.filePath(), QString::number(next), "1000000"});
    ASSERT_TRUE(writer.waitForStarted());
    // Kill only after a first save was reported, so every round makes progress
    // however slowly the machine runs; the random delay then lands anywhere in
    // the saves that follow.
    ASSERT_TRUE(writer.waitForReadyRead(30000));
    QThread::msleep(static_cast<unsigned long>(delayMs(random)));
    ::kill(static_cast<pid_t>(writer.processId()), SIGKILL);
    ASSERT_TRUE(writer.waitForFinished());

    int lastReported = next - 1;
    for (const QByteArray& line : writer.readAllStandardOutput().split('\n')) {
      if (!line.isEmpty()) lastReported = line.toInt();
    }
    const int stored = StoredSequence(history);
    ASSERT_TRUE(stored == lastReported || stored == lastReported + 1)
        << "round " << round << ": stored " << stored << ", writer reported " << lastReported;
    ProgramUpdateInfo kept;
    history.LoadUpdateInfo(kept, other.section);
    ASSERT_TRUE(kept.bUpdateFound);
    next = stored + 1;
  }
  EXPECT_GE(next, kRounds);
}

}  // namespace
}  // namespace corvantis
