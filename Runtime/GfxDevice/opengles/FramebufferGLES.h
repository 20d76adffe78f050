#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/opengles/BlitProgramGLES.h"
#include "Runtime/GfxDevice/opengles/RenderSurfaceGLES.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <map>
#include <set>

class GLApiGLES;
class GfxDeviceGLES;
class ContextManagerGLES;
struct ContextRecordGLES;

// What a framebuffer object is made of; the cache key of one context's framebuffers.
struct FramebufferKeyGLES {
    struct Entry {
        uint32_t texture = 0;
        uint32_t renderbuffer = 0;
    };
    int32_t colorCount = 0; // a setup whose one colour surface has no storage counts 0
    Entry color[kMaxSupportedRenderTargets];
    bool hasDepth = false;
    uint32_t depthTexture = 0, depthRenderbuffer = 0, stencilRenderbuffer = 0;
    int32_t mipLevel = 0;
    int32_t cubeFace = -1;

    static FramebufferKeyGLES Make(const RenderTargetSetup& setup);
    bool UsesColor(uint32_t texture, uint32_t renderbuffer) const;
    bool UsesDepth(uint32_t texture, uint32_t renderbuffer, uint32_t stencil) const;
    friend bool operator<(const FramebufferKeyGLES& a, const FramebufferKeyGLES& b);
};

// One GL context's framebuffers and its lazily switched render target: SetRenderTarget only records
// the request; the binding, viewport and scissor and the handling of loads that are not needed reach GL
// at the next flush (before a draw, clear, resolve, readback or native access).
class FramebufferStateGLES {
public:
    FramebufferStateGLES(GLApiGLES& api, GfxDeviceGLES* device, ContextRecordGLES* owner);
    ~FramebufferStateGLES();
    FramebufferStateGLES(const FramebufferStateGLES&) = delete;
    FramebufferStateGLES& operator=(const FramebufferStateGLES&) = delete;

    uint32_t GetOrCreateFramebuffer(const RenderTargetSetup& setup);
    uint32_t GetColorFramebuffer(RenderSurfaceGLES* color);
    uint32_t GetDepthFramebuffer(RenderSurfaceGLES* depth);
    // The platform's own framebuffer for a setup: the device uses it and never deletes or changes it.
    void RegisterFramebuffer(const RenderTargetSetup& setup, uint32_t name);
    static RenderTargetSetup MakeSetup(RenderSurfaceBase* color, RenderSurfaceBase* depth);

    // Resets the two embedded back-buffer records and enters the back buffer's framebuffer (building one
    // for kGLUnsetName); the records are returned through the out pointers.
    void InitBackBuffer(uint32_t defaultFramebuffer, RenderSurfaceGLES** color, RenderSurfaceGLES** depth);
    void SetBackBuffer(const RenderSurfaceGLES& color, const RenderSurfaceGLES& depth, uint32_t framebuffer);
    void CreateBackBuffer(const RenderSurfaceGLES& color, const RenderSurfaceGLES& depth);
    uint32_t GetDefaultFramebuffer() const { return m_DefaultFramebuffer; }
    // The back buffer's size in pixels, as the platform's surface has it.
    void SetBackBufferSize(int32_t width, int32_t height);
    RenderSurfaceGLES* GetBackBufferColor() { return &m_BackColor; }
    RenderSurfaceGLES* GetBackBufferDepth() { return &m_BackDepth; }

    uint32_t SetRenderTarget(const RenderTargetSetup& setup);
    // kind 0 back buffer, 1 pending, 2 current.
    void SetRenderTargetKind(int32_t kind, bool contentsNotNeeded);
    void SetViewportGL(const RectInt& rect);
    void SetScissorGL(const RectInt& rect);
    void FlushPendingTarget();
    void ClearTarget(uint32_t flags, const float color[4], float depth, int32_t stencil);
    void DiscardSurfaceContents(RenderSurfaceGLES* surface);
    void InvalidateBackBufferDepth();
    void InvalidateAttachments(uint32_t colorMask, bool depth);
    void ReleaseSurface(RenderSurfaceGLES* surface, ContextManagerGLES* contexts);
    // Forgets the surface (its framebuffers, its place in the targets) without deleting its GL objects;
    // reportActive: warn when it was the pending target (the shell's own surfaces are rebuilt while so).
    void ForgetSurface(RenderSurfaceGLES* surface, bool reportActive);
    void QueueSurfaceRelease(RenderSurfaceGLES* surface);
    void ProcessDeferredReleases();
    void MarkBindingDirty();
    void OnMadeCurrent();
    void ForgetFramebuffers();
    // The context's blit program (alpha kept), built on first use.
    const BlitProgramGLES& GetBlitProgram();
    void ReleaseBlit() { ReleaseBlitProgram(m_Blit, m_Api); }
    int32_t GetActiveRenderTargetMipLevel() const { return 0; }

    const RenderTargetSetup& GetPendingSetup() const { return m_Pending.setup; }
    const RenderTargetSetup& GetCurrentSetup() const { return m_Current.setup; }
    uint32_t GetPendingFramebuffer() const { return m_Pending.framebuffer; }
    uint32_t GetCurrentFramebuffer() const { return m_Current.framebuffer; }
    bool IsChangePending() const { return m_PendingChange; }
    size_t GetCachedFramebufferCount() const { return m_Cache.size(); }

private:
    struct Target {
        RenderTargetSetup setup;
        uint32_t framebuffer = 0;
        RectInt viewport;
        RectInt scissor;
        bool valid = false;
    };
    static bool SetupUses(const RenderTargetSetup& setup, const RenderSurfaceBase* surface);
    void ApplyTarget(int32_t which);
    void ApplyStoreActions();
    void ReapplyAfterRelease();
    // Detaches and deletes every cached framebuffer whose key the predicate picks.
    template <class Predicate>
    void DeleteFramebuffersIf(Predicate picks);
    uint32_t SurfaceTextureName(const RenderSurfaceBase* surface) const;

    GLApiGLES& m_Api;
    GfxDeviceGLES* m_Device;
    ContextRecordGLES* m_Owner;
    std::map<FramebufferKeyGLES, uint32_t> m_Cache;
    std::set<uint32_t> m_ExternalNames; // registered by the platform, which deletes them itself
    RenderSurfaceGLES m_BackColor{};
    RenderSurfaceGLES m_BackDepth{};
    RenderTargetSetup m_BackBufferSetup;
    uint32_t m_DefaultFramebuffer = 0;
    Target m_Current;
    Target m_Pending;
    bool m_PendingChange = true;
    RectInt m_SentViewport;
    RectInt m_SentScissor;
    dynamic_array<uint32_t> m_DeferredTextures{kMemGfxDevice};
    dynamic_array<uint32_t> m_DeferredRenderbuffers{kMemGfxDevice};
    BlitProgramGLES m_Blit{};
};
