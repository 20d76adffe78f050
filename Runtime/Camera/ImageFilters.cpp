#include "Runtime/Camera/ImageFilters.h"

#include "Runtime/Camera/Blit.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Graphics/Texture/TemporaryTexturePool.h"
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/GameObject.h"

#include <atomic>

namespace {

// The running chain's state, process-wide: saved and restored around every run so that a chain run from
// inside a filter leaves the outer one intact.
struct ChainState {
    bool insideFilter = false;
    RenderTexture* depthSource = nullptr;
    RenderTexture* chainDestination = nullptr;
};
ChainState gChain;

std::atomic<bool> gReportedUnsupported{false};

bool SupportsFilters() {
    const GraphicsCaps& caps = GetGraphicsCaps();
    return caps.hasRenderToTexture && caps.npotRT != 0;
}

int32_t ComponentIndex(const ImageFilter& filter) {
    Behaviour* behaviour = filter.behaviour;
    GameObject* gameObject = behaviour != nullptr ? behaviour->GetGameObjectPtr() : nullptr;
    return gameObject != nullptr ? gameObject->GetComponentIndex(behaviour) : -1;
}

void Release(RenderTexture* texture) {
    TemporaryTexturePool* pool = GetTemporaryTexturePool();
    if (texture != nullptr && pool != nullptr) {
        pool->ReleaseTemporary(texture);
    }
}

bool IsBackBuffer(const RenderSurfaceBase* surface) {
    return surface == nullptr || surface->backBuffer != 0;
}

} // namespace

ImageFilters::~ImageFilters() {
    ReleaseTemporaries();
}

void ImageFilters::ResetReportedErrorForTests() {
    gReportedUnsupported = false;
}

void ImageFilters::AddImageFilter(const ImageFilter& filter) {
    dynamic_array<ImageFilter>& list = filter.opaque ? m_OpaqueFilters : m_FinalFilters;
    const int32_t index = ComponentIndex(filter);
    size_t at = list.size();
    while (at > 0 && ComponentIndex(list[at - 1]) > index) {
        --at;
    }
    list.push_back(filter);
    for (size_t i = list.size() - 1; i > at; --i) {
        list[i] = list[i - 1];
    }
    list[at] = filter;
}

void ImageFilters::RemoveImageFilter(const ImageFilter& filter) {
    for (dynamic_array<ImageFilter>* list : {&m_OpaqueFilters, &m_FinalFilters}) {
        size_t kept = 0;
        for (size_t i = 0; i < list->size(); ++i) {
            const ImageFilter& entry = (*list)[i];
            if (entry.behaviour != filter.behaviour || entry.callback != filter.callback) {
                (*list)[kept++] = entry;
            }
        }
        list->resize_uninitialized(kept);
    }
}

RenderTexture* ImageFilters::GetTempTexture(bool withDepth, bool hdr, int32_t antiAliasing) {
    TemporaryTexturePool* pool = GetTemporaryTexturePool();
    if (pool == nullptr) {
        return nullptr;
    }
    GfxDevice& device = GetGfxDevice();
    const int32_t format = hdr ? device.GetDefaultHDRRenderTextureFormat() : device.GetDefaultRenderTextureFormat();
    RenderTexture* texture = pool->GetTemporary(-1, -1, withDepth ? 2 : 0, format, 0, 0, antiAliasing);
    if (texture != nullptr) {
        texture->SetTexelFlip(false);
        texture->SetName("ImageEffects Temp");
    }
    return texture;
}

void ImageFilters::Prepare(bool intermediate, bool hdr, int32_t antiAliasing) {
    if (!HasFilters() && !intermediate) {
        return;
    }
    if (!SupportsFilters()) {
        if (!gReportedUnsupported.exchange(true)) {
            ReportError("can't use image filters (npot-RT are not supported or RT are disabled completely)");
        }
        return;
    }
    ReleaseTemporaries();
    bool opaqueToLDR = false;
    for (const ImageFilter& filter : m_OpaqueFilters) {
        opaqueToLDR = opaqueToLDR || filter.transformsToLDR;
    }
    m_FirstTemp = GetTempTexture(true, hdr, antiAliasing);
    m_SecondTemp = GetTempTexture(false, hdr && !opaqueToLDR, antiAliasing);
}

RenderTexture* ImageFilters::GetFinalTarget() const {
    return m_FinalTarget != 0 ? dynamic_cast<RenderTexture*>(FindObjectByInstanceID(m_FinalTarget)) : nullptr;
}

RenderTexture* ImageFilters::GetSourceTexture(bool intermediate, bool grab) const {
    if (!m_OpaqueFilters.empty() && (intermediate || (!m_FinalFilters.empty() && !grab))) {
        return m_SecondTemp;
    }
    return m_FirstTemp;
}

bool ImageFilters::GetRenderSurfaces(RenderTexture* texture, RenderSurfaceBase*& color, RenderSurfaceBase*& depth) {
    GfxDevice& device = GetGfxDevice();
    if (texture == nullptr) {
        color = device.GetBackBufferColorSurface();
        depth = device.GetBackBufferDepthSurface();
        return true;
    }
    if (!texture->Create()) {
        return false;
    }
    RenderTexture* source = gChain.depthSource;
    if (texture == gChain.chainDestination && gChain.insideFilter && source != nullptr &&
        source->GetWidth() == texture->GetWidth() && source->GetHeight() == texture->GetHeight()) {
        source->Create();
        color = texture->GetColorSurface();
        depth = source->GetDepthSurface();
        return true;
    }
    color = texture->GetColorSurface();
    depth = texture->GetDepthSurface();
    return true;
}

