#include "Runtime/Graphics/Texture/TemporaryTexturePool.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Graphics/Texture/TextureSizes.h"
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Objects/Object.h"

#include <cstdio>

namespace {

TemporaryTexturePool* gPool = nullptr;

// Default LDR and HDR formats (7 and 9) become the device's.
enum : int32_t { kRequestDefaultFormat = 7, kRequestDefaultHDRFormat = 9 };
enum : int32_t { kFilterBilinear = 1, kWrapClamp = 1 };

bool IsValidAntiAliasing(int32_t samples) {
    return samples == 1 || samples == 2 || samples == 4 || samples == 8;
}

} // namespace

TemporaryTexturePool::~TemporaryTexturePool() {
    while (m_FreeSentinel.next != &m_FreeSentinel) {
        RemoveFree(m_FreeSentinel.next);
    }
}

void TemporaryTexturePool::RemoveFree(FreeEntry* entry) {
    entry->previous->next = entry->next;
    entry->next->previous = entry->previous;
    m_EntryPool->Deallocate(entry);
    --m_FreeCount;
}

RenderTexture* TemporaryTexturePool::GetTemporary(int32_t width, int32_t height, int32_t depthFormat, int32_t format,
                                                  uint32_t flags, int32_t readWrite, int32_t antiAliasing) {
    GfxDevice& device = GetGfxDevice();
    if (format == kRequestDefaultHDRFormat) {
        format = device.GetDefaultHDRRenderTextureFormat();
    } else if (format == kRequestDefaultFormat) {
        format = device.GetDefaultRenderTextureFormat();
    }
    const bool sRGB =
        readWrite != 1 && GetActiveColorSpace() == 1 && format != device.GetDefaultHDRRenderTextureFormat();
    const bool cube = (flags & kCubeMap) != 0;

    if (width < 1 || height < 1) {
        if (cube) {
            return nullptr;
        }
        // Both sides follow the camera as soon as either is below 1.
        RectInt viewport;
        const auto cameraViewport = GetRenderTextureHooks().currentCameraPixelViewport;
        if (cameraViewport == nullptr || !cameraViewport(viewport)) {
            return nullptr;
        }
        width = width < 0 ? viewport.width / -width : viewport.width;
        height = height < 0 ? viewport.height / -height : viewport.height;
    }
    if (!IsValidAntiAliasing(antiAliasing)) {
        return nullptr;
    }
    if (cube && (width != height || !TextureSizes::IsPowerOfTwo(width))) {
        return nullptr;
    }

    TemporaryTextureKey key;
    key.depthFormat = depthFormat;
    key.format = format;
    key.dimension = cube ? kTexDimCube : kTexDim2D;
    key.sRGB = sRGB;
    key.antiAliasing = antiAliasing;
    key.randomWrite = (flags & kRandomWrite) != 0;
    key.width = width;
    key.height = height;
    const bool createOnDemand = (flags & kCreateOnDemand) != 0;

    for (FreeEntry* entry = m_FreeSentinel.next; entry != &m_FreeSentinel; entry = entry->next) {
        if (!(entry->key == key)) {
            continue;
        }
        auto* texture = dynamic_cast<RenderTexture*>(FindObjectByInstanceID(entry->instanceID));
        if (texture == nullptr) {
            continue;
        }
        m_Used.emplace(entry->instanceID, key);
        RemoveFree(entry);
        GLTextureSettings& settings = texture->GetSettingsForEditing();
        settings.m_FilterMode = kFilterBilinear;
        settings.m_Aniso = 0;
        settings.m_MipBias = 0.0f;
        settings.m_WrapMode = kWrapClamp;
        texture->ApplySettings();
        texture->SetCreatedOnDemand(createOnDemand);
        if (createOnDemand && texture->IsCreated()) {
            texture->DiscardContents(true, true);
        }
        return texture;
    }

    ++m_CreationCount;
    auto* texture =
        static_cast<RenderTexture*>(ProduceObject(RenderTexture::kClassID, 0, kMemTexture, kCreateObjectDefault));
    if (texture == nullptr) {
        return nullptr;
    }
    texture->Reset();
    texture->SetHideFlags(kHideFlagHiddenHelper);
    char name[64];
    std::snprintf(name, sizeof(name), "TempBuffer %d %ix%i", m_CreationCount, width, height);
    texture->SetName(name);
    texture->SetWidth(width);
    texture->SetHeight(height);
    texture->SetColorFormat(format);
    texture->SetDepthFormat(depthFormat);
    texture->SetDimension(key.dimension);
    texture->SetSRGB(sRGB);
    texture->SetAntiAliasing(antiAliasing);
    texture->SetRandomWrite(key.randomWrite);
    texture->SetCreatedOnDemand(createOnDemand);
    texture->AfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    if (!createOnDemand) {
        texture->Create();
    }
    m_Used.emplace(texture->GetInstanceID(), key);
    return texture;
}

void TemporaryTexturePool::ReleaseTemporary(RenderTexture* texture) {
    if (texture == nullptr) {
        return;
    }
    const auto found = m_Used.find(texture->GetInstanceID());
    if (found == m_Used.end()) {
        ReportError("Attempting to release RenderTexture that were not gotten as a temp buffer",
                    texture->GetInstanceID());
        return;
    }
    if (m_EntryPool == nullptr) {
        m_EntryPool = std::make_unique<MemoryPool>(false, "TemporaryTextureEntries", int(sizeof(FreeEntry)), 16 * 1024);
    }
    void* block = m_EntryPool->Allocate();
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    auto* entry =
        new (block) FreeEntry{m_FreeSentinel.previous, &m_FreeSentinel, m_FrameCount, found->first, found->second};
    m_FreeSentinel.previous->next = entry;
    m_FreeSentinel.previous = entry;
    ++m_FreeCount;
    m_Used.erase(found);
}

void TemporaryTexturePool::AgeOut(int32_t maxAge) {
    ++m_FrameCount;
    for (FreeEntry* entry = m_FreeSentinel.next; entry != &m_FreeSentinel;) {
        FreeEntry* next = entry->next;
        // Unsigned difference: the counter may wrap, and a negative age counts as too old.
        const auto age =
            static_cast<int32_t>(static_cast<uint32_t>(m_FrameCount) - static_cast<uint32_t>(entry->frame));
        if (age > maxAge || age < 0) {
            if (Object* texture = FindObjectByInstanceID(entry->instanceID)) {
                DestroySingleObject(texture);
            }
            RemoveFree(entry);
        }
        entry = next;
    }
}

void TemporaryTexturePool::ReleaseAll() {
    UsedMap used(std::move(m_Used));
    m_Used.clear();
    for (const auto& [instanceID, key] : used) {
        if (Object* texture = FindObjectByInstanceID(instanceID)) {
            DestroySingleObject(texture);
        }
    }
    while (m_FreeSentinel.next != &m_FreeSentinel) {
        FreeEntry* entry = m_FreeSentinel.next;
        if (Object* texture = FindObjectByInstanceID(entry->instanceID)) {
            DestroySingleObject(texture);
        }
        RemoveFree(entry);
    }
}

TemporaryTexturePool* GetTemporaryTexturePool() {
    return gPool;
}

void CreateTemporaryTexturePool() {
    if (gPool == nullptr) {
        gPool = new TemporaryTexturePool();
    }
}

void DestroyTemporaryTexturePool() {
    delete gPool;
    gPool = nullptr;
}
