#include "Runtime/Graphics/Texture/Texture.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Objects/Object.h"

#include <map>

namespace {

int32_t gMasterTextureLimit = 0;
int32_t gAnisoFilteringMode = 1;
constexpr int32_t kForcedMinAniso = 9;
constexpr int32_t kMaxAniso = 16;

TextureReloadHooks gReloadHooks = {};

// Main thread only; emptied, nodes included, when the process ends.
std::map<uint32_t, Texture*>& TextureIDRegistry() {
    static std::map<uint32_t, Texture*> registry;
    return registry;
}

void AfterTexturesReloaded(bool unload, bool upload) {
    if (gReloadHooks.reloadProceduralMaterials != nullptr) {
        gReloadHooks.reloadProceduralMaterials(unload, upload);
    }
    if (gReloadHooks.markAllSpritesDirty != nullptr) {
        gReloadHooks.markAllSpritesDirty();
    }
}

} // namespace

void SetTextureReloadHooks(const TextureReloadHooks& hooks) {
    gReloadHooks = hooks;
}

const TextureReloadHooks& GetTextureReloadHooks() {
    return gReloadHooks;
}

Texture::Texture(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {
    m_TexID = GetRealGfxDeviceForTextures().CreateTextureID();
}

Texture::~Texture() = default;

void Texture::CleanupBeforeDestroy() {
    if (m_TexID != 0) {
        UnregisterTextureID(m_TexID);
        GetRealGfxDeviceForTextures().FreeTextureID(m_TexID);
        m_TexID = 0;
    }
    NamedObject::CleanupBeforeDestroy();
}

void Texture::CheckConsistency() {
    NamedObject::CheckConsistency();
    m_TextureSettings.CheckConsistency();
}

void Texture::Reset() {
    NamedObject::Reset();
    m_LightmapFormat = 0;
    m_ColorSpace = 0;
}

int32_t Texture::GetActiveTextureColorSpace() const {
    return GetActiveColorSpace() == 1 ? m_ColorSpace : 0;
}

void Texture::ApplySettings() {
    m_TextureSettings.Apply(m_TexID, GetDimension(), HasMipMap(), GetActiveTextureColorSpace() != 0,
                            GetDepthCompareMode(), false);
}

void Texture::SetFilterMode(int32_t mode) {
    if (m_TextureSettings.m_FilterMode != mode) {
        m_TextureSettings.m_FilterMode = mode;
        ApplySettings();
    }
}

void Texture::SetAnisoLevel(int32_t level) {
    if (m_TextureSettings.m_Aniso != level) {
        m_TextureSettings.m_Aniso = level;
        ApplySettings();
    }
}

void Texture::SetWrapMode(int32_t mode) {
    if (m_TextureSettings.m_WrapMode != mode) {
        m_TextureSettings.m_WrapMode = mode;
        ApplySettings();
    }
}

void Texture::SetLightmapFormat(int32_t format) {
    if (m_LightmapFormat != format) {
        m_LightmapFormat = format;
        ApplySettings();
    }
}

void Texture::SetStoredColorSpace(int32_t colorSpace) {
    if (m_ColorSpace != colorSpace) {
        m_ColorSpace = colorSpace;
        ApplySettings();
    }
}

void Texture::SetMasterTextureLimit(int32_t limit, bool reloadTextures) {
    if (limit == gMasterTextureLimit) {
        return;
    }
    gMasterTextureLimit = limit;
    if (!reloadTextures) {
        return;
    }
    dynamic_array<Object*> textures(kMemTempAlloc);
    FindAllObjectsOfClass(kTextureClassID, textures, false);
    for (Object* object : textures) {
        if (object->GetClassID() == kProceduralTextureClassID) {
            continue;
        }
        auto* texture = static_cast<Texture*>(object);
        texture->UnloadFromDevice(false);
        texture->UploadToDevice();
    }
    AfterTexturesReloaded(true, true);
}

int32_t Texture::GetMasterTextureLimit() {
    return gMasterTextureLimit;
}

void Texture::SetAnisotropicFilteringMode(int32_t mode, bool force) {
    if (mode == gAnisoFilteringMode && !force) {
        return;
    }
    gAnisoFilteringMode = mode;
    if (mode == 0) {
        SetAnisoLimits(1, 1);
    } else if (mode == 1) {
        SetAnisoLimits(1, kMaxAniso);
    } else {
        SetAnisoLimits(kForcedMinAniso, kMaxAniso);
    }
    dynamic_array<Object*> textures(kMemTempAlloc);
    FindAllObjectsOfClass(kTextureClassID, textures, false);
    for (Object* object : textures) {
        static_cast<Texture*>(object)->ApplySettings();
    }
}

int32_t Texture::GetAnisotropicFilteringMode() {
    return gAnisoFilteringMode;
}

void Texture::ReloadAllTextures(bool unload, bool upload, bool unloadForce) {
    dynamic_array<int32_t> ids(kMemTempAlloc);
    FindAllInstanceIDsOfClass(kTextureClassID, ids, true);
    for (int32_t id : ids) {
        // Taken again by identifier: reloading one texture may destroy another.
        Object* object = FindObjectByInstanceID(id);
        if (object == nullptr || object->GetClassID() == kProceduralTextureClassID) {
            continue;
        }
        auto* texture = static_cast<Texture*>(object);
        if (unload) {
            texture->UnloadFromDevice(unloadForce);
        }
        if (upload) {
            texture->UploadToDevice();
        }
    }
    AfterTexturesReloaded(unload, upload);
}

void Texture::RegisterTextureID(uint32_t textureID, Texture* texture) {
    TextureIDRegistry().emplace(textureID, texture);
}

bool Texture::UnregisterTextureID(uint32_t textureID) {
    return TextureIDRegistry().erase(textureID) != 0;
}

Texture* Texture::FindTextureByID(uint32_t textureID) {
    auto& registry = TextureIDRegistry();
    auto found = registry.find(textureID);
    return found != registry.end() ? found->second : nullptr;
}
