#pragma once

// The process entry: the exception report, the version flags, the console hook, the runtime start,
// then the application with the delegate class named by AppDelegateClassName. Answers the exit status.
int DirevMain(int argc, char** argv);

// Entry step 4: one newline to standard output; when its position cannot be read (a pipe or a terminal,
// not a file), console messages also go to the system log. Answers whether that hook was installed.
bool InstallSystemLogHookUnlessOutputIsAFile();

// The application object's main: makes the delegate and runs the application until it ends. Without
// a display, or with "-batchmode", it runs headless: the application becomes active right after the
// launch, the engine starts on the next run-loop turn and the display link ticks back to back,
// "-frames N" times, then the application terminates. Answers the exit status.
int ShellApplicationMain(int argc, char** argv, const char* delegateClassName);
