#pragma once

#include <cstdarg>
#include <cstdint>

// Mode flags of a report. Bits not named here are carried along untouched.
enum : int32_t {
    kLogModeError = 0x1,
    kLogModeAssert = 0x2,
    kLogModeLog = 0x4,
    kLogModeFatal = 0x10,
    kLogModeAssetError = 0x40,
    kLogModeAssetWarning = 0x80,
    kLogModeScriptError = 0x100,   // console line always shows file and line
    kLogModeScriptWarning = 0x200, // console line always shows file and line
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

// Reports one message to the listeners (log-message list of the global callbacks) and the console.
// Any thread. A report raised while the same thread is already reporting is dropped.
// errorNumber 0 = none; instanceID is the object concerned (0 = none); identifier and extra are unused.
void ReportLogMessage(const char* message, int32_t errorNumber, const char* file, int32_t line, int32_t mode,
                      int32_t instanceID, int32_t identifier, int32_t extra);
