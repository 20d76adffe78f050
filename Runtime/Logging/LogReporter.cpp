#include "Runtime/Logging/LogReporter.h"

#include "Runtime/Logging/LogReporterInternal.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/EngineString.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/LabelAllocator.h"
#include "Runtime/Utilities/StaticInitialize.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

namespace {

std::atomic<int32_t> gStackTraceLogType{1};
std::atomic<LogStackTraceHook> gStackTraceHook{nullptr};
std::atomic<ConsoleOutputHook> gConsoleHook{nullptr};
std::atomic<FILE*> gConsoleStream{nullptr}; // unset until the first write

// Set while this thread is emitting: a report raised meanwhile (from a listener, say) is dropped.
thread_local bool tReporting = false;

using UtilityString = std::basic_string<char, std::char_traits<char>, LabelAllocator<char, kMemUtility>>;

struct OnceKey {
    UtilityString message;
    int32_t mode;
    int32_t instanceID;

    bool operator<(const OnceKey& other) const {
        if (instanceID != other.instanceID) {
            return instanceID < other.instanceID;
        }
        if (mode != other.mode) {
            return mode < other.mode;
        }
        return message < other.message; // byte-wise; a prefix sorts first
    }
};

using OnceSet = std::set<OnceKey, std::less<OnceKey>, LabelAllocator<OnceKey, kMemUtility>>;

RegisteredStaticObject<OnceSet> gOnceSet(kMemUtility, 16, "LogMessages", nullptr, kCreateInInitPass, 0);

// Once-only reports come from worker threads too.
Mutex& OnceSetMutex() {
    static Mutex mutex;
    return mutex;
}

void ConsoleWrite(int32_t kind, const char* format, va_list args) {
    if (ConsoleOutputHook hook = gConsoleHook.load()) {
        va_list copy;
        va_copy(copy, args);
        int goOn = hook(kind, format, copy);
        va_end(copy);
        if (goOn == 0) {
            return;
        }
    }
    FILE* stream = gConsoleStream.load();
    if (stream == nullptr) {
        stream = stdout;
        gConsoleStream.store(stream);
    }
    if (stream == nullptr) {
        return;
    }
    std::vfprintf(stream, format, args);
    std::fflush(stream);
}

void ConsoleWriteF(int32_t kind, const char* format, ...) {
    va_list args;
    va_start(args, format);
    ConsoleWrite(kind, format, args);
    va_end(args);
}

void EmitLogMessage(const char* message, const TempString& processedStackTrace, const TempString& consoleStackTrace,
                    int32_t errorNumber, const char* file, int32_t line, int32_t mode) {
    LogType type = LogTypeForMode(mode);
    if (tReporting) {
        return;
    }
    tReporting = true;

    GetGlobalCallbacks().logMessage.Invoke(message, processedStackTrace.c_str(), type, CurrentThreadIsMainThread());

    TempString consoleText(message);
    consoleText += '\n';
    consoleText += consoleStackTrace.view();

    int32_t kind = ConsoleKindForMode(mode);
    // A report that names no file and no line (most engine errors) would end in an empty
    // "(Filename:  Line: 0)" tail; it gets the plain line, followed by its stack trace when it has one.
    bool located = file[0] != '\0' || line != 0;
    if (errorNumber != 0) {
        ConsoleWriteF(kind, "%s \n(Error: %i Filename: %s Line: %i)\n\n", consoleText.c_str(), errorNumber, file, line);
    } else if (located &&
               (gStackTraceLogType.load() != 0 || (mode & (kLogModeScriptError | kLogModeScriptWarning)) != 0)) {
        ConsoleWriteF(kind, "%s \n(Filename: %s Line: %i)\n\n", consoleText.c_str(), file, line);
    } else {
        ConsoleWriteF(kind, "%s\n", consoleStackTrace.empty() ? message : consoleText.c_str());
    }

    tReporting = false;
}

} // namespace

LogType LogTypeForMode(int32_t mode) {
    if ((mode & 0x20000) != 0) {
        return kLogTypeException;
    }
    if ((mode & 0x102951) != 0) {
        return kLogTypeError;
    }
    if ((mode & 0x200002) != 0) {
        return kLogTypeAssert;
    }
    if ((mode & 0x1280) != 0) {
        return kLogTypeWarning;
    }
    return kLogTypeLog;
}

