#pragma once

// The last stop of script errors that nothing caught: the engine calls RegisterUECatcher at start-up,
// which adds the handler to the root domain's unhandled-exception event.

#include "Platform/ScriptRuntime/System/AppDomain.h"
#include "Platform/ScriptRuntime/System/Object.h"

namespace RododOzavud {

class UnhandledExceptionHandler final : public System::Object {
    SCRIPT_OBJECT(UnhandledExceptionHandler, System::Object)

public:
    static void RegisterUECatcher();
    // Logs a script error (and its inner errors) as errors, then hands its type name, message and stack
    // trace to the engine, which keeps them for the crash report and ends the process (on the main thread
    // only); anything else is handed on as three nulls.
    static void HandleUnhandledException(System::Object* sender, System::UnhandledExceptionEventArgs* args);
    static void PrintException(System::String* title, System::Exception* exception);

    static constexpr const char* kTitle = "Unhandled Exception: ";
    static constexpr const char* kInnerTitle = "Inner Exception: ";
};

} // namespace RododOzavud
