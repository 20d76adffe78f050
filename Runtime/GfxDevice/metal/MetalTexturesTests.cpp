#include "Runtime/GfxDevice/metal/MetalTextures.h"

#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/MetalFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using TestSupport::LogCapture;
using TestSupport::MetalDevice;

// Texture ids of a test, deleted at its end (the entries are process-wide).
struct TextureIds {
    GfxDeviceMetal& device;
    std::vector<uint32_t> ids;
    uint32_t Make(uint32_t id) {
        ids.push_back(id);
        return id;
    }
    ~TextureIds() {
        for (uint32_t id : ids) {
            device.DeleteTexture(id);
        }
    }
};

mtl::Texture* TextureOf(uint32_t id) {
    MetalTextureEntry* entry = FindMetalTextureEntry(id);
    return entry != nullptr ? entry->texture : nullptr;
}

TEST(MetalTextures, FormatsMapToPixelFormatsAndUploadFormats) {
    struct Case {
        int32_t format;
        bool sRGB;
        mtl::PixelFormat pixel;
        int32_t upload;
    };
    for (const Case& c : {Case{kTexFormatAlpha8, false, mtl::kPixelFormatA8Unorm, kTexFormatAlpha8},
                          Case{kTexFormatARGB4444, false, mtl::kPixelFormatABGR4Unorm, kTexFormatRGBA4444},
                          Case{kTexFormatRGB24, true, mtl::kPixelFormatRGBA8Unorm_sRGB, kTexFormatRGBA32},
                          Case{kTexFormatBGR24, false, mtl::kPixelFormatRGBA8Unorm, kTexFormatRGBA32},
                          Case{kTexFormatARGBFloat, false, mtl::kPixelFormatRGBA32Float, kTexFormatARGBFloat},
                          Case{kTexFormatBGRA32, true, mtl::kPixelFormatBGRA8Unorm_sRGB, kTexFormatBGRA32},
                          Case{kTexFormatRGBAHalf, true, mtl::kPixelFormatRGBA16Float, kTexFormatRGBAHalf},
                          Case{kTexFormatPVRTC4RGBA, true, mtl::kPixelFormatPVRTC_RGBA_4BPP_sRGB, kTexFormatPVRTC4RGBA},
                          Case{kTexFormatETC2RGBA8, false, mtl::kPixelFormatEAC_RGBA8, kTexFormatETC2RGBA8},
                          Case{kTexFormatASTCRGBA8x8, false, mtl::kPixelFormatASTC_8x8_LDR, kTexFormatASTCRGBA8x8},
                          Case{kTexFormatASTCRGB12x12, true, mtl::kPixelFormatASTC_12x12_sRGB, kTexFormatASTCRGB12x12},
                          Case{kTexFormatDXT5, false, mtl::kPixelFormatInvalid, kTexFormatDXT5}}) {
        int32_t upload = -1;
        EXPECT_EQ(MetalTextureFormatToPixelFormat(c.format, c.sRGB, &upload), c.pixel) << c.format;
        EXPECT_EQ(upload, c.upload) << c.format;
    }
}

TEST(MetalTextures, LevelsBelowTheFormatsBlockAreDroppedAndFacesTakeOneRegionPerLevel) {
    MetalDevice device;
    ASSERT_TRUE(device.IsCreated());
    TextureIds ids{*device, {}};
    std::vector<uint8_t> data(size_t(ComputeMipChainSize(256, 256, kTexFormatETC2RGB, 9)));
    device->UploadTexture2D(ids.Make(7001), 2, data.data(), data.size(), kTexFormatETC2RGB, 256, 256, 9, 0, 0, 0);
    ASSERT_NE(TextureOf(7001), nullptr);
    EXPECT_EQ(TextureOf(7001)->MipmapLevelCount(), 7u);
    EXPECT_EQ(TextureOf(7001)->GetPixelFormat(), mtl::kPixelFormatETC2_RGB8);

    device.Calls().Clear();
    const size_t face = size_t(ComputeMipChainSize(16, 16, kTexFormatRGBA32, 3));
    std::vector<uint8_t> cube(face * 6, 0x40);
    device->UploadTextureCube(ids.Make(7002), cube.data(), face, cube.size(), 16, kTexFormatRGBA32, 3, 0, 1);
    EXPECT_EQ(device.Calls().Count("replaceRegion"), 18u);
    ASSERT_NE(TextureOf(7002), nullptr);
    EXPECT_EQ(TextureOf(7002)->GetTextureType(), mtl::kTextureTypeCube);
    EXPECT_EQ(TextureOf(7002)->GetPixelFormat(), mtl::kPixelFormatRGBA8Unorm_sRGB);

    // An empty size uploads nothing.
    device->UploadTexture2D(7003, 2, data.data(), data.size(), kTexFormatRGBA32, 0, 4, 1, 0, 0, 0);
    EXPECT_EQ(TextureOf(7003), nullptr);
}

