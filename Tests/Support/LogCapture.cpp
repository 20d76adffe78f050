#include "Tests/Support/LogCapture.h"

#include "Runtime/Utilities/GlobalCallbacks.h"

#include <atomic>
#include <cstdio>

namespace TestSupport {

namespace {
// Recursive: registering the listener may itself report.
std::recursive_mutex gActiveMutex;
LogCapture* gActive = nullptr; // guarded by gActiveMutex
} // namespace

LogCapture::LogCapture() {
    std::lock_guard<std::recursive_mutex> lock(gActiveMutex);
    m_Outer = gActive;
    gActive = this;
    m_PreviousHook = GetConsoleOutputHook();
    if (m_Outer == nullptr) {
        CallbackArray_Register(GetGlobalCallbacks().logMessage, &LogCapture::OnMessage);
    }
    SetConsoleOutputHook(&LogCapture::OnConsole);
}

LogCapture::~LogCapture() {
    std::lock_guard<std::recursive_mutex> lock(gActiveMutex);
    gActive = m_Outer;
    SetConsoleOutputHook(m_PreviousHook);
    if (m_Outer == nullptr) {
        CallbackArray_Unregister(GetGlobalCallbacks().logMessage, &LogCapture::OnMessage);
    }
}

void LogCapture::OnMessage(const char* message, const char* stackTrace, LogType type, bool onMainThread) {
    std::lock_guard<std::recursive_mutex> lock(gActiveMutex);
    if (gActive != nullptr) {
        std::lock_guard<std::mutex> own(gActive->m_Mutex);
        gActive->m_Messages.push_back({message, stackTrace, type, onMainThread});
    }
}

int LogCapture::OnConsole(int32_t kind, const char* format, va_list args) {
    va_list sizing;
    va_copy(sizing, args);
    int length = std::vsnprintf(nullptr, 0, format, sizing);
    va_end(sizing);
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    std::vsnprintf(text.data(), text.size() + 1, format, args);

    std::lock_guard<std::recursive_mutex> lock(gActiveMutex);
    if (gActive != nullptr) {
        std::lock_guard<std::mutex> own(gActive->m_Mutex);
        gActive->m_Console.push_back({kind, std::move(text)});
    }
    return 0;
}

std::vector<LogCapture::Message> LogCapture::Messages() const {
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Messages;
}

std::vector<LogCapture::ConsoleLine> LogCapture::Console() const {
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Console;
}

size_t LogCapture::Count(std::string_view part) const {
    std::lock_guard<std::mutex> lock(m_Mutex);
    size_t count = 0;
    for (const Message& message : m_Messages) {
        if (message.text.find(part) != std::string::npos) {
            ++count;
        }
    }
    return count;
}

size_t LogCapture::ConsoleCount(std::string_view part) const {
    std::lock_guard<std::mutex> lock(m_Mutex);
    size_t count = 0;
    for (const ConsoleLine& line : m_Console) {
        if (line.text.find(part) != std::string::npos) {
            ++count;
        }
    }
    return count;
}

void LogCapture::Clear() {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Messages.clear();
    m_Console.clear();
}

} // namespace TestSupport
