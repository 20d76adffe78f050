// Framebuffer objects per context and lazy render-target switching: a request is recorded and its
// framebuffer looked up or built; GL hears of it at the next flush, where loads that are not needed turn
// into an invalidation (Adreno) or a fast clear (PowerVR, Mali).
#include "Runtime/GfxDevice/opengles/FramebufferGLES.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengles/ClearGLES.h"
#include "Runtime/GfxDevice/opengles/ContextManagerGLES.h"
#include "Runtime/GfxDevice/opengles/GLApiGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Logging/LogReporter.h"

#include <algorithm>
#include <cstring>
#include <tuple>

namespace {

RenderSurfaceGLES* AsGL(RenderSurfaceBase* surface) {
    return static_cast<RenderSurfaceGLES*>(surface);
}

bool HasStorage(const RenderSurfaceBase* surface) {
    return surface != nullptr && (surface->flags & kSurfaceNoStorage) == 0;
}

const GraphicsCapsGLES& GLCaps() {
    return GetGraphicsCaps().gles;
}

uint32_t GLTextureName(uint32_t textureID) {
    if (textureID == 0) {
        return 0;
    }
    const NativeTextureRecord* record = TextureIdMap::Query(textureID);
    return record != nullptr ? static_cast<uint32_t>(record->name) : 0;
}

} // namespace

// --- FramebufferKeyGLES ---

FramebufferKeyGLES FramebufferKeyGLES::Make(const RenderTargetSetup& setup) {
    FramebufferKeyGLES key;
    key.colorCount = std::clamp(setup.colorCount, 0, kMaxSupportedRenderTargets);
    if (key.colorCount == 1 && !HasStorage(setup.color[0])) {
        key.colorCount = 0;
    }
    for (int32_t i = 0; i < key.colorCount; ++i) {
        const RenderSurfaceGLES* surface = AsGL(setup.color[i]);
        if (surface != nullptr) {
            key.color[i].texture = surface->textureID;
            key.color[i].renderbuffer = surface->renderbuffer;
        }
    }
    const RenderSurfaceGLES* depth = AsGL(setup.depth);
    key.hasDepth = HasStorage(depth);
    if (key.hasDepth) {
        key.depthTexture = depth->textureID;
        key.depthRenderbuffer = depth->renderbuffer;
        key.stencilRenderbuffer = depth->stencilRenderbuffer;
    }
    key.mipLevel = setup.mipLevel;
    key.cubeFace = setup.cubemapFace;
    return key;
}

bool FramebufferKeyGLES::UsesColor(uint32_t texture, uint32_t renderbuffer) const {
    for (int32_t i = 0; i < colorCount; ++i) {
        if ((texture != 0 && color[i].texture == texture) ||
            (renderbuffer != 0 && color[i].renderbuffer == renderbuffer)) {
            return true;
        }
    }
    return false;
}

bool FramebufferKeyGLES::UsesDepth(uint32_t texture, uint32_t renderbuffer, uint32_t stencil) const {
    if (!hasDepth) {
        return false;
    }
    return (texture != 0 && depthTexture == texture) || (renderbuffer != 0 && depthRenderbuffer == renderbuffer) ||
           (stencil != 0 && stencilRenderbuffer == stencil);
}

bool operator<(const FramebufferKeyGLES& a, const FramebufferKeyGLES& b) {
    auto tie = [](const FramebufferKeyGLES& k) {
        return std::tie(k.colorCount, k.hasDepth, k.depthTexture, k.depthRenderbuffer, k.stencilRenderbuffer,
                        k.mipLevel, k.cubeFace);
    };
    if (tie(a) != tie(b)) {
        return tie(a) < tie(b);
    }
    for (int32_t i = 0; i < a.colorCount; ++i) {
        if (a.color[i].texture != b.color[i].texture) {
            return a.color[i].texture < b.color[i].texture;
        }
        if (a.color[i].renderbuffer != b.color[i].renderbuffer) {
            return a.color[i].renderbuffer < b.color[i].renderbuffer;
        }
    }
    return false;
}

