#pragma once

#include <cstdint>

// The headless OpenGL ES context of runs without a window: Mesa's surfaceless EGL platform (EGL 1.5),
// one master context with a 64x64 pbuffer (RGBA8, depth 24, stencil 8), so framebuffer 0 is a real back
// buffer. The context is current on at most one thread at a time; each call acts on the calling thread.

// Creates the master context for OpenGL ES `apiVersion` (2 or 3) when none exists and makes it current.
// False when EGL could not give one.
bool EglCreateMasterContext(int32_t apiVersion);
// Makes the master context current on the calling thread, creating it (OpenGL ES 3) when missing.
bool EglMakeMasterContextCurrent();
// No context is current on the calling thread afterwards.
void EglClearCurrentContext();
bool EglHasMasterContext();
// Destroys the master context and its pbuffer; the display stays open for the next context.
void EglReleaseMasterContext();
// Shows the back buffer (a pbuffer has nothing to show; the call keeps the frame order of a window).
void EglSwapMasterBuffers();
// An entry point of the client API by name, for names the process's symbols lack (extensions).
void* EglGetProcAddress(const char* name);
