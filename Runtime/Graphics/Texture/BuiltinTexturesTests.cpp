#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/Texture/BuiltinTextures.h"
#include "Runtime/Graphics/Texture/Cubemap.h"
#include "Runtime/Graphics/Texture/SharedTextureData.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/Texture/Texture3D.h"
#include "Runtime/Shaders/BuiltinShaderParamNames.h"
#include "Tests/Support/TextureFixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class BuiltinTexturesTest : public TestSupport::TextureFixture {
protected:
    void SetUp() override {
        TextureFixture::SetUp();
        DestroyBuiltinTextures();
    }
    void TearDown() override {
        DestroyBuiltinTextures();
        TextureFixture::TearDown();
    }
    void Create(bool r16, bool volumes) {
        GetGraphicsCaps().textureFormatSupported[kTexFormatR16] = r16;
        GetGraphicsCaps().has3DTexture = volumes;
        CreateBuiltinTextures();
    }
    static Texture2D* Find2D(const char* name) { return dynamic_cast<Texture2D*>(FindBuiltinTexture(name)); }
    static const uint8_t* Pixels(const char* name) { return Find2D(name)->GetImageData()->GetImageData(0); }
    static uint16_t Texel16(const char* name, int index) {
        uint16_t value;
        std::memcpy(&value, Pixels(name) + index * 2, 2);
        return value;
    }
    const BuiltinTextureSlot& Property(int index) { return GetGfxDevice().GetBuiltinParamValues().textures[index]; }
};

} // namespace

TEST_F(BuiltinTexturesTest, AttenuationRampInBothDataFormats) {
    Create(true, true);
    EXPECT_EQ(Find2D("DirevAttenuation")->GetTextureFormat(), kTexFormatR16);
    EXPECT_EQ(Find2D("DirevNHxRoughness")->GetTextureFormat(), kTexFormatR16);
    EXPECT_EQ(Texel16("DirevAttenuation", 0), 65535);
    EXPECT_EQ(Texel16("DirevAttenuation", 1), 63973);
    EXPECT_EQ(Texel16("DirevAttenuation", 1023), 7);
    DestroyBuiltinTextures();
    Create(false, true);
    EXPECT_EQ(Find2D("DirevAttenuation")->GetTextureFormat(), kTexFormatAlpha8);
    EXPECT_EQ(Find2D("DirevNHxRoughness")->GetTextureFormat(), kTexFormatAlpha8);
    const uint8_t* ramp = Pixels("DirevAttenuation");
    EXPECT_EQ(ramp[0], 255);
    EXPECT_EQ(ramp[1], 249);
    EXPECT_EQ(ramp[1023], 0);
}

TEST_F(BuiltinTexturesTest, ColoursNamesAndSettings) {
    Create(true, true);
    struct Case {
        const char* name;
        uint8_t rgba[4];
        int32_t colorSpace, wrap, width, height;
    };
    for (const Case& c : {Case{"DirevBlack", {0, 0, 0, 0}, 1, 0, 4, 4}, Case{"DirevRed", {255, 0, 0, 0}, 1, 0, 4, 4},
                          Case{"DirevDefault2D", {128, 128, 128, 128}, 1, 0, 16, 16},
                          Case{"DirevNormalMap", {127, 127, 255, 127}, 0, 0, 4, 4},
                          Case{"DirevGrayscaleRamp", {0, 0, 0, 0}, 0, 1, 256, 2}}) {
        Texture2D* texture = Find2D(c.name);
        ASSERT_NE(texture, nullptr) << c.name;
        EXPECT_EQ(std::memcmp(texture->GetImageData()->GetImageData(0), c.rgba, 4), 0) << c.name;
        EXPECT_EQ(texture->GetStoredColorSpace(), c.colorSpace) << c.name;
        EXPECT_EQ(texture->GetSettings().m_WrapMode, c.wrap) << c.name;
        EXPECT_EQ(texture->GetSettings().m_Aniso, 0) << c.name;
        EXPECT_EQ(texture->GetHideFlags(), 61u) << c.name;
        EXPECT_EQ(texture->GetDataWidth(), c.width) << c.name;
        EXPECT_EQ(texture->GetDataHeight(), c.height) << c.name;
    }
    EXPECT_TRUE(Find2D("DirevRed")->HasMipMap());
    EXPECT_FALSE(Find2D("DirevWhite")->HasMipMap());
    EXPECT_EQ(Pixels("DirevGrayscaleRamp")[200 * 4 + 3], 200);
    // Halo: the centre is bright, the corners are outside the circle.
    EXPECT_GT(Pixels("DirevHalo")[32 * 64 + 32], 250);
    EXPECT_EQ(Pixels("DirevHalo")[0], 0);
    EXPECT_EQ(Find2D("DirevDitherMask2D")->GetSettings().m_FilterMode, 0);
    auto* cube = dynamic_cast<Cubemap*>(FindBuiltinTexture("DirevDefaultCube"));
    ASSERT_NE(cube, nullptr);
    for (int face = 0; face < 6; ++face) {
        EXPECT_EQ(cube->GetImageData()->GetImageData(face)[3], 128) << face;
    }
    // Every texture reached the device.
    for (const char* name : {"DirevWhite", "DirevBlackCube", "DirevDefault3D", "DirevDitherMask3D", "DirevHalo"}) {
        EXPECT_NE(FindBuiltinTexture(name)->GetTextureID(), 0u) << name;
    }
}

