#include "Runtime/Logging/Assert.h"

#include "Runtime/Logging/LogReporter.h"

#include <atomic>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Null: the default. Constant-initialised, since static constructors may assert.
constinit std::atomic<AssertHandler> gHandler{nullptr};

// Set while this thread runs a handler.
thread_local bool tInHandler = false;

struct HandlerScope {
    HandlerScope() { tInHandler = true; }
    ~HandlerScope() { tInHandler = false; } // also when a handler throws
};

// Reads /proc without allocating: the failure may come from inside the memory manager.
bool DebuggerAttached() {
    int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    char text[4096];
    ssize_t length = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (length <= 0) {
        return false;
    }
    text[length] = '\0';
    const char* tracer = std::strstr(text, "TracerPid:");
    return tracer != nullptr && std::strtol(tracer + 10, nullptr, 10) != 0;
}

bool StopRequested() {
    const char* value = std::getenv("VESPRIN_ASSERT_FATAL");
    return value != nullptr && std::strcmp(value, "1") == 0;
}

} // namespace

AssertHandler SetAssertHandler(AssertHandler handler) {
    return gHandler.exchange(handler);
}

AssertHandler GetAssertHandler() {
    AssertHandler handler = gHandler.load();
    return handler != nullptr ? handler : &DefaultAssertHandler;
}

void DefaultAssertHandler(const AssertFailure& failure) {
    char text[768];
    if (failure.message[0] != '\0') {
        std::snprintf(text, sizeof text, "Assertion failed: %s (%s)", failure.message, failure.condition);
    } else {
        std::snprintf(text, sizeof text, "Assertion failed: %s", failure.condition);
    }
    ReportLogMessage(text, 0, failure.file, failure.line, kLogModeAssert, 0, 0, 0);
    if (DebuggerAttached()) {
        std::raise(SIGTRAP); // the failing call is a few frames up
    }
    if (StopRequested()) {
        std::abort();
    }
}

void ReportAssertFailure(const char* condition, const char* file, int32_t line, const char* format, ...) {
    char message[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    if (condition == nullptr) {
        condition = "";
    }
    if (file == nullptr) {
        file = "";
    }
    if (tInHandler) {
        std::fprintf(stderr, "Assertion failed while handling another: %s (%s)\n(Filename: %s Line: %d)\n", message,
                     condition, file, static_cast<int>(line));
        return;
    }
    HandlerScope scope;
    GetAssertHandler()(AssertFailure{condition, message, file, line});
}
