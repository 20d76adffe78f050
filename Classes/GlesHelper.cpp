// The OpenGL ES side of the display surfaces: the system framebuffer over the layer's drawable, the
// separate target (a plain or CoreVideo-backed texture), the multisample buffer, the depth buffer, the
// engine handles over them, and the resolve, final blit, discards and present of a frame. Every GL call is
// followed by the error check; framebuffer bindings go through the device's state cache.
#include "Classes/CVTextureCache.h"
#include "Classes/DirevAppController.h"
#include "Classes/DirevPlatformServices.h"
#include "Classes/DisplayManager.h"
#include "Classes/DisplaySurface.h"
#include "Classes/DisplaySurfaceInternal.h"
#include "Platform/Shell/ShellRunLoop.h"
#include "Runtime/GfxDevice/opengles/ClearGLES.h"
#include "Runtime/GfxDevice/opengles/FramebufferGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include <cstdio>

bool g_DiscardSupported = false;
bool g_MultisampleSupported = false;
bool g_PackedDepthStencilSupported = false;

namespace {

constexpr const char* kModule = "Classes/GlesHelper.cpp";
constexpr int32_t kDrawFramebuffer = 0;
constexpr int32_t kReadFramebuffer = 1;

GfxDeviceGLES& Device() {
    return static_cast<GfxDeviceGLES&>(GetRealGfxDevice());
}

GLApiGLES& Api() {
    return Device().GetApi();
}

void CheckGLError(int line) {
    const uint32_t error = Api().glGetError();
    if (error != GL_NO_ERROR) {
        std::printf("OpenGLES error 0x%04X in %s:%i\n", error, kModule, line);
    }
}

#define GLES_CHK(call)                                                                                                 \
    do {                                                                                                               \
        call;                                                                                                          \
        CheckGLError(__LINE__);                                                                                        \
    } while (false)

uint32_t GenRenderbuffer() {
    GLuint name = 0;
    GLES_CHK(Api().glGenRenderbuffers(1, &name));
    return name;
}

uint32_t GenFramebuffer() {
    uint32_t name = 0;
    GLES_CHK(name = Api().GenFramebuffer());
    return name;
}

void DeleteRenderbuffer(uint32_t& name) {
    if (name != 0) {
        GLES_CHK(Api().glDeleteRenderbuffers(1, &name));
        name = 0;
    }
}

// Through the state cache, so that a binding of the deleted name is not remembered.
void DeleteFramebuffer(uint32_t& name) {
    if (name != 0) {
        GLES_CHK(Api().DeleteFramebuffer(name, 0));
        name = 0;
    }
}

void BindFramebuffer(int32_t kind, uint32_t name) {
    GLES_CHK(Api().BindFramebuffer(kind, name));
}

void RenderbufferStorage(int32_t samples, uint32_t format, uint32_t width, uint32_t height, int32_t api) {
    const GLsizei w = static_cast<GLsizei>(width), h = static_cast<GLsizei>(height);
    if (samples > 1 && g_MultisampleSupported) {
        if (api >= apiOpenGLES3) {
            GLES_CHK(Api().glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, w, h));
        } else if (auto apple = reinterpret_cast<PFNGLRENDERBUFFERSTORAGEMULTISAMPLEAPPLEPROC>(
                       LookupGLSymbol("glRenderbufferStorageMultisampleAPPLE"))) {
            GLES_CHK(apple(GL_RENDERBUFFER, samples, format, w, h));
        }
    } else {
        GLES_CHK(Api().glRenderbufferStorage(GL_RENDERBUFFER, format, w, h));
    }
}

// glInvalidateFramebuffer on OpenGL ES 3, the discard extension before it.
void DiscardAttachments(int32_t api, uint32_t target, int32_t count, const GLenum* attachments) {
    if (api >= apiOpenGLES3) {
        GLES_CHK(Api().glInvalidateFramebuffer(target, count, attachments));
    } else if (g_DiscardSupported) {
        if (auto discard =
                reinterpret_cast<PFNGLDISCARDFRAMEBUFFEREXTPROC>(LookupGLSymbol("glDiscardFramebufferEXT"))) {
            GLES_CHK(discard(target, count, attachments));
        }
    }
}

