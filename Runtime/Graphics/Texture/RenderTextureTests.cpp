#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Tests/Support/SerializedObject.h"
#include "Tests/Support/TextureFixture.h"

#include <gtest/gtest.h>

#include <cstring>

using TestSupport::TextureFixture;

namespace {

// A device that records the surfaces it makes and the targets it binds; its default formats are
// settable.
class SurfaceDevice : public TestSupport::RecordingGfxDevice {
public:
    struct Made {
        bool color;
        uint32_t textureID;
        int32_t width, height, samples, format;
        uint32_t flags;
    };
    RenderSurfaceBase* CreateRenderColorSurface(uint32_t textureID, int32_t width, int32_t height, int32_t samples,
                                                int32_t volumeDepth, int32_t dimension, int32_t format,
                                                uint32_t flags) override {
        made.push_back({true, textureID, width, height, samples, format, flags});
        return GfxDeviceNull::CreateRenderColorSurface(textureID, width, height, samples, volumeDepth, dimension,
                                                       format, flags);
    }
    RenderSurfaceBase* CreateRenderDepthSurface(uint32_t textureID, int32_t width, int32_t height, int32_t samples,
                                                int32_t dimension, int32_t depthFormat, uint32_t flags) override {
        made.push_back({false, textureID, width, height, samples, depthFormat, flags});
        return GfxDeviceNull::CreateRenderDepthSurface(textureID, width, height, samples, dimension, depthFormat,
                                                       flags);
    }
    void SetRenderTargets(const RenderTargetSetup& setup) override {
        bound.push_back(setup);
        GfxDeviceNull::SetRenderTargets(setup);
    }
    void ResolveColorSurface(RenderSurfaceBase* source, RenderSurfaceBase*) override { resolved.push_back(source); }
    void GrabIntoRenderTexture(RenderSurfaceBase* color, RenderSurfaceBase*, int32_t x, int32_t y, int32_t width,
                               int32_t height) override {
        grabs.push_back({color, RectInt{x, y, width, height}});
    }
    int32_t GetDefaultRenderTextureFormat() const override { return defaultFormat; }
    std::vector<std::pair<RenderSurfaceBase*, RectInt>> grabs;
    int32_t defaultFormat = 0;
    std::vector<Made> made;
    std::vector<RenderTargetSetup> bound;
    std::vector<RenderSurfaceBase*> resolved;
};

class RenderTextureTest : public TextureFixture {
protected:
    void SetUp() override {
        TextureFixture::SetUp();
        EnableRenderTextures();
    }
    RenderTexture* MakeRT(int32_t width, int32_t height) {
        RenderTexture* texture = Make<RenderTexture>();
        texture->SetWidth(width);
        texture->SetHeight(height);
        texture->AfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        return texture;
    }
    SurfaceDevice surfaces; // the current device from here on
};

} // namespace

TEST_F(RenderTextureTest, SettersRefuseInvalidValuesAndChangesOnceCreated) {
    RenderTexture* texture = MakeRT(64, 64);
    for (int32_t samples : {3, 0}) {
        log.Clear();
        texture->SetAntiAliasing(samples);
        EXPECT_TRUE(log.Has("Invalid antiAliasing value (must be 1, 2, 4 or 8)")) << samples;
        EXPECT_EQ(texture->GetAntiAliasing(), 1);
    }
    surfaces.defaultFormat = 4;
    texture->SetColorFormat(7);
    EXPECT_EQ(texture->GetColorFormat(), 4);
    texture->SetColorFormat(22);
    EXPECT_TRUE(log.Has("Invalid RenderTextureFormat!"));
    texture->SetDepthFormat(3);
    EXPECT_TRUE(log.Has("Invalid DepthBufferFormat!"));
    EXPECT_EQ(texture->GetDepthFormat(), 2);
    texture->SetDepthBits(16);
    EXPECT_EQ(texture->GetDepthFormat(), 1);

    texture->SetMipMap(true);
    log.Clear();
    texture->SetGenerateMips(false);
    EXPECT_TRUE(log.Has("Mipmapped RenderTextures with manual mip generation can't have depth buffer"));
    EXPECT_TRUE(texture->GetGenerateMips());

    ASSERT_TRUE(texture->Create());
    log.Clear();
    texture->SetWidth(128);
    EXPECT_TRUE(log.Has("Setting width of already created render texture is not supported!"));
    texture->SetColorFormat(0);
    EXPECT_TRUE(log.Has("Setting color format of already created render texture is not supported!"));
    EXPECT_EQ(texture->GetWidth(), 64);
    EXPECT_EQ(texture->GetColorFormat(), 4);
}

