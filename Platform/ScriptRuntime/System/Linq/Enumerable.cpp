#include "Platform/ScriptRuntime/System/Linq/Enumerable.h"

#include "Platform/ScriptRuntime/ScriptImage.h"
#include "Platform/ScriptRuntime/System/Exception.h"

namespace System::Linq::EnumerableDetail {

void RaiseNoElements() {
    ScriptRaiseFormatted(ScriptImage::GetCorlib(), "System", "InvalidOperationException",
                         "Sequence contains no elements");
}

void RaiseNoMatch() {
    ScriptRaiseFormatted(ScriptImage::GetCorlib(), "System", "InvalidOperationException",
                         "Sequence contains no matching element");
}

} // namespace System::Linq::EnumerableDetail