GfxDeviceGLES::WrappedSurfaceDesc TargetDesc(const DirevDisplaySurfaceBase* surface) {
    return {static_cast<int32_t>(surface->targetWidth), static_cast<int32_t>(surface->targetHeight), 1,
            surface->sampleCount, true};
}

GfxDeviceGLES::WrappedSurfaceDesc SystemDesc(const DirevDisplaySurfaceBase* surface) {
    return {static_cast<int32_t>(surface->systemWidth), static_cast<int32_t>(surface->systemHeight), 1, 1, true};
}

// A depth handle without native object: the device makes no storage for it.
RenderSurfaceBase* PlaceholderDepth(RenderSurfaceBase* existing, const GfxDeviceGLES::WrappedSurfaceDesc& desc) {
    return Device().WrapGLSurface(existing, false, 0, 0, 0, desc);
}

// Before the surface's GL objects or handles go, the device's back buffer leaves them for framebuffer
// 0, so that the device rebuilds no framebuffer over deleted objects; the next frame names the new ones.
void DetachDeviceBackBuffer(const DirevDisplaySurfaceGLES* surface) {
    FramebufferStateGLES& framebuffers = Device().GetFramebufferState();
    const uint32_t current = framebuffers.GetDefaultFramebuffer();
    if (current == 0 || (current != surface->systemFramebuffer && current != surface->targetFramebuffer &&
                         current != surface->msaaFramebuffer)) {
        return;
    }
    framebuffers.InitBackBuffer(0, nullptr, nullptr);
    framebuffers.SetRenderTargetKind(0, false);
}

void ForgetHandle(RenderSurfaceBase*& handle) {
    if (handle != nullptr) {
        Device().ForgetWrappedSurface(handle);
        handle = nullptr;
    }
}

DirevDisplaySurfaceGLES* MainDisplaySurfaceGLES() {
    DisplayManager* manager = DisplayManager::InstanceIfCreated();
    DisplayConnection* main = manager != nullptr ? manager->MainDisplay() : nullptr;
    return main != nullptr && main->Surface() != nullptr && main->Surface()->api != apiMetal ? main->SurfaceGLES()
                                                                                             : nullptr;
}

} // namespace

// --- Capabilities ---

void InitRenderingGLES() {
    const int32_t api = DirevSelectedRenderingAPI();
    if (!(api == apiOpenGLES2 || api == apiOpenGLES3)) {
        PlatformAssertionFailure("api == apiOpenGLES2 || api == apiOpenGLES3");
    }
    if (api >= apiOpenGLES3) {
        g_DiscardSupported = g_MultisampleSupported = g_PackedDepthStencilSupported = true;
        return;
    }
    const GLApiGLES& gl = Api();
    g_DiscardSupported = gl.QueryExtension("GL_EXT_discard_framebuffer");
    g_MultisampleSupported = gl.QueryExtension("GL_APPLE_framebuffer_multisample");
    g_PackedDepthStencilSupported = gl.QueryExtension("GL_OES_packed_depth_stencil");
}

// --- Contexts ---

std::unique_ptr<EAGLContext> CreateSharedContextEAGL(EAGLContext* context) {
    if (context == nullptr) {
        return nullptr;
    }
    return EAGLContext::InitWithAPI(context->API(), context->Sharegroup());
}

void MakeCurrentContextEAGL(EAGLContext* context) {
    EAGLContext::SetCurrentContext(context);
}

EAGLContext* GetCurrentContextEAGL() {
    return EAGLContext::GetCurrentContext();
}

void AttachDrawableStorage(EAGLContext* context, CAEAGLLayer* layer) {
    if (context != nullptr) {
        context->RenderbufferStorageFromDrawable(GL_RENDERBUFFER, layer);
    }
}

void DetachDrawableStorage(EAGLContext* context) {
    if (context != nullptr) {
        context->RenderbufferStorageFromDrawable(GL_RENDERBUFFER, nullptr);
    }
}

