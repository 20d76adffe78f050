#include "Platform/ScriptRuntime/ScriptRuntime.h"

#include "Platform/ScriptRuntime/ScriptDomain.h"
#include "Platform/ScriptRuntime/ScriptImage.h"
#include "Platform/ScriptRuntime/ScriptRuntimeInternal.h"
#include "Platform/ScriptRuntime/System/Threading/Thread.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

namespace {

struct RuntimeState {
    std::mutex mutex;
    std::atomic<int> policy{0};
    std::vector<std::string> arguments;
    std::string configurationFolder;
    std::string dataFolder;
    std::unique_ptr<ScriptDomain> rootDomain;
    std::atomic<ScriptDomain*> rootDomainPointer{nullptr};
};

RuntimeState& State() {
    static RuntimeState* state = new RuntimeState();
    return *state;
}

std::atomic<ScriptRuntime::LogHook> gLogHook{nullptr};

} // namespace

void ScriptRuntime::SetLogHook(LogHook hook) {
    gLogHook.store(hook, std::memory_order_release);
}

void ScriptRuntime::Report(const char* format, ...) {
    char message[5120];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    if (LogHook hook = gLogHook.load(std::memory_order_acquire)) {
        hook(message);
    } else {
        std::fprintf(stderr, "%s\n", message);
    }
}

void ScriptRuntime::SetUnhandledExceptionPolicy(int policy) {
    State().policy = policy;
}

int ScriptRuntime::GetUnhandledExceptionPolicy() {
    return State().policy;
}

void ScriptRuntime::SetArguments(int count, const char* const* arguments) {
    std::lock_guard lock(State().mutex);
    State().arguments.assign(arguments, arguments + count);
}

std::span<const std::string> ScriptRuntime::GetArguments() {
    return State().arguments;
}

void ScriptRuntime::SetConfigurationFolder(std::string_view folder) {
    std::lock_guard lock(State().mutex);
    State().configurationFolder = folder;
}

const std::string& ScriptRuntime::GetConfigurationFolder() {
    return State().configurationFolder;
}

void ScriptRuntime::SetDataFolder(std::string_view folder) {
    std::lock_guard lock(State().mutex);
    State().dataFolder = folder;
}

const std::string& ScriptRuntime::GetDataFolder() {
    return State().dataFolder;
}

ScriptDomain* ScriptRuntime::Initialize(std::string_view rootDomainName) {
    RuntimeState& state = State();
    ScriptDomain* domain;
    {
        std::lock_guard lock(state.mutex);
        if (state.rootDomain) {
            return state.rootDomain.get();
        }
        ScriptHeapInitialize();
        ScriptImage::GetCorlib();
        state.rootDomain = std::make_unique<ScriptDomain>(std::string(rootDomainName));
        domain = state.rootDomain.get();
        state.rootDomainPointer = domain;
    }
    ScriptThreadAttach(domain);
    ScriptFinalizerThreadStart();
    return domain;
}

ScriptDomain* ScriptRuntime::GetRootDomain() {
    return State().rootDomainPointer;
}

void ScriptRuntime::Shutdown() {
    RuntimeState& state = State();
    if (state.rootDomainPointer == nullptr) {
        return;
    }
    ScriptFinalizerThreadStop();
    ScriptThreadDetach(ScriptThreadCurrent());
    std::lock_guard lock(state.mutex);
    state.rootDomainPointer = nullptr;
    state.rootDomain.reset();
}
