#include "Tools/Fuzz/FuzzSupport.h"

#include "Runtime/Logging/Assert.h"
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/StaticInitialize.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

#include <cstdio>
#include <cstdlib>

namespace {

int SwallowConsole(int32_t, const char*, va_list) {
    return 0;
}

void StopOnAssert(const AssertFailure& failure) {
    std::fprintf(stderr, "fuzz: assert (%s) at %s:%d: %s\n", failure.condition, failure.file, failure.line,
                 failure.message);
    std::abort();
}

} // namespace

void StartFuzzEngine() {
    static bool started = false;
    if (started) {
        return;
    }
    started = true;
    SetMainThreadID(GetCurrentThreadID());
    InitializeMemory();
    RunStaticInitializers();
    CreateFileSystem();
    // The engine lives until the process ends: the fuzzer never returns from its loop.
    if (std::getenv("VESPRIN_FUZZ_LOG") == nullptr) {
        SetStackTraceLogType(0);
        SetConsoleOutputHook(&SwallowConsole);
    }
    SetAssertHandler(&StopOnAssert);
}

void FuzzCheckFailed(const char* what, const char* file, int line) {
    std::fprintf(stderr, "fuzz: check (%s) failed at %s:%d\n", what, file, line);
    std::abort();
}