void ImageFilters::ReleaseTemporaries() {
    Release(m_FirstTemp);
    Release(m_SecondTemp);
    RenderTexture* finalTarget = GetFinalTarget();
    if (finalTarget != nullptr && finalTarget == m_SecondTemp) {
        m_FinalTarget = 0;
    }
    m_FirstTemp = nullptr;
    m_SecondTemp = nullptr;
}

void ImageFilters::DoRender(RenderTexture* destination, bool intermediate, bool afterOpaquePass, bool grab, bool hdr) {
    if (!SupportsFilters()) {
        return;
    }
    GfxDevice& device = GetGfxDevice();
    RenderTexture* active = RenderTexture::GetActive(0);
    m_FinalTarget = active != nullptr ? active->GetInstanceID() : 0;

    RenderTexture* source;
    if (afterOpaquePass) {
        source = m_FirstTemp;
        if (intermediate || (!m_FinalFilters.empty() && !grab)) {
            destination = m_SecondTemp;
        }
    } else {
        source = GetSourceTexture(intermediate, grab);
    }

    const ChainState saved = gChain;
    gChain.insideFilter = false;
    gChain.depthSource = source;
    gChain.chainDestination = destination;

    // A copy: callbacks may add or remove filters.
    const dynamic_array<ImageFilter>& chain = afterOpaquePass ? m_OpaqueFilters : m_FinalFilters;
    dynamic_array<ImageFilter> filters(kMemTempAlloc);
    filters.assign(chain.begin(), chain.end());
    RenderTexture* spare = nullptr;
    bool runningHDR = hdr;
    const size_t count = filters.size();
    for (size_t i = 0; i < count; ++i) {
        const ImageFilter& filter = filters[i];
        const bool toLDRNow = filter.transformsToLDR && runningHDR;
        RenderTexture* output;
        if (i + 1 == count) {
            output = destination;
        } else {
            if (toLDRNow && spare != nullptr) {
                RenderTexture* fresh = GetTempTexture(false, false, 1);
                if (spare == m_FirstTemp) {
                    m_FirstTemp = fresh;
                } else if (spare == m_SecondTemp) {
                    m_SecondTemp = fresh;
                }
                Release(spare);
                spare = fresh;
            }
            if (spare == nullptr) {
                spare = GetTempTexture(false, toLDRNow ? false : runningHDR, 1);
            }
            output = spare;
        }
        if (toLDRNow) {
            runningHDR = false;
        }

        gChain.insideFilter = true;
        RenderSurfaceBase* color = nullptr;
        RenderSurfaceBase* depth = nullptr;
        if (GetRenderSurfaces(output, color, depth)) {
            if (!IsBackBuffer(color)) {
                device.DiscardContents(color);
            }
            RenderSurfaceBase* sourceDepth =
                gChain.depthSource != nullptr ? gChain.depthSource->GetDepthSurface() : nullptr;
            if (depth != nullptr && ((sourceDepth != nullptr && depth == sourceDepth) || depth->backBuffer != 0)) {
                device.SurfaceHint2(depth);
            } else if (depth != nullptr) {
                device.DiscardContents(depth);
            }
            if (filter.behaviour != nullptr && filter.callback != nullptr) {
                filter.callback(*filter.behaviour, source, output);
            }
        }
        gChain.insideFilter = false;

        if (filter.transformsToLDR && hdr && !runningHDR) {
            if (source == m_FirstTemp) {
                m_FirstTemp = nullptr;
            } else if (source == m_SecondTemp) {
                m_SecondTemp = nullptr;
            }
            Release(source);
            source = nullptr;
            spare = nullptr;
        } else {
            spare = source;
        }
        if (source != nullptr) {
            source->SetTexelFlip(false);
        }
        source = output;
    }

    if (intermediate && !afterOpaquePass && m_FinalFilters.empty() && count == 0) {
        if (destination == nullptr) {
            if (RenderSurfaceBase* backDepth = device.GetBackBufferDepthSurface()) {
                backDepth->loadAction = 1;
            }
        }
        Graphics::Blit(source, destination);
    }
    const bool copied = intermediate && !afterOpaquePass && count == 0;

    RenderTexture* depthSource = gChain.depthSource;
    if (depthSource != nullptr && gChain.chainDestination != nullptr && depthSource->GetDepthSurface() != nullptr) {
        RenderSurfaceBase* sourceDepth = depthSource->GetDepthSurface();
        RenderSurfaceBase* activeDepth = device.GetActiveRenderDepthSurface();
        const int32_t width = activeDepth != nullptr ? activeDepth->width : 0;
        const int32_t height = activeDepth != nullptr ? activeDepth->height : 0;
        const int32_t samples = activeDepth != nullptr ? activeDepth->samples : 1;
        if (activeDepth != sourceDepth && width == sourceDepth->width && height == sourceDepth->height &&
            samples == sourceDepth->samples) {
            RenderSurfaceBase* color = device.GetActiveRenderColorSurface(0);
            RenderTexture::SetActiveTargets(1, &color, sourceDepth, gChain.chainDestination, 0, -1, 0);
        }
    }

    if (count != 0 || copied) {
        m_FinalTarget = destination != nullptr ? destination->GetInstanceID() : 0;
    }

    if (spare != nullptr && spare != m_FirstTemp && spare != m_SecondTemp && spare != destination) {
        Release(spare);
    }
    if (source != nullptr && source != spare && source != m_FirstTemp && source != m_SecondTemp &&
        source != destination) {
        Release(source);
    }
    if (!afterOpaquePass) {
        ReleaseTemporaries();
    }
    gChain = saved;
}
