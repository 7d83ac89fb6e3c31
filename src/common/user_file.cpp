/*
 * Turns refusals into one-line notes and passes a given text on once, to standard error and then
 * to the sink or, while none is set, to a waiting list. One mutex guards the lists and the sink.
 */
#include "common/user_file.h"

#include <QMutex>
#include <QMutexLocker>

#include <cstdio>
#include <utility>

namespace corvantis {
namespace {

QMutex notesMutex;
QStringList pendingNotes;
QStringList notedBefore;  // each text is noted once: the files are read often
std::function<void(const QString&)> noteSink;

}  // namespace

UserFileRead RefuseUserFileRead(const QString& path, const QString& why) {
  UserFileRead result;
  result.state = UserFileRead::State::Refused;
  result.problem = path + QStringLiteral(" was not read: ") + why;
  NoteUserFileProblem(result.problem);
  return result;
}

bool RefuseUserFileWrite(const QString& path, const QString& why, QString* problem) {
  const QString text = path + QStringLiteral(" was not written: ") + why;
  NoteUserFileProblem(text);
  if (problem) *problem = text;
  return false;
}

void NoteUserFileProblem(const QString& text) {
  // The sink is copied under the lock and called after it is released, so a sink that calls back
  // into these functions cannot deadlock on the non-recursive mutex.
  std::function<void(const QString&)> sink;
  {
    QMutexLocker lock(&notesMutex);
    if (notedBefore.contains(text)) return;
    notedBefore.append(text);
    std::fprintf(stderr, "corvantis: %s\n", text.toLocal8Bit().constData());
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
    // Clearing the sink keeps waiting notes for a later one or for TakeUserFileNotes.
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
