#pragma once

#include <string>
#include <vector>

// The process's command line. Options are "-name", matched without regard to ASCII case; the
// program name (argument 0) is tested too.

// Stores the arguments (they must stay valid) and reads the start-up options "batchmode",
// "automated", "runNativeTests" and "stackTraceLogType" ("None", "ScriptOnly", "Full").
void SetupCommandLine(int argc, const char* const* argv);

bool HasCommandLineOption(const char* name);
// The arguments after the first "-name", up to the next argument that begins with "-".
std::vector<std::string> GetCommandLineOptionValues(const char* name);
// The first of those values, or an empty text.
std::string GetCommandLineOptionValue(const char* name);

bool IsBatchMode();
bool IsAutomated();
// False in batch mode and automated runs.
bool IsInteractiveSession();
bool IsRunningNativeTests();
