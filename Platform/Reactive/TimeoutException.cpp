#include "Platform/Reactive/TimeoutException.h"

#include "Platform/ScriptRuntime/ScriptClassBuilder.h"
#include "Platform/ScriptRuntime/ScriptImage.h"

#include <mutex>

namespace System {

TimeoutException* TimeoutException::New() {
    static std::once_flag registered;
    std::call_once(registered, [] {
        if (ScriptImage::GetCorlib()->FindClass("System", "TimeoutException") == nullptr) {
            ScriptClassBuilder<TimeoutException>(ScriptImage::GetCorlib(), "System", "TimeoutException");
        }
    });
    auto* error = new TimeoutException();
    error->m_Message = String::NewUtf8("The operation has timed out.");
    return error;
}

} // namespace System
