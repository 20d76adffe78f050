#include "Platform/ScriptRuntime/System/Collections/Generic/Comparer.h"

#include "Platform/ScriptRuntime/ScriptImage.h"
#include "Platform/ScriptRuntime/System/Exception.h"

namespace System::Collections::Generic {

void RaiseNotComparable() {
    ScriptRaiseFormatted(ScriptImage::GetCorlib(), "System", "ArgumentException",
                         "At least one object must implement IComparable.");
}

} // namespace System::Collections::Generic
