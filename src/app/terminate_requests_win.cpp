#include <windows.h>

#include <atomic>

#include "app/terminate_requests.h"

namespace corvantis {
namespace {

std::atomic<TerminateRequests*> g_active{nullptr};

}  // namespace

struct TerminateRequests::Platform {
  bool installed = false;

  // Runs on a thread the system starts for the event. Ctrl-C and Ctrl-Break
  // are taken; closing the console, logging off and shutting down keep their
  // meaning (the system ends the process when the handler returns).
  static BOOL WINAPI OnControl(DWORD type) {
    if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT) return FALSE;
    TerminateRequests* active = g_active.load();
    if (active == nullptr) return FALSE;
    active->Post();
    return TRUE;
  }
};

TerminateRequests::TerminateRequests(QObject* parent)
    : QObject(parent), platform_(std::make_unique<Platform>()) {
  g_active.store(this);
  platform_->installed = SetConsoleCtrlHandler(&Platform::OnControl, TRUE) != 0;
}

TerminateRequests::~TerminateRequests() {
  if (platform_->installed) SetConsoleCtrlHandler(&Platform::OnControl, FALSE);
  g_active.store(nullptr);
}

bool TerminateRequests::Installed() const { return platform_->installed; }

}  // namespace corvantis
