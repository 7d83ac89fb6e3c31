#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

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

// With `onlyOwn`, a file of another user or one that other users can write is
// refused as well (see UntrustedFileProblem).
UserFileRead ReadUserFile(const QString& path, std::int64_t limit = kUserFileLimit,
                          bool onlyOwn = false);

// Opens a file the user named (a picture, say) for reading: without waiting
// (a FIFO or a device never blocks), and only when it is a regular file; a
// link to one is followed. False, with the reason in `problem` when given.
bool OpenRegularFileForReading(const QString& path, QFile& file, QString* problem = nullptr);

// Replaces the file at `path` with `data` in one step. False, with the reason
// in `problem` when given, when it was refused or the system failed.
bool WriteUserFile(const QString& path, const QByteArray& data, QString* problem = nullptr);

// Why the file at `path` is not to be trusted as the user's own, or empty when
// it is: it must be a regular file itself (no link), belong to the user and
// be writable by no other user. A history or a download that another account
// could have put there or changed is never acted on.
QString UntrustedFileProblem(const QString& path);

// A file created new: written under a unique temporary name in the folder of
// `path`, created exclusively (never through a link or onto anything that is
// there), and renamed to `path` by Commit. A link at `path` is replaced, its
// target never written. Destroyed without Commit, the temporary file goes.
class NewUserFile {
 public:
  explicit NewUserFile(QString path);
  ~NewUserFile();
  NewUserFile(const NewUserFile&) = delete;
  NewUserFile& operator=(const NewUserFile&) = delete;

  // False, with the reason in `problem`, when the temporary file cannot be made.
  bool Open(QString* problem);
  bool Write(const QByteArray& data);
  // Flushes the file and renames it over `path`; refused when `path` is a
  // folder or another special file.
  bool Commit(QString* problem);
  // Removes the temporary file.
  void Cancel();

 private:
  struct State;
  QString path_;
  std::unique_ptr<State> state_;
};

// The folder for the update history and the downloads, and why other places
// were not used. The first of these that is the user's private folder:
// "<documents>/Corvantis" (created when missing), then a per-user data folder
// ("$XDG_DATA_HOME/corvantis", by default "~/.local/share/corvantis", created
// with mode 0700). A folder is used only when it is a folder itself (no link),
// belongs to the user, and no other user can write to it or to the folder
// above it (a shared temporary folder never qualifies). `path` is empty when
// none qualifies; `problems` then say why, and nothing is downloaded or
// recorded. Each problem is noted (NoteUserFileProblem).
struct DataFolderChoice {
  QString path;
  QStringList problems;
};
DataFolderChoice ChooseDataFolder(const QString& documentsPath);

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
