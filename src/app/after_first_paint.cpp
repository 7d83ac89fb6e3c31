#include "app/after_first_paint.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace corvantis {
namespace {

// Watches its widget for the first paint; runs the work once, then goes.
class FirstPaintWatch final : public QObject {
 public:
  FirstPaintWatch(QWidget* widget, std::function<void()> work, int latestMs)
      : QObject(widget), work_(std::move(work)) {
    widget->installEventFilter(this);
    QTimer::singleShot(latestMs, this, [this] { Run(); });
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      watched->removeEventFilter(this);
      // After the paint and the flush to the screen that follows it.
      QTimer::singleShot(0, this, [this] { Run(); });
    }
    return false;
  }

 private:
  void Run() {
    if (done_) return;
    done_ = true;
    parent()->removeEventFilter(this);
    std::function<void()> work = std::move(work_);
    deleteLater();
    work();
  }

  std::function<void()> work_;
  bool done_ = false;
};

}  // namespace

void RunAfterFirstPaint(QWidget* widget, std::function<void()> work, int latestMs) {
  new FirstPaintWatch(widget, std::move(work), latestMs);
}

}  // namespace corvantis
