#include "app/single_instance.h"
#include "app/instance_lock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/device_monitor.h"

namespace corvantis {
namespace {

TEST(RestoreRequest, OnlyTheRestoreLineWithANumberCounts) {
  struct Case {
    QByteArray line;
    int parameter;
  } cases[] = {
      {RestoreRequest(), 119},   {"restore 119\n", 119}, {"restore 7", 7},
      {"restore", -1},           {"restore x", -1},      {"restore -3", -1},
      {"restore 119 extra", -1}, {"RESTORE 119", -1},    {"", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseRestoreRequest(c.line), c.parameter) << c.line.data();
}

TEST(SingleInstance, SocketIsTheUsersAloneAndADeadOneIsTakenOver) {
  QTemporaryDir dir;
  const QString path = dir.filePath("Corvantis-test");
  {
    SingleInstance first(path);
    ASSERT_EQ(first.Listen(), SingleInstance::ListenResult::Listening);
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    EXPECT_EQ(QFileInfo(path).permissions() & others, QFile::Permissions());
  }
  // A socket file left behind with nobody listening.
  QFile leftover(path);
  ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
  leftover.close();
  SingleInstance next(path);
  EXPECT_EQ(next.Listen(), SingleInstance::ListenResult::Listening);
  EXPECT_FALSE(SingleInstance(dir.filePath("nobody")).SendRestoreRequest(119, 200));
}

TEST(SingleInstance, RequestsArriveLineByLineAndOverlongLinesAreNotHeard) {
  QTemporaryDir dir;
  const QString path = dir.filePath("Corvantis-test");
  SingleInstance first(path);
  ASSERT_EQ(first.Listen(), SingleInstance::ListenResult::Listening);
  std::vector<int> heard;
  QObject::connect(&first, &SingleInstance::RestoreRequested,
                   [&](int parameter) { heard.push_back(parameter); });
  const auto wait = [&](std::size_t count) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (heard.size() < count && elapsed.elapsed() < 3000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  };
  // Two lines in one connection; a line longer than any request; one that
  // never ends.
  ASSERT_TRUE(SendToLocalSocket(path, "restore 119\nrestore 7\n", 1000));
  ASSERT_TRUE(SendToLocalSocket(path, QByteArray(100, ' ') + "restore 3\n", 1000));
  ASSERT_TRUE(SendToLocalSocket(path, "restore 4" + QByteArray(200, ' '), 1000));
  ASSERT_TRUE(first.SendRestoreRequest(5));
  wait(3);
  QCoreApplication::processEvents();
  EXPECT_EQ(heard, (std::vector<int>{119, 7, 5}));
}

// The lock decides, not the socket: while one instance holds it, another
// start is the other instance even before the first listens, and a start after
// the holder ended takes over.
TEST(SingleInstance, TheLockHolderIsTheRunningInstance) {
  QTemporaryDir dir;
  const QString path = dir.filePath("Corvantis-test");
  {
    InstanceLock early;
    ASSERT_EQ(early.Acquire(path + ".lock"), InstanceLock::Result::Acquired);
    // No socket yet: the probe alone would find nobody and listen too.
    SingleInstance second(path);
    EXPECT_EQ(second.Listen(), SingleInstance::ListenResult::OtherInstance);
    EXPECT_FALSE(QFileInfo::exists(path));
    InstanceLock third;
    EXPECT_EQ(third.Acquire(path + ".lock"), InstanceLock::Result::HeldByAnother);
  }
  SingleInstance next(path);
  EXPECT_EQ(next.Listen(), SingleInstance::ListenResult::Listening);
  SingleInstance later(path);
  EXPECT_EQ(later.Listen(), SingleInstance::ListenResult::OtherInstance);
}

// Twenty starts let go at the same moment: exactly one listens, every other
// one finds it running. Three rounds, each on a fresh folder.
TEST(SingleInstance, OfManySimultaneousStartsExactlyOneListens) {
  constexpr int kStarts = 20;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    QTemporaryDir dir;
    const QString gate = dir.filePath("gate");
    ASSERT_EQ(::mkfifo(QFile::encodeName(gate).constData(), 0600), 0);
    std::vector<std::unique_ptr<QProcess>> starts;
    for (int i = 0; i < kStarts; ++i) {
      auto process = std::make_unique<QProcess>();
      process->start(SINGLE_INSTANCE_HELPER, {dir.filePath("Corvantis-test"), gate});
      ASSERT_TRUE(process->waitForStarted(10000));
      starts.push_back(std::move(process));
    }
    // Let the helpers reach the gate, then open it for all of them at once.
    QThread::msleep(1500);
    const int open = ::open(QFile::encodeName(gate).constData(), O_RDWR);
    ASSERT_GE(open, 0);
    ::close(open);
    int listening = 0;
    int others = 0;
    for (auto& process : starts) {
      ASSERT_TRUE(process->waitForReadyRead(20000));
      const QByteArray line = process->readLine().trimmed();
      if (line == "listening") ++listening;
      if (line == "other") ++others;
    }
    EXPECT_EQ(listening, 1);
    EXPECT_EQ(others, kStarts - 1);
    for (auto& process : starts) {
      process->closeWriteChannel();
      EXPECT_TRUE(process->waitForFinished(10000));
    }
  }
}

TEST(SingleInstance, DefaultSocketSitsInTheRuntimeFolderUnderTitleAndUser) {
  const QString path = SingleInstance::DefaultSocketPath("Corvantis");
  EXPECT_TRUE(QFileInfo(path).fileName().startsWith("Corvantis-"));
  EXPECT_GT(QFileInfo(path).fileName().size(), QString("Corvantis-").size());
}

TEST(DeviceEvents, OnlyAnOpticalDriveComingOrGoingCounts) {
  struct Case {
    const char* action;
    const char* type;
    bool optical;
    bool counts;
  } cases[] = {
      {"add", "disk", true, true},          {"remove", "disk", true, true},
      {"change", "disk", true, false},      {"add", "disk", false, false},
      {"remove", "partition", true, false}, {"bind", "disk", true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsOpticalDriveArrivalOrRemoval({c.action, c.type, c.optical}), c.counts)
        << c.action << ' ' << c.type << ' ' << c.optical;
  }
}

}  // namespace
}  // namespace corvantis
