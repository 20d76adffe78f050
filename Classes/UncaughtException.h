#pragma once

// Exceptions nothing caught: C++ exceptions that reach std::terminate are logged with their type,
// message and the call stack, then handed to the terminate handler installed before (a crash reporter,
// or the runtime's abort).
void InstallUncaughtExceptionHandler();
// The installed terminate handler; does not return.
[[noreturn]] void LogUncaughtException();

// Stops the process at once with a trap instruction, through a replaceable hook so that tests can see
// it called. Does not return: a hook that returns is followed by the trap.
[[noreturn]] void StopProcess();
using StopProcessHook = void (*)();
// Null restores the trap.
void SetStopProcessHook(StopProcessHook hook);