// --- FramebufferStateGLES ---

FramebufferStateGLES::FramebufferStateGLES(GLApiGLES& api, GfxDeviceGLES* device, ContextRecordGLES* owner)
    : m_Api(api), m_Device(device), m_Owner(owner) {
    m_BackColor.samples = 1;
    m_BackColor.dim = 2;
    m_BackColor.colorSurface = 1;
    m_BackColor.backBuffer = 1;
    m_BackDepth.samples = 1;
    m_BackDepth.dim = 2;
    m_BackDepth.backBuffer = 1;
    m_BackBufferSetup = MakeSetup(&m_BackColor, &m_BackDepth);
    m_Current.setup = m_BackBufferSetup;
    m_Pending.setup = m_BackBufferSetup;
}

// Cache entries go without GL calls: their context is being destroyed with them.
FramebufferStateGLES::~FramebufferStateGLES() = default;

uint32_t FramebufferStateGLES::SurfaceTextureName(const RenderSurfaceBase* surface) const {
    return GLTextureName(surface->textureID);
}

RenderTargetSetup FramebufferStateGLES::MakeSetup(RenderSurfaceBase* color, RenderSurfaceBase* depth) {
    RenderTargetSetup setup;
    setup.color[0] = color;
    setup.colorCount = color != nullptr ? 1 : 0;
    setup.depth = depth;
    setup.mipLevel = 0;
    setup.cubemapFace = -1;
    setup.flags = 0;
    return setup;
}

