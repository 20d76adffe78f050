#pragma once

#include <span>
#include <string>
#include <string_view>

class ScriptDomain;

// Start and stop of the script runtime. The engine sets the policy, arguments and folders, then
// initialises; classes and internal calls may be registered before that.
namespace ScriptRuntime {

// 0: an exception escaping a finaliser is reported and the thread goes on; 1: it ends the process.
void SetUnhandledExceptionPolicy(int policy);
int GetUnhandledExceptionPolicy();

// Where the runtime's own reports go (an exception escaping a finaliser, a thread-pool item or scheduled
// work): the engine's scripting glue installs the log reporter here. Without a hook, and after a null
// one, they go to standard error. Any thread; the hook must not throw.
using LogHook = void (*)(const char* message);
void SetLogHook(LogHook hook);
// One report, printf-style, to the hook.
void Report(const char* format, ...) __attribute__((format(printf, 1, 2)));

void SetArguments(int count, const char* const* arguments);
std::span<const std::string> GetArguments();
void SetConfigurationFolder(std::string_view folder);
const std::string& GetConfigurationFolder();
void SetDataFolder(std::string_view folder);
const std::string& GetDataFolder();

// Sets up the collector, starts the finaliser thread, makes the root domain and attaches the calling
// thread. A second call returns the existing domain.
ScriptDomain* Initialize(std::string_view rootDomainName);
// The root domain; null before Initialize and after Shutdown.
ScriptDomain* GetRootDomain();
// Stops the finaliser thread and detaches the calling thread. The collector's heap stays.
void Shutdown();

// A full collection.
void Collect();
// Runs every finaliser that is ready on the finaliser thread and waits until they have run.
void WaitForPendingFinalizers();

} // namespace ScriptRuntime
