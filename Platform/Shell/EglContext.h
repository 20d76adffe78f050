#pragma once

#include <cstdint>

// The OpenGL ES context of the process: one master context with a 64x64 pbuffer (RGBA8, depth 24,
// stencil 8), so framebuffer 0 is a real back buffer. Without a window it lives on Mesa's surfaceless EGL
// platform (EGL 1.5); a window run names its X11 display first, so that window surfaces can be made on
// the same display. The context is current on at most one thread at a time; each call acts on the
// calling thread.

// The native display (an X11 `Display*`) to open instead of the surfaceless one; takes effect when no
// display is open yet. Null goes back to surfaceless.
void EglUseNativeDisplay(void* x11Display);
// Whether window surfaces can be made (the open display is a window system's).
bool EglSupportsWindowSurfaces();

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
// Surfaces beside the master pbuffer, as opaque handles; null when EGL refuses (or, for a window, when the
// display is surfaceless). The master context must exist.
void* EglCreateWindowSurface(uintptr_t nativeWindow);
void* EglCreatePbufferSurface(int32_t width, int32_t height);
void EglDestroySurface(void* surface);
// Makes the master context current with the surface as draw and read surface (null: its own pbuffer).
bool EglMakeMasterContextCurrentOn(void* surface);
// The surface current for drawing on the calling thread (null: the master pbuffer or none).
void* EglGetCurrentSurface();
void EglSwapSurface(void* surface);
// An entry point of the client API by name, for names the process's symbols lack (extensions).
void* EglGetProcAddress(const char* name);
