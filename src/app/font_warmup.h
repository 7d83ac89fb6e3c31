#pragma once

#include <thread>

namespace corvantis {

// Reads the system's font configuration on a thread of its own while the
// program connects to the display, so the first text the window measures does
// not wait for it (on Linux fontconfig parses a few dozen files for it). The
// thread is joined when the object goes; nothing of the window depends on it.
// CORVANTIS_NO_FONT_WARMUP set in the environment leaves it out (to measure
// what it saves).
class FontConfigWarmup {
 public:
  FontConfigWarmup();
  ~FontConfigWarmup();
  FontConfigWarmup(const FontConfigWarmup&) = delete;
  FontConfigWarmup& operator=(const FontConfigWarmup&) = delete;

 private:
  std::thread thread_;
};

}  // namespace corvantis
