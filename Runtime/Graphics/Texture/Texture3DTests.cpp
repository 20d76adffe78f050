#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/Texture/Texture3D.h"
#include "Runtime/Objects/ObjectCopy.h"
#include "Tests/Support/SerializedObject.h"
#include "Tests/Support/TextureFixture.h"

#include <gtest/gtest.h>

#include <cstring>

using TestSupport::TextureFixture;

namespace {

class VolumeTexture : public TextureFixture {};

} // namespace

TEST_F(VolumeTexture, CreateRefusesWhatCannotBeAVolume) {
    struct Case {
        int32_t width, height, depth, format;
        const char* message;
    };
    const Case cases[] = {
        {32, 32, 24, kTexFormatARGB32, "Texture3D has non-power of two size"},
        {4, 4, 4, kTexFormatDXT1, "Invalid texture format for Texture3D"},
        {4, 4, 4, 0, "Invalid texture format for Texture3D"},
        {4096, 1, 1, kTexFormatARGB32, "Texture3D has out of range width / height / depth"},
    };
    Texture3D* volume = Make<Texture3D>();
    ASSERT_TRUE(volume->Create(2, 2, 2, kTexFormatAlpha8, false));
    const uint8_t* block = volume->GetData();
    for (const Case& c : cases) {
        log.Clear();
        EXPECT_FALSE(volume->Create(c.width, c.height, c.depth, c.format, false));
        EXPECT_TRUE(log.Has(c.message)) << c.message;
        EXPECT_EQ(volume->GetData(), block);
    }
}

TEST_F(VolumeTexture, MipChainsCoverEverySideDownToOne) {
    Texture3D* volume = Make<Texture3D>();
    ASSERT_TRUE(volume->Create(16, 16, 16, kTexFormatARGB32, true));
    EXPECT_EQ(volume->GetMipCount(), 5);
    EXPECT_EQ(volume->GetDataSize(), 18724u);
    EXPECT_EQ(volume->GetData()[18723], 0xCD);
    EXPECT_FLOAT_EQ(volume->GetTexelSizeX(), 1.0f / 16.0f);
    ASSERT_TRUE(volume->Create(8, 2, 1, kTexFormatAlpha8, true));
    EXPECT_EQ(volume->GetMipCount(), 4);
    EXPECT_EQ(volume->GetDataSize(), 16u + 4u + 2u + 1u);
}

TEST_F(VolumeTexture, UploadsOnlyWhereVolumesAreSupported) {
    Texture3D* volume = Make<Texture3D>();
    ASSERT_TRUE(volume->Create(4, 4, 4, kTexFormatRGBA32, true));
    GetGraphicsCaps().has3DTexture = false;
    volume->Apply(false);
    EXPECT_TRUE(device.uploads.empty());

    GetGraphicsCaps().has3DTexture = true;
    volume->Apply(true);
    volume->Apply(false);
    volume->UploadToDevice();
    ASSERT_EQ(device.uploads.size(), 3u);
    EXPECT_EQ(device.uploads[0].dimension, kTexDim3D);
    EXPECT_EQ(device.uploads[0].depth, 4);
    EXPECT_EQ(device.uploads[0].mipCount, 3);
    EXPECT_EQ(device.uploads[0].bytes.size(), size_t(volume->GetDataSize()));
    EXPECT_EQ(device.uploads[0].uploadFlags, 2u);
    EXPECT_EQ(device.uploads[1].uploadFlags, 0u);
    EXPECT_EQ(device.uploads[2].uploadFlags, 2u);
    EXPECT_EQ(Texture::FindTextureByID(volume->GetTextureID()), volume);
    EXPECT_EQ(device.textureParams.back().dimension, kTexDim3D);
}

TEST_F(VolumeTexture, StoredFormRoundTripsAndRefusesMismatchedSizes) {
    Texture3D* source = Make<Texture3D>();
    ASSERT_TRUE(source->Create(4, 2, 8, kTexFormatRGBA32, true));
    for (uint32_t i = 0; i < source->GetDataSize(); ++i) {
        source->GetData()[i] = uint8_t(i);
    }
    Texture3D* back = Make<Texture3D>();
    ASSERT_TRUE(TestSupport::CopyThroughStream(*source, *back));
    EXPECT_EQ(back->GetDepth(), 8);
    EXPECT_EQ(back->GetMipCount(), source->GetMipCount());
    ASSERT_EQ(back->GetDataSize(), source->GetDataSize());
    EXPECT_EQ(std::memcmp(back->GetData(), source->GetData(), source->GetDataSize()), 0);
    TestSupport::StoredData stored = TestSupport::StoreObject(*source);
    Texture3D* tolerant = Make<Texture3D>();
    ASSERT_TRUE(TestSupport::ReadObjectTolerant(*tolerant, stored));
    EXPECT_EQ(std::memcmp(tolerant->GetData(), source->GetData(), source->GetDataSize()), 0);

    // "m_DataSize" follows "m_MipCount": a stored size of another chain is refused.
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToMemory(*source, bytes, 0);
    // Find the data size word by its value, right after the mip count.
    const uint32_t dataSize = source->GetDataSize();
    size_t at = 0;
    for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
        uint32_t word;
        std::memcpy(&word, bytes.data() + i, 4);
        if (word == dataSize) {
            at = i;
            break;
        }
    }
    ASSERT_NE(at, 0u);
    const uint32_t wrong = dataSize - 4;
    std::memcpy(bytes.data() + at, &wrong, 4);
    Texture3D* damaged = Make<Texture3D>();
    MemoryCacheReader cacher(bytes);
    BinaryStreamReader reader(0, kMemTexture);
    reader.GetCachedReader().Begin(&cacher, 0, bytes.size());
    damaged->VirtualRedirectTransfer(reader);
    reader.GetCachedReader().Finish();
    EXPECT_TRUE(log.Has("Texture data size does not match its size, format and mip count"));
    EXPECT_EQ(damaged->GetData(), nullptr);
    EXPECT_EQ(damaged->GetDataSize(), 0u);
}
