/*
 * Checks the settings store and the Reg functions on top of it against real files in a temporary
 * folder. A value goes from a Reg call through the store into the JSON hive of the user or the
 * machine, except for the startup value, which becomes a desktop entry in the autostart folder.
 * Many tests look at the files as well as the values, so a stray file or a write through a link
 * shows up. Notes about refused files are shared by the whole process, so a test that checks them
 * takes the old ones away first with TakeUserFileNotes.
 */
#include "common/registry.h"
#include "common/settings_store_linux.h"
#include "common/user_file.h"
#include "support/bounded_child.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include <sys/stat.h>
#include <unistd.h>

namespace corvantis {
namespace {

const QString kKey = QStringLiteral("\\SOFTWARE\\CORVANTIS");

// A store whose three locations all live in a fresh temporary folder.
class SettingsStoreTest : public ::testing::Test {
 protected:
  // dir_ is declared before store_, so it exists when these paths are built and outlives the
  // store. The folders named here are not created, which lets the tests see whether the store
  // makes them.
  SettingsStoreTest()
      : store_({dir_.filePath("user/corvantis/settings.json"),
                dir_.filePath("machine/corvantis/settings.json"), dir_.filePath("autostart")}) {}

  // The raw bytes of the user hive, or an empty array when it cannot be opened.
  QByteArray UserFile() const {
    QFile file(store_.locations().userHiveFile);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  // Replaces the hive behind the store's back, creating its folder first. A failed ASSERT in here
  // ends this helper but not the test that called it.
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
  // A value of the other type reads like a missing one: the caller's default for an integer, an
  // empty string for text. The text "4" is not converted to 4.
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
    // All values go under one name, so each write also has to replace the one before. The default
    // 12345 is not among them, so a lost value cannot pass for a stored one.
    RegWriteInteger(store_, kKey, "N", value);
    EXPECT_EQ(RegReadInteger(store_, kKey, "N", 12345), value);
  }
}

TEST_F(SettingsStoreTest, StoredValuesThatAreNoIntegerReadAsTheDefault) {
  struct Case {
    const char* stored;
    std::int32_t expected;
  };
  // The default 99 marks a stored value that was refused. 2147483648 is one above the largest
  // 32-bit integer and is not wrapped, 1.5 is not rounded, and a number in quotes stays text.
  const Case cases[] = {
      {"7", 7},      {"-2147483648", std::numeric_limits<std::int32_t>::min()},
      {"1.5", 99},   {"2147483648", 99},
      {"\"7\"", 99}, {"true", 99},
      {"null", 99},  {"[7]", 99},
  };
  for (const Case& c : cases) {
    // The raw string keeps both backslashes, which JSON reads as one. The file changes between
    // reads of the same store, so a read must go by its present content and not by what an earlier
    // read found.
    SetUserFile(QByteArray(R"({"keys": {"SOFTWARE\\CORVANTIS": {"N": )") + c.stored + "}}}");
    EXPECT_EQ(RegReadInteger(store_, kKey, "N", 99), c.expected) << c.stored;
  }
}

TEST_F(SettingsStoreTest, ReadsNeverCreateKeysOrFiles) {
  EXPECT_EQ(RegReadString(store_, kKey, "Missing"), QString());
  EXPECT_EQ(RegReadInteger(store_, kKey, "Missing", 255), 255);
  EXPECT_FALSE(QFileInfo::exists(store_.locations().userHiveFile));
  // The folder is checked too, because a read could create it without ever making the file.
  EXPECT_FALSE(QFileInfo::exists(QFileInfo(store_.locations().userHiveFile).absolutePath()));

  // With a hive in place, a read of a missing value could still add an empty key to it. Comparing
  // the bytes before and after catches that, even though no value would differ.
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
  // GLYPH is just the beginning of GLYPHRING. Keys match by whole path parts, so it does not
  // exist.
  EXPECT_FALSE(store_.KeyExists(RegistryRoot::CurrentUser, "\\SOFTWARE\\GLYPH"));
  EXPECT_EQ(RegReadInteger(store_, deep, "Count", 0), 3);
}

TEST_F(SettingsStoreTest, NamesCompareWithoutCaseAndLeadingSeparator) {
  RegWriteInteger(store_, "\\SOFTWARE\\CORVANTIS", "DownloadMode", 2);
  EXPECT_EQ(RegReadInteger(store_, "software\\corvantis", "downloadmode", 0), 2);
  // Doubled and trailing separators are ignored as well as leading ones.
  EXPECT_EQ(RegReadInteger(store_, "\\\\SOFTWARE\\\\Corvantis\\", "DOWNLOADMODE", 0), 2);
  RegWriteInteger(store_, "SOFTWARE\\corvantis", "DOWNLOADMODE", 3);
  EXPECT_EQ(RegReadInteger(store_, kKey, "DownloadMode", 0), 3);
  // The search minds case, so DOWNLOADMODE would not be counted. A count of 1 shows that the
  // spelling of the first write is still in the file after the second write changed the value to
  // 3.
  EXPECT_EQ(UserFile().count("ownload"), 1) << UserFile().constData();
}

TEST_F(SettingsStoreTest, DeletingWhatIsNotThereDoesNothing) {
  RegDeleteMachineValue(store_, kKey, "Nothing");
  // Deleting from a hive that does not exist must not bring it into being.
  EXPECT_FALSE(QFileInfo::exists(store_.locations().machineHiveFile));

  RegWriteMachineString(store_, kKey, "Keep", "k");
  RegWriteMachineString(store_, kKey, "Drop", "d");
  RegDeleteMachineValue(store_, kKey, "Drop");
  // The second delete finds nothing and must leave "Keep" as it was.
  RegDeleteMachineValue(store_, kKey, "Drop");
  EXPECT_EQ(RegReadString(store_, RegistryRoot::LocalMachine, kKey, "Drop"), QString());
  EXPECT_EQ(RegReadString(store_, RegistryRoot::LocalMachine, kKey, "Keep"), "k");

  // The key outlives its last value.
  RegDeleteMachineValue(store_, kKey, "Keep");
  EXPECT_TRUE(store_.KeyExists(RegistryRoot::LocalMachine, kKey));
}

TEST_F(SettingsStoreTest, HivesAreSeparate) {
  // Key and name are the same in both hives, so a mix-up would make one write replace the other.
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
  // The store reports the refusal by returning false. The Reg calls that follow must get through
  // the same failure without throwing, and the later read finds no value.
  EXPECT_FALSE(store.WriteString(RegistryRoot::LocalMachine, kKey, "V", "x"));
  RegWriteMachineString(store, kKey, "V", "x");
  RegDeleteMachineValue(store, kKey, "V");
  EXPECT_EQ(RegReadString(store, RegistryRoot::LocalMachine, kKey, "V"), QString());
  // The user's hive is unaffected.
  RegWriteString(store, kKey, "V", "user");
  EXPECT_EQ(RegReadString(store, kKey, "V"), "user");
}

TEST_F(SettingsStoreTest, ReadOnlyMachineFolderRefusesWrites) {
  // Root is not held back by the missing write permission, so the write would succeed and the test
  // would prove nothing.
  if (::geteuid() == 0) GTEST_SKIP() << "root may write anywhere";
  const QString machine = dir_.filePath("machine");
  ASSERT_TRUE(QDir().mkpath(machine));
  // The owner may list and enter the folder but not create anything in it.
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
  // The read before this left the broken text alone and gave the default. This write has to start
  // a new hive, and the old text must survive byte for byte in a file with ".corrupt" added to its
  // name.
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
  // The second write replaces the first entry. Its path holds a space and must read back exactly
  // as given, whatever form it has inside the desktop entry.
  RegWriteMachineString(store_, run, name, "/opt/new path/corvantis");
  ASSERT_TRUE(QFileInfo::exists(entry));
  EXPECT_EQ(RegReadString(store_, RegistryRoot::LocalMachine, run, name),
            "/opt/new path/corvantis");
  // Nothing of it lands in the machine hive.
  EXPECT_FALSE(QFileInfo::exists(store_.locations().machineHiveFile));

  // Deleting the startup value removes the entry file itself. The repeated delete below finds no
  // file and changes nothing.
  RegDeleteMachineValue(store_, run, name);
  EXPECT_FALSE(QFileInfo::exists(entry));
  RegDeleteMachineValue(store_, run, name);
  EXPECT_EQ(RegReadString(store_, RegistryRoot::LocalMachine, run, name), QString());
}

// The files in the user's folders are data: a name that holds a symbolic
// link, a FIFO or a device, or a file beyond 4 MiB, is not read; writes never
// go through a link; and the refusal is noted for the status bar and the log.
QByteArray FileContent(const QString& path) {
  QFile file(path);
  // The fallback text keeps an unreadable file from passing for an empty one.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

TEST_F(SettingsStoreTest, AHiveThatIsALinkIsNeitherReadNorWrittenThrough) {
  TakeUserFileNotes();
  // Another file of the same shape, somewhere else.
  const QString other = dir_.filePath("other.json");
  const QByteArray otherText =
      "{\"SOFTWARE\":{\"CORVANTIS\":{\"N\":{\"type\":\"integer\",\"value\":3}}}}";
  {
    QFile file(other);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(otherText);
  }
  QDir().mkpath(QFileInfo(store_.locations().userHiveFile).absolutePath());
  ASSERT_TRUE(QFile::link(other, store_.locations().userHiveFile));
  EXPECT_EQ(RegReadInteger(store_, kKey, "N", 5), 5);
  // Following the link would change other.json, and replacing it would leave a regular file here.
  // The checks below rule out both: the target keeps its text and the link stays a link.
  EXPECT_FALSE(store_.WriteInteger(RegistryRoot::CurrentUser, kKey, "N", 6));
  EXPECT_EQ(FileContent(other), otherText);
  EXPECT_TRUE(QFileInfo(store_.locations().userHiveFile).isSymLink());
  const QStringList notes = TakeUserFileNotes();
  // front() needs a non-empty list. Just the first note is compared, as the refused write may have
  // added one of its own.
  ASSERT_FALSE(notes.isEmpty());
  EXPECT_EQ(notes.front(), store_.locations().userHiveFile +
                               " was not read: it is a symbolic link; put the file itself there");
}

TEST_F(SettingsStoreTest, AHiveThatIsADeviceAFifoOrTooLargeIsNotRead) {
  const QString hive = store_.locations().userHiveFile;
  QDir().mkpath(QFileInfo(hive).absolutePath());
  struct Case {
    const char* what;
    std::function<void()> make;
    QString note;
  };
  // Each case makes another kind of object under the hive's name and gives the exact note
  // expected. The limit is 4 * 1024 * 1024 = 4194304 bytes, so the last file is over it by a
  // single byte.
  const Case cases[] = {
      {"a link to /dev/zero", [&] { ASSERT_TRUE(QFile::link("/dev/zero", hive)); },
       hive + " was not read: it is a symbolic link; put the file itself there"},
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(hive).constData(), 0600), 0); },
       hive + " was not read: it is a FIFO, not a regular file"},
      {"a folder", [&] { ASSERT_TRUE(QDir().mkpath(hive)); },
       hive + " was not read: it is a folder, not a regular file"},
      {"4 MiB and one byte",
       [&] {
         QFile file(hive);
         ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         file.write(QByteArray(4 * 1024 * 1024 + 1, ' '));
       },
       hive + " was not read: it holds 4194305 bytes, more than the 4194304 bytes allowed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears away what the previous case left. remove() takes a file, a FIFO or the link itself
    // without touching its target, and rmdir() takes an empty folder; the call that does not fit
    // simply fails.
    QFile::remove(hive);
    QDir().rmdir(hive);
    c.make();
    TakeUserFileNotes();
    // In a child with 256 MiB and 10 seconds: a read that blocks or never ends
    // fails here instead of hanging the test.
    const int status = testing::RunBounded(
        [&] { return RegReadInteger(store_, kKey, "N", 5) == 5 ? 0 : 1; }, 10,
        std::size_t{256} << 20);
    EXPECT_EQ(status, 0);
    if (status != 0) continue;  // the same read here would hang or run out of memory
    // A note made in the child stays in the child's memory. The read is repeated in this process
    // to collect it, and must leave exactly one.
    EXPECT_EQ(RegReadInteger(store_, kKey, "N", 5), 5);
    EXPECT_EQ(TakeUserFileNotes(), QStringList{c.note});
  }
  QDir().rmdir(hive);
  QFile::remove(hive);
}

