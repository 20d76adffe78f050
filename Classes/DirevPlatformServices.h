#pragma once

#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Utilities/EngineString.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class EAGLContext;
struct BlitProgramGLES;
namespace System {
class String;
template <class T>
class ArrayOf;
} // namespace System

// Small services the engine asks the platform layer for: opening a URL, an MD5 digest, the OpenGL ES
// context hooks of the graphics device and the conversion of engine strings to a script array. Main
// thread (the thread that renders), except the digest.

// Hands a text that parses as a URL to the desktop's opener; any other text opens nothing.
void DirevOpenURL(const char* url);
// The MD5 digest of `length` bytes into `digest`; always true.
bool DirevComputeMD5(const void* data, size_t length, uint8_t (&digest)[16]);

// The device's start-up: keeps the shell's master context, has the main display build its rendering
// surface, makes the main display's context (or the rendering context) current, tells the cameras the
// screen size changed and clears the blit program record. True when a master context exists.
bool DirevCreateMasterGraphicsContext();
// Makes the rendering context current, fetching it first when none is kept (the master context when
// there is still none); true.
bool DirevMakeRenderingContextCurrent();
void DirevClearCurrentContext();
EAGLContext* DirevGetCurrentContextGLES();
// The kept master context; null before DirevCreateMasterGraphicsContext.
EAGLContext* DirevGetMasterContextGLES();
// The shell's blit program, built by the device on first use (the device must exist).
const BlitProgramGLES& DirevGetBlitProgram();
// The device releases the program and its buffers; the record is zero afterwards.
void DirevReleaseBlitProgram();
bool DirevGraphicsContextValid();
// Sets *changeTarget to false: the device keeps its current render target when it presents.
bool DirevPresentTargetQuery(bool* changeTarget);

// The frame's rendering statistics and the player loop's timings, as handed to the present callback.
struct DirevFrameStats {
    GfxDeviceStats::FrameStats rendering;
    FrameTimingStats timing;
};
// Gathers the presented frame's record and hands the device's statistics to the shell's present callback.
void DirevFramePresented();
// The record of the frame presented last (zero before the first).
const DirevFrameStats& DirevGetPresentedFrameStats();

// A new script array with one script string per entry.
System::ArrayOf<System::String*>* StringVectorToScriptArray(const std::vector<EngineString>& strings);

// Gives the bindings the URL opener and the advertisement objects' release.
void InstallPlatformServiceHooks();
// Puts the context functions above into the OpenGL ES device's context services.
void InstallDirevGLESContextServices();
// Forgets the kept contexts and the blit record without releasing anything (a new launch; tests).
void ResetDirevPlatformServices();