ContextSwitchScope::ContextSwitchScope(EAGLContext* context) {
    m_Old = GetCurrentContextEAGL();
    m_New = context;
    if (m_Old != m_New) {
        MakeCurrentContextEAGL(m_New);
    }
}

ContextSwitchScope::ContextSwitchScope(DirevDisplaySurfaceBase* surface) {
    m_Old = GetCurrentContextEAGL();
    m_New = m_Old;
    if (surface != nullptr && surface->api != apiMetal) {
        m_New = static_cast<DirevDisplaySurfaceGLES*>(surface)->context.get();
        if (m_Old != m_New) {
            MakeCurrentContextEAGL(m_New);
        }
    }
}

ContextSwitchScope::~ContextSwitchScope() {
    if (m_Old != m_New) {
        MakeCurrentContextEAGL(m_Old);
    }
}

// --- The parts ---

void DestroySystemRenderingSurfaceGLES(DirevDisplaySurfaceGLES* surface) {
    ContextSwitchScope scope(surface);
    DetachDeviceBackBuffer(surface);
    GLES_CHK(Api().glBindRenderbuffer(GL_RENDERBUFFER, 0));
    BindFramebuffer(kDrawFramebuffer, 0);
    if (surface->systemColorRenderbuffer != 0) {
        GLES_CHK(Api().glBindRenderbuffer(GL_RENDERBUFFER, surface->systemColorRenderbuffer));
        DetachDrawableStorage(surface->context.get());
        GLES_CHK(Api().glBindRenderbuffer(GL_RENDERBUFFER, 0));
        DeleteRenderbuffer(surface->systemColorRenderbuffer);
    }
    // Without a target or multisample framebuffer the depth buffer hangs on the system framebuffer.
    if (surface->targetFramebuffer == 0 && surface->msaaFramebuffer == 0) {
        DeleteRenderbuffer(surface->depthRenderbuffer);
    }
    DeleteFramebuffer(surface->systemFramebuffer);
}

void CreateSystemRenderingSurfaceGLES(DirevDisplaySurfaceGLES* surface) {
    ContextSwitchScope scope(surface);
    DestroySystemRenderingSurfaceGLES(surface);
    if (surface->layer != nullptr) {
        surface->layer->opaque = true;
        surface->layer->retainedBacking = false;
        surface->layer->colorFormat = "EAGLColorFormatRGBA8";
    }
    surface->colorFormat = GL_RGBA8_OES;
    surface->systemColorRenderbuffer = GenRenderbuffer();
    GLES_CHK(Api().glBindRenderbuffer(GL_RENDERBUFFER, surface->systemColorRenderbuffer));
    AttachDrawableStorage(surface->context.get(), surface->layer);
    surface->systemFramebuffer = GenFramebuffer();
    BindFramebuffer(kDrawFramebuffer, surface->systemFramebuffer);
    GLES_CHK(Api().glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                             surface->systemColorRenderbuffer));
}

void DestroyRenderingSurfaceGLES(DirevDisplaySurfaceGLES* surface) {
    ContextSwitchScope scope(surface);
    DetachDeviceBackBuffer(surface);
    if (surface->targetColorTexture != 0 && surface->cvTextureCacheTexture == nullptr) {
        GLES_CHK(Api().glDeleteTextures(1, &surface->targetColorTexture));
    }
    surface->targetColorTexture = 0;
    BindFramebuffer(kDrawFramebuffer, 0);
    BindFramebuffer(kReadFramebuffer, 0);
    CFRelease(surface->cvTextureCacheTexture);
    CFRelease(surface->cvPixelBuffer);
    CFRelease(surface->cvTextureCache);
    surface->cvTextureCacheTexture = nullptr;
    surface->cvPixelBuffer = nullptr;
    surface->cvTextureCache = nullptr;
    DeleteFramebuffer(surface->targetFramebuffer);
    DeleteRenderbuffer(surface->msaaColorRenderbuffer);
    DeleteFramebuffer(surface->msaaFramebuffer);
}

