#pragma once

#include <cstdarg>
#include <cstdint>

// The shell's way into the engine: each a thin step over the player's functions. Main thread only.

// Process-wide shell state (all false at start).
extern bool appReady;            // graphics, first scene and game view are up
extern bool startScheduled;      // the engine start waits on the run loop
extern bool wasPausedExternally; // the player was already paused when the application resigned active
extern bool didResignActive;     // between resign-active and become-active
extern bool gfxInited;           // the graphics device reported its start
extern bool inSurfaceRepaint;    // a frame is drawn outside the display link; it is not presented
extern bool pauseMessageQueued;  // "OnApplicationPause" waits for the next frame
extern bool firstSceneFailed;    // the start ended at the first scene, whose files could not be read
// Feature flags, set by the entry point.
extern bool gyroscopeEnabled;
extern bool stylusTouchEnabled;

// Runtime start-up (once) and the command line.
void DirevStartProcess(int argc, char** argv);
// The engine without graphics, from the application contents folder; failures end the process with
// status 1 after their line.
void DirevStartEngineNoGraphics(const char* bundlePath);
// The graphics device for the selected rendering API and the engine's graphics; failures end the
// process with status 1.
void DirevStartEngineGraphics();
// The first scene; answers false, after one line naming the file, when its files could not be read:
// a failed start, which runs no frames.
bool DirevLoadFirstScene();
// Unmounts the "res:" handler, cleans the player up (forced) and shuts the runtime down. Safe to call
// more than once.
void DirevShutdownPlayer();
void DirevRunFrame();
void DirevRunPlayerLoop(bool batchMode);
// Ends the application: the delegate's quit handler when it has one, else exit status 0.
void DirevQuitApplication();
void DirevSetFocus(bool focus);
void DirevSetPaused(int32_t paused);
bool DirevIsPlayerPaused();
void DirevQueuePauseMessage();
void DirevQueueResumeMessage();
using DirevConsoleHook = int (*)(int32_t kind, const char* format, va_list args);
void DirevInstallConsoleHook(DirevConsoleHook hook);

// Whether the engine runtime was started by DirevStartProcess and not yet shut down.
bool DirevIsProcessStarted();
