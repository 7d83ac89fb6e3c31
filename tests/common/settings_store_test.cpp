#include "common/registry.h"
#include "common/settings_store_linux.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include <unistd.h>

namespace corvantis {
namespace {

const QString kKey = QStringLiteral("\\SOFTWARE\\CORVANTIS");

// A store whose three locations all live in a fresh temporary folder.
class SettingsStoreTest : public ::testing::Test {
 protected:
  SettingsStoreTest()
      : store_({dir_.filePath("user/corvantis/settings.json"),
                dir_.filePath("machine/corvantis/settings.json"), dir_.filePath("autostart")}) {}

  QByteArray UserFile() const {
    QFile file(store_.locations().userHiveFile);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  void SetUserFile(const QByteArray& content) {
    QDir().mkpath(QFileInfo(store_.locations().userHiveFile).absolutePath());
    QFile file(store_.locations().userHiveFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
  }

  QTemporaryDir dir_;
  LinuxSettingsStore store_;
};

TEST_F(SettingsStoreTest, ValuesOfOneTypeNeverReadAsTheOther) {
  RegWriteString(store_, kKey, "Text", "4");
  RegWriteInteger(store_, kKey, "Number", 4);
  EXPECT_EQ(RegReadInteger(store_, kKey, "Text", 77), 77);
  EXPECT_EQ(RegReadString(store_, kKey, "Number"), QString());
  EXPECT_EQ(RegReadString(store_, kKey, "Text"), "4");
  EXPECT_EQ(RegReadInteger(store_, kKey, "Number", 77), 4);

  // A write replaces the value whatever its type was.
  RegWriteString(store_, kKey, "Number", "now text");
  EXPECT_EQ(RegReadInteger(store_, kKey, "Number", -1), -1);
  EXPECT_EQ(RegReadString(store_, kKey, "Number"), "now text");
}

TEST_F(SettingsStoreTest, IntegersKeepTheirFullRange) {
  for (const std::int32_t value : {std::numeric_limits<std::int32_t>::min(), -1, 0,
                                   std::numeric_limits<std::int32_t>::max()}) {
    RegWriteInteger(store_, kKey, "N", value);
    EXPECT_EQ(RegReadInteger(store_, kKey, "N", 12345), value);
  }
}

TEST_F(SettingsStoreTest, StoredValuesThatAreNoIntegerReadAsTheDefault) {
  struct Case {
    const char* stored;
    std::int32_t expected;
  };
  const Case cases[] = {
      {"7", 7},      {"-2147483648", std::numeric_limits<std::int32_t>::min()},
      {"1.5", 99},   {"2147483648", 99},
      {"\"7\"", 99}, {"true", 99},
      {"null", 99},  {"[7]", 99},
  };
  for (const Case& c : cases) {
    SetUserFile(QByteArray(R"({"keys": {"SOFTWARE\\CORVANTIS": {"N": )") + c.stored + "}}}");
    EXPECT_EQ(RegReadInteger(store_, kKey, "N", 99), c.expected) << c.stored;
  }
}

TEST_F(SettingsStoreTest, ReadsNeverCreateKeysOrFiles) {
  EXPECT_EQ(RegReadString(store_, kKey, "Missing"), QString());
  EXPECT_EQ(RegReadInteger(store_, kKey, "Missing", 255), 255);
  EXPECT_FALSE(QFileInfo::exists(store_.locations().userHiveFile));
  EXPECT_FALSE(QFileInfo::exists(QFileInfo(store_.locations().userHiveFile).absolutePath()));

  RegWriteInteger(store_, "\\SOFTWARE\\Other", "X", 1);
  const QByteArray before = UserFile();
  EXPECT_EQ(RegReadInteger(store_, kKey, "Missing", 3), 3);
  EXPECT_FALSE(store_.KeyExists(RegistryRoot::CurrentUser, kKey));
  EXPECT_EQ(UserFile(), before);
}

TEST_F(SettingsStoreTest, WriteCreatesTheKeyAndTheKeysAboveIt) {
  const QString deep = QStringLiteral("\\SOFTWARE\\GLYPHRING\\Fonts\\Recent");
  EXPECT_FALSE(store_.KeyExists(RegistryRoot::CurrentUser, deep));
  RegWriteInteger(store_, deep, "Count", 3);
  for (const char* key : {"\\SOFTWARE", "\\SOFTWARE\\GLYPHRING", "SOFTWARE\\GLYPHRING\\Fonts"}) {
    EXPECT_TRUE(store_.KeyExists(RegistryRoot::CurrentUser, key)) << key;
  }
  EXPECT_FALSE(store_.KeyExists(RegistryRoot::CurrentUser, "\\SOFTWARE\\GLYPH"));
  EXPECT_EQ(RegReadInteger(store_, deep, "Count", 0), 3);
}

TEST_F(SettingsStoreTest, NamesCompareWithoutCaseAndLeadingSeparator) {
  RegWriteInteger(store_, "\\SOFTWARE\\CORVANTIS", "DownloadMode", 2);
  EXPECT_EQ(RegReadInteger(store_, "software\\corvantis", "downloadmode", 0), 2);
  EXPECT_EQ(RegReadInteger(store_, "\\\\SOFTWARE\\\\Corvantis\\", "DOWNLOADMODE", 0), 2);
  RegWriteInteger(store_, "SOFTWARE\\corvantis", "DOWNLOADMODE", 3);
  EXPECT_EQ(RegReadInteger(store_, kKey, "DownloadMode", 0), 3);
  EXPECT_EQ(UserFile().count("ownload"), 1) << UserFile().constData();
}

TEST_F(SettingsStoreTest, DeletingWhatIsNotThereDoesNothing) {
  RegDeleteMachineValue(store_, kKey, "Nothing");
  EXPECT_FALSE(QFileInfo::exists(store_.locations().machineHiveFile));

  RegWriteMachineString(store_, kKey, "Keep", "k");
  RegWriteMachineString(store_, kKey, "Drop", "d");
  RegDeleteMachineValue(store_, kKey, "Drop");
  RegDeleteMachineValue(store_, kKey, "Drop");
  EXPECT_EQ(RegReadString(store_, RegistryRoot::LocalMachine, kKey, "Drop"), QString());
  EXPECT_EQ(RegReadString(store_, RegistryRoot::LocalMachine, kKey, "Keep"), "k");

  // The key outlives its last value.
  RegDeleteMachineValue(store_, kKey, "Keep");
  EXPECT_TRUE(store_.KeyExists(RegistryRoot::LocalMachine, kKey));
}

TEST_F(SettingsStoreTest, HivesAreSeparate) {
  RegWriteMachineString(store_, kKey, "V", "machine");
  RegWriteString(store_, kKey, "V", "user");
  EXPECT_EQ(RegReadString(store_, kKey, "V"), "user");
  EXPECT_EQ(RegReadString(store_, RegistryRoot::LocalMachine, kKey, "V"), "machine");
}

TEST_F(SettingsStoreTest, RefusedMachineWritesAreLostSilently) {
  // A folder below a plain file cannot be created, even by root.
  QFile blocker(dir_.filePath("blocker"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  LinuxSettingsStore store({dir_.filePath("user/settings.json"),
                            dir_.filePath("blocker/corvantis/settings.json"),
                            dir_.filePath("autostart")});
  EXPECT_FALSE(store.WriteString(RegistryRoot::LocalMachine, kKey, "V", "x"));
  RegWriteMachineString(store, kKey, "V", "x");
  RegDeleteMachineValue(store, kKey, "V");
  EXPECT_EQ(RegReadString(store, RegistryRoot::LocalMachine, kKey, "V"), QString());
  // The user's hive is unaffected.
  RegWriteString(store, kKey, "V", "user");
  EXPECT_EQ(RegReadString(store, kKey, "V"), "user");
}

TEST_F(SettingsStoreTest, ReadOnlyMachineFolderRefusesWrites) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may write anywhere";
  const QString machine = dir_.filePath("machine");
  ASSERT_TRUE(QDir().mkpath(machine));
  ASSERT_TRUE(QFile::setPermissions(machine, QFile::ReadOwner | QFile::ExeOwner));
  LinuxSettingsStore store({dir_.filePath("user/settings.json"), machine + "/settings.json",
                            dir_.filePath("autostart")});
  EXPECT_FALSE(store.WriteString(RegistryRoot::LocalMachine, kKey, "V", "x"));
  EXPECT_FALSE(QFileInfo::exists(machine + "/settings.json"));
  QFile::setPermissions(machine, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(SettingsStoreTest, UnparsableHiveReadsEmptyAndIsKeptAsideOnWrite) {
  SetUserFile("{ this is not json");
  EXPECT_EQ(RegReadInteger(store_, kKey, "N", 5), 5);
  RegWriteInteger(store_, kKey, "N", 6);
  EXPECT_EQ(RegReadInteger(store_, kKey, "N", 5), 6);
  QFile aside(store_.locations().userHiveFile + ".corrupt");
  ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
  EXPECT_EQ(aside.readAll(), "{ this is not json");
}

TEST_F(SettingsStoreTest, StartupValueIsTheUsersAutostartEntry) {
  const QString entry = dir_.filePath("autostart/corvantis.desktop");
  const QString run = kRunKeyPath.toString();
  const QString name = kRunValueName.toString();

  RegWriteMachineString(store_, run, name, "/opt/old/corvantis");
  RegWriteMachineString(store_, run, name, "/opt/new path/corvantis");
  ASSERT_TRUE(QFileInfo::exists(entry));
  EXPECT_EQ(RegReadString(store_, RegistryRoot::LocalMachine, run, name),
            "/opt/new path/corvantis");
  // Nothing of it lands in the machine hive.
  EXPECT_FALSE(QFileInfo::exists(store_.locations().machineHiveFile));

  RegDeleteMachineValue(store_, run, name);
  EXPECT_FALSE(QFileInfo::exists(entry));
  RegDeleteMachineValue(store_, run, name);
  EXPECT_EQ(RegReadString(store_, RegistryRoot::LocalMachine, run, name), QString());
}

}  // namespace
}  // namespace corvantis
