#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Graphics/Texture/TemporaryTexturePool.h"
#include "Tests/Support/TextureFixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// Default formats settable; counts the surfaces whose contents were discarded.
class PoolDevice : public TestSupport::RecordingGfxDevice {
public:
    int32_t GetDefaultRenderTextureFormat() const override { return 5; }
    int32_t GetDefaultHDRRenderTextureFormat() const override { return 2; }
    void DiscardContents(RenderSurfaceBase*& surface) override {
        ++discards;
        GfxDeviceNull::DiscardContents(surface);
    }
    int discards = 0;
};

std::optional<RectInt> gCameraViewport;

class TemporaryTexturePoolTest : public TestSupport::TextureFixture {
protected:
    void SetUp() override {
        TextureFixture::SetUp();
        EnableRenderTextures();
        m_Hooks = GetRenderTextureHooks();
        RenderTextureHooks hooks = m_Hooks;
        hooks.currentCameraPixelViewport = [](RectInt& viewport) {
            if (gCameraViewport) {
                viewport = *gCameraViewport;
            }
            return gCameraViewport.has_value();
        };
        SetRenderTextureHooks(hooks);
        gCameraViewport.reset();
    }
    void TearDown() override {
        pool.ReleaseAll();
        SetRenderTextureHooks(m_Hooks);
        SetDesiredColorSpaceFunction(nullptr);
        TextureFixture::TearDown();
    }
    RenderTexture* Get(int32_t width, int32_t height, uint32_t flags = 0, int32_t antiAliasing = 1, int32_t format = 7,
                       int32_t readWrite = 0) {
        return pool.GetTemporary(width, height, 0, format, flags, readWrite, antiAliasing);
    }
    static bool Alive(int32_t instanceID) { return FindObjectByInstanceID(instanceID) != nullptr; }

    PoolDevice device; // the current device from here on
    TemporaryTexturePool pool;
    TestSupport::LogCapture log;

private:
    RenderTextureHooks m_Hooks{};
};

TEST_F(TemporaryTexturePoolTest, NewTexturesAreNamedByCreationCountAndSizeAndMadeAtOnce) {
    RenderTexture* first = Get(512, 256);
    RenderTexture* second = Get(512, 256);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_STREQ(first->GetName(), "TempBuffer 1 512x256");
    EXPECT_STREQ(second->GetName(), "TempBuffer 2 512x256");
    EXPECT_EQ(first->GetHideFlags(), kHideFlagHiddenHelper);
    EXPECT_TRUE(first->IsCreated());
    EXPECT_EQ(first->GetColorFormat(), 5); // 7 is the device's default
    EXPECT_EQ(first->GetDimension(), kTexDim2D);
    EXPECT_EQ(pool.GetUsedCount(), 2u);

    RenderTexture* lazy = Get(64, 64, TemporaryTexturePool::kCreateOnDemand | TemporaryTexturePool::kRandomWrite);
    ASSERT_NE(lazy, nullptr);
    EXPECT_FALSE(lazy->IsCreated());
    EXPECT_TRUE(lazy->GetCreatedOnDemand());
    EXPECT_TRUE(lazy->GetRandomWrite());
    EXPECT_EQ(Get(64, 64, 0, 1, 9)->GetColorFormat(), 2); // 9 is the device's default HDR format
}

