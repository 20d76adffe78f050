#include "Runtime/Utilities/Argv.h"

#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Utilities/StringUtility.h"

#include <atomic>
#include <cstring>

namespace {

// Written once at start-up, before other threads exist; the flags are read from any thread.
int gArgc = 0;
const char* const* gArgv = nullptr;
std::atomic<bool> gBatchMode{false};
std::atomic<bool> gAutomated{false};
std::atomic<bool> gNativeTests{false};

bool IsOption(const char* argument, const char* name) {
    return argument != nullptr && argument[0] == '-' && StrICmp(argument + 1, name) == 0;
}

} // namespace

void SetupCommandLine(int argc, const char* const* argv) {
    gArgc = argv != nullptr ? argc : 0;
    gArgv = argv;
    gBatchMode = HasCommandLineOption("batchmode");
    gAutomated = HasCommandLineOption("automated");
    gNativeTests = HasCommandLineOption("runNativeTests");
    if (HasCommandLineOption("stackTraceLogType")) {
        std::string value = GetCommandLineOptionValue("stackTraceLogType");
        if (value == "None") {
            SetStackTraceLogType(0);
        } else if (value == "ScriptOnly") {
            SetStackTraceLogType(1);
        } else if (value == "Full") {
            SetStackTraceLogType(2);
        }
    }
}

bool HasCommandLineOption(const char* name) {
    for (int i = 0; i < gArgc; ++i) {
        if (IsOption(gArgv[i], name)) {
            return true;
        }
    }
    return false;
}

std::vector<std::string> GetCommandLineOptionValues(const char* name) {
    std::vector<std::string> values;
    int i = 0;
    while (i < gArgc && !IsOption(gArgv[i], name)) {
        ++i;
    }
    for (++i; i < gArgc; ++i) {
        const char* argument = gArgv[i];
        if (argument == nullptr || argument[0] == '-') {
            break;
        }
        values.emplace_back(argument);
    }
    return values;
}

std::string GetCommandLineOptionValue(const char* name) {
    std::vector<std::string> values = GetCommandLineOptionValues(name);
    return values.empty() ? std::string() : values.front();
}

bool IsBatchMode() {
    return gBatchMode;
}

bool IsAutomated() {
    return gAutomated;
}

bool IsInteractiveSession() {
    return !gBatchMode && !gAutomated;
}

bool IsRunningNativeTests() {
    return gNativeTests;
}
