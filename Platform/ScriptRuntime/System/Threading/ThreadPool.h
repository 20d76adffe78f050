#pragma once

#include "Platform/ScriptRuntime/System/Delegate.h"
#include "Platform/ScriptRuntime/System/Object.h"

namespace System::Threading {

// The work of a pool thread: called with the state object given when it was queued.
class WaitCallback final : public TypedDelegate<WaitCallback, void(Object*)> {
    SCRIPT_OBJECT(WaitCallback, MulticastDelegate)

public:
    WaitCallback() = default;
};

// Worker threads attached to the script runtime that run queued callbacks in queue order. A script
// exception leaving a callback is reported and the worker goes on, unless the runtime's unhandled-exception
// policy ends the process.
struct ThreadPool {
    // Raises ArgumentNullException for a null callback.
    static bool QueueUserWorkItem(WaitCallback* callback, Object* state = nullptr);
    // Number of worker threads (fixed, started with the first work item).
    static int32_t GetWorkerCount();
};

} // namespace System::Threading
