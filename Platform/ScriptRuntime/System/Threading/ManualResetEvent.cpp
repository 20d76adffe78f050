#include "Platform/ScriptRuntime/System/Threading/ManualResetEvent.h"

#include "Platform/ScriptRuntime/System/Exception.h"

#include <chrono>

namespace System::Threading {

bool ManualResetEvent::Set() {
    {
        std::lock_guard lock(m_Mutex);
        m_Set = true;
    }
    m_Changed.notify_all();
    return true;
}

bool ManualResetEvent::Reset() {
    std::lock_guard lock(m_Mutex);
    m_Set = false;
    return true;
}

bool ManualResetEvent::WaitOne(int32_t millisecondsTimeout) {
    if (millisecondsTimeout < -1) {
        ScriptThrow<ArgumentOutOfRangeException>("Number must be either non-negative and less than or equal to "
                                                 "Int32.MaxValue or -1.",
                                                 "millisecondsTimeout");
    }
    std::unique_lock lock(m_Mutex);
    if (millisecondsTimeout < 0) {
        m_Changed.wait(lock, [&] { return m_Set; });
        return true;
    }
    return m_Changed.wait_for(lock, std::chrono::milliseconds(millisecondsTimeout), [&] { return m_Set; });
}

} // namespace System::Threading
