#pragma once

#include "Platform/ScriptRuntime/System/Exception.h"
#include "Platform/ScriptRuntime/System/Object.h"

#include <cstdint>

namespace System::Threading {

// Raised by Exit, Wait and Pulse on a monitor the calling thread does not hold.
class SynchronizationLockException : public SystemException {
    SCRIPT_OBJECT(SynchronizationLockException, SystemException)

public:
    SynchronizationLockException() { m_HResult = static_cast<int32_t>(0x80131518); }
};

// The lock of every script object: re-entrant, owned by one thread at a time, with Wait and Pulse. A null
// object raises ArgumentNullException.
struct Monitor {
    static void Enter(Object* object);
    // False when the lock was not free within `millisecondsTimeout` (-1 waits for ever, 0 only tries).
    static bool TryEnter(Object* object, int32_t millisecondsTimeout = 0);
    static void Exit(Object* object);
    static bool IsEntered(Object* object);
    // Releases the lock, waits for a Pulse (or the time-out) and takes the lock back; false on time-out.
    static bool Wait(Object* object, int32_t millisecondsTimeout = -1);
    // Wakes the longest waiting thread, or every waiting thread.
    static void Pulse(Object* object);
    static void PulseAll(Object* object);
};

// The script side's `lock (object) { ... }`: holds the object's monitor for the scope.
class MonitorScope {
public:
    explicit MonitorScope(Object* object) : m_Object(object) { Monitor::Enter(object); }
    ~MonitorScope() { Monitor::Exit(m_Object); }
    MonitorScope(const MonitorScope&) = delete;
    MonitorScope& operator=(const MonitorScope&) = delete;

private:
    Object* m_Object;
};

} // namespace System::Threading
