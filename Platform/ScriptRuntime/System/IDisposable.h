#pragma once

#include "Platform/ScriptRuntime/System/Object.h"

namespace System {

// Releases what an object holds before it is dropped (enumerators, streams).
class IDisposable {
    SCRIPT_INTERFACE(IDisposable)

public:
    virtual void Dispose() = 0;
};

} // namespace System
