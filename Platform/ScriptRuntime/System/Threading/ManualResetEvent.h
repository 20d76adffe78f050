#pragma once

#include "Platform/ScriptRuntime/System/Object.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace System::Threading {

// A signal that stays set until reset: WaitOne returns at once while it is set.
class ManualResetEvent final : public Object {
    SCRIPT_OBJECT(ManualResetEvent, Object)

public:
    explicit ManualResetEvent(bool initialState) : m_Set(initialState) {}

    bool Set();
    bool Reset();
    void WaitOne() { WaitOne(-1); }
    // False when the event was not set within `millisecondsTimeout` (-1 waits for ever).
    bool WaitOne(int32_t millisecondsTimeout);

private:
    // Plain native state without references; the object is never destroyed, and nobody waits on an
    // event that is no longer reachable.
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    bool m_Set;
};

} // namespace System::Threading
