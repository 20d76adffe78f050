#pragma once

// Script-side logging: Debug's default logger filters by log type and hands accepted messages to its log
// target, whose two internal calls reach the engine's log reporter. The engine's log callback hands every
// message back to Application.CallLogCallback, which calls the handlers scripts added. Also the
// profiler's memory queries.

#include "Platform/ScriptRuntime/System/Array.h"
#include "Platform/ScriptRuntime/System/Delegate.h"
#include "Platform/ScriptRuntime/System/Exception.h"
#include "Platform/ScriptRuntime/System/Object.h"
#include "Platform/ScriptRuntime/System/String.h"
#include "Runtime/ScriptingApi/ScriptSide/EngineObjects.h"

#include <cstdint>

namespace RododOzavud {

enum class ThreadPriority : int32_t; // ApplicationApi.h

enum class LogType : int32_t {
    Error = 0,
    Assert = 1,
    Warning = 2,
    Log = 3,
    Exception = 4,
};

class ILogTarget {
    SCRIPT_INTERFACE(ILogTarget)

public:
    virtual ~ILogTarget() = default;
    virtual void LogFormat(LogType logType, RododOzavud::Object* context, System::String* format,
                           System::ArrayOf<System::Object*>* args) = 0;
    virtual void LogException(System::Exception* exception, RododOzavud::Object* context) = 0;
};

class IDebugLogger : public ILogTarget {
    SCRIPT_INTERFACE(IDebugLogger)

public:
    using ILogTarget::LogFormat;
    virtual ILogTarget* get_logTarget() = 0;
    virtual void set_logTarget(ILogTarget* value) = 0;
    virtual bool get_logEnabled() = 0;
    virtual void set_logEnabled(bool value) = 0;
    virtual LogType get_filterType() = 0;
    virtual void set_filterType(LogType value) = 0;
    virtual bool AllowsLogType(LogType logType) = 0;
    virtual void Log(LogType logType, System::Object* message) = 0;
    virtual void Log(LogType logType, System::Object* message, RododOzavud::Object* context) = 0;
    virtual void LogFormat(LogType logType, System::String* format, System::ArrayOf<System::Object*>* args) = 0;
};

// Formats and reports through the engine.
class DebugLogHandler final : public System::Object, public ILogTarget {
    SCRIPT_OBJECT(DebugLogHandler, System::Object)

public:
    void LogFormat(LogType logType, RododOzavud::Object* context, System::String* format,
                   System::ArrayOf<System::Object*>* args) override;
    void LogException(System::Exception* exception, RododOzavud::Object* context) override;

    static void Internal_Log(LogType logType, System::String* message, RododOzavud::Object* context);
    static void Internal_LogException(System::Exception* exception, RododOzavud::Object* context);
};

class DebugLogger final : public System::Object, public IDebugLogger {
    SCRIPT_OBJECT(DebugLogger, System::Object)

public:
    // The target is kept as the object that implements it, which the collector sees.
    System::Object* m_LogTarget = nullptr;
    int32_t m_LogEnabled = 1;
    LogType m_FilterType = LogType::Log;

    void Construct(ILogTarget* logTarget);
    static DebugLogger* New(ILogTarget* logTarget);

    ILogTarget* get_logTarget() override { return dynamic_cast<ILogTarget*>(m_LogTarget); }
    void set_logTarget(ILogTarget* value) override { m_LogTarget = dynamic_cast<System::Object*>(value); }
    bool get_logEnabled() override { return m_LogEnabled != 0; }
    void set_logEnabled(bool value) override { m_LogEnabled = value ? 1 : 0; }
    LogType get_filterType() override { return m_FilterType; }
    void set_filterType(LogType value) override { m_FilterType = value; }

    // Enabled, and the type is an exception or at most the filter (signed comparison).
    bool AllowsLogType(LogType logType) override;
    void Log(LogType logType, System::Object* message) override;
    void Log(LogType logType, System::Object* message, RododOzavud::Object* context) override;
    void LogFormat(LogType logType, System::String* format, System::ArrayOf<System::Object*>* args) override;
    void LogFormat(LogType logType, RododOzavud::Object* context, System::String* format,
                   System::ArrayOf<System::Object*>* args) override;
    // Only logEnabled is consulted.
    void LogException(System::Exception* exception, RododOzavud::Object* context) override;

    // The text a null message is logged as.
    static constexpr const char* kNullMessageText = "Null";
};

class Debug final : public System::Object {
    SCRIPT_OBJECT(Debug, System::Object)

public:
    // The default logger, made on first use over a new DebugLogHandler.
    static IDebugLogger* get_logger();

    static void Log(System::Object* message);
    static void LogWarning(System::Object* message);
    static void LogWarning(System::Object* message, RododOzavud::Object* context);
    static void LogError(System::Object* message);
    static void LogError(System::Object* message, RododOzavud::Object* context);
    static void LogErrorFormat(System::String* format, System::ArrayOf<System::Object*>* args);
    static void LogException(System::Exception* exception);
    static void LogException(System::Exception* exception, RododOzavud::Object* context);
    static void Break();
    static bool get_isDebugBuild();

    static DebugLogger* s_Logger;
};

class Application final : public System::Object {
    SCRIPT_OBJECT(Application, System::Object)

public:
    // (message, stack trace, log type).
    class LogMessageCallback final
        : public System::TypedDelegate<LogMessageCallback, void(System::String*, System::String*, LogType)> {
        SCRIPT_OBJECT(LogMessageCallback, System::MulticastDelegate)

    public:
        LogMessageCallback() = default;
    };

    // Handlers of messages logged on the main thread, and of every message.
    static LogMessageCallback* logMessageHandlers;
    static LogMessageCallback* threadedLogMessageHandlers;

    // Every add also asks the engine to forward its messages.
    static void add_logMessageReceived(System::Delegate* handler);
    static void remove_logMessageReceived(System::Delegate* handler);
    // Called by the engine for every reported message.
    static void CallLogCallback(System::String* message, System::String* stackTrace, LogType type,
                                bool invokedOnMainThread);
    static void SetLogCallbackDefined(bool defined);
    // SceneManager.LoadScene with single mode.
    static void LoadLevel(System::String* name);

    // The application's state and controls (ApplicationApi.cpp).
    static bool get_isPlaying();
    static bool get_isEditor();
    static int32_t get_platform();
    static System::String* get_dataPath();
    static System::String* get_streamingAssetsPath();
    static System::String* get_persistentDataPath();
    static System::String* get_temporaryCachePath();
    static System::String* get_direvVersion();
    static void OpenURL(System::String* url);
    static int32_t get_targetFrameRate();
    static void set_targetFrameRate(int32_t rate);
    static int32_t get_systemLanguage();
    static ThreadPriority get_backgroundLoadingPriority();
    static void set_backgroundLoadingPriority(ThreadPriority priority);
    static int32_t get_internetReachability();
    static void Quit();
    // functionName(arguments...); as one call text.
    static void ExternalCall(System::String* functionName, System::ArrayOf<System::Object*>* args);
    // The script with a semicolon appended when it does not end in one.
    static void ExternalEval(System::String* script);
};

class Profiler final : public System::Object {
    SCRIPT_OBJECT(Profiler, System::Object)

public:
    static bool get_supported();
    static uint32_t GetVelaHeapSize();
    static uint32_t GetVelaUsedSize();
    static int64_t GetTotalAllocatedMemory();
    static int64_t GetTotalReservedMemory();
};

} // namespace RododOzavud

SCRIPT_CALL_NESTED_CLASS_NAME(RododOzavud::Application::LogMessageCallback, RododOzavud::Application,
                              "LogMessageCallback");
