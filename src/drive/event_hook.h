#pragma once

#include <functional>

namespace corvantis {

// The drive layer's long waits (wait-until-ready, stopwatch waits) let the
// application handle its pending events between two looks at the clock, so the
// windows stay alive. The window program installs the hook at start-up (it runs
// the pending events of the calling thread); without a hook the waits only wait.
// The drive layer itself knows nothing of the window toolkit.
using EventHook = std::function<void()>;

// Installs `hook` for every thread of the process; an empty hook removes it.
void SetEventHook(EventHook hook);

// Runs the installed hook once, if there is one.
void DispatchPendingEvents();

}  // namespace corvantis
