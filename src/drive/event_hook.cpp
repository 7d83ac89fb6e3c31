#include "drive/event_hook.h"

#include <memory>
#include <mutex>

namespace corvantis {
namespace {

std::mutex& HookMutex() {
  static std::mutex mutex;
  return mutex;
}

std::shared_ptr<const EventHook>& HookSlot() {
  static std::shared_ptr<const EventHook> hook;
  return hook;
}

}  // namespace

void SetEventHook(EventHook hook) {
  std::shared_ptr<const EventHook> next;
  if (hook) next = std::make_shared<const EventHook>(std::move(hook));
  std::lock_guard lock(HookMutex());
  HookSlot() = std::move(next);
}

void DispatchPendingEvents() {
  std::shared_ptr<const EventHook> hook;
  {
    std::lock_guard lock(HookMutex());
    hook = HookSlot();
  }
  // Called outside the lock, so the hook may itself install another hook.
  if (hook) (*hook)();
}

}  // namespace corvantis
