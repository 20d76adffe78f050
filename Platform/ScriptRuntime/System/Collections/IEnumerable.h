#pragma once

#include "Platform/ScriptRuntime/System/Collections/IEnumerator.h"

namespace System::Collections {

// A sequence that hands out enumerators over itself.
class IEnumerable {
    SCRIPT_INTERFACE(IEnumerable)

public:
    virtual IEnumerator* GetEnumerator() = 0;
};

} // namespace System::Collections
