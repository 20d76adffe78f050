#pragma once

#include <cstdarg>
#include <cstdint>

template <int32_t kLabel>
class BasicEngineString;
using TempString = BasicEngineString<1>;

// Mode flags of a report. Bits not named here are carried along untouched.
enum : int32_t {
    kLogModeError = 0x1,
    kLogModeAssert = 0x2,
    kLogModeLog = 0x4,
    kLogModeFatal = 0x10,
    kLogModeAssetError = 0x40,
    kLogModeAssetWarning = 0x80,
    kLogModeScriptError = 0x100,   // console line shows file and line whenever the report names them
    kLogModeScriptWarning = 0x200, // console line shows file and line whenever the report names them
    kLogModeScriptLog = 0x400,
    kLogModeCompileError = 0x800,
    kLogModeCompileWarning = 0x1000,
    kLogModeStickyError = 0x2000,
    kLogModeNoFileInStackTrace = 0x4000, // for the stack-trace hook: no "[file line]" suffix
    kLogModeReportBug = 0x8000,
    kLogModeScriptException = 0x20000,
    kLogModeNoStackTrace = 0x40000, // for the stack-trace hook: no stack trace at all
    kLogModeGraphicsError = 0x100000,
    kLogModeScriptAssert = 0x200000,
};

// What log listeners are told.
enum LogType : int32_t {
    kLogTypeError = 0,
    kLogTypeAssert = 1,
    kLogTypeWarning = 2,
    kLogTypeLog = 3,
    kLogTypeException = 4,
};

// First argument of every console write.
enum ConsoleKind : int32_t {
    kConsoleError = 0,
    kConsoleAssert = 1,
    kConsoleWarning = 2,
    kConsoleLog = 3,
    kConsolePlain = 5,
};

// Stack-trace log type: 0 "None" (no stack traces, plain console lines), non-zero with them. Initially 1.
void SetStackTraceLogType(int32_t value);
int32_t GetStackTraceLogType();

// A log listener, registered in the log-message list of the global callbacks (Runtime/Utilities/
// GlobalCallbacks.h). Called on the reporting thread, which may be any thread.
using LogMessageListenerSignature = void(const char* message, const char* stackTrace, LogType type, bool onMainThread);

// Installed by the script runtime: fills both stack traces and may change file and line; it cannot
// change or suppress the message. It runs before the reporting guard, so it must not report.
using LogStackTraceHook = void (*)(const TempString& message, TempString& processedStackTrace,
                                   TempString& consoleStackTrace, int32_t errorNumber, TempString& file, int32_t* line,
                                   int32_t mode, int32_t instanceID);
void SetLogStackTraceHook(LogStackTraceHook hook); // null removes it

// Sees every console write first; returning 0 swallows it.
using ConsoleOutputHook = int (*)(int32_t kind, const char* format, va_list args);
void SetConsoleOutputHook(ConsoleOutputHook hook); // null removes it
ConsoleOutputHook GetConsoleOutputHook();

// Reports one message to the listeners (log-message list of the global callbacks) and the console.
// Any thread. A report raised while the same thread is already reporting is dropped.
// errorNumber 0 = none; instanceID is the object concerned (0 = none); identifier and extra are unused.
// A report with an empty file name and line 0 is written to the console as its message (and stack
// trace) alone, without the empty file-and-line tail.
void ReportLogMessage(const char* message, int32_t errorNumber, const char* file, int32_t line, int32_t mode,
                      int32_t instanceID, int32_t identifier, int32_t extra);

// Writes one entry whose stack traces the caller already has (a script exception's): to the listeners and
// the console as ReportLogMessage does, without asking the stack-trace hook.
void WriteLogEntry(const char* message, const char* processedStackTrace, const char* consoleStackTrace,
                   int32_t errorNumber, const char* file, int32_t line, int32_t mode, int32_t instanceID,
                   int32_t identifier);

// Reports a message only the first time its (text, mode, instanceID) comes; until the static
// initialisation pass has made the once-only set, every call reports.
void ReportLogMessageOnce(const char* message, int32_t mode, int32_t instanceID);
// Lets every once-only message appear again (each completed scene load does this).
void ClearReportedOnceMessages();

// ReportLogMessage of a printf-style message (formatted into 10240 bytes), with no file, line or object.
void ReportLogMessageFormatted(int32_t mode, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Plain console output: no classification, no listeners, no stack trace.
void LogToConsoleF(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Prints text line by line ("%s\n" each), cutting lines at maxLineLength (-1 = 1023), skipping empty ones.
void LogLongTextToConsole(const char* text, int32_t maxLineLength = -1);

// Short forms for the common cases, with no file and line.
inline void ReportError(const char* message, int32_t instanceID = 0) {
    ReportLogMessage(message, 0, "", 0, kLogModeError, instanceID, 0, 0);
}
inline void ReportWarning(const char* message, int32_t instanceID = 0) {
    ReportLogMessage(message, 0, "", 0, kLogModeScriptWarning, instanceID, 0, 0);
}
inline void ReportInfo(const char* message, int32_t instanceID = 0) {
    ReportLogMessage(message, 0, "", 0, kLogModeLog, instanceID, 0, 0);
}
