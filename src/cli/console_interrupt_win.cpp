#include <windows.h>

#include <utility>

#include "cli/console_interrupt.h"

namespace corvantis::cli {

struct ConsoleInterrupt::Platform {
  bool installed = false;

  // Runs on a thread the system starts for the event. Ctrl-C and Ctrl-Break
  // are taken; closing the console and logging off keep their meaning.
  static BOOL WINAPI OnControl(DWORD type) {
    if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT) return FALSE;
    Deliver();
    return TRUE;
  }
};

ConsoleInterrupt::ConsoleInterrupt(Handler onInterrupt)
    : onInterrupt_(std::move(onInterrupt)), platform_(std::make_unique<Platform>()) {
  Activate(this);
  platform_->installed = SetConsoleCtrlHandler(&Platform::OnControl, TRUE) != 0;
}

ConsoleInterrupt::~ConsoleInterrupt() {
  // The handlers added before ours are the ones asked again.
  if (platform_->installed) SetConsoleCtrlHandler(&Platform::OnControl, FALSE);
  Deactivate();
}

}  // namespace corvantis::cli