void CreateRenderingSurfaceGLES(DirevDisplaySurfaceGLES* surface) {
    ContextSwitchScope scope(surface);
    DestroyRenderingSurfaceGLES(surface);
    if (NeedsSeparateTarget(surface)) {
        if (CreateTargetCacheTexture(surface)) {
            surface->targetColorTexture = GetGLTextureFromCVTextureCache(surface->cvTextureCacheTexture);
        }
        // Without the cache, or when it gave no texture, the target is a texture of its own.
        const bool ownTexture = surface->targetColorTexture == 0;
        if (ownTexture) {
            GLES_CHK(Api().glGenTextures(1, &surface->targetColorTexture));
        }
        GLint bound = 0;
        GLES_CHK(Api().glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound));
        GLES_CHK(Api().glBindTexture(GL_TEXTURE_2D, surface->targetColorTexture));
        GLES_CHK(Api().glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR));
        GLES_CHK(Api().glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR));
        GLES_CHK(Api().glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE));
        GLES_CHK(Api().glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE));
        if (ownTexture) {
            GLES_CHK(Api().glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(surface->targetWidth),
                                        static_cast<GLsizei>(surface->targetHeight), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                                        nullptr));
        }
        surface->targetFramebuffer = GenFramebuffer();
        BindFramebuffer(kDrawFramebuffer, surface->targetFramebuffer);
        GLES_CHK(Api().glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                              surface->targetColorTexture, 0));
        GLES_CHK(Api().glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound)));
    }
    if (g_MultisampleSupported && surface->sampleCount > 1) {
        surface->msaaColorRenderbuffer = GenRenderbuffer();
        GLES_CHK(Api().glBindRenderbuffer(GL_RENDERBUFFER, surface->msaaColorRenderbuffer));
        surface->msaaFramebuffer = GenFramebuffer();
        BindFramebuffer(kDrawFramebuffer, surface->msaaFramebuffer);
        RenderbufferStorage(surface->sampleCount, surface->colorFormat, surface->targetWidth, surface->targetHeight,
                            surface->api);
        GLES_CHK(Api().glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                                 surface->msaaColorRenderbuffer));
    }
}

void DestroySharedDepthbufferGLES(DirevDisplaySurfaceGLES* surface) {
    ContextSwitchScope scope(surface);
    DetachDeviceBackBuffer(surface);
    DeleteRenderbuffer(surface->depthRenderbuffer);
}

void CreateSharedDepthbufferGLES(DirevDisplaySurfaceGLES* surface) {
    ContextSwitchScope scope(surface);
    DestroySharedDepthbufferGLES(surface);
    if (surface->noDepthStencil != 0) {
        return;
    }
    surface->depthFormat = g_PackedDepthStencilSupported ? GL_DEPTH24_STENCIL8_OES : GL_DEPTH_COMPONENT24_OES;
    surface->depthRenderbuffer = GenRenderbuffer();
    GLES_CHK(Api().glBindRenderbuffer(GL_RENDERBUFFER, surface->depthRenderbuffer));
    RenderbufferStorage(surface->sampleCount, surface->depthFormat, surface->targetWidth, surface->targetHeight,
                        surface->api);
    const uint32_t framebuffer = surface->msaaFramebuffer != 0     ? surface->msaaFramebuffer
                                 : surface->targetFramebuffer != 0 ? surface->targetFramebuffer
                                                                   : surface->systemFramebuffer;
    BindFramebuffer(kDrawFramebuffer, framebuffer);
    GLES_CHK(Api().glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                             surface->depthRenderbuffer));
    if (g_PackedDepthStencilSupported) {
        GLES_CHK(Api().glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                                 surface->depthRenderbuffer));
    }
}

void DestroyDirevRenderBuffersGLES(DirevDisplaySurfaceGLES* surface) {
    ContextSwitchScope scope(surface);
    DetachDeviceBackBuffer(surface);
    ForgetHandle(surface->engineColorBuffer);
    ForgetHandle(surface->systemColorBuffer);
    ForgetHandle(surface->engineDepthBuffer);
    ForgetHandle(surface->systemDepthBuffer);
    ForgetHandle(surface->resolvedColorBuffer);
}