TEST_F(SettingsStoreTest, TheAutostartEntryReplacesALinkAndReadsNoFifo) {
  const QString entry = dir_.filePath("autostart/corvantis.desktop");
  const QString run = kRunKeyPath.toString();
  const QString name = kRunValueName.toString();
  const QString other = dir_.filePath("other.desktop");
  {
    QFile file(other);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Desktop Entry]\nExec=/usr/bin/other\n");
  }
  QDir().mkpath(dir_.filePath("autostart"));
  ASSERT_TRUE(QFile::link(other, entry));
  TakeUserFileNotes();
  // The target's Exec line must not show up as the user's startup value.
  EXPECT_EQ(RegReadString(store_, RegistryRoot::LocalMachine, run, name), QString());
  EXPECT_EQ(TakeUserFileNotes().size(), 1);
  // The entry is written whole: the link goes, its target stays as it was.
  EXPECT_TRUE(store_.WriteString(RegistryRoot::LocalMachine, run, name, "/opt/corvantis"));
  // Unlike a hive, whose link makes the write fail, the autostart entry takes the place of a link
  // found under its name.
  EXPECT_FALSE(QFileInfo(entry).isSymLink());
  EXPECT_EQ(FileContent(other), "[Desktop Entry]\nExec=/usr/bin/other\n");
  EXPECT_EQ(RegReadString(store_, RegistryRoot::LocalMachine, run, name), "/opt/corvantis");

  ASSERT_TRUE(QFile::remove(entry));
  ASSERT_EQ(::mkfifo(QFile::encodeName(entry).constData(), 0600), 0);
  const auto readEntry = [&] {
    return RegReadString(store_, RegistryRoot::LocalMachine, run, name).isEmpty() ? 0 : 1;
  };
  // Opening a FIFO to read normally blocks until a writer comes, so the first read runs in a child
  // with a limit of 10 seconds.
  EXPECT_EQ(testing::RunBounded(readEntry, 10), 0);
  // A FIFO is not replaced either: the write is refused and says so.
  TakeUserFileNotes();
  if (::testing::Test::HasFailure()) return;  // the write would block on the FIFO
  EXPECT_FALSE(store_.WriteString(RegistryRoot::LocalMachine, run, name, "/opt/corvantis"));
  EXPECT_EQ(TakeUserFileNotes(),
            QStringList{entry + " was not written: it is a FIFO, not a regular file"});
}