TEST_F(RenderTextureTest, ValidationAfterLoad) {
    RenderTexture* cube = Make<RenderTexture>();
    cube->SetDimension(kTexDimCube);
    cube->SetHeight(128);
    cube->AfterLoad(kDidLoadFromDisk);
    EXPECT_EQ(cube->GetHeight(), 256);

    RenderTexture* npot = Make<RenderTexture>();
    npot->GetSettingsForEditing().m_WrapMode = 0;
    npot->SetWidth(100);
    npot->SetHeight(100);
    npot->AfterLoad(kDidLoadFromDisk);
    EXPECT_EQ(npot->GetSettings().m_WrapMode, 1);
    EXPECT_EQ(RenderTexture::GetFirst(), npot);
    EXPECT_EQ(npot->GetNext(), cube);

    // A stored colour format no setter accepts is refused and reset.
    RenderTexture* source = Make<RenderTexture>();
    source->SetWidth(77);
    source->SetHeight(78);
    source->SetColorFormat(5);
    TestSupport::StoredData stored = TestSupport::StoreObject(*source);
    const int32_t pattern[2] = {77, 78};
    size_t at = 0;
    while (at + 8 <= stored.bytes.size() && std::memcmp(stored.bytes.data() + at, pattern, 8) != 0) {
        ++at;
    }
    ASSERT_LT(at + 24, stored.bytes.size());
    const int32_t badFormat = 30;
    std::memcpy(stored.bytes.data() + at + 16, &badFormat, 4);
    RenderTexture* loaded = Make<RenderTexture>();
    ASSERT_TRUE(TestSupport::ReadObjectTolerant(*loaded, stored));
    log.Clear();
    loaded->AfterLoad(kDidLoadFromDisk);
    EXPECT_TRUE(log.Has("Invalid RenderTextureFormat!"));
    EXPECT_EQ(loaded->GetColorFormat(), 0);
    EXPECT_EQ(loaded->GetWidth(), 77);
}

TEST_F(RenderTextureTest, MemoryEstimateCountsMipsDepthAndSamples) {
    RenderTexture* texture = MakeRT(256, 256);
    texture->SetMipMap(true);
    texture->SetAntiAliasing(4);
    EXPECT_EQ(texture->GetOwnedMemorySize(), size_t(4 * (262144 + 87381 + 262144)));
    GetGraphicsCaps().hasMultisampling = true;
    GetGraphicsCaps().samplesMultisampledDirectly = true;
    ASSERT_TRUE(texture->Create());
    EXPECT_EQ(surfaces.GetRenderTextureBytes(), int64_t(4) * (262144 + 87381 + 262144));
    texture->Release();
    EXPECT_EQ(surfaces.GetRenderTextureBytes(), 0);
}

