#pragma once

#include "Platform/CoreVideo/CoreVideo.h"
#include "Platform/Metal/MetalLayer.h"
#include "Platform/Shell/CAEAGLLayer.h"
#include "Platform/Shell/EAGLContext.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>
#include <memory>

// The rendering surface of one display and the OpenGL ES context helpers the surfaces, video and camera
// share. Main thread only.

enum : int32_t { apiOpenGLES2 = 2, apiOpenGLES3 = 3, apiMetal = 4 };

// Set once when graphics starts.
extern bool g_DiscardSupported;
extern bool g_MultisampleSupported;
extern bool g_PackedDepthStencilSupported;
void InitRenderingGLES();
void InitRenderingMTL();

// What a display's surface is asked to be; sizes of 0 or less mean the display's own.
struct RenderingSurfaceParams {
    int32_t sampleCount;
    int32_t renderWidth;
    int32_t renderHeight;
    int32_t srgb;
    int32_t noDepthStencil;
    int32_t useTextureCache;
};

// The API-independent part. The engine handles belong to the surface and go through the device.
struct DirevDisplaySurfaceBase {
    virtual ~DirevDisplaySurfaceBase() = default;
    RenderSurfaceBase* engineColorBuffer = nullptr;
    RenderSurfaceBase* engineDepthBuffer = nullptr;
    // Only while the engine does not render straight into the display's buffer.
    RenderSurfaceBase* systemColorBuffer = nullptr;
    RenderSurfaceBase* systemDepthBuffer = nullptr; // a placeholder
    CFTypeRef cvTextureCache = nullptr;             // a CVOpenGLESTextureCache or a CVMetalTextureCache
    CFTypeRef cvTextureCacheTexture = nullptr;      // a CVOpenGLESTexture or a CVMetalTexture
    CVPixelBufferRef cvPixelBuffer = nullptr;
    uint32_t targetWidth = 0, targetHeight = 0;
    uint32_t systemWidth = 0, systemHeight = 0;
    int32_t sampleCount = 0; // 0 or 1: none
    int32_t useTextureCache = 0;
    int32_t srgb = 0;           // honoured by Metal only
    int32_t noDepthStencil = 0; // honoured by OpenGL ES only
    int32_t screenshotAllowed = 0;
    int32_t api = 0;
};

struct DirevDisplaySurfaceGLES : DirevDisplaySurfaceBase {
    CAEAGLLayer* layer = nullptr; // the view's
    std::unique_ptr<EAGLContext> context;
    uint32_t systemFramebuffer = 0;
    uint32_t systemColorRenderbuffer = 0;
    uint32_t targetFramebuffer = 0;
    uint32_t targetColorTexture = 0;
    uint32_t msaaFramebuffer = 0;
    uint32_t msaaColorRenderbuffer = 0;
    RenderSurfaceBase* resolvedColorBuffer = nullptr;
    uint32_t depthRenderbuffer = 0;
    uint32_t colorFormat = 0;
    uint32_t depthFormat = 0;
};

struct DirevDisplaySurfaceMTL : DirevDisplaySurfaceBase {
    mtl::Ref<mtl::MetalLayer> layer;
    mtl::Ref<mtl::Device> device;
    mtl::Ref<mtl::CommandQueue> commandQueue;
    mtl::Ref<mtl::Drawable> drawable;       // within a frame only
    mtl::Ref<mtl::Texture> drawableTexture; // within a frame only
    mtl::Ref<mtl::Texture> targetColorRT;
    mtl::Ref<mtl::Texture> targetAAColorRT;
    mtl::Ref<mtl::Texture> depthTexture;
    mtl::Ref<mtl::Texture> stencilTexture;
    uint32_t colorFormat = 0;
    uint32_t depthFormat = 0; // not used
};

// --- OpenGL ES contexts ---
std::unique_ptr<EAGLContext> CreateSharedContextEAGL(EAGLContext* context);
void MakeCurrentContextEAGL(EAGLContext* context);
EAGLContext* GetCurrentContextEAGL();
void AttachDrawableStorage(EAGLContext* context, CAEAGLLayer* layer);
void DetachDrawableStorage(EAGLContext* context);

// Makes a context current for its lifetime and puts the previous one back (a Metal surface switches
// nothing).
class ContextSwitchScope {
public:
    explicit ContextSwitchScope(EAGLContext* context);
    explicit ContextSwitchScope(DirevDisplaySurfaceBase* surface);
    ~ContextSwitchScope();
    ContextSwitchScope(const ContextSwitchScope&) = delete;
    ContextSwitchScope& operator=(const ContextSwitchScope&) = delete;

private:
    EAGLContext* m_Old = nullptr;
    EAGLContext* m_New = nullptr;
};

// --- The parts of a surface, by API (the rebuild rules pick which run) ---
void CreateSystemRenderingSurfaceGLES(DirevDisplaySurfaceGLES* surface);
void CreateRenderingSurfaceGLES(DirevDisplaySurfaceGLES* surface);
void CreateSharedDepthbufferGLES(DirevDisplaySurfaceGLES* surface);
void CreateDirevRenderBuffersGLES(DirevDisplaySurfaceGLES* surface);
void DestroySystemRenderingSurfaceGLES(DirevDisplaySurfaceGLES* surface);
void DestroyRenderingSurfaceGLES(DirevDisplaySurfaceGLES* surface);
void DestroySharedDepthbufferGLES(DirevDisplaySurfaceGLES* surface);
void DestroyDirevRenderBuffersGLES(DirevDisplaySurfaceGLES* surface);
void PreparePresentGLES(DirevDisplaySurfaceGLES* surface);
void PresentGLES(DirevDisplaySurfaceGLES* surface);

void CreateSystemRenderingSurfaceMTL(DirevDisplaySurfaceMTL* surface);
void CreateRenderingSurfaceMTL(DirevDisplaySurfaceMTL* surface);
void CreateSharedDepthbufferMTL(DirevDisplaySurfaceMTL* surface);
void CreateDirevRenderBuffersMTL(DirevDisplaySurfaceMTL* surface);
void DestroySystemRenderingSurfaceMTL(DirevDisplaySurfaceMTL* surface);
void DestroyRenderingSurfaceMTL(DirevDisplaySurfaceMTL* surface);
void DestroySharedDepthbufferMTL(DirevDisplaySurfaceMTL* surface);
void DestroyDirevRenderBuffersMTL(DirevDisplaySurfaceMTL* surface);
void PreparePresentMTL(DirevDisplaySurfaceMTL* surface);
void PresentMTL(DirevDisplaySurfaceMTL* surface);
void StartFrameRenderingMTL(DirevDisplaySurfaceMTL* surface);
void EndFrameRenderingMTL(DirevDisplaySurfaceMTL* surface);

// Tells the application controller's render delegate that a display's frame is resolved.
void NotifyFrameResolved();
// The engine's pending screen capture, taken when one is pending (the bound read buffer or target).
bool DisplayScreenCaptureRequested();
void DisplayCaptureScreen();
