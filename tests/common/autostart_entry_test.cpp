#include "common/autostart_entry.h"
#include "common/registry.h"
#include "common/settings_store_linux.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <glib.h>
#include <gtest/gtest.h>

namespace corvantis {
namespace {

// Paths a user's folders may well contain, and a few meant to break the file.
const char* const kAwkwardPaths[] = {
    "/usr/bin/corvantis",
    "/home/a user/Corvantis Tools/corvantis",
    "/tmp/quote\"d/back\\slash/dollar$HOME/tick`id`/semi;colon & pipe|/it's",
    "/tmp/percent%U%f%%/corvantis",
    " /tmp/leading space/",
    "/tmp/ünïcødé/программа",
};

// No valid entry can hold these: no entry is written.
const char* const kUnwritablePaths[] = {
    "/tmp/new\nline/[Desktop Entry]\nExec=/bin/evil",
    "/tmp/tab\t",
    "/tmp/bell\a",
};

// How a desktop launcher turns the Exec key back into argv: the file's string
// unescaping (GLib), "%%" to "%", then the shell-like argument rules (GLib).
QStringList LauncherArguments(const QByteArray& entryText) {
  GKeyFile* file = g_key_file_new();
  QStringList arguments;
  if (g_key_file_load_from_data(file, entryText.constData(), static_cast<gsize>(entryText.size()),
                                G_KEY_FILE_NONE, nullptr)) {
    gchar* exec = g_key_file_get_string(file, "Desktop Entry", "Exec", nullptr);
    const QByteArray unescaped = QByteArray(exec ? exec : "").replace("%%", "%");
    g_free(exec);
    gint argc = 0;
    gchar** argv = nullptr;
    if (g_shell_parse_argv(unescaped.constData(), &argc, &argv, nullptr)) {
      for (gint i = 0; i < argc; ++i) arguments << QString::fromUtf8(argv[i]);
      g_strfreev(argv);
    }
  }
  g_key_file_free(file);
  return arguments;
}

TEST(AutostartEntryTest, AnyPathComesBackAsTheOneProgramArgument) {
  const QString validator = QStandardPaths::findExecutable("desktop-file-validate");
  QTemporaryDir dir;
  for (const char* path : kAwkwardPaths) {
    const QString program = QString::fromUtf8(path);
    const QByteArray text = AutostartEntryText(program).value_or("");
    EXPECT_EQ(LauncherArguments(text), QStringList{program}) << text.constData();
    EXPECT_EQ(AutostartEntryProgram(text), program);
    // Exactly one group with the keys we wrote: nothing injected.
    EXPECT_EQ(text.count("\n["), 0) << text.constData();
    EXPECT_EQ(text.count('\n'), 7) << text.constData();
    if (!validator.isEmpty()) {
      const QString file = dir.filePath("corvantis.desktop");
      QFile out(file);
      ASSERT_TRUE(out.open(QIODevice::WriteOnly));
      out.write(text);
      out.close();
      QProcess validate;
      validate.start(validator, {file});
      ASSERT_TRUE(validate.waitForFinished());
      EXPECT_EQ(validate.exitCode(), 0) << path << validate.readAll().constData();
    }
  }
}

TEST(AutostartEntryTest, PathsWithControlCharactersWriteNoEntry) {
  QTemporaryDir dir;
  LinuxSettingsStore store(
      {dir.filePath("u.json"), dir.filePath("m.json"), dir.filePath("autostart")});
  const QString entry = dir.filePath("autostart/corvantis.desktop");
  ASSERT_TRUE(store.WriteString(RegistryRoot::LocalMachine, kRunKeyPath.toString(),
                                kRunValueName.toString(), "/usr/bin/corvantis"));
  for (const char* path : kUnwritablePaths) {
    EXPECT_EQ(AutostartEntryText(QString::fromUtf8(path)), std::nullopt) << path;
    EXPECT_FALSE(store.WriteString(RegistryRoot::LocalMachine, kRunKeyPath.toString(),
                                   kRunValueName.toString(), QString::fromUtf8(path)));
  }
  // The entry that was there is left as it was.
  EXPECT_EQ(store.ReadString(RegistryRoot::LocalMachine, kRunKeyPath.toString(),
                             kRunValueName.toString()),
            "/usr/bin/corvantis");
}

TEST(AutostartEntryTest, FileNamesStayInsideTheFolder) {
  const std::pair<const char*, const char*> cases[] = {
      {"CORVANTIS", "corvantis.desktop"},
      {"My App", "my_app.desktop"},
      {"../../etc/passwd", "corvantis-.._.._etc_passwd.desktop"},
      {"..", "corvantis-...desktop"},
      {"", "corvantis-.desktop"},
  };
  for (const auto& [name, file] : cases) EXPECT_EQ(AutostartFileName(name), file) << name;
}

// End to end: the entry written for the start-up value is launched the way a
// desktop session launches autostart entries, and the program runs.
TEST(AutostartEntryTest, DesktopLauncherStartsTheProgram) {
  const QString gio = QStandardPaths::findExecutable("gio");
  if (gio.isEmpty()) GTEST_SKIP() << "gio is not installed";
  QTemporaryDir dir;
  // GLib looks for the program before it expands "%%", so this path has no '%'.
  const QString folder = dir.filePath("Program Files $HOME/it's \"here\" `x` \\ ;&|");
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString marker = dir.filePath("started");
  const QString program = folder + "/corvantis";
  {
    QFile script(program);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\necho \"$#\" > '" + QFile::encodeName(marker) + "'\n");
  }
  ASSERT_TRUE(
      QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

  LinuxSettingsStore store(
      {dir.filePath("u.json"), dir.filePath("m.json"), dir.filePath("autostart")});
  RegWriteMachineString(store, kRunKeyPath.toString(), kRunValueName.toString(), program);

  QProcess launch;
  launch.start(gio, {"launch", dir.filePath("autostart/corvantis.desktop")});
  ASSERT_TRUE(launch.waitForFinished(20000));
  EXPECT_EQ(launch.exitCode(), 0) << launch.readAllStandardError().constData();
  QElapsedTimer waited;
  waited.start();
  while (QFileInfo(marker).size() == 0 && waited.elapsed() < 20000) QThread::msleep(20);
  QFile started(marker);
  ASSERT_TRUE(started.open(QIODevice::ReadOnly)) << "the program was not started";
  EXPECT_EQ(started.readAll().trimmed(), "0");  // started with no arguments
}

}  // namespace
}  // namespace corvantis