uint32_t FramebufferStateGLES::GetOrCreateFramebuffer(const RenderTargetSetup& setup) {
    const FramebufferKeyGLES key = FramebufferKeyGLES::Make(setup);
    auto found = m_Cache.find(key);
    if (found != m_Cache.end()) {
        return found->second;
    }
    const GraphicsCapsGLES& gl = GLCaps();
    GLApiGLES& api = m_Api;
    const uint32_t name = api.GenFramebuffer();
    m_ExternalNames.erase(name); // a name the platform deleted, now the device's
    const uint32_t target = gl.attachToDrawFramebuffer ? GL_DRAW_FRAMEBUFFER : GL_FRAMEBUFFER;
    const uint32_t previous = api.GetFramebufferBinding(0);
    api.BindFramebuffer(0, name);

    const int32_t count = std::clamp(setup.colorCount, 0, kMaxSupportedRenderTargets);
    uint32_t drawBuffers[kMaxSupportedRenderTargets];
    for (int32_t i = 0; i < count; ++i) {
        const RenderSurfaceGLES* surface = AsGL(setup.color[i]);
        if (!HasStorage(surface)) {
            drawBuffers[i] = GL_NONE;
            continue;
        }
        drawBuffers[i] = GL_COLOR_ATTACHMENT0 + static_cast<uint32_t>(i);
        const uint32_t attachment = GL_COLOR_ATTACHMENT0 + static_cast<uint32_t>(i);
        const uint32_t texture = SurfaceTextureName(surface);
        if (texture != 0 && surface->formatRow != 0) {
            if (surface->dim == 4) {
                const int32_t face = std::clamp(setup.cubemapFace, 0, 5);
                api.glFramebufferTexture2D(target, attachment,
                                           GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<uint32_t>(face), texture,
                                           setup.mipLevel);
            } else if (surface->samples <= 1) {
                api.glFramebufferTexture2D(target, attachment, GL_TEXTURE_2D, texture, setup.mipLevel);
            } else if (gl.hasMultisampledRenderToTexture) {
                api.glFramebufferTexture2DMultisample(target, attachment, GL_TEXTURE_2D, texture, setup.mipLevel,
                                                      surface->samples);
            } else {
                api.glFramebufferTexture2D(target, attachment, GL_TEXTURE_2D, texture, setup.mipLevel);
            }
        } else {
            api.glFramebufferRenderbuffer(target, attachment, GL_RENDERBUFFER, surface->renderbuffer);
        }
    }

    const RenderSurfaceGLES* depth = AsGL(setup.depth);
    if (HasStorage(depth)) {
        const bool hasStencil = api.GetTables().IsDepthStencilFormat(depth->formatRow);
        const uint32_t texture = SurfaceTextureName(depth);
        if (texture != 0) {
            api.glFramebufferTexture2D(target, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture, 0);
            if (hasStencil && gl.hasDepthTextureStencil) {
                if (depth->stencilRenderbuffer != 0) {
                    api.glFramebufferRenderbuffer(target, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                                  depth->stencilRenderbuffer);
                } else {
                    api.glFramebufferTexture2D(target, GL_STENCIL_ATTACHMENT, GL_TEXTURE_2D, texture, 0);
                }
            } else {
                api.glFramebufferTexture2D(target, GL_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
            }
        } else {
            api.glFramebufferRenderbuffer(target, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth->renderbuffer);
            const uint32_t stencil =
                hasStencil ? (depth->stencilRenderbuffer != 0 ? depth->stencilRenderbuffer : depth->renderbuffer) : 0;
            api.glFramebufferRenderbuffer(target, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, stencil);
        }
    }

    if (count > 0 && gl.hasDrawBuffers) {
        api.SetDrawBuffers(count, drawBuffers);
    } else if (count == 0 && gl.drawBufferNoneWithoutColor) {
        const uint32_t none = GL_NONE;
        api.SetDrawBuffers(1, &none);
    }

    if (gl.hasDebugLabel) {
        char label[129];
        char first[129] = {};
        bool haveLabel = false;
        bool differ = false;
        auto read = [&](const RenderSurfaceGLES* surface) {
            const uint32_t texture = SurfaceTextureName(surface);
            GLsizei length = 0;
            label[0] = '\0';
            if (texture != 0) {
                api.GetObjectLabel(kGLLabelTexture, texture, 128, &length, label);
            } else {
                api.GetObjectLabel(kGLLabelRenderbuffer, surface->renderbuffer, 128, &length, label);
            }
            label[std::clamp<GLsizei>(length, 0, 128)] = '\0';
            if (!haveLabel) {
                std::memcpy(first, label, sizeof(first));
                haveLabel = true;
            } else if (std::strcmp(first, label) != 0) {
                differ = true;
            }
        };
        bool hasColorLabel = false;
        for (int32_t i = 0; i < count; ++i) {
            if (HasStorage(setup.color[i])) {
                read(AsGL(setup.color[i]));
                hasColorLabel = true;
            }
        }
        if (HasStorage(depth)) {
            read(depth);
        }
        if (haveLabel && !differ && (hasColorLabel || HasStorage(depth)) && first[0] != '\0') {
            api.SetObjectLabel(kGLLabelFramebuffer, name, static_cast<int32_t>(std::strlen(first)), first);
        }
    }

    api.BindFramebuffer(0, previous);
    m_Cache.emplace(key, name);
    return name;
}

uint32_t FramebufferStateGLES::GetColorFramebuffer(RenderSurfaceGLES* color) {
    return GetOrCreateFramebuffer(MakeSetup(color, nullptr));
}

uint32_t FramebufferStateGLES::GetDepthFramebuffer(RenderSurfaceGLES* depth) {
    return GetOrCreateFramebuffer(MakeSetup(nullptr, depth));
}

void FramebufferStateGLES::RegisterFramebuffer(const RenderTargetSetup& setup, uint32_t name) {
    m_Cache[FramebufferKeyGLES::Make(setup)] = name;
    m_ExternalNames.insert(name);
}

void FramebufferStateGLES::InitBackBuffer(uint32_t defaultFramebuffer, RenderSurfaceGLES** color,
                                          RenderSurfaceGLES** depth) {
    // The records keep their sizes: the platform tells them once, a context switch does not repeat it.
    const int32_t colorWidth = m_BackColor.width, colorHeight = m_BackColor.height;
    const int32_t depthWidth = m_BackDepth.width, depthHeight = m_BackDepth.height;
    m_BackColor = RenderSurfaceGLES{};
    m_BackColor.samples = 1;
    m_BackColor.dim = 2;
    m_BackColor.colorSurface = 1;
    m_BackColor.backBuffer = 1;
    m_BackColor.width = colorWidth;
    m_BackColor.height = colorHeight;
    m_BackDepth = RenderSurfaceGLES{};
    m_BackDepth.samples = 1;
    m_BackDepth.dim = 2;
    m_BackDepth.backBuffer = 1;
    m_BackDepth.width = depthWidth;
    m_BackDepth.height = depthHeight;
    m_BackBufferSetup = MakeSetup(&m_BackColor, &m_BackDepth);
    if (defaultFramebuffer == kGLUnsetName) {
        m_DefaultFramebuffer = GetOrCreateFramebuffer(m_BackBufferSetup);
    } else {
        m_DefaultFramebuffer = defaultFramebuffer;
        RegisterFramebuffer(m_BackBufferSetup, defaultFramebuffer);
    }
    if (color != nullptr) {
        *color = &m_BackColor;
    }
    if (depth != nullptr) {
        *depth = &m_BackDepth;
    }
}

void FramebufferStateGLES::SetBackBufferSize(int32_t width, int32_t height) {
    for (RenderSurfaceGLES* record : {&m_BackColor, &m_BackDepth}) {
        record->width = width;
        record->height = height;
    }
}

void FramebufferStateGLES::SetBackBuffer(const RenderSurfaceGLES& color, const RenderSurfaceGLES& depth,
                                         uint32_t framebuffer) {
    m_BackColor = color;
    m_BackColor.backBuffer = 1;
    m_BackDepth = depth;
    m_BackDepth.backBuffer = 1;
    m_BackBufferSetup = MakeSetup(&m_BackColor, &m_BackDepth);
    m_DefaultFramebuffer = framebuffer;
    RegisterFramebuffer(m_BackBufferSetup, framebuffer);
}

void FramebufferStateGLES::CreateBackBuffer(const RenderSurfaceGLES& color, const RenderSurfaceGLES& depth) {
    m_BackColor = color;
    m_BackColor.backBuffer = 1;
    m_BackDepth = depth;
    m_BackDepth.backBuffer = 1;
    m_BackBufferSetup = MakeSetup(&m_BackColor, &m_BackDepth);
    m_DefaultFramebuffer = GetOrCreateFramebuffer(m_BackBufferSetup);
}

void FramebufferStateGLES::ApplyStoreActions() {
    uint32_t colorMask = 0;
    bool depth = false;
    const RenderTargetSetup& setup = m_Current.setup;
    for (int32_t i = 0; i < setup.colorCount && i < kMaxSupportedRenderTargets; ++i) {
        RenderSurfaceGLES* surface = AsGL(setup.color[i]);
        if (surface != nullptr && surface->discardOnLeave == 1) {
            surface->discardOnLeave = 0;
            colorMask |= 1u << i;
        }
    }
    RenderSurfaceGLES* depthSurface = AsGL(setup.depth);
    if (depthSurface != nullptr && depthSurface->discardOnLeave == 1) {
        depthSurface->discardOnLeave = 0;
        depth = true;
    }
    if (colorMask != 0 || depth) {
        InvalidateAttachments(colorMask, depth);
    }
}

uint32_t FramebufferStateGLES::SetRenderTarget(const RenderTargetSetup& setup) {
    ApplyStoreActions();
    m_Pending.setup = setup;
    m_Pending.valid = true;
    RenderSurfaceBase* first = m_Pending.setup.color[0];
    if (m_Pending.setup.colorCount > 0 && first != nullptr && (first->width == 0 || first->height == 0)) {
        m_Pending.setup.color[0] = &m_BackColor;
    }
    RenderSurfaceBase* depth = m_Pending.setup.depth;
    if (depth != nullptr && (depth->width == 0 || depth->height == 0)) {
        m_Pending.setup.depth = &m_BackDepth;
    }
    m_PendingChange = true;
    const RenderSurfaceBase* sized =
        m_Pending.setup.color[0] != nullptr ? m_Pending.setup.color[0] : m_Pending.setup.depth;
    const RectInt whole{0, 0, sized != nullptr ? sized->width : 0, sized != nullptr ? sized->height : 0};
    m_Pending.viewport = whole;
    m_Pending.scissor = whole;
    m_Pending.framebuffer = GetOrCreateFramebuffer(m_Pending.setup);
    return m_Pending.framebuffer;
}

void FramebufferStateGLES::SetRenderTargetKind(int32_t kind, bool contentsNotNeeded) {
    RenderTargetSetup setup = kind == 0 ? m_BackBufferSetup : kind == 1 ? m_Pending.setup : m_Current.setup;
    if (contentsNotNeeded) {
        if (setup.color[0] != nullptr) {
            AsGL(setup.color[0])->loadAction = kSurfaceLoadActionDontCare;
        }
        if (setup.depth != nullptr) {
            AsGL(setup.depth)->loadAction = kSurfaceLoadActionDontCare;
        }
    }
    SetRenderTarget(setup);
}

void FramebufferStateGLES::SetViewportGL(const RectInt& rect) {
    m_Pending.viewport = rect;
    if (!m_PendingChange && !(m_SentViewport == rect)) {
        m_Api.glViewport(rect.x, rect.y, rect.width, rect.height);
        m_SentViewport = rect;
    }
}

void FramebufferStateGLES::SetScissorGL(const RectInt& rect) {
    m_Pending.scissor = rect;
    if (!m_PendingChange && !(m_SentScissor == rect)) {
        m_Api.glScissor(rect.x, rect.y, rect.width, rect.height);
        m_SentScissor = rect;
    }
}

void FramebufferStateGLES::ApplyTarget(int32_t which) {
    if (which == 0) {
        m_Current.setup = m_BackBufferSetup;
        m_Current.framebuffer = m_DefaultFramebuffer;
    } else {
        m_Current.setup = m_Pending.setup;
        m_Current.framebuffer = m_Pending.framebuffer;
    }
    m_Current.valid = true;
    m_Api.BindFramebuffer(0, m_Current.framebuffer);
    if (!(m_SentViewport == m_Pending.viewport)) {
        const RectInt& v = m_Pending.viewport;
        m_Api.glViewport(v.x, v.y, v.width, v.height);
        m_SentViewport = v;
    }
    if (!(m_SentScissor == m_Pending.scissor)) {
        const RectInt& s = m_Pending.scissor;
        m_Api.glScissor(s.x, s.y, s.width, s.height);
        m_SentScissor = s;
    }
}

void FramebufferStateGLES::FlushPendingTarget() {
    if (!m_PendingChange) {
        return;
    }
    ApplyTarget(1);
    if (m_Device != nullptr) {
        m_Device->GenerateQueuedMips();
    }
    const RenderTargetSetup& setup = m_Current.setup;
    bool depthNotNeeded = false;
    RenderSurfaceGLES* depth = AsGL(setup.depth);
    if (depth != nullptr && depth->loadAction == kSurfaceLoadActionDontCare) {
        depthNotNeeded = true;
        depth->loadAction = kSurfaceLoadActionLoad;
    }
    uint32_t colorNotNeeded = 0;
    for (int32_t i = 0; i < setup.colorCount && i < kMaxSupportedRenderTargets; ++i) {
        RenderSurfaceGLES* surface = AsGL(setup.color[i]);
        if (surface == nullptr) {
            continue;
        }
        if (surface->loadAction == kSurfaceLoadActionDontCare) {
            colorNotNeeded |= 1u << i;
            surface->loadAction = kSurfaceLoadActionLoad;
        }
        if ((surface->flags & (kSurfaceHasMips | kSurfaceAutoGenerateMips)) ==
                (kSurfaceHasMips | kSurfaceAutoGenerateMips) &&
            m_Device != nullptr) {
            m_Device->QueueAutomaticMips(surface);
        }
    }
    const GraphicsCapsGLES& gl = GLCaps();
    if (gl.isAdreno) {
        InvalidateAttachments(colorNotNeeded, depthNotNeeded);
    }
    if (gl.isPowerVROrMali && ((colorNotNeeded & 1u) != 0 || depthNotNeeded)) {
        static const float kBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        if (m_Device != nullptr) {
            ClearGLES(*m_Device, (colorNotNeeded & 1u) != 0, depthNotNeeded, depthNotNeeded, kBlack, 1.0f, 0);
        }
    }
    m_PendingChange = false;
}

void FramebufferStateGLES::ClearTarget(uint32_t flags, const float color[4], float depth, int32_t stencil) {
    const GraphicsCapsGLES& gl = GLCaps();
    if (gl.isPowerVROrMali && m_PendingChange) {
        RenderSurfaceGLES* first = AsGL(m_Pending.setup.color[0]);
        const RectInt whole{0, 0, first != nullptr ? first->width : 0, first != nullptr ? first->height : 0};
        if (m_Pending.viewport == whole) {
            // The clear covers what the fast clear of an unneeded load would: clear once.
            if (first != nullptr) {
                first->loadAction = kSurfaceLoadActionLoad;
            }
            if (m_Pending.setup.depth != nullptr) {
                AsGL(m_Pending.setup.depth)->loadAction = kSurfaceLoadActionLoad;
            }
        }
    }
    FlushPendingTarget();
    const RenderSurfaceGLES* first = AsGL(m_Current.setup.color[0]);
    const RenderSurfaceGLES* depthSurface = AsGL(m_Current.setup.depth);
    const bool clearColor = (flags & 1u) != 0 && HasStorage(first);
    const bool clearDepth = (flags & 2u) != 0 && HasStorage(depthSurface);
    bool clearStencil = false;
    if ((flags & 4u) != 0 && HasStorage(depthSurface)) {
        clearStencil = depthSurface->backBuffer != 0 || m_Api.GetTables().IsDepthStencilFormat(depthSurface->formatRow);
    }
    if (m_Device != nullptr) {
        ClearGLES(*m_Device, clearColor, clearDepth, clearStencil, color, depth, stencil);
    }
}

void FramebufferStateGLES::DiscardSurfaceContents(RenderSurfaceGLES* surface) {
    const bool isColor = surface->colorSurface != 0;
    bool inPending = false;
    if (isColor) {
        for (int32_t i = 0; i < m_Pending.setup.colorCount && i < kMaxSupportedRenderTargets; ++i) {
            inPending = inPending || m_Pending.setup.color[i] == surface;
        }
    } else {
        inPending = m_Pending.setup.depth == surface;
    }
    surface->discardOnLeave = inPending && GLCaps().hasInvalidateFramebuffer ? 1 : 0;
    surface->loadAction = kSurfaceLoadActionDontCare;
}

void FramebufferStateGLES::InvalidateBackBufferDepth() {
    if (GLCaps().hasInvalidateFramebuffer && m_Current.framebuffer == m_DefaultFramebuffer) {
        InvalidateAttachments(0, true);
    }
}

void FramebufferStateGLES::InvalidateAttachments(uint32_t colorMask, bool depth) {
    if (!GLCaps().hasInvalidateFramebuffer) {
        return;
    }
    const bool defaultFramebuffer = m_Current.framebuffer == 0;
    uint32_t attachments[kMaxSupportedRenderTargets + 2];
    int32_t count = 0;
    for (int32_t i = 0; i < kMaxSupportedRenderTargets; ++i) {
        if ((colorMask & (1u << i)) != 0) {
            attachments[count++] = defaultFramebuffer ? GL_COLOR : GL_COLOR_ATTACHMENT0 + static_cast<uint32_t>(i);
            if (defaultFramebuffer) {
                break; // the default framebuffer has one colour buffer
            }
        }
    }
    if (depth) {
        const RenderSurfaceGLES* depthSurface = AsGL(m_Current.setup.depth);
        const bool depthRow = depthSurface != nullptr &&
                              (m_Api.GetTables().GetFormatDesc(depthSurface->formatRow).flags & kGLFormatDepth) != 0;
        if (!defaultFramebuffer) {
            attachments[count++] = GL_DEPTH_ATTACHMENT;
            attachments[count++] = GL_STENCIL_ATTACHMENT;
        } else if (depthRow || (depthSurface != nullptr && depthSurface->backBuffer != 0)) {
            attachments[count++] = GL_DEPTH;
            attachments[count++] = GL_STENCIL;
        }
    }
    if (count > 0) {
        m_Api.glInvalidateFramebuffer(GL_FRAMEBUFFER, count, attachments);
    }
}

template <class Predicate>
void FramebufferStateGLES::DeleteFramebuffersIf(Predicate picks) {
    const uint32_t previous = m_Api.GetFramebufferBinding(0);
    bool previousDeleted = false;
    for (auto it = m_Cache.begin(); it != m_Cache.end();) {
        if (!picks(it->first)) {
            ++it;
            continue;
        }
        uint32_t name = it->second;
        // A framebuffer the platform registered is its own: only the cache entry goes.
        if (m_ExternalNames.count(name) != 0) {
            it = m_Cache.erase(it);
            continue;
        }
        m_Api.BindFramebuffer(0, name);
        for (int32_t i = 0; i < it->first.colorCount; ++i) {
            m_Api.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + static_cast<uint32_t>(i), GL_TEXTURE_2D,
                                         0, 0);
        }
        if (it->first.hasDepth) {
            m_Api.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
            m_Api.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
        }
        previousDeleted = previousDeleted || name == previous;
        m_Api.DeleteFramebuffer(name, m_DefaultFramebuffer);
        it = m_Cache.erase(it);
    }
    if (!previousDeleted) {
        m_Api.BindFramebuffer(0, previous);
    }
}

