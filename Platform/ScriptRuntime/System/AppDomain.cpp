#include "Platform/ScriptRuntime/System/AppDomain.h"

#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Platform/ScriptRuntime/System/Exception.h"

#include <exception>
#include <mutex>

namespace System {

namespace {

// In scanned static data, so the collector sees the domain object.
AppDomain* s_Current = nullptr;

std::mutex& HandlerMutex() {
    static std::mutex* mutex = new std::mutex();
    return *mutex;
}

} // namespace

AppDomain* AppDomain::get_CurrentDomain() {
    std::lock_guard lock(HandlerMutex());
    if (s_Current == nullptr) {
        s_Current = new AppDomain();
    }
    return s_Current;
}

void AppDomain::add_UnhandledException(UnhandledExceptionEventHandler* handler) {
    std::lock_guard lock(HandlerMutex());
    m_UnhandledException = UnhandledExceptionEventHandler::Combine(m_UnhandledException, handler);
}

void AppDomain::remove_UnhandledException(UnhandledExceptionEventHandler* handler) {
    std::lock_guard lock(HandlerMutex());
    m_UnhandledException = UnhandledExceptionEventHandler::Remove(m_UnhandledException, handler);
}

void AppDomain::RaiseUnhandledException(Object* exception, bool isTerminating) {
    AppDomain* domain = get_CurrentDomain();
    UnhandledExceptionEventHandler* handlers = nullptr;
    {
        std::lock_guard lock(HandlerMutex());
        handlers = domain->m_UnhandledException;
    }
    if (handlers == nullptr) {
        return;
    }
    try {
        handlers->Invoke(domain, new UnhandledExceptionEventArgs(exception, isTerminating));
    } catch (const std::exception& error) {
        ScriptRuntime::Report("Exception in an unhandled-exception handler: %s", error.what());
    }
}

} // namespace System