TEST_F(TemporaryTexturePoolTest, AReturnedTextureIsReusedOnlyForTheSameDescription) {
    RenderTexture* texture = Get(512, 256);
    ASSERT_NE(texture, nullptr);
    texture->SetFilterMode(0);
    texture->SetWrapMode(0);
    pool.ReleaseTemporary(texture);
    EXPECT_EQ(pool.GetFreeCount(), 1u);

    RenderTexture* multisampled = Get(512, 256, 0, 2);
    ASSERT_NE(multisampled, nullptr);
    EXPECT_NE(multisampled, texture);
    EXPECT_STREQ(multisampled->GetName(), "TempBuffer 2 512x256");
    EXPECT_NE(Get(512, 256, TemporaryTexturePool::kRandomWrite), texture);
    EXPECT_NE(pool.GetTemporary(512, 256, 2, 7, 0, 0, 1), texture); // other depth format

    // Reuse resets the sampling and, when asked for surfaces made later, throws the old contents away.
    EXPECT_EQ(Get(512, 256, TemporaryTexturePool::kCreateOnDemand), texture);
    EXPECT_EQ(pool.GetFreeCount(), 0u);
    EXPECT_STREQ(texture->GetName(), "TempBuffer 1 512x256");
    EXPECT_EQ(texture->GetSettings().m_FilterMode, 1);
    EXPECT_EQ(texture->GetSettings().m_WrapMode, 1);
    EXPECT_EQ(texture->GetSettings().m_Aniso, 0);
    EXPECT_TRUE(texture->GetCreatedOnDemand());
    EXPECT_GT(device.discards, 0);

    // A plain reuse keeps the contents.
    pool.ReleaseTemporary(texture);
    const int discards = device.discards;
    EXPECT_EQ(Get(512, 256), texture);
    EXPECT_EQ(device.discards, discards);
    EXPECT_FALSE(texture->GetCreatedOnDemand());
}

TEST_F(TemporaryTexturePoolTest, SizesBelowOneFollowTheCurrentCamera) {
    EXPECT_EQ(Get(-2, -2), nullptr); // no current camera
    gCameraViewport = RectInt{10, 20, 1024, 768};
    struct Case {
        int32_t width, height, expectedWidth, expectedHeight;
    };
    for (const Case& c : {Case{-2, -2, 512, 384}, Case{256, 0, 1024, 768}, Case{-1, -4, 1024, 192}}) {
        RenderTexture* texture = Get(c.width, c.height);
        ASSERT_NE(texture, nullptr) << c.width << "x" << c.height;
        EXPECT_EQ(texture->GetWidth(), c.expectedWidth) << c.width << "x" << c.height;
        EXPECT_EQ(texture->GetHeight(), c.expectedHeight) << c.width << "x" << c.height;
    }
    // A cube map needs its size given.
    EXPECT_EQ(Get(-1, -1, TemporaryTexturePool::kCubeMap), nullptr);
}

TEST_F(TemporaryTexturePoolTest, InvalidRequestsGiveNullWithoutAMessage) {
    struct Case {
        int32_t width, height;
        uint32_t flags;
        int32_t antiAliasing;
    };
    for (const Case& c :
         {Case{256, 128, TemporaryTexturePool::kCubeMap, 1}, Case{300, 300, TemporaryTexturePool::kCubeMap, 1},
          Case{256, 256, 0, 3}, Case{256, 256, 0, 16}, Case{256, 256, 0, 0}}) {
        EXPECT_EQ(Get(c.width, c.height, c.flags, c.antiAliasing), nullptr)
            << c.width << "x" << c.height << " flags " << c.flags << " aa " << c.antiAliasing;
    }
    EXPECT_TRUE(log.Messages().empty());
    EXPECT_EQ(pool.GetCreationCount(), 0);

    RenderTexture* cube = Get(256, 256, TemporaryTexturePool::kCubeMap);
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->GetDimension(), kTexDimCube);
}

TEST_F(TemporaryTexturePoolTest, LinearColorSpaceGivesSRGBUnlessLinearOrHDRIsAsked) {
    SetDesiredColorSpaceFunction([] { return int32_t(1); });
    EXPECT_TRUE(Get(32, 32)->GetSRGB());
    EXPECT_FALSE(Get(32, 32, 0, 1, 7, 1)->GetSRGB()); // read/write mode 1: linear
    EXPECT_FALSE(Get(32, 32, 0, 1, 9)->GetSRGB());
    SetDesiredColorSpaceFunction([] { return int32_t(0); });
    EXPECT_FALSE(Get(32, 32)->GetSRGB());
}

