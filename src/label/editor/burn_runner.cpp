#include "label/editor/burn_runner.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <cstring>
#include <exception>
#include <string>

namespace corvantis {

// Hands the worker's reports to the runner's thread, in order.
class BurnRunner::Sink final : public BurnSink {
 public:
  explicit Sink(BurnRunner* runner) : runner_(runner) {}
  void PostStatus(int text, int elapsedSeconds) override {
    BurnRunner* runner = runner_;
    QMetaObject::invokeMethod(
        runner, [runner, text, elapsedSeconds] { emit runner->StatusPosted(text, elapsedSeconds); },
        Qt::QueuedConnection);
  }
  void PostProgress(int position, int maximum) override {
    BurnRunner* runner = runner_;
    QMetaObject::invokeMethod(
        runner, [runner, position, maximum] { emit runner->ProgressPosted(position, maximum); },
        Qt::QueuedConnection);
  }

 private:
  BurnRunner* runner_;
};

BurnRunner::BurnRunner(QObject* parent) : QObject(parent), sink_(std::make_unique<Sink>(this)) {}

BurnRunner::~BurnRunner() {
  if (thread_.joinable()) {
    if (worker_) worker_->RequestStop();
    thread_.join();
  }
}

QImage BurnRunner::PrepareLabelImage(const QImage& label, bool reverse) {
  QImage prepared = label.convertToFormat(QImage::Format_RGB888).mirrored(false, true);
  if (!reverse) prepared.invertPixels();
  return prepared;
}

LabelRgbRows BurnRunner::RgbRows(const QImage& prepared) {
  const QImage image = prepared.convertToFormat(QImage::Format_RGB888);
  LabelRgbRows rows;
  rows.width = image.width();
  rows.height = image.height();
  const std::size_t rowBytes = std::size_t(image.width()) * 3;
  rows.rgb.resize(rowBytes * std::size_t(image.height()));
  for (int y = 0; y < image.height(); ++y) {
    std::memcpy(rows.rgb.data() + std::size_t(y) * rowBytes, image.constScanLine(y), rowBytes);
  }
  return rows;
}

bool BurnRunner::Start(AtapiDevice& drive, const QImage& prepared, std::int32_t mediaType,
                       bool leaveOpen, Clock* sleepClock) {
  if (running_ || thread_.joinable()) return false;
  if (prepared.width() < 2 || prepared.height() < 2) return false;
  GlyphringJob job;
  job.Drive = &drive;
  job.Bitmap = RgbRows(prepared);
  job.StatusBar = sink_.get();
  job.MediaType = mediaType;
  job.LeaveOpen = leaveOpen;
  job.SleepClock = sleepClock;
  worker_ = std::make_unique<GlyphringWorker>(job);
  running_ = true;
  GlyphringWorker* worker = worker_.get();
  thread_ = std::thread([this, worker] {
    int result = burn_result::kWriteFailure;
    QString detail;
    try {
      result = worker->Execute();
      if (result != burn_result::kSuccess) detail = QString::fromStdString(worker->FailureDetail());
    } catch (const std::exception& error) {
      // The label mode was cleared on the way out; the burn did not finish.
      detail = QStringLiteral("the burn stopped on an unexpected error: ") +
               QString::fromLocal8Bit(error.what());
    } catch (...) {
      detail = QStringLiteral("the burn stopped on an unexpected error");
    }
    QMetaObject::invokeMethod(
        this, [this, result, detail] { Finish(result, detail); }, Qt::QueuedConnection);
  });
  return true;
}

void BurnRunner::Finish(int result, const QString& detail) {
  if (thread_.joinable()) thread_.join();
  worker_.reset();
  running_ = false;
  emit WorkerDone(result, detail);
}

void BurnRunner::RequestStop() {
  if (worker_) worker_->RequestStop();
}

bool BurnRunner::WaitForEnd(int timeoutMs) {
  if (!running_) return true;
  if (waiting_) return false;
  waiting_ = true;
  QEventLoop loop;
  QPointer<BurnRunner> self(this);
  const auto done = connect(this, &BurnRunner::WorkerDone, &loop, &QEventLoop::quit);
  QTimer timer;
  if (timeoutMs >= 0) {
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
  }
  if (running_) loop.exec();
  if (!self) return true;  // the runner went away while the window handled its events
  disconnect(done);
  waiting_ = false;
  return !running_;
}

}  // namespace corvantis
