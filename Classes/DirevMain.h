#pragma once

// The process entry: the exception report, the version flags, the console hook, the runtime start,
// then the application with the delegate class named by AppDelegateClassName. Answers the exit status.
int DirevMain(int argc, char** argv);

// Entry step 4: one newline to standard output; when its position cannot be read (a pipe or a terminal,
// not a file), console messages also go to the system log. Answers whether that hook was installed.
bool InstallSystemLogHookUnlessOutputIsAFile();

// The application object's main: makes the delegate and runs the application until it ends, in one of
// three forms. With a display (X11 or Wayland) and without "-batchmode" it opens a window and draws every
// frame into it until the window closes ("-frames N" ends it sooner). Without a display it runs
// off-screen, and with "-batchmode" headless (rendering off, the null device): the application becomes
// active right after the launch, the engine starts on the next run-loop turn and the display link ticks
// back to back, "-frames N" times; off-screen every frame is drawn into the headless surface of the
// screen's size. Then the application terminates and one summary line names the form ("vesprin: window,
// …", "vesprin: offscreen, …", "vesprin: headless, …") and the frames drawn (or run, headless). Answers
// the exit status.
int ShellApplicationMain(int argc, char** argv, const char* delegateClassName);

// Called in the off-screen and headless forms after each frame with the frames run so far, while the
// main display's surface still holds that frame's image (tests read it back). Null: none.
using ShellFrameObserver = void (*)(long frame, void* context);
void SetShellFrameObserver(ShellFrameObserver observer, void* context);
