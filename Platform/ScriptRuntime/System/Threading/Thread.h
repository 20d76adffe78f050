#pragma once

#include "Platform/ScriptRuntime/System/Object.h"

#include <cstdint>

class ScriptDomain;

namespace System::Threading {

// The runtime's object for a thread attached to it.
class Thread final : public Object {
    SCRIPT_OBJECT(Thread, Object)

public:
    int32_t get_ManagedThreadId() const { return m_ManagedThreadId; }
    // The thread object of the calling thread; null when it is not attached.
    static Thread* get_CurrentThread();

private:
    friend class ThreadAccess;
    Thread() = default;
    int32_t m_ManagedThreadId = 0;
};

} // namespace System::Threading

// The thread object of the calling thread, or null when it is not attached.
System::Threading::Thread* ScriptThreadCurrent();
// Attaches the calling thread to `domain` (registers its stack with the collector) and returns its thread
// object; an attached thread gets its own object back. A thread that ends attached is detached on exit.
System::Threading::Thread* ScriptThreadAttach(ScriptDomain* domain);
// Detaches the calling thread, whose object `thread` is; after it the thread must not touch script objects.
void ScriptThreadDetach(System::Threading::Thread* thread);