bool FramebufferStateGLES::SetupUses(const RenderTargetSetup& setup, const RenderSurfaceBase* surface) {
    for (int32_t i = 0; i < setup.colorCount && i < kMaxSupportedRenderTargets; ++i) {
        if (setup.color[i] == surface) {
            return true;
        }
    }
    return setup.depth == surface;
}

void FramebufferStateGLES::ReleaseSurface(RenderSurfaceGLES* surface, ContextManagerGLES* contexts) {
    if (contexts != nullptr) {
        contexts->NotifySurfaceReleased(surface);
    }
    ForgetSurface(surface, true);
    if (surface->textureID != 0 && m_Device != nullptr) {
        m_Device->DeleteTexture(surface->textureID);
    }
    m_Api.DeleteRenderbuffer(surface->renderbuffer);
    m_Api.DeleteRenderbuffer(surface->stencilRenderbuffer);
}

void FramebufferStateGLES::ForgetSurface(RenderSurfaceGLES* surface, bool reportActive) {
    if (m_Device != nullptr) {
        m_Device->ForgetQueuedMips(surface);
    }
    const uint32_t texture = surface->textureID;
    const uint32_t renderbuffer = surface->renderbuffer;
    const uint32_t stencil = surface->stencilRenderbuffer;
    const bool isColor = surface->colorSurface != 0;
    DeleteFramebuffersIf([&](const FramebufferKeyGLES& key) {
        return isColor ? key.UsesColor(texture, renderbuffer) : key.UsesDepth(texture, renderbuffer, stencil);
    });
    m_Current.framebuffer = m_Api.GetFramebufferBinding(0);
    const bool pendingUses = SetupUses(m_Pending.setup, surface);
    m_Pending.valid = !pendingUses;
    m_Current.valid = !SetupUses(m_Current.setup, surface);
    if (pendingUses && reportActive) {
        ReportError("RenderTexture warning: Destroying active render texture. Switching to main context.");
    }
    ReapplyAfterRelease();
}

