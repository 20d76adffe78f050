#pragma once

#include "Platform/Metal/Metal.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>

struct DirevDisplaySurfaceBase;

// A separate target exists only when the engine renders at another size than the display's or a plug-in
// asked for a CoreVideo-backed target.
bool NeedsSeparateTarget(const DirevDisplaySurfaceBase* surface);
// With useTextureCache: a cache, a pixel buffer of the target size and a texture over it, kept in the
// surface; false when the texture could not be made (the caller then makes a plain one).
bool CreateTargetCacheTexture(DirevDisplaySurfaceBase* surface);

// The per-API halves of the display module's engine-facing steps (DisplayManager.cpp picks by API).
void BlitToSystemBuffersGLES(uint32_t sourceTextureID, RenderSurfaceBase* color, RenderSurfaceBase* depth);
void BeginDisplayFrameGLES(RenderSurfaceBase* color, RenderSurfaceBase* depth);
void BindDisplayBuffersForCaptureGLES(RenderSurfaceBase* color, RenderSurfaceBase* depth);
void FinishGLES();
// Gives the shell's blit program back (before the device goes).
void ReleaseDisplayBlitGLES();

void BlitToSystemBuffersMTL(uint32_t sourceTextureID, RenderSurfaceBase* color, RenderSurfaceBase* depth);
void BindDisplayBuffersForCaptureMTL(RenderSurfaceBase* color, RenderSurfaceBase* depth);
void CommitFrameCommandBufferMTL();
void RegisterBlitSourceMTL(uint32_t textureID, mtl::Texture* texture);
