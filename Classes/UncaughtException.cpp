#include "Classes/UncaughtException.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <typeinfo>

namespace {

std::terminate_handler g_PreviousHandler = nullptr;
StopProcessHook g_StopHook = nullptr;

std::string Demangled(const char* name) {
    int status = 0;
    char* readable = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    std::string result = status == 0 && readable != nullptr ? readable : name;
    std::free(readable);
    return result;
}

std::string CallStackSymbols() {
    void* frames[64];
    int count = backtrace(frames, 64);
    char** symbols = backtrace_symbols(frames, count);
    std::string text;
    for (int i = 0; symbols != nullptr && i < count; ++i) {
        if (i != 0) {
            text += '\n';
        }
        text += symbols[i];
    }
    std::free(symbols);
    return text;
}

} // namespace

void InstallUncaughtExceptionHandler() {
    std::terminate_handler previous = std::set_terminate(&LogUncaughtException);
    // Installing twice must not make the handler its own predecessor.
    if (previous != &LogUncaughtException) {
        g_PreviousHandler = previous;
    }
}

void LogUncaughtException() {
    if (std::exception_ptr current = std::current_exception()) {
        std::string name;
        std::string reason;
        try {
            std::rethrow_exception(current);
        } catch (const std::exception& exception) {
            name = Demangled(typeid(exception).name());
            reason = exception.what();
        } catch (...) {
            const std::type_info* type = abi::__cxa_current_exception_type();
            name = type != nullptr ? Demangled(type->name()) : "unknown";
        }
        std::fprintf(stderr, "Uncaught exception: %s: %s\n%s\n", name.c_str(), reason.c_str(),
                     CallStackSymbols().c_str());
        std::fflush(stderr);
    }
    if (g_PreviousHandler != nullptr) {
        g_PreviousHandler();
    }
    std::abort();
}

void StopProcess() {
    if (g_StopHook != nullptr) {
        g_StopHook();
    }
    __builtin_trap();
}

void SetStopProcessHook(StopProcessHook hook) {
    g_StopHook = hook;
}
