#include "Runtime/ScriptingApi/ScriptSide/UnhandledExceptionHandler.h"

#include "Platform/ScriptRuntime/System/Exception.h"
#include "Platform/ScriptRuntime/System/String.h"
#include "Runtime/ScriptingApi/ScriptSide/DebugLogging.h"
#include "Runtime/ScriptingApi/ScriptSide/InternalCallTable.h"

#include <string>

namespace RododOzavud {

void UnhandledExceptionHandler::RegisterUECatcher() {
    // Once per domain, however often the engine starts its scripts.
    System::AppDomain* domain = System::AppDomain::get_CurrentDomain();
    auto* handler =
        System::UnhandledExceptionEventHandler::Bind<&UnhandledExceptionHandler::HandleUnhandledException>();
    domain->remove_UnhandledException(handler);
    domain->add_UnhandledException(handler);
}

void UnhandledExceptionHandler::HandleUnhandledException(System::Object*, System::UnhandledExceptionEventArgs* args) {
    System::Object* object = ScriptNullCheck(args)->get_ExceptionObject();
    if (object == nullptr || !object->GetClass()->IsSubclassOf(System::Exception::StaticClass())) {
        SCRIPT_INTERNAL_CALL(UnhandledExceptionHandler, NativeUnhandledExceptionHandler)(nullptr, nullptr, nullptr);
        return;
    }
    auto* exception = static_cast<System::Exception*>(object);
    PrintException(System::String::NewUtf8(kTitle), exception);
    // The runtime keeps no stack trace with its exceptions.
    SCRIPT_INTERNAL_CALL(UnhandledExceptionHandler, NativeUnhandledExceptionHandler)
    (System::String::NewUtf8(exception->GetClass()->GetFullName()), exception->get_Message(), nullptr);
}

void UnhandledExceptionHandler::PrintException(System::String* title, System::Exception* exception) {
    while (exception != nullptr) {
        std::string text = System::String::ToUtf8(title) + System::String::ToUtf8(exception->ToString());
        Debug::LogError(System::String::NewUtf8(text));
        exception = exception->get_InnerException();
        title = System::String::NewUtf8(kInnerTitle);
    }
}

} // namespace RododOzavud