void FramebufferStateGLES::ReapplyAfterRelease() {
    if (m_Current.valid && m_Pending.valid) {
        return;
    }
    if (m_Current.valid) {
        SetRenderTarget(m_BackBufferSetup);
    } else if (m_Pending.valid) {
        ApplyTarget(1);
    } else {
        ApplyTarget(0);
        SetRenderTarget(m_BackBufferSetup);
    }
}

void FramebufferStateGLES::QueueSurfaceRelease(RenderSurfaceGLES* surface) {
    auto remove = [surface](RenderTargetSetup& setup) {
        bool found = false;
        int32_t kept = 0;
        for (int32_t i = 0; i < setup.colorCount && i < kMaxSupportedRenderTargets; ++i) {
            if (setup.color[i] == surface) {
                found = true;
            } else {
                setup.color[kept++] = setup.color[i];
            }
        }
        for (int32_t i = kept; i < kMaxSupportedRenderTargets; ++i) {
            setup.color[i] = nullptr;
        }
        if (found) {
            setup.colorCount = kept;
        }
        if (setup.depth == surface) {
            setup.depth = nullptr;
            found = true;
        }
        return found;
    };
    if (remove(m_Pending.setup)) {
        m_Pending.valid = false;
    }
    if (remove(m_Current.setup)) {
        m_Current.valid = false;
    }
    if (surface->textureID != 0) {
        m_DeferredTextures.push_back(surface->textureID);
    }
    if (surface->renderbuffer != 0 && surface->renderbuffer != kGLUnsetName) {
        m_DeferredRenderbuffers.push_back(surface->renderbuffer);
    }
    if (surface->stencilRenderbuffer != 0 && surface->stencilRenderbuffer != kGLUnsetName) {
        m_DeferredRenderbuffers.push_back(surface->stencilRenderbuffer);
    }
}

