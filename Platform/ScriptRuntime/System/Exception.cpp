#include "Platform/ScriptRuntime/System/Exception.h"

#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Platform/ScriptRuntime/ScriptClassBuilder.h"
#include "Platform/ScriptRuntime/ScriptGCHandle.h"
#include "Platform/ScriptRuntime/ScriptImage.h"

#include <cstdio>

namespace System {

String* Exception::get_Message() {
    if (m_Message != nullptr) {
        return m_Message;
    }
    return String::NewUtf8("Exception of type '" + GetClass()->GetFullName() + "' was thrown.");
}

String* Exception::ToString() {
    return String::NewUtf8(GetClass()->GetFullName() + ": " + String::ToUtf8(get_Message()));
}

void Exception::Throw() {
    ScriptRaise(this);
}

String* ArgumentException::get_Message() {
    String* message = Exception::get_Message();
    if (String::IsNullOrEmpty(m_ParamName)) {
        return message;
    }
    return String::NewUtf8(message->ToUtf8() + "\nParameter name: " + m_ParamName->ToUtf8());
}

} // namespace System

ScriptException::ScriptException(System::Exception* exception) : m_Handle(ScriptGCHandleNew(exception)) {
    ScriptClass* klass = exception->GetClass();
    m_What = (klass ? klass->GetFullName() : std::string("System.Exception")) + ": " +
             System::String::ToUtf8(exception->m_Message);
}

ScriptException::ScriptException(const ScriptException& other)
    : std::exception(other), m_Handle(ScriptGCHandleNew(other.GetException())), m_What(other.m_What) {}

ScriptException::~ScriptException() {
    ScriptGCHandleFree(m_Handle);
}

System::Exception* ScriptException::GetException() const {
    return static_cast<System::Exception*>(ScriptGCHandleGetTarget(m_Handle));
}

System::Exception* ScriptExceptionFromName(ScriptImage* image, const char* nameSpace, const char* name,
                                           const char* message) {
    ScriptClass* klass = image ? image->FindClass(nameSpace, name) : nullptr;
    if (klass == nullptr || !klass->IsSubclassOf(System::Exception::StaticClass())) {
        return nullptr;
    }
    auto* exception = static_cast<System::Exception*>(klass->NewObject());
    if (exception != nullptr && message != nullptr) {
        exception->m_Message = System::String::NewUtf8(message);
    }
    return exception;
}

System::Exception* ScriptArgumentNullException(const char* parameterName) {
    auto* exception = static_cast<System::ArgumentNullException*>(
        ScriptExceptionFromName(ScriptImage::GetCorlib(), "System", "ArgumentNullException", "Value cannot be null."));
    exception->m_ParamName = System::String::NewUtf8(parameterName);
    return exception;
}

void ScriptRaise(System::Exception* exception) {
    if (exception == nullptr) {
        ScriptRaiseNullReference();
    }
    throw ScriptException(exception);
}

namespace {

[[noreturn]] void RaiseWithMessage(ScriptImage* image, const char* nameSpace, const char* name, const char* message) {
    System::Exception* exception = ScriptExceptionFromName(image, nameSpace, name, message);
    if (exception == nullptr) {
        // An unknown class still raises, as the base error, so that the caller's failure is not lost.
        exception = ScriptExceptionFromName(ScriptImage::GetCorlib(), "System", "Exception", message);
    }
    ScriptRaise(exception);
}

} // namespace

void ScriptRaiseVFormatted(ScriptImage* image, const char* nameSpace, const char* name, const char* format,
                           va_list arguments) {
    char message[kScriptExceptionMessageCapacity + 1];
    std::vsnprintf(message, sizeof(message), format, arguments);
    RaiseWithMessage(image, nameSpace, name, message);
}

void ScriptRaiseFormatted(ScriptImage* image, const char* nameSpace, const char* name, const char* format, ...) {
    char message[kScriptExceptionMessageCapacity + 1];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(message, sizeof(message), format, arguments);
    va_end(arguments);
    RaiseWithMessage(image, nameSpace, name, message);
}

void ScriptRaiseNullReference(const char* message) {
    ScriptRaise(ScriptExceptionFromName(ScriptImage::GetCorlib(), "System", "NullReferenceException", message));
}

void ScriptRaiseInvalidCast(const ScriptClass* from, const ScriptClass* to) {
    ScriptRaiseFormatted(ScriptImage::GetCorlib(), "System", "InvalidCastException",
                         "Unable to cast object of type '%s' to type '%s'.",
                         from ? from->GetFullName().c_str() : "null", to ? to->GetFullName().c_str() : "null");
}

void ScriptInvokeDetail::RaiseTargetCastFailure(System::Object* target, ScriptClass* wanted) {
    ScriptRaiseInvalidCast(target ? target->GetClass() : nullptr, wanted);
}
