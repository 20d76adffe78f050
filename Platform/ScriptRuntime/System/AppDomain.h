#pragma once

#include "Platform/ScriptRuntime/System/Delegate.h"
#include "Platform/ScriptRuntime/System/Object.h"

namespace System {

// What an unhandled-exception handler is told: the exception object and whether the runtime ends after.
class UnhandledExceptionEventArgs final : public Object {
    SCRIPT_OBJECT(UnhandledExceptionEventArgs, Object)

public:
    UnhandledExceptionEventArgs(Object* exception, bool isTerminating)
        : m_Exception(exception), m_IsTerminating(isTerminating) {}
    Object* get_ExceptionObject() { return m_Exception; }
    bool get_IsTerminating() const { return m_IsTerminating; }

    Object* m_Exception = nullptr; // may be null
    bool m_IsTerminating = false;
};

class UnhandledExceptionEventHandler final
    : public TypedDelegate<UnhandledExceptionEventHandler, void(Object*, UnhandledExceptionEventArgs*)> {
    SCRIPT_OBJECT(UnhandledExceptionEventHandler, MulticastDelegate)

public:
    UnhandledExceptionEventHandler() = default;
};

// The root domain's script face: its unhandled-exception event, raised for an exception that escapes a
// thread-pool work item or a finaliser.
class AppDomain final : public Object {
    SCRIPT_OBJECT(AppDomain, Object)

public:
    static AppDomain* get_CurrentDomain();
    // Any thread; a handler added or removed while the event runs takes effect at the next raise.
    void add_UnhandledException(UnhandledExceptionEventHandler* handler);
    void remove_UnhandledException(UnhandledExceptionEventHandler* handler);

    // Calls the handlers with the domain as sender; an exception escaping a handler is reported and
    // dropped.
    static void RaiseUnhandledException(Object* exception, bool isTerminating);

private:
    AppDomain() = default;
    UnhandledExceptionEventHandler* m_UnhandledException = nullptr; // may be null
};

} // namespace System
