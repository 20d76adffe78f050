#include "Runtime/Logging/LogReporter.h"

#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/EngineString.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/StaticInitialize.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

using TestSupport::LogCapture;

namespace {

// Restores the process-wide stack-trace log type.
struct StackTraceLogTypeScope {
    explicit StackTraceLogTypeScope(int32_t value) : previous(GetStackTraceLogType()) { SetStackTraceLogType(value); }
    ~StackTraceLogTypeScope() { SetStackTraceLogType(previous); }
    int32_t previous;
};

void Report(const char* message, int32_t mode, int32_t line = 0, int32_t errorNumber = 0, const char* file = "") {
    ReportLogMessage(message, errorNumber, file, line, mode, 0, 0, 0);
}

} // namespace

TEST(LogReporter, ModeFlagsPickTheListenerTypeAndConsoleKindInTheirOwnOrders) {
    struct Case {
        int32_t mode;
        LogType type;
        int32_t kind;
    };
    const Case cases[] = {
        {0x1, kLogTypeError, kConsoleError},
        {0x2, kLogTypeAssert, kConsoleAssert},
        {0x4, kLogTypeLog, kConsoleLog},
        {0x200, kLogTypeWarning, kConsoleWarning},
        {0x804, kLogTypeError, kConsoleLog},
        {0x1000, kLogTypeWarning, kConsoleError},
        {0x20000, kLogTypeException, kConsoleError},
        {0x20104, kLogTypeException, kConsoleLog},
        {0x8011, kLogTypeError, kConsoleError},
        {0x200000, kLogTypeAssert, kConsoleAssert},
        {0x40000, kLogTypeLog, kConsoleError},
    };
    for (const Case& c : cases) {
        LogCapture capture;
        Report("m", c.mode);
        auto messages = capture.Messages();
        auto console = capture.Console();
        ASSERT_EQ(messages.size(), 1u) << std::hex << c.mode;
        ASSERT_EQ(console.size(), 1u) << std::hex << c.mode;
        EXPECT_EQ(messages[0].type, c.type) << std::hex << c.mode;
        EXPECT_EQ(console[0].kind, c.kind) << std::hex << c.mode;
        EXPECT_TRUE(messages[0].onMainThread);
    }
}

TEST(LogReporter, ConsoleFormatsFollowErrorNumberAndStackTraceLogType) {
    struct Case {
        int32_t stackTraceLogType;
        int32_t mode;
        int32_t errorNumber;
        const char* file;
        int32_t line;
        std::string expected;
    };
    const Case cases[] = {
        {1, 0x1, 0, "f.cpp", 306, "msg\n \n(Filename: f.cpp Line: 306)\n\n"},
        {2, 0x4, 0, "f.cpp", 306, "msg\n \n(Filename: f.cpp Line: 306)\n\n"},
        {0, 0x1, 0, "f.cpp", 306, "msg\n"},
        {0, 0x200, 0, "f.cpp", 306, "msg\n \n(Filename: f.cpp Line: 306)\n\n"},
        {0, 0x100, 0, "f.cpp", 306, "msg\n \n(Filename: f.cpp Line: 306)\n\n"},
        {0, 0x1, 7, "f.cpp", 306, "msg\n \n(Error: 7 Filename: f.cpp Line: 306)\n\n"},
        {1, 0x1, 0, "", 306, "msg\n \n(Filename:  Line: 306)\n\n"},
        // Nothing to locate: no empty tail, whatever the mode.
        {1, 0x1, 0, "", 0, "msg\n"},
        {0, 0x200, 0, "", 0, "msg\n"},
        {1, 0x1, 7, "", 0, "msg\n \n(Error: 7 Filename:  Line: 0)\n\n"},
    };
    for (const Case& c : cases) {
        StackTraceLogTypeScope type(c.stackTraceLogType);
        LogCapture capture;
        Report("msg", c.mode, c.line, c.errorNumber, c.file);
        auto console = capture.Console();
        ASSERT_EQ(console.size(), 1u);
        EXPECT_EQ(console[0].text, c.expected)
            << c.stackTraceLogType << " " << c.mode << " '" << c.file << "' " << c.line;
    }
}

TEST(LogReporter, AnUnlocatedReportKeepsItsStackTraceWithoutTheTail) {
    SetLogStackTraceHook([](const TempString&, TempString&, TempString& console, int32_t, TempString&, int32_t*,
                            int32_t, int32_t) { console = std::string_view("at Thing.Do()\n"); });
    LogCapture capture;
    Report("boom", kLogModeError);
    SetLogStackTraceHook(nullptr);
    ASSERT_EQ(capture.Console().size(), 1u);
    EXPECT_EQ(capture.Console()[0].text, "boom\nat Thing.Do()\n\n");
}

