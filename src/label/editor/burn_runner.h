#pragma once

#include <QImage>
#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

#include "label/burn_worker.h"

namespace corvantis {

// Runs a label burn for a window: the worker on a thread of its own, its status
// and progress handed to the window's thread (queued, in the order they were
// posted) as signals, and its end reported there by WorkerDone after the last
// of them. The window shows the texts (burn_text numbers) as it likes.
//
// While a burn runs the window must leave the drive object alone (no polling)
// and must not start another burn; Start refuses a second one.
class BurnRunner final : public QObject {
  Q_OBJECT
 public:
  explicit BurnRunner(QObject* parent = nullptr);
  // A running burn is asked to stop and waited for (without its WorkerDone).
  ~BurnRunner() override;

  // The label as the drive takes it: flipped vertically, so that the bitmap's
  // bottom row (the innermost ring) becomes row 0, and, unless `reverse`,
  // inverted, so that dark text on a bright ground is burned.
  static QImage PrepareLabelImage(const QImage& label, bool reverse);
  // A prepared image as the plain RGB rows the worker packs.
  static LabelRgbRows RgbRows(const QImage& prepared);

  // Starts the burn of `prepared` (see PrepareLabelImage) on `drive`. False,
  // with nothing started, while a burn runs or when the image is smaller than
  // 2 x 2. `sleepClock` null: the drive's clock.
  bool Start(AtapiDevice& drive, const QImage& prepared, std::int32_t mediaType, bool leaveOpen,
             Clock* sleepClock = nullptr);
  bool Running() const { return running_; }
  // Asks the running burn to stop; it still ends through WorkerDone (1098
  // while the rows are sent; later the drive is told to stop burning and the
  // session is closed as usual).
  void RequestStop();
  // Waits for the end of the running burn while the window's events are
  // dispatched, so that the status, progress and WorkerDone arrive. True when
  // no burn runs any more; false when `timeoutMs` (>= 0) passed first, or when
  // a wait is already going on further up the stack.
  bool WaitForEnd(int timeoutMs = -1);

 signals:
  // Status panel text `text` of the language table (0 empty); `elapsedSeconds`
  // >= 0: followed by burn_text::ElapsedSuffix.
  void StatusPosted(int text, int elapsedSeconds);
  void ProgressPosted(int position, int maximum);
  // The burn ended with `result` (1000 success); `detail` says in words what
  // failed (empty on success).
  void WorkerDone(int result, const QString& detail);

 private:
  class Sink;
  void Finish(int result, const QString& detail);

  std::unique_ptr<Sink> sink_;
  std::unique_ptr<GlyphringWorker> worker_;
  std::thread thread_;
  bool running_ = false;
  bool waiting_ = false;
};

}  // namespace corvantis
