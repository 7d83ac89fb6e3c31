#include "common/settings_store_linux.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <random>

#include <signal.h>

namespace corvantis {
namespace {

const QString kKey = QStringLiteral("\\SOFTWARE\\CORVANTIS");

// n of a stored "Sequence" value, or -1 when the value is not one the writer
// could have written whole.
int SequenceNumber(const QString& value) {
  const auto colon = value.indexOf(u':');
  bool ok = false;
  const int n = value.left(colon).toInt(&ok);
  if (colon < 0 || !ok || value.size() != colon + 1 + 16384) return -1;
  const QChar fill(u'a' + n % 26);
  for (qsizetype i = colon + 1; i < value.size(); ++i) {
    if (value[i] != fill) return -1;
  }
  return n;
}

// Kills a writer at random moments in the middle of its saves; each time the hive
// must still parse and hold either the last value the writer reported as saved
// or the one it was saving, and the value written before the writer started.
TEST(SettingsCrashTest, KilledWriterLeavesTheOldOrTheNewValue) {
  QTemporaryDir dir;
  const QString hive = dir.filePath("settings.json");
  LinuxSettingsStore store({hive, hive + ".machine", hive + ".autostart"});
  ASSERT_TRUE(store.WriteInteger(RegistryRoot::CurrentUser, kKey, "Untouched", 42));

  std::mt19937 random(20261216);
  std::uniform_int_distribution<int> delayMs(0, 25);
  int next = 0;
  int interruptedWhileSaving = 0;
  constexpr int kRounds = 40;
  for (int round = 0; round < kRounds; ++round) {
    QProcess writer;
    writer.start(SETTINGS_WRITER_HELPER, {hive, "sequence", QString::number(next), "1000000"});
    ASSERT_TRUE(writer.waitForStarted());
    // Once the first save is through, the kill lands at a random point of the
    // saves that follow, however slowly the writer started.
    ASSERT_TRUE(writer.waitForReadyRead(60000));
    QThread::msleep(static_cast<unsigned long>(delayMs(random)));
    ::kill(static_cast<pid_t>(writer.processId()), SIGKILL);
    ASSERT_TRUE(writer.waitForFinished());

    int lastReported = next - 1;
    for (const QByteArray& line : writer.readAllStandardOutput().split('\n')) {
      if (!line.isEmpty()) lastReported = line.toInt();
    }
    const auto stored = store.ReadString(RegistryRoot::CurrentUser, kKey, "Sequence");
    const int n = stored ? SequenceNumber(*stored) : next - 1;
    ASSERT_TRUE(n == lastReported || n == lastReported + 1)
        << "round " << round << ": stored " << n << ", writer reported " << lastReported;
    ASSERT_EQ(store.ReadInteger(RegistryRoot::CurrentUser, kKey, "Untouched"), 42);
    if (n == lastReported + 1) ++interruptedWhileSaving;
    next = n + 1;
  }
  // Every round saved at least once before its kill.
  EXPECT_GT(next, kRounds);
  RecordProperty("saves_completed_before_kill_was_seen", interruptedWhileSaving);
}

TEST(SettingsCrashTest, TwoProcessesWritingAtOnceLoseNoWrite) {
  QTemporaryDir dir;
  const QString hive = dir.filePath("settings.json");
  constexpr int kCount = 150;
  QProcess first;
  QProcess second;
  first.start(SETTINGS_WRITER_HELPER, {hive, "distinct", "A", QString::number(kCount)});
  second.start(SETTINGS_WRITER_HELPER, {hive, "distinct", "B", QString::number(kCount)});
  ASSERT_TRUE(first.waitForFinished(120000));
  ASSERT_TRUE(second.waitForFinished(120000));
  ASSERT_EQ(first.exitCode(), 0);
  ASSERT_EQ(second.exitCode(), 0);

  LinuxSettingsStore store({hive, hive + ".machine", hive + ".autostart"});
  int missing = 0;
  for (int n = 0; n < kCount; ++n) {
    for (const char* prefix : {"A", "B"}) {
      if (store.ReadInteger(RegistryRoot::CurrentUser, kKey, prefix + QString::number(n)) != n) {
        ++missing;
      }
    }
  }
  EXPECT_EQ(missing, 0);
}

}  // namespace
}  // namespace corvantis
