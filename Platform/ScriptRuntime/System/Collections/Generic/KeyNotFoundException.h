#pragma once

#include "Platform/ScriptRuntime/System/Exception.h"

namespace System::Collections::Generic {

// Raised by a keyed lookup of a key that the collection does not hold.
class KeyNotFoundException : public SystemException {
    SCRIPT_OBJECT(KeyNotFoundException, SystemException)

public:
    KeyNotFoundException() { m_HResult = static_cast<int32_t>(0x80131577); }
};

} // namespace System::Collections::Generic