TEST(MetalTextures, UndecodableFormatsWarnAndUploadTheFixedColourAsLinearRGBA8) {
    MetalDevice device;
    ASSERT_TRUE(device.IsCreated());
    TextureIds ids{*device, {}};
    LogCapture log;
    std::vector<uint8_t> data(size_t(ComputeImageDataSize(8, 8, kTexFormatDXT1)), 0x55);
    device->UploadTexture2D(ids.Make(7010), 2, data.data(), data.size(), kTexFormatDXT1, 8, 8, 1, 0, 0, 1);
    EXPECT_TRUE(log.HasConsole("WARNING: DXT texture format is not supported, decompressing texture\n"));
    mtl::Texture* texture = TextureOf(7010);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetPixelFormat(), mtl::kPixelFormatRGBA8Unorm);
    const std::vector<uint8_t>& pixels = texture->Storage(0, 0);
    ASSERT_EQ(pixels.size(), 8u * 8u * 4u);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        ASSERT_EQ(pixels[i], 128);
        ASSERT_EQ(pixels[i + 1], 128);
        ASSERT_EQ(pixels[i + 2], 255);
        ASSERT_EQ(pixels[i + 3], 255);
    }
}

TEST(MetalTextures, ConvertedUploadsSubDataAndAnotherSizeRecreatesTheTexture) {
    MetalDevice device;
    ASSERT_TRUE(device.IsCreated());
    TextureIds ids{*device, {}};
    const uint8_t rgb[2 * 1 * 3] = {10, 20, 30, 40, 50, 60};
    device->UploadTexture2D(ids.Make(7020), 2, rgb, sizeof rgb, kTexFormatRGB24, 2, 1, 1, 0, 0, 0);
    mtl::Texture* first = TextureOf(7020);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Storage(0, 0), (std::vector<uint8_t>{10, 20, 30, 255, 40, 50, 60, 255}));

    const uint8_t texel[4] = {1, 2, 3, 4};
    device->UploadTextureSubData2D(7020, texel, sizeof texel, 0, 1, 0, 1, 1, kTexFormatRGBA32);
    EXPECT_EQ(first->Storage(0, 0), (std::vector<uint8_t>{10, 20, 30, 255, 1, 2, 3, 4}));
    device->UploadTextureSubData2D(7999, texel, sizeof texel, 0, 0, 0, 1, 1, kTexFormatRGBA32); // unknown id

    // The same size keeps the texture; another size makes a new one.
    device->UploadTexture2D(7020, 2, rgb, sizeof rgb, kTexFormatRGB24, 2, 1, 1, 0, 0, 0);
    EXPECT_EQ(TextureOf(7020), first);
    std::vector<uint8_t> bigger(4 * 4 * 4, 9);
    device->UploadTexture2D(7020, 2, bigger.data(), bigger.size(), kTexFormatRGBA32, 4, 4, 1, 0, 0, 0);
    ASSERT_NE(TextureOf(7020), nullptr);
    EXPECT_EQ(TextureOf(7020)->Width(), 4u);
    EXPECT_EQ(TextureOf(7020)->Storage(0, 0), bigger);

    device->SetTextureName(7020, "Lightmap");
    EXPECT_EQ(TextureOf(7020)->GetLabel(), "Lightmap");
    EXPECT_EQ(device->GetNativeTexturePointer(7020), reinterpret_cast<intptr_t>(TextureOf(7020)));
    device->DeleteTexture(7020);
    EXPECT_EQ(device->GetNativeTexturePointer(7020), 0);
    device->SetTextureName(7020, "gone"); // nothing for an unknown id
}

