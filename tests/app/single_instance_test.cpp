#include "app/single_instance.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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