TEST_F(RenderTextureTest, CreateRefusalsAndSizeReduction) {
    struct Case {
        int32_t width, height, dimension;
        const char* message;
    };
    for (Case c : {Case{5000, 5000, kTexDim2D, "RenderTexture.Create failed: requested size is too large."},
                   Case{128, 64, kTexDimCube,
                        "RenderTexture.Create failed: cube maps must be power of two and width must match height"},
                   Case{0, 16, kTexDim2D, "RenderTexture.Create failed: width & height must be larger than 0"}}) {
        RenderTexture* texture = Make<RenderTexture>();
        texture->SetWidth(c.width);
        texture->SetHeight(c.height);
        texture->SetDimension(c.dimension);
        log.Clear();
        EXPECT_FALSE(texture->Create()) << c.message;
        EXPECT_TRUE(log.Has(c.message)) << c.message;
        EXPECT_FALSE(texture->IsCreated());
    }
    RenderTexture* tall = MakeRT(4096, 8192);
    ASSERT_TRUE(tall->Create());
    EXPECT_EQ(tall->GetWidth(), 2048);
    EXPECT_EQ(tall->GetHeight(), 4096);

    GetGraphicsCaps().renderTextureFormatSupported[2] = false;
    RenderTexture* half = MakeRT(16, 16);
    half->SetColorFormat(2);
    EXPECT_FALSE(half->Create());
    EXPECT_TRUE(log.Has("RenderTexture.Create failed: format unsupported."));
    GetGraphicsCaps().hasRenderToTexture = false;
    log.Clear();
    EXPECT_FALSE(MakeRT(16, 16)->Create());
    EXPECT_TRUE(log.Messages().empty());
}

TEST_F(RenderTextureTest, NativeDepthGetsADepthBufferAndTheTextureID) {
    GetGraphicsCaps().hasNativeDepthTexture = true;
    RenderTexture* texture = MakeRT(32, 32);
    texture->SetColorFormat(1);
    texture->SetDepthFormat(0);
    ASSERT_TRUE(texture->Create());
    EXPECT_TRUE(log.Has("RenderTexture.Create: Depth|ShadowMap RenderTexture requested without a depth buffer. "
                        "Changing to a 16 bit depth buffer."));
    EXPECT_EQ(texture->GetDepthFormat(), 1);
    ASSERT_EQ(surfaces.made.size(), 2u);
    EXPECT_EQ(surfaces.made[0].textureID, 0u);
    EXPECT_NE(surfaces.made[0].flags & 0x40u, 0u);
    EXPECT_EQ(surfaces.made[1].textureID, texture->GetTextureID());
}

TEST_F(RenderTextureTest, SampleCountFollowsTheDeviceMasks) {
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.hasMultisampling = true;
    struct Case {
        uint32_t mask;
        int32_t samples;
    };
    for (Case c : {Case{1 | 2 | 4, 4}, Case{1, 1}}) {
        caps.sampleCountMasks[0] = c.mask;
        surfaces.made.clear();
        RenderTexture* texture = MakeRT(64, 64);
        texture->SetAntiAliasing(8);
        ASSERT_TRUE(texture->Create());
        EXPECT_EQ(surfaces.made[0].samples, c.samples) << c.mask;
        // A multisampled colour surface resolves into a second one that holds the texture ID.
        const bool resolve = c.samples > 1;
        EXPECT_EQ(texture->GetResolveSurface() != nullptr, resolve);
        EXPECT_EQ(surfaces.made[0].textureID, resolve ? 0u : texture->GetTextureID());
        if (resolve) {
            EXPECT_EQ(surfaces.made[1].textureID, texture->GetTextureID());
            EXPECT_NE(surfaces.made[1].flags & 0x200u, 0u);
        }
    }
}

