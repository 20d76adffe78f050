#include "Runtime/ScriptingApi/ScriptSide/DebugLogging.h"

#include <atomic>

namespace RododOzavud {

namespace {

// The logger's one-placeholder format: the message's text is data, never a format of its own.
System::String* MessageFormat() {
    static System::String* const format = System::String::NewUtf8("{0}");
    return format;
}

System::ArrayOf<System::Object*>* MessageArguments(System::Object* message) {
    System::String* text =
        message != nullptr ? message->ToString() : System::String::NewUtf8(DebugLogger::kNullMessageText);
    auto* arguments = System::ArrayOf<System::Object*>::New(1);
    (*arguments)[0] = text;
    return arguments;
}

} // namespace

// ---- DebugLogHandler

void DebugLogHandler::LogFormat(LogType logType, RododOzavud::Object* context, System::String* format,
                                System::ArrayOf<System::Object*>* args) {
    Internal_Log(logType, System::String::Format(format, args), context);
}

void DebugLogHandler::LogException(System::Exception* exception, RododOzavud::Object* context) {
    Internal_LogException(exception, context);
}

void DebugLogHandler::Internal_Log(LogType logType, System::String* message, RododOzavud::Object* context) {
    SCRIPT_INTERNAL_CALL(DebugLogHandler, Internal_Log)(logType, message, context);
}

void DebugLogHandler::Internal_LogException(System::Exception* exception, RododOzavud::Object* context) {
    SCRIPT_INTERNAL_CALL(DebugLogHandler, Internal_LogException)(exception, context);
}

// ---- DebugLogger

void DebugLogger::Construct(ILogTarget* logTarget) {
    set_logTarget(logTarget);
    m_LogEnabled = 1;
    m_FilterType = LogType::Log;
}

DebugLogger* DebugLogger::New(ILogTarget* logTarget) {
    auto* logger = new DebugLogger();
    logger->Construct(logTarget);
    return logger;
}

bool DebugLogger::AllowsLogType(LogType logType) {
    return m_LogEnabled != 0 &&
           (logType == LogType::Exception || static_cast<int32_t>(logType) <= static_cast<int32_t>(m_FilterType));
}

void DebugLogger::Log(LogType logType, System::Object* message) {
    Log(logType, message, nullptr);
}

void DebugLogger::Log(LogType logType, System::Object* message, RododOzavud::Object* context) {
    if (AllowsLogType(logType)) {
        ScriptNullCheck(get_logTarget())->LogFormat(logType, context, MessageFormat(), MessageArguments(message));
    }
}

void DebugLogger::LogFormat(LogType logType, System::String* format, System::ArrayOf<System::Object*>* args) {
    LogFormat(logType, nullptr, format, args);
}

void DebugLogger::LogFormat(LogType logType, RododOzavud::Object* context, System::String* format,
                            System::ArrayOf<System::Object*>* args) {
    if (AllowsLogType(logType)) {
        ScriptNullCheck(get_logTarget())->LogFormat(logType, context, format, args);
    }
}

void DebugLogger::LogException(System::Exception* exception, RododOzavud::Object* context) {
    if (m_LogEnabled != 0) {
        ScriptNullCheck(get_logTarget())->LogException(exception, context);
    }
}

// ---- Debug

DebugLogger* Debug::s_Logger = nullptr;

IDebugLogger* Debug::get_logger() {
    // Any attached thread may log first; one logger wins.
    std::atomic_ref<DebugLogger*> logger(s_Logger);
    DebugLogger* current = logger.load(std::memory_order_acquire);
    if (current == nullptr) {
        DebugLogger* made = DebugLogger::New(new DebugLogHandler());
        current = logger.compare_exchange_strong(current, made, std::memory_order_acq_rel) ? made : current;
    }
    return current;
}

void Debug::Log(System::Object* message) {
    get_logger()->Log(LogType::Log, message);
}

void Debug::LogWarning(System::Object* message) {
    get_logger()->Log(LogType::Warning, message);
}

void Debug::LogWarning(System::Object* message, RododOzavud::Object* context) {
    get_logger()->Log(LogType::Warning, message, context);
}

void Debug::LogError(System::Object* message) {
    get_logger()->Log(LogType::Error, message);
}

void Debug::LogError(System::Object* message, RododOzavud::Object* context) {
    get_logger()->Log(LogType::Error, message, context);
}

void Debug::LogErrorFormat(System::String* format, System::ArrayOf<System::Object*>* args) {
    get_logger()->LogFormat(LogType::Error, format, args);
}

void Debug::LogException(System::Exception* exception) {
    get_logger()->LogException(exception, nullptr);
}

void Debug::LogException(System::Exception* exception, RododOzavud::Object* context) {
    get_logger()->LogException(exception, context);
}

void Debug::Break() {
    SCRIPT_INTERNAL_CALL(Debug, Break)();
}

bool Debug::get_isDebugBuild() {
    return SCRIPT_INTERNAL_CALL(Debug, get_isDebugBuild)() != kScriptFalse;
}

// ---- Application

Application::LogMessageCallback* Application::logMessageHandlers = nullptr;
Application::LogMessageCallback* Application::threadedLogMessageHandlers = nullptr;

namespace {

// The handler fields are read on every reporting thread while the main thread changes them.
Application::LogMessageCallback* LoadHandlers(Application::LogMessageCallback*& field) {
    return std::atomic_ref<Application::LogMessageCallback*>(field).load(std::memory_order_acquire);
}
void StoreHandlers(Application::LogMessageCallback*& field, Application::LogMessageCallback* value) {
    std::atomic_ref<Application::LogMessageCallback*>(field).store(value, std::memory_order_release);
}

} // namespace

void Application::add_logMessageReceived(System::Delegate* handler) {
    auto* added = ScriptCast<LogMessageCallback>(handler);
    StoreHandlers(logMessageHandlers, LogMessageCallback::Combine(LoadHandlers(logMessageHandlers), added));
    SetLogCallbackDefined(true);
}

void Application::remove_logMessageReceived(System::Delegate* handler) {
    auto* removed = ScriptCast<LogMessageCallback>(handler);
    StoreHandlers(logMessageHandlers, LogMessageCallback::Remove(LoadHandlers(logMessageHandlers), removed));
}

void Application::CallLogCallback(System::String* message, System::String* stackTrace, LogType type,
                                  bool invokedOnMainThread) {
    if (invokedOnMainThread) {
        if (LogMessageCallback* handlers = LoadHandlers(logMessageHandlers)) {
            handlers->Invoke(message, stackTrace, type);
        }
    }
    if (LogMessageCallback* handlers = LoadHandlers(threadedLogMessageHandlers)) {
        handlers->Invoke(message, stackTrace, type);
    }
}

void Application::SetLogCallbackDefined(bool defined) {
    SCRIPT_INTERNAL_CALL(Application, SetLogCallbackDefined)(ToScriptBool(defined));
}

// ---- Profiler

bool Profiler::get_supported() {
    return SCRIPT_INTERNAL_CALL(Profiler, get_supported)() != kScriptFalse;
}

uint32_t Profiler::GetVelaHeapSize() {
    return SCRIPT_INTERNAL_CALL(Profiler, GetVelaHeapSize)();
}

uint32_t Profiler::GetVelaUsedSize() {
    return SCRIPT_INTERNAL_CALL(Profiler, GetVelaUsedSize)();
}

int64_t Profiler::GetTotalAllocatedMemory() {
    return SCRIPT_INTERNAL_CALL(Profiler, GetTotalAllocatedMemory)();
}

int64_t Profiler::GetTotalReservedMemory() {
    return SCRIPT_INTERNAL_CALL(Profiler, GetTotalReservedMemory)();
}

} // namespace RododOzavud
