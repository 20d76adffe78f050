#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/Texture/SharedTextureData.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Tests/Support/TextureFixture.h"

#include <gtest/gtest.h>

using TestSupport::TextureFixture;

namespace {

class TextureSettings : public TextureFixture {};

} // namespace

TEST_F(TextureSettings, EffectiveAnisotropyFollowsTheModeAndTheFilter) {
    struct Case {
        int32_t mode, filter, aniso, expected;
    };
    const Case cases[] = {
        {1, 0, 16, 1},  {0, 1, 0, 1}, {1, 1, 0, 1}, {2, 1, 0, 1},   {2, 1, 4, 9},
        {1, 1, 32, 16}, {0, 2, 8, 1}, {1, 2, 8, 8}, {2, 2, 12, 12},
    };
    Texture2D* texture = Make<Texture2D>();
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0));
    for (const Case& c : cases) {
        Texture::SetAnisotropicFilteringMode(c.mode, true);
        texture->GetSettingsForEditing().m_FilterMode = c.filter;
        texture->GetSettingsForEditing().m_Aniso = c.aniso;
        device.textureParams.clear();
        texture->ApplySettings();
        ASSERT_EQ(device.textureParams.size(), 1u);
        EXPECT_EQ(device.textureParams[0].aniso, c.expected) << c.mode << " " << c.filter << " " << c.aniso;
        EXPECT_EQ(device.textureParams[0].filterMode, c.filter);
    }
}

TEST_F(TextureSettings, ModeChangesApplyEveryTextureOnceAndOnlyWhenTheyChange) {
    Texture2D* a = Make<Texture2D>();
    Texture2D* b = Make<Texture2D>();
    Texture::SetAnisotropicFilteringMode(1, true);
    device.textureParams.clear();
    Texture::SetAnisotropicFilteringMode(1);
    EXPECT_TRUE(device.textureParams.empty());
    Texture::SetAnisotropicFilteringMode(2);
    ASSERT_EQ(device.textureParams.size(), 2u);
    int32_t low = 0, high = 0;
    GetAnisoLimits(low, high);
    EXPECT_EQ(low, 9);
    EXPECT_EQ(high, 16);

    device.textureParams.clear();
    a->SetFilterMode(2);
    a->SetFilterMode(2);
    b->SetWrapMode(0);
    EXPECT_EQ(device.textureParams.size(), 1u);
}

TEST_F(TextureSettings, AnisotropyLimitsOutsideTheRangeAreReportedAndKept) {
    SetAnisoLimits(0, 17);
    EXPECT_TRUE(log.Has("gUserMinAniso < 1"));
    EXPECT_TRUE(log.Has("gUserMaxAniso > 16"));
    int32_t low = -1, high = -1;
    GetAnisoLimits(low, high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 17);
}

TEST_F(TextureSettings, ConsistencyCheckClampsFilterAndWrap) {
    Texture2D* texture = Make<Texture2D>();
    texture->GetSettingsForEditing().m_FilterMode = 5;
    texture->GetSettingsForEditing().m_WrapMode = -3;
    texture->CheckConsistency();
    EXPECT_EQ(texture->GetSettings().m_FilterMode, 2);
    EXPECT_EQ(texture->GetSettings().m_WrapMode, 0);
}

TEST_F(TextureSettings, NonPowerOfTwo2DUploadsAreClampedOnRestrictedDevices) {
    GetGraphicsCaps().npot = 1;
    Texture2D* texture = Make<Texture2D>();
    ASSERT_TRUE(texture->InitTexture(100, 60, kTexFormatRGBA32, 0));
    texture->GetSettingsForEditing().m_WrapMode = 0;
    texture->UploadTexture(false);
    ASSERT_FALSE(device.textureParams.empty());
    EXPECT_EQ(device.textureParams.back().wrapMode, 1);
    EXPECT_EQ(texture->GetSettings().m_WrapMode, 0);

    // The same settings for a volume texture, or on a device with full support, keep repeat.
    GLTextureSettings settings;
    settings.Apply(7, kTexDim3D, false, false, 2, true);
    GetGraphicsCaps().npot = 2;
    settings.Apply(7, kTexDim2D, false, false, 2, true);
    EXPECT_EQ(device.textureParams[device.textureParams.size() - 2].wrapMode, 0);
    EXPECT_EQ(device.textureParams.back().wrapMode, 0);
}

TEST_F(TextureSettings, MasterTextureLimitReloadsOnlyWhenItChanges) {
    Texture2D* texture = Make<Texture2D>();
    ASSERT_TRUE(texture->InitTexture(64, 64, kTexFormatRGBA32));
    texture->UploadTexture(false);
    device.uploads.clear();
    Texture::SetMasterTextureLimit(Texture::GetMasterTextureLimit(), true);
    EXPECT_TRUE(device.uploads.empty());
    EXPECT_TRUE(device.deletedTextures.empty());

    Texture::SetMasterTextureLimit(1, true);
    ASSERT_EQ(device.uploads.size(), 1u);
    EXPECT_EQ(device.uploads[0].width, 32);
    EXPECT_EQ(device.deletedTextures, std::vector<uint32_t>{texture->GetTextureID()});
}

TEST_F(TextureSettings, DeviceResetReloadsEveryTexture) {
    Texture2D* texture = Make<Texture2D>();
    ASSERT_TRUE(texture->InitTexture(8, 8, kTexFormatRGBA32));
    texture->UploadTexture(false);
    device.uploads.clear();
    ReloadEngineResources(4);
    ASSERT_EQ(device.uploads.size(), 1u);
    EXPECT_EQ(device.uploads[0].textureID, texture->GetTextureID());
    EXPECT_EQ(device.uploads[0].uploadFlags & kUploadFlagFirstOrFull, kUploadFlagFirstOrFull);
}

TEST_F(TextureSettings, TheFirstRegistrationOfAnIDStays) {
    Texture2D* a = Make<Texture2D>();
    Texture2D* b = Make<Texture2D>();
    const uint32_t id = 0x7FFF0001u;
    Texture::RegisterTextureID(id, a);
    Texture::RegisterTextureID(id, b);
    EXPECT_EQ(Texture::FindTextureByID(id), a);
    EXPECT_TRUE(Texture::UnregisterTextureID(id));
    EXPECT_FALSE(Texture::UnregisterTextureID(id));
    EXPECT_EQ(Texture::FindTextureByID(id), nullptr);

    // Uploads register, destruction unregisters and gives the IDs back.
    ASSERT_TRUE(a->InitTexture(4, 4, kTexFormatRGBA32));
    a->UploadTexture(false);
    const uint32_t uploaded = a->GetTextureID();
    EXPECT_EQ(Texture::FindTextureByID(uploaded), a);
    Destroy(a);
    EXPECT_EQ(Texture::FindTextureByID(uploaded), nullptr);
    EXPECT_EQ(device.deletedTextures, std::vector<uint32_t>{uploaded});
}
