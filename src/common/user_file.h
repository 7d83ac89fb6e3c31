#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

namespace corvantis {

// Files in the user's own folders (the settings hive, the update history, the
// login autostart entry) are data, and anything running as the user may have
// put something else in their place. So:
// - a read opens the name without following a final symbolic link and without
//   waiting (a FIFO or device never blocks the start-up), accepts only a
//   regular file, and reads at most kUserFileLimit bytes;
// - a write goes to a temporary file beside the name, which is flushed and
//   then renamed over the name: a symbolic link there is replaced, its target
//   never written; a name that is a folder or another special file is refused.
// Every refusal is noted (see NoteUserFileProblem).
inline constexpr std::int64_t kUserFileLimit = 4 * 1024 * 1024;

struct UserFileRead {
  enum class State : std::uint8_t {
    Missing,  // no such file: data is empty
    Read,     // data holds the whole file
    Refused,  // not read; problem says why
  };
  State state = State::Missing;
  QByteArray data;
  QString problem;
};

UserFileRead ReadUserFile(const QString& path, std::int64_t limit = kUserFileLimit);

// Opens a file the user named (a picture, say) for reading: without waiting
// (a FIFO or a device never blocks), and only when it is a regular file; a
// link to one is followed. False, with the reason in `problem` when given.
bool OpenRegularFileForReading(const QString& path, QFile& file, QString* problem = nullptr);

// Replaces the file at `path` with `data` in one step. False, with the reason
// in `problem` when given, when it was refused or the system failed.
bool WriteUserFile(const QString& path, const QByteArray& data, QString* problem = nullptr);

// Notes about user files that were refused, in plain words ("<path> was not
// read: it is a FIFO, not a regular file"). Each note goes to the log
// (standard error) at once and is kept until the window takes it for its
// status bar; a text already noted in this run is not noted again.
// For the platform parts: a refusal in plain words ("<path> was not read:
// <why>", "<path> was not written: <why>"), noted. The read gives State::Refused;
// the write false, with the text in `problem` when given.
UserFileRead RefuseUserFileRead(const QString& path, const QString& why);
bool RefuseUserFileWrite(const QString& path, const QString& why, QString* problem);

// The window sets a sink to show notes in its status bar; notes made before
// that are kept and handed to the sink when it is set.
void NoteUserFileProblem(const QString& text);
void SetUserFileNoteSink(std::function<void(const QString& text)> sink);
QStringList TakeUserFileNotes();

}  // namespace corvantis
