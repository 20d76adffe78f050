#pragma once

#include "Runtime/Logging/LogReporter.h"

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace TestSupport {

// While alive, keeps reported messages off the console and records them as listeners and the
// console see them, from any thread. Captures nest: the innermost one records, and the one outside
// it takes over again when it goes.
class LogCapture {
public:
    struct Message {
        std::string text;
        std::string stackTrace;
        LogType type;
        bool onMainThread;
    };
    struct ConsoleLine {
        int32_t kind;
        std::string text; // fully formatted
    };

    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<Message> Messages() const;
    std::vector<ConsoleLine> Console() const;
    // Messages whose text contains `part`.
    size_t Count(std::string_view part) const;
    bool Has(std::string_view part) const { return Count(part) != 0; }
    // Console lines whose text contains `part`.
    size_t ConsoleCount(std::string_view part) const;
    bool HasConsole(std::string_view part) const { return ConsoleCount(part) != 0; }
    void Clear();

private:
    static void OnMessage(const char* message, const char* stackTrace, LogType type, bool onMainThread);
    static int OnConsole(int32_t kind, const char* format, va_list args);

    mutable std::mutex m_Mutex;
    std::vector<Message> m_Messages;
    std::vector<ConsoleLine> m_Console;
    LogCapture* m_Outer;
    ConsoleOutputHook m_PreviousHook;
};

} // namespace TestSupport
