#pragma once

#include <functional>

class QWidget;

namespace corvantis {

// Runs `work` once, on the event loop, as soon as `widget` has been painted for
// the first time, so that start-up work the first picture does not need waits
// until the user sees the window. Where no paint comes within `latestMs` (a
// window that stays hidden), it runs then. Nothing runs after `widget` is gone.
void RunAfterFirstPaint(QWidget* widget, std::function<void()> work, int latestMs = 1000);

}  // namespace corvantis