TEST(LogReporter, StackTraceHookFillsTracesAndPositionButNotTheMessage) {
    SetLogStackTraceHook([](const TempString& message, TempString& processed, TempString& console, int32_t,
                            TempString& file, int32_t* line, int32_t, int32_t) {
        processed = std::string_view("processed for " + std::string(message.c_str()));
        console = std::string_view("console trace");
        file = std::string_view("Script.cs");
        *line = 42;
    });
    {
        LogCapture capture;
        Report("boom", kLogModeError, 1, 0, "native.cpp");
        auto messages = capture.Messages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, "boom");
        EXPECT_EQ(messages[0].stackTrace, "processed for boom");
        EXPECT_EQ(capture.Console()[0].text, "boom\nconsole trace \n(Filename: Script.cs Line: 42)\n\n");
    }
    {
        StackTraceLogTypeScope none(0);
        LogCapture capture;
        Report("boom", kLogModeScriptWarning);
        EXPECT_EQ(capture.Messages()[0].stackTrace, "");
        EXPECT_EQ(capture.Console()[0].text, "boom\n \n(Filename: Script.cs Line: 42)\n\n");
    }
    SetLogStackTraceHook(nullptr);
}

TEST(LogReporter, AReportFromInsideAListenerIsDroppedNotRecursed) {
    static int calls = 0;
    calls = 0;
    auto reentrant = [](const char*, const char*, LogType, bool) {
        ++calls;
        ReportError("from inside");
    };
    LogCapture capture;
    CallbackArray_Register(GetGlobalCallbacks().logMessage, reentrant);
    ReportError("outer");
    CallbackArray_Unregister(GetGlobalCallbacks().logMessage, reentrant);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(capture.Count("from inside"), 0u);
    EXPECT_EQ(capture.Count("outer"), 1u);
    EXPECT_EQ(capture.Console().size(), 1u);
}

TEST(LogReporter, ReportsFromOtherThreadsTellListenersSo) {
    LogCapture capture;
    Thread thread;
    thread.Run(
        [](void*) -> void* {
            ReportError("worker");
            return nullptr;
        },
        nullptr);
    thread.WaitForExit(false);
    auto messages = capture.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_FALSE(messages[0].onMainThread);
}

TEST(LogReporter, OnceOnlyMessagesRepeatForANewKeyOrAfterClearing) {
    RunStaticInitializers();
    ClearReportedOnceMessages();
    LogCapture capture;
    ReportLogMessageOnce("once", kLogModeError, 5);
    ReportLogMessageOnce("once", kLogModeError, 5);
    EXPECT_EQ(capture.Count("once"), 1u);
    ReportLogMessageOnce("once", kLogModeScriptWarning, 5);
    ReportLogMessageOnce("once", kLogModeError, 6);
    ReportLogMessageOnce("onc", kLogModeError, 5);
    EXPECT_EQ(capture.Count("onc"), 4u);
    ClearReportedOnceMessages();
    ReportLogMessageOnce("once", kLogModeError, 5);
    EXPECT_EQ(capture.Count("once"), 4u);
}

TEST(LogReporter, LongTextsPrintLineByLineInPiecesOfAtMostTheMaximum) {
    {
        LogCapture capture;
        LogLongTextToConsole("\n\ra\r\n\r\nb");
        auto console = capture.Console();
        ASSERT_EQ(console.size(), 2u);
        EXPECT_EQ(console[0].text, "a\n");
        EXPECT_EQ(console[1].text, "b\n");
        EXPECT_EQ(console[0].kind, kConsolePlain);
    }
    {
        LogCapture capture;
        LogLongTextToConsole(std::string(2500, 'x').c_str(), -1);
        auto console = capture.Console();
        ASSERT_EQ(console.size(), 3u);
        EXPECT_EQ(console[0].text.size(), 1024u); // each with its line feed
        EXPECT_EQ(console[1].text.size(), 1024u);
        EXPECT_EQ(console[2].text.size(), 455u);
        EXPECT_TRUE(capture.Messages().empty()); // console only, no listeners
    }
    {
        LogCapture capture;
        LogLongTextToConsole("abcdef\nxy", 3);
        auto console = capture.Console();
        ASSERT_EQ(console.size(), 3u);
        EXPECT_EQ(console[0].text + console[1].text + console[2].text, "abc\ndef\nxy\n");
    }
}