void FramebufferStateGLES::ProcessDeferredReleases() {
    for (uint32_t texture : m_DeferredTextures) {
        DeleteFramebuffersIf([texture](const FramebufferKeyGLES& key) {
            return key.UsesColor(texture, 0) || key.UsesDepth(texture, 0, 0);
        });
    }
    for (uint32_t renderbuffer : m_DeferredRenderbuffers) {
        DeleteFramebuffersIf([renderbuffer](const FramebufferKeyGLES& key) {
            return key.UsesColor(0, renderbuffer) || key.UsesDepth(0, renderbuffer, renderbuffer);
        });
    }
    m_DeferredTextures.clear();
    m_DeferredRenderbuffers.clear();
}

void FramebufferStateGLES::MarkBindingDirty() {
    m_PendingChange = true;
    m_Current.framebuffer = m_Api.GetFramebufferBinding(0);
    m_SentViewport = RectInt();
    m_SentScissor = RectInt();
}

void FramebufferStateGLES::OnMadeCurrent() {
    InitBackBuffer(m_DefaultFramebuffer, nullptr, nullptr);
    m_PendingChange = true;
    m_Current.framebuffer = m_Api.GetFramebufferBinding(0);
    m_SentViewport = RectInt();
    m_SentScissor = RectInt();
    ReapplyAfterRelease();
    ProcessDeferredReleases();
}

void FramebufferStateGLES::ForgetFramebuffers() {
    m_Cache.clear();
    m_ExternalNames.clear();
    // The lost context took its program and buffers along.
    m_Blit = BlitProgramGLES{};
}

const BlitProgramGLES& FramebufferStateGLES::GetBlitProgram() {
    BuildBlitProgram(m_Blit, *m_Device, true);
    return m_Blit;
}