TEST(MetalTextures, SamplerStatesAreSharedPerSettingAndBindingsAreSentOnce) {
    MetalDevice device;
    ASSERT_TRUE(device.IsCreated());
    TextureIds ids{*device, {}};
    const uint8_t white[4] = {255, 255, 255, 255};
    for (uint32_t id : {7030u, 7031u, 7032u}) {
        device->UploadTexture2D(ids.Make(id), 2, white, sizeof white, kTexFormatRGBA32, 1, 1, 1, 0, 0, 0);
    }
    device->SetTextureParams(7030, 2, 2, 1, 32, 0.0f, true, false, 0);
    device->SetTextureParams(7031, 2, 2, 1, 32, 0.5f, true, false, 0);
    device->SetTextureParams(7032, 2, 0, 0, 0, 0.0f, false, false, 0);
    device.StartFrame();
    MetalEnsureRenderPass();
    device.Calls().Clear();
    const GfxTextureBinding bindings[3] = {{0, 0, 7030}, {1, 1, 7031}, {2, 2, 7032}};
    device->SetTextures(kShaderStageFragment, 3, bindings);
    EXPECT_EQ(device->GetSamplerStateCount(), 2u);
    const auto samplers = device.Calls().Named("setFragmentSamplerState");
    ASSERT_EQ(samplers.size(), 3u);
    EXPECT_EQ(samplers[0].args[0].object, samplers[1].args[0].object);
    const auto* trilinear = static_cast<const mtl::SamplerState*>(samplers[0].args[0].object);
    EXPECT_EQ(trilinear->Descriptor().maxAnisotropy, 16u);
    EXPECT_EQ(trilinear->Descriptor().mipFilter, mtl::kSamplerMipFilterLinear);
    EXPECT_EQ(trilinear->Descriptor().sAddressMode, mtl::kSamplerAddressModeClampToEdge);
    EXPECT_EQ(trilinear->GetLabel(), "Sampler_flt2_wrap1");
    const auto* point = static_cast<const mtl::SamplerState*>(samplers[2].args[0].object);
    EXPECT_EQ(point->Descriptor().minFilter, mtl::kSamplerMinMagFilterNearest);
    EXPECT_EQ(point->Descriptor().rAddressMode, mtl::kSamplerAddressModeRepeat);
    EXPECT_EQ(point->Descriptor().maxAnisotropy, 1u);

    // The same id again is not sent; an unknown id is not recorded; the vertex stage has its own table.
    device.Calls().Clear();
    device->SetTextures(kShaderStageFragment, 1, bindings);
    const GfxTextureBinding unknown{3, 3, 7999};
    device->SetTextures(kShaderStageFragment, 1, &unknown);
    EXPECT_EQ(device.Calls().Count("setFragmentTexture"), 0u);
    device->SetTextures(kShaderStageVertex, 1, bindings);
    EXPECT_EQ(device.Calls().Count("setVertexTexture"), 1u);
    EXPECT_EQ(device.Calls().Count("setVertexSamplerState"), 1u);
    device.FinishFrame();
}

TEST(MetalTextures, EntriesComeFromPagesOf255AndReturnToTheirPage) {
    MetalTextureEntryPool pool;
    std::vector<MetalTextureEntry*> entries;
    for (int32_t i = 0; i < 255; ++i) {
        entries.push_back(pool.Allocate());
    }
    EXPECT_EQ(pool.GetPageCount(), 1);
    EXPECT_EQ(pool.GetFreeCountOfPageOf(entries[0]), 0);
    entries.push_back(pool.Allocate());
    EXPECT_EQ(pool.GetPageCount(), 2);
    EXPECT_EQ(pool.GetFreeCountOfPageOf(entries[255]), 254);
    pool.Free(entries[10]);
    pool.Free(entries[20]);
    EXPECT_EQ(pool.GetFreeCountOfPageOf(entries[0]), 2);
    // The last allocation page still has room: it is used first; then the first page's freed entries.
    MetalTextureEntry* next = pool.Allocate();
    EXPECT_EQ(pool.GetFreeCountOfPageOf(entries[255]), 253);
    EXPECT_NE(next, entries[10]);
    for (int32_t i = 0; i < 253; ++i) {
        pool.Allocate();
    }
    MetalTextureEntry* reused = pool.Allocate();
    EXPECT_TRUE(reused == entries[10] || reused == entries[20]);
    EXPECT_EQ(reused->texture, nullptr);
    EXPECT_EQ(pool.GetPageCount(), 2);
}

} // namespace
