// Feeds arbitrary bytes as the update server's answer to the program check,
// then keeps what was found in the update history and reads it back. Besides
// the sanitizers' checks, every outcome must keep these promises: a value taken
// from the answer never runs past its end marker's place in the answer, a file
// name the download would use is either refused or a plain name, and the
// history gives back the values it was given (line breaks as it stores them)
// and holds one section.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include "update/http_client.h"
#include "update/update_history.h"
#include "update/update_manager.h"
#include "update/update_prompts.h"

namespace {

using namespace corvantis;

void Check(bool holds) {
  if (!holds) std::abort();
}

// The history keeps line breaks as "/n" and "/r", so a value reads back so;
// an INI file holds no NUL character, and the history leaves them out; as in
// every INI file, blanks before a value are not part of it.
QString AsStored(QString text) {
  text.remove(QChar(u'\0'));
  text.replace(u'\n', QStringLiteral("/n"));
  text.replace(u'\r', QStringLiteral("/r"));
  qsizetype blanks = 0;
  while (blanks < text.size() && QStringView(u" \t\f").contains(text[blanks])) ++blanks;
  return text.mid(blanks);
}

// Answers every page request with the bytes under test.
class FixedAnswerClient final : public HttpClient {
 public:
  explicit FixedAnswerClient(QByteArray body) : body_(std::move(body)) {}
  HttpResult Get(const QUrl&) override {
    HttpResult result;
    result.status = 200;
    result.body = body_;
    result.received = body_.size();
    return result;
  }
  HttpResult PostEmptyForm(const QUrl& url) override { return Get(url); }
  HttpResult Download(const QUrl&, const HttpSink&, const HttpProgress&) override {
    HttpResult result;
    result.failure = HttpFailure::Network;
    result.reason = QStringLiteral("no downloads here");
    return result;
  }
  void SetCancelCheck(std::function<bool()>) override {}

 private:
  QByteArray body_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static QTemporaryDir folder;
  Check(folder.isValid());
  const QString historyPath = folder.filePath(QStringLiteral("history.ini"));
  QFile::remove(historyPath);

  const QByteArray body(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  SilentUpdatePrompts prompts;
  UpdateHistory history(historyPath);
  UpdateManager manager([&] { return std::make_unique<FixedAnswerClient>(body); }, prompts,
                        history, folder.path(), QStringLiteral("1.0.0"),
                        UpdateServers{QStringLiteral("primary.invalid"),
                                      QStringLiteral("mirror.invalid")});

  ProgramUpdateInfo found;
  found.section = kApplicationSection.toString();
  const bool newer = manager.CheckApplicationUpdate(found);
  const QString end = QStringLiteral("</span>");
  for (const QString* value : {&found.Link, &found.Name, &found.Version}) {
    Check(!value->contains(end));
  }
  if (!newer) return 0;

  // The name the download would give the file: refused, or a plain name.
  const QString fileName = UpdateFileName(found.Name, found.Version);
  if (FileNameProblem(fileName).isEmpty()) {
    Check(!fileName.contains(u'/') && !fileName.contains(u'\\') && fileName != u".." &&
          !fileName.startsWith(u'.'));
    Check(QDir(folder.path()).filePath(fileName).startsWith(folder.path() + u'/'));
  }

  found.foundGroupPresent = true;
  found.bUpdateFound = true;
  found.aLastCheckTime = history.NowText();
  if (!history.SaveUpdateInfo(found)) return 0;
  ProgramUpdateInfo loaded;
  history.LoadUpdateInfo(loaded, found.section);
  Check(loaded.Link == AsStored(found.Link));
  Check(loaded.Name == AsStored(found.Name));
  Check(loaded.Version == AsStored(found.Version));
  Check(loaded.Description == AsStored(found.Description));
  Check(history.Sections() == QStringList{found.section});
  return 0;
}
