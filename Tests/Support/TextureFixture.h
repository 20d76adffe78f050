#pragma once

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Texture/GLTextureSettings.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Objects/Object.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ObjectModel.h"
#include "Tests/Support/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <vector>

namespace TestSupport {

// Textures made for a test, destroyed when the list goes (or at Clear).
class TextureObjects {
public:
    TextureObjects() = default;
    ~TextureObjects() { Clear(); }
    TextureObjects(const TextureObjects&) = delete;
    TextureObjects& operator=(const TextureObjects&) = delete;

    template <typename T>
    T* Make() {
        auto* object = static_cast<T*>(ProduceObject(T::kClassID, 0, kMemTexture, kCreateObjectDefault));
        m_Objects.push_back(object);
        object->Reset();
        return object;
    }
    // Destroys one of the list's textures early.
    void Destroy(Object* object) {
        std::erase(m_Objects, object);
        DestroySingleObject(object);
    }
    void Clear() {
        for (Object* object : m_Objects) {
            DestroySingleObject(object);
        }
        m_Objects.clear();
    }

private:
    std::vector<Object*> m_Objects;
};

// The texture tests' world: the object model, a recording device as the current device, the reports
// captured, and every process-wide texture control (capabilities, master texture limit, anisotropy mode and
// range, once-only messages) as it was before the test, afterwards too. Textures made through Make are
// destroyed at the end.
class TextureFixture : public testing::Test {
protected:
    void SetUp() override {
        EnsureObjectModel();
        m_Caps = GetGraphicsCaps();
        GetAnisoLimits(m_AnisoMin, m_AnisoMax);
        m_MasterLimit = Texture::GetMasterTextureLimit();
        m_AnisoMode = Texture::GetAnisotropicFilteringMode();
        ClearReportedOnceMessages();
        GetGraphicsCaps().npot = 2;
        GetGraphicsCaps().maxTextureSize = 16384;
    }
    void TearDown() override {
        m_Textures.Clear();
        Texture::SetMasterTextureLimit(m_MasterLimit, false);
        Texture::SetAnisotropicFilteringMode(m_AnisoMode, true);
        SetAnisoLimits(m_AnisoMin, m_AnisoMax);
        GetGraphicsCaps() = m_Caps;
        ClearReportedOnceMessages();
    }

    template <typename T>
    T* Make() {
        return m_Textures.Make<T>();
    }
    // Capabilities that let render textures of every format, mip-mapped and cube ones too, be made up to
    // 4096 pixels, and the surface map they enter.
    static void EnableRenderTextures() {
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.hasRenderToTexture = true;
        caps.maxRenderTargetSize = 4096;
        caps.npotRT = 2;
        caps.hasMipMappedRenderTextures = true;
        caps.hasCubeRenderTextures = true;
        for (bool& supported : caps.renderTextureFormatSupported) {
            supported = true;
        }
        RenderTexture::CreateRenderTextureMap();
    }
    // Destroys one of the fixture's textures before the end of the test.
    void Destroy(Object* object) { m_Textures.Destroy(object); }

    RecordingGfxDevice device;
    LogCapture log;

private:
    GraphicsCaps m_Caps;
    int32_t m_AnisoMin = 1, m_AnisoMax = 16;
    int32_t m_MasterLimit = 0;
    int32_t m_AnisoMode = 1;
    TextureObjects m_Textures;
};

} // namespace TestSupport
