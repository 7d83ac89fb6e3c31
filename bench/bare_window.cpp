// An empty Qt main window, as a yardstick for bench/window_startup.sh: it
// reports its first paint the way the window program does.
#include <QApplication>
#include <QEvent>
#include <QMainWindow>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

class FirstPaintReporter final : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      const auto now = std::chrono::system_clock::now().time_since_epoch();
      std::fprintf(stderr, "first-paint-epoch-ns %lld\n",
                   static_cast<long long>(std::chrono::nanoseconds(now).count()));
      watched->removeEventFilter(this);
      // As the window program does: "quit" ends right after the first paint.
      if (qEnvironmentVariable("CORVANTIS_REPORT_FIRST_PAINT") == QLatin1String("quit"))
        QMetaObject::invokeMethod(
            qApp, [] { std::_Exit(0); }, Qt::QueuedConnection);
    }
    return false;
  }
};

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QMainWindow window;
  FirstPaintReporter reporter;
  window.installEventFilter(&reporter);
  window.resize(880, 460);
  window.show();
  return QApplication::exec();
}
