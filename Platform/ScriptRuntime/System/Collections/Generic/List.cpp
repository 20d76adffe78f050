#include "Platform/ScriptRuntime/System/Collections/Generic/List.h"

#include "Platform/ScriptRuntime/ScriptImage.h"
#include "Platform/ScriptRuntime/System/Exception.h"

namespace System::Collections::Generic {

void RaiseIndexOutOfRange(const char* parameter) {
    RaiseArgumentOutOfRange(parameter, "Index was out of range. Must be non-negative and less than the size of the "
                                       "collection.");
}

void RaiseArgumentOutOfRange(const char* parameter, const char* message) {
    ScriptThrow<ArgumentOutOfRangeException>(message, parameter);
}

void RaiseInvalidOperation(const char* message) {
    ScriptRaiseFormatted(ScriptImage::GetCorlib(), "System", "InvalidOperationException", "%s", message);
}

} // namespace System::Collections::Generic