TEST_F(BuiltinTexturesTest, DitherTilesCountTheirSetPixels) {
    uint8_t tiles[256];
    FillDitherMaskTiles(tiles);
    for (int t = 0; t < 16; ++t) {
        int set = 0;
        for (int j = 0; j < 16; ++j) {
            set += tiles[t * 16 + j] == 255 ? 1 : 0;
        }
        EXPECT_EQ(set, t < 8 ? t : t + 1) << t;
    }
    Create(true, true);
    EXPECT_EQ(std::memcmp(Pixels("DirevDitherMask2D"), tiles, 256), 0);
    auto* volume = dynamic_cast<Texture3D*>(FindBuiltinTexture("DirevDitherMask3D"));
    ASSERT_NE(volume, nullptr);
    EXPECT_EQ(volume->GetDepth(), 16);
    EXPECT_EQ(std::memcmp(volume->GetData(), tiles, 256), 0);
}

TEST_F(BuiltinTexturesTest, PropertyDefaultsAndDefaultsPerDimension) {
    Create(true, true);
    EXPECT_STREQ(BuiltinShaderParamNames::GetTextureName(7), "bump");
    EXPECT_EQ(Property(7).textureID, int32_t(FindBuiltinTexture("DirevNormalMap")->GetTextureID()));
    EXPECT_EQ(Property(7).dimension, 2);
    EXPECT_STREQ(BuiltinShaderParamNames::GetTextureName(19), "direv_SpecCube0");
    EXPECT_EQ(Property(19).textureID, GetBuiltinBlackCubeTextureID());
    EXPECT_EQ(Property(19).dimension, 4);
    EXPECT_EQ(Property(15).textureID, int32_t(FindBuiltinTexture("DirevDitherMask3D")->GetTextureID()));
    EXPECT_EQ(Property(15).dimension, 3);
    EXPECT_EQ(Property(12).textureID, GetBuiltinBlackTextureID());

    const auto default2D = int32_t(FindBuiltinTexture("DirevDefault2D")->GetTextureID());
    EXPECT_EQ(GetDefaultTextureID(0), 0);
    EXPECT_EQ(GetDefaultTextureID(2), default2D);
    EXPECT_EQ(GetDefaultTextureID(5), default2D);
    EXPECT_EQ(GetDefaultTextureID(4), int32_t(FindBuiltinTexture("DirevDefaultCube")->GetTextureID()));
    EXPECT_EQ(GetDefaultTextureIDForDimension(3), uint32_t(FindBuiltinTexture("DirevDefault3D")->GetTextureID()));
    EXPECT_EQ(GetDefaultTextureEnvironment(2).textureID, default2D);
    EXPECT_EQ(GetDefaultTextureEnvironment(5).textureID, 0);
    EXPECT_EQ(GetDefaultTextureEnvironment(5).dimension, 5);

    // A second call creates nothing.
    device.uploads.clear();
    CreateBuiltinTextures();
    EXPECT_TRUE(device.uploads.empty());
}

TEST_F(BuiltinTexturesTest, WithoutVolumeTexturesThereAreNoVolumeDefaults) {
    Create(true, false);
    EXPECT_EQ(FindBuiltinTexture("DirevDefault3D"), nullptr);
    EXPECT_EQ(FindBuiltinTexture("DirevDitherMask3D"), nullptr);
    EXPECT_EQ(GetDefaultTextureID(3), 0);
    EXPECT_EQ(Property(15).textureID, 0);
    EXPECT_NE(Property(16).textureID, 0);
}

TEST_F(BuiltinTexturesTest, RandomRotationsAreUnitRotationsFromSeedZero) {
    Create(true, true);
    const uint8_t* first = Pixels("DirevRandomRotation");
    uint8_t copy[16 * 16 * 4];
    std::memcpy(copy, first, sizeof(copy));
    for (int i = 0; i < 256; ++i) {
        const float c = copy[i * 4] / 255.0f * 2.0f - 1.0f;
        const float s = copy[i * 4 + 2] / 255.0f * 2.0f - 1.0f;
        EXPECT_NEAR(c * c + s * s, 1.0f, 0.02f) << i;
        EXPECT_EQ(copy[i * 4], copy[i * 4 + 3]) << i;
    }
    // The state is seeded, not taken from the clock: made anew, the same pixels.
    DestroyBuiltinTextures();
    Create(true, true);
    EXPECT_EQ(std::memcmp(Pixels("DirevRandomRotation"), copy, sizeof(copy)), 0);
}