TEST_F(TemporaryTexturePoolTest, ReturnedTexturesAgeOutAfterFifteenPasses) {
    RenderTexture* texture = Get(128, 128);
    const int32_t id = texture->GetInstanceID();
    pool.ReleaseTemporary(texture);
    for (int pass = 0; pass < 15; ++pass) {
        pool.AgeOut(15);
    }
    EXPECT_TRUE(Alive(id));
    EXPECT_EQ(pool.GetFreeCount(), 1u);
    pool.AgeOut(15);
    EXPECT_FALSE(Alive(id));
    EXPECT_EQ(pool.GetFreeCount(), 0u);

    // Age 0 clears every returned texture at once; handed-out ones stay.
    RenderTexture* kept = Get(16, 16);
    const int32_t a = Get(32, 32)->GetInstanceID();
    const int32_t b = Get(64, 64)->GetInstanceID();
    pool.ReleaseTemporary(static_cast<RenderTexture*>(FindObjectByInstanceID(a)));
    pool.ReleaseTemporary(static_cast<RenderTexture*>(FindObjectByInstanceID(b)));
    pool.AgeOut(0);
    EXPECT_FALSE(Alive(a));
    EXPECT_FALSE(Alive(b));
    EXPECT_TRUE(Alive(kept->GetInstanceID()));
    EXPECT_EQ(pool.GetUsedCount(), 1u);
}

TEST_F(TemporaryTexturePoolTest, AReturnedTextureDestroyedElsewhereIsNeverHandedOut) {
    RenderTexture* texture = Get(128, 128);
    pool.ReleaseTemporary(texture);
    DestroySingleObject(texture);
    RenderTexture* fresh = Get(128, 128);
    ASSERT_NE(fresh, nullptr);
    EXPECT_STREQ(fresh->GetName(), "TempBuffer 2 128x128");
    pool.AgeOut(0);
    EXPECT_EQ(pool.GetFreeCount(), 0u);
    EXPECT_TRUE(Alive(fresh->GetInstanceID()));
}

TEST_F(TemporaryTexturePoolTest, ReleasingWhatThePoolDidNotHandOutIsReportedAndChangesNothing) {
    const char* message = "Attempting to release RenderTexture that were not gotten as a temp buffer";
    pool.ReleaseTemporary(nullptr);
    EXPECT_EQ(log.Count(message), 0u);
    RenderTexture* texture = Get(128, 128);
    pool.ReleaseTemporary(texture);
    pool.ReleaseTemporary(texture);
    EXPECT_EQ(log.Count(message), 1u);
    pool.ReleaseTemporary(texture);
    EXPECT_EQ(log.Count(message), 2u);
    EXPECT_EQ(pool.GetFreeCount(), 1u);

    RenderTexture* stranger = Make<RenderTexture>();
    pool.ReleaseTemporary(stranger);
    EXPECT_EQ(log.Count(message), 3u);
    EXPECT_EQ(pool.GetFreeCount(), 1u);
    EXPECT_EQ(pool.GetUsedCount(), 0u);
}

TEST_F(TemporaryTexturePoolTest, ReleaseAllDestroysHandedOutAndReturnedTextures) {
    const int32_t used = Get(128, 128)->GetInstanceID();
    RenderTexture* returned = Get(256, 256);
    const int32_t free = returned->GetInstanceID();
    pool.ReleaseTemporary(returned);
    pool.ReleaseAll();
    EXPECT_FALSE(Alive(used));
    EXPECT_FALSE(Alive(free));
    EXPECT_EQ(pool.GetUsedCount(), 0u);
    EXPECT_EQ(pool.GetFreeCount(), 0u);
    pool.ReleaseAll();
    EXPECT_NE(Get(128, 128), nullptr);
}

TEST(TemporaryTexturePoolGlobal, ExistsBetweenCreationAndDestruction) {
    const bool existed = GetTemporaryTexturePool() != nullptr;
    DestroyTemporaryTexturePool();
    EXPECT_EQ(GetTemporaryTexturePool(), nullptr);
    CreateTemporaryTexturePool();
    TemporaryTexturePool* pool = GetTemporaryTexturePool();
    ASSERT_NE(pool, nullptr);
    CreateTemporaryTexturePool();
    EXPECT_EQ(GetTemporaryTexturePool(), pool);
    DestroyTemporaryTexturePool();
    EXPECT_EQ(GetTemporaryTexturePool(), nullptr);
    if (existed) {
        CreateTemporaryTexturePool();
    }
}

} // namespace