// The window's status bar takes the notes through the sink: the ones made
// before it was set, then each new one as it comes, each text once.
TEST_F(SettingsStoreTest, RefusalNotesReachTheStatusBarSinkOnce) {
  const QString hive = store_.locations().userHiveFile;
  QDir().mkpath(QFileInfo(hive).absolutePath());
  ASSERT_TRUE(QFile::link("/dev/zero", hive));
  TakeUserFileNotes();
  const QString note = hive + " was not read: it is a symbolic link; put the file itself there";
  EXPECT_EQ(RegReadInteger(store_, kKey, "N", 5), 5);  // before the window is up
  QStringList shown;
  // Setting the sink hands over the note of the read above at once, before any new refusal
  // happens.
  SetUserFileNoteSink([&shown](const QString& text) { shown.append(text); });
  EXPECT_EQ(shown, QStringList{note});
  EXPECT_EQ(RegReadInteger(store_, kKey, "N", 5), 5);  // the same refusal again
  // The second refusal has the same text and is not shown again.
  EXPECT_EQ(shown, QStringList{note});
  const QString entry = dir_.filePath("autostart/corvantis.desktop");
  QDir().mkpath(dir_.filePath("autostart"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(entry).constData(), 0600), 0);
  EXPECT_EQ(RegReadString(store_, RegistryRoot::LocalMachine, kRunKeyPath.toString(),
                          kRunValueName.toString()),
            QString());
  // A refusal with another text does get through, so it is the repeated text that is held back and
  // not every later note.
  EXPECT_EQ(shown,
            (QStringList{note, entry + " was not read: it is a FIFO, not a regular file"}));
  // The sink refers to the local `shown`, so it has to be removed before this test returns. Notes
  // already shown are not left for TakeUserFileNotes.
  SetUserFileNoteSink(nullptr);
  EXPECT_TRUE(TakeUserFileNotes().isEmpty());
}

}  // namespace
}  // namespace corvantis