ConsoleKind ConsoleKindForMode(int32_t mode) {
    if ((mode & 0x404) != 0) {
        return kConsoleLog;
    }
    if ((mode & 0x280) != 0) {
        return kConsoleWarning;
    }
    if ((mode & 0x200002) != 0) {
        return kConsoleAssert;
    }
    return kConsoleError;
}

void SetStackTraceLogType(int32_t value) {
    gStackTraceLogType.store(value);
}

int32_t GetStackTraceLogType() {
    return gStackTraceLogType.load();
}

void SetLogStackTraceHook(LogStackTraceHook hook) {
    gStackTraceHook.store(hook);
}

void SetConsoleOutputHook(ConsoleOutputHook hook) {
    gConsoleHook.store(hook);
}

ConsoleOutputHook GetConsoleOutputHook() {
    return gConsoleHook.load();
}

void ReportLogMessage(const char* message, int32_t errorNumber, const char* file, int32_t line, int32_t mode,
                      int32_t instanceID, int32_t, int32_t) {
    if (message == nullptr) {
        message = "";
    }
    TempString processedStackTrace;
    TempString consoleStackTrace;
    TempString fileName(file != nullptr ? file : "");
    if (LogStackTraceHook hook = gStackTraceHook.load()) {
        TempString messageCopy(message);
        hook(messageCopy, processedStackTrace, consoleStackTrace, errorNumber, fileName, &line, mode, instanceID);
    }
    if (gStackTraceLogType.load() == 0) {
        processedStackTrace.clear();
        consoleStackTrace.clear();
    }
    EmitLogMessage(message, processedStackTrace, consoleStackTrace, errorNumber, fileName.c_str(), line, mode);
}

void WriteLogEntry(const char* message, const char* processedStackTrace, const char* consoleStackTrace,
                   int32_t errorNumber, const char* file, int32_t line, int32_t mode, int32_t, int32_t) {
    TempString processed(processedStackTrace != nullptr ? processedStackTrace : "");
    TempString console(consoleStackTrace != nullptr ? consoleStackTrace : "");
    if (gStackTraceLogType.load() == 0) {
        processed.clear();
        console.clear();
    }
    EmitLogMessage(message != nullptr ? message : "", processed, console, errorNumber, file != nullptr ? file : "",
                   line, mode);
}

void ReportLogMessageOnce(const char* message, int32_t mode, int32_t instanceID) {
    {
        Mutex::AutoLock lock(OnceSetMutex());
        if (OnceSet* set = gOnceSet.Get()) {
            if (!set->insert(OnceKey{UtilityString(message != nullptr ? message : ""), mode, instanceID}).second) {
                return;
            }
        }
    }
    ReportLogMessage(message, 0, "", 0, mode, instanceID, 0, 0);
}

void ClearReportedOnceMessages() {
    Mutex::AutoLock lock(OnceSetMutex());
    if (OnceSet* set = gOnceSet.Get()) {
        set->clear();
    }
}

void LogToConsoleF(const char* format, ...) {
    va_list args;
    va_start(args, format);
    ConsoleWrite(kConsolePlain, format, args);
    va_end(args);
}

void LogLongTextToConsole(const char* text, int32_t maxLineLength) {
    if (text == nullptr) {
        return;
    }
    // A non-positive maximum other than -1 would never make progress; treat it as the default too.
    size_t maximum = maxLineLength <= 0 ? 1023 : static_cast<size_t>(maxLineLength);
    auto isBreak = [](char c) { return c == '\n' || c == '\r'; };
    const char* at = text;
    while (isBreak(*at)) {
        ++at;
    }
    while (*at != '\0') {
        size_t lineLength = 0;
        while (at[lineLength] != '\0' && !isBreak(at[lineLength])) {
            ++lineLength;
        }
        bool cut = lineLength > maximum;
        size_t pieceLength = cut ? maximum : lineLength;
        TempString piece(at, pieceLength);
        LogToConsoleF("%s\n", piece.c_str());
        at += pieceLength;
        if (!cut) {
            while (isBreak(*at)) {
                ++at;
            }
        }
    }
}

void ReportLogMessageFormatted(int32_t mode, const char* format, ...) {
    char message[10240];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    ReportLogMessage(message, 0, "", 0, mode, 0, 0, 0);
}