void CreateDirevRenderBuffersGLES(DirevDisplaySurfaceGLES* surface) {
    ContextSwitchScope scope(surface);
    GfxDeviceGLES& device = Device();
    const GfxDeviceGLES::WrappedSurfaceDesc target = TargetDesc(surface);
    if (surface->msaaFramebuffer != 0) {
        surface->engineColorBuffer = device.WrapGLSurface(surface->engineColorBuffer, true, 0,
                                                          surface->msaaColorRenderbuffer, surface->colorFormat, target);
    } else if (surface->targetFramebuffer != 0) {
        surface->engineColorBuffer = device.WrapGLSurface(surface->engineColorBuffer, true, surface->targetColorTexture,
                                                          0, surface->colorFormat, target);
    } else {
        surface->engineColorBuffer = device.WrapGLSurface(
            surface->engineColorBuffer, true, 0, surface->systemColorRenderbuffer, surface->colorFormat, target);
    }
    if (surface->depthRenderbuffer != 0) {
        surface->engineDepthBuffer = device.WrapGLSurface(surface->engineDepthBuffer, false, 0,
                                                          surface->depthRenderbuffer, surface->depthFormat, target);
    } else {
        surface->engineDepthBuffer = PlaceholderDepth(surface->engineDepthBuffer, target);
    }
    FramebufferStateGLES& framebuffers = device.GetFramebufferState();
    const uint32_t engineFramebuffer = surface->msaaFramebuffer != 0     ? surface->msaaFramebuffer
                                       : surface->targetFramebuffer != 0 ? surface->targetFramebuffer
                                                                         : surface->systemFramebuffer;
    framebuffers.RegisterFramebuffer(
        FramebufferStateGLES::MakeSetup(surface->engineColorBuffer, surface->engineDepthBuffer), engineFramebuffer);

    if (surface->msaaFramebuffer != 0 || surface->targetFramebuffer != 0) {
        const GfxDeviceGLES::WrappedSurfaceDesc system = SystemDesc(surface);
        surface->systemColorBuffer = device.WrapGLSurface(
            surface->systemColorBuffer, true, 0, surface->systemColorRenderbuffer, surface->colorFormat, system);
        surface->systemDepthBuffer = PlaceholderDepth(surface->systemDepthBuffer, system);
        framebuffers.RegisterFramebuffer(
            FramebufferStateGLES::MakeSetup(surface->systemColorBuffer, surface->systemDepthBuffer),
            surface->systemFramebuffer);
        if (surface->msaaFramebuffer != 0 && surface->targetFramebuffer != 0) {
            surface->resolvedColorBuffer = device.WrapGLSurface(
                surface->resolvedColorBuffer, true, surface->targetColorTexture, 0, surface->colorFormat, target);
        } else {
            ForgetHandle(surface->resolvedColorBuffer);
        }
    } else {
        ForgetHandle(surface->systemColorBuffer);
        ForgetHandle(surface->systemDepthBuffer);
        ForgetHandle(surface->resolvedColorBuffer);
    }
}

// --- Frames ---

