#pragma once

#include "Platform/ScriptRuntime/System/Exception.h"

namespace System {

// The error of an operation that did not finish in its time.
class TimeoutException : public SystemException {
    SCRIPT_OBJECT(TimeoutException, SystemException)

public:
    TimeoutException() { m_HResult = static_cast<int32_t>(0x80131505); }
    // A new one with the standard message; registers the class on first use.
    static TimeoutException* New();
};

} // namespace System