TEST_F(RenderTextureTest, ActiveTargetBindingAndRelease) {
    RenderTexture* texture = MakeRT(64, 32);
    ASSERT_TRUE(RenderTexture::SetActive(texture));
    EXPECT_EQ(RenderTexture::GetActive(), texture);
    EXPECT_EQ(surfaces.GetViewport(), (RectInt{0, 0, 64, 32}));
    EXPECT_TRUE(surfaces.GetProjectionFlipY());

    // Pending actions go into the setup and are cleared on the surfaces.
    texture->DiscardContents();
    EXPECT_EQ(texture->GetColorSurface()->loadAction, 2);
    ASSERT_TRUE(RenderTexture::SetActive(texture));
    EXPECT_EQ(surfaces.bound.back().colorLoadAction[0], 2);
    EXPECT_EQ(surfaces.bound.back().depthLoadAction, 2);
    EXPECT_EQ(texture->GetColorSurface()->loadAction, 0);
    ASSERT_TRUE(RenderTexture::SetActive(texture, 0, -1, RenderTexture::kDontLoadColor | RenderTexture::kSetupBit3));
    EXPECT_EQ(surfaces.bound.back().colorLoadAction[0], 2);
    EXPECT_EQ(surfaces.bound.back().depthLoadAction, 0);
    EXPECT_EQ(surfaces.bound.back().flags, 0x01u | 0x08u);

    // A volume texture changes nothing and says so once.
    GetGraphicsCaps().has3DTexture = true;
    GetGraphicsCaps().hasVolumeRenderTextures = true;
    RenderTexture* volume = Make<RenderTexture>();
    volume->SetDimension(kTexDim3D);
    volume->AfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    const size_t bindings = surfaces.bound.size();
    log.Clear();
    EXPECT_FALSE(RenderTexture::SetActive(volume));
    EXPECT_FALSE(RenderTexture::SetActive(volume));
    EXPECT_EQ(log.Count("3D RenderTexture cannot be set as active render target"), 1u);
    EXPECT_EQ(surfaces.bound.size(), bindings);
    EXPECT_EQ(RenderTexture::GetActive(), texture);

    log.Clear();
    texture->Release();
    EXPECT_TRUE(log.Has("Releasing render texture that is set to be RenderTexture.active!"));
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);
    EXPECT_EQ(surfaces.bound.back().color[0], surfaces.GetBackBufferColorSurface());
    EXPECT_FALSE(texture->IsCreated());
}

TEST_F(RenderTextureTest, MultisampledTargetsResolveWhenUnbound) {
    GetGraphicsCaps().hasMultisampling = true;
    RenderTexture* msaa = MakeRT(32, 32);
    msaa->SetAntiAliasing(4);
    ASSERT_TRUE(RenderTexture::SetActive(msaa));
    EXPECT_TRUE(surfaces.resolved.empty());
    ASSERT_TRUE(RenderTexture::SetActive(nullptr));
    ASSERT_EQ(surfaces.resolved.size(), 1u);
    EXPECT_EQ(surfaces.resolved[0], msaa->GetColorSurface());
}

TEST_F(RenderTextureTest, ReleaseAllReleasesEveryTextureAndBindsTheBackBuffer) {
    RenderTexture* a = MakeRT(16, 16);
    RenderTexture* b = MakeRT(16, 16);
    ASSERT_TRUE(a->Create());
    ASSERT_TRUE(RenderTexture::SetActive(b));
    log.Clear();
    RenderTexture::ReleaseAll();
    EXPECT_FALSE(a->IsCreated());
    EXPECT_FALSE(b->IsCreated());
    EXPECT_FALSE(log.Has("Releasing render texture"));
    EXPECT_EQ(RenderTexture::FindBySurface(surfaces.GetBackBufferColorSurface()), nullptr);
}

TEST_F(RenderTextureTest, GrabPixelsClipsTheRectangle) {
    RenderTexture* texture = MakeRT(64, 64);
    texture->GrabPixels(-10, 5, 100, 30);
    EXPECT_TRUE(texture->IsCreated());
    EXPECT_EQ(surfaces.GetGrabCount(), 1);
    ASSERT_EQ(surfaces.grabs.size(), 1u);
    EXPECT_EQ(surfaces.grabs[0].first, texture->GetColorSurface());
    EXPECT_EQ(surfaces.grabs[0].second, (RectInt{0, 5, 64, 30}));
}