void PreparePresentGLES(DirevDisplaySurfaceGLES* surface) {
    {
        ContextSwitchScope scope(surface);
        if (g_MultisampleSupported && surface->sampleCount > 1) {
            BindFramebuffer(kReadFramebuffer, surface->msaaFramebuffer);
            BindFramebuffer(kDrawFramebuffer,
                            surface->targetFramebuffer != 0 ? surface->targetFramebuffer : surface->systemFramebuffer);
            const GLenum depthStencil[] = {GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
            DiscardAttachments(surface->api, GL_READ_FRAMEBUFFER, 2, depthStencil);
            if (surface->api >= apiOpenGLES3) {
                const GLint w = static_cast<GLint>(surface->targetWidth), h = static_cast<GLint>(surface->targetHeight);
                GLES_CHK(Api().glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST));
            } else if (Api().glResolveMultisampleFramebufferAPPLE != nullptr) {
                GLES_CHK(Api().glResolveMultisampleFramebufferAPPLE());
            }
        }
        if (surface->screenshotAllowed != 0 && DisplayScreenCaptureRequested()) {
            BindFramebuffer(kReadFramebuffer,
                            surface->targetFramebuffer != 0 ? surface->targetFramebuffer : surface->systemFramebuffer);
            DisplayCaptureScreen();
        }
    }
    NotifyFrameResolved();
    if (surface->targetColorTexture != 0) {
        DirevDisplaySurfaceGLES* main = MainDisplaySurfaceGLES();
        ContextSwitchScope scope(main != nullptr ? main->context.get() : GetCurrentContextEAGL());
        if (!(surface->systemColorBuffer != nullptr && surface->systemDepthBuffer != nullptr)) {
            PlatformAssertionFailure("surface->systemColorBuffer != 0 && surface->systemDepthBuffer != 0");
        } else {
            BlitToSystemBuffers(surface->resolvedColorBuffer != nullptr ? surface->resolvedColorBuffer
                                                                        : surface->engineColorBuffer,
                                surface->systemColorBuffer, surface->systemDepthBuffer);
        }
    }
    if (g_DiscardSupported) {
        ContextSwitchScope scope(surface);
        const GLenum all[] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
        if (surface->msaaFramebuffer != 0) {
            DiscardAttachments(surface->api, GL_READ_FRAMEBUFFER, 3, all);
        }
        if (surface->targetFramebuffer != 0) {
            BindFramebuffer(kDrawFramebuffer, surface->targetFramebuffer);
            DiscardAttachments(surface->api, GL_FRAMEBUFFER, 3, all);
        }
        BindFramebuffer(kDrawFramebuffer, surface->systemFramebuffer);
        DiscardAttachments(surface->api, GL_FRAMEBUFFER, 2, all + 1);
    }
}

void PresentGLES(DirevDisplaySurfaceGLES* surface) {
    if (surface->context != nullptr && surface->systemColorRenderbuffer != 0) {
        ContextSwitchScope scope(surface);
        GLES_CHK(Api().glBindRenderbuffer(GL_RENDERBUFFER, surface->systemColorRenderbuffer));
        surface->context->PresentRenderbuffer(GL_RENDERBUFFER);
    }
}

// --- The final blit and the frame start on OpenGL ES ---

void BlitToSystemBuffersGLES(uint32_t sourceTextureID, RenderSurfaceBase* color, RenderSurfaceBase* depth) {
    GfxDeviceGLES& device = Device();
    RenderTargetSetup setup = FramebufferStateGLES::MakeSetup(color, depth);
    device.SetRenderTargets(setup);
    FramebufferStateGLES& framebuffers = device.GetFramebufferState();
    framebuffers.FlushPendingTarget();
    device.SetViewport({0, 0, color->width, color->height});
    device.DisableScissor();
    const float clearColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    ClearGLES(device, true, false, false, clearColor, 1.0f, 0);
    BlitTexture(DirevGetBlitProgram(), device, sourceTextureID);
}

void ReleaseDisplayBlitGLES() {
    DirevReleaseBlitProgram();
}

void BeginDisplayFrameGLES(RenderSurfaceBase* color, RenderSurfaceBase* depth) {
    GfxDeviceGLES& device = Device();
    FramebufferStateGLES& framebuffers = device.GetFramebufferState();
    const RenderTargetSetup setup = FramebufferStateGLES::MakeSetup(color, depth);
    const uint32_t framebuffer = framebuffers.GetOrCreateFramebuffer(setup);
    framebuffers.SetBackBuffer(*static_cast<RenderSurfaceGLES*>(color), *static_cast<RenderSurfaceGLES*>(depth),
                               framebuffer);
    framebuffers.SetRenderTargetKind(0, false);
}

void BindDisplayBuffersForCaptureGLES(RenderSurfaceBase* color, RenderSurfaceBase* depth) {
    GfxDeviceGLES& device = Device();
    device.SetRenderTargets(FramebufferStateGLES::MakeSetup(color, depth));
    device.GetFramebufferState().FlushPendingTarget();
}

void FinishGLES() {
    GLES_CHK(Api().glFinish());
}
