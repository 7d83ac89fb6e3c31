/*
 * Routes each interrupt to the one active facility and counts it. Activate, Deliver and Deactivate
 * share a mutex, while the counts are atomic and can be read without it.
 */
#include "cli/console_interrupt.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace corvantis::cli {
namespace {

std::mutex& ActiveMutex() {
  static std::mutex mutex;
  return mutex;
}
ConsoleInterrupt* g_active = nullptr;  // under ActiveMutex()
std::atomic<int> g_activeCount{0};
std::atomic<int> g_taken{0};

}  // namespace

int ConsoleInterrupt::Count() const { return g_activeCount.load(); }

int ConsoleInterrupt::TakenInProcess() { return g_taken.load(); }

void ConsoleInterrupt::Notice(const char* text) {
  std::fputs(text, stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

void ConsoleInterrupt::Deliver() {
  std::lock_guard<std::mutex> lock(ActiveMutex());
  if (g_active != nullptr) {
    const int number = g_activeCount.load() + 1;
    // The counts grow only after the handler returns, so a grown count means it has run. The mutex
    // is held meanwhile, so Deactivate waits for it.
    if (g_active->onInterrupt_) g_active->onInterrupt_(number);
    g_activeCount.store(number);
  }
  g_taken.fetch_add(1);
}

void ConsoleInterrupt::Activate(ConsoleInterrupt* facility) {
  std::lock_guard<std::mutex> lock(ActiveMutex());
  g_active = facility;
  g_activeCount.store(0);
}

void ConsoleInterrupt::Deactivate() {
  std::lock_guard<std::mutex> lock(ActiveMutex());
  g_active = nullptr;
}

}  // namespace corvantis::cli
