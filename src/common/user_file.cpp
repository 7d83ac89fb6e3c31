#include "common/user_file.h"

#include <QMutex>
#include <QMutexLocker>

#include <cstdio>
#include <utility>

namespace corvantis {
namespace {

QMutex notesMutex;
QStringList pendingNotes;
std::function<void(const QString&)> noteSink;

}  // namespace

void NoteUserFileProblem(const QString& text) {
  std::fprintf(stderr, "corvantis: %s\n", text.toLocal8Bit().constData());
  std::function<void(const QString&)> sink;
  {
    QMutexLocker lock(&notesMutex);
    if (!noteSink) {
      pendingNotes.append(text);
      return;
    }
    sink = noteSink;
  }
  sink(text);
}

void SetUserFileNoteSink(std::function<void(const QString& text)> sink) {
  QStringList notes;
  {
    QMutexLocker lock(&notesMutex);
    noteSink = std::move(sink);
    if (!noteSink) return;
    notes.swap(pendingNotes);
  }
  for (const QString& note : notes) noteSink(note);
}

QStringList TakeUserFileNotes() {
  QMutexLocker lock(&notesMutex);
  QStringList notes;
  notes.swap(pendingNotes);
  return notes;
}

}  // namespace corvantis
