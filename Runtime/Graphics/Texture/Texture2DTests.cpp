#include "Runtime/Graphics/Image/ImageView.h"
#include "Runtime/Graphics/Texture/SharedTextureData.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Objects/ObjectCopy.h"
#include "Runtime/Objects/ObjectTransfer.h"
#include "Runtime/Serialize/ByteReversed.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Tests/Support/SerializedObject.h"
#include "Tests/Support/TextureFixture.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>

using TestSupport::TextureFixture;

namespace {

class Texture2DCreation : public TextureFixture {};
class Texture2DStoredForm : public TextureFixture {};

// The stored form of a "Texture2D" written field by field, so that tests can store what the class would
// never write: damaged descriptions, the older version, the other byte order.
struct StoredTexture {
    EngineString name{"stored"};
    int32_t width = 0, height = 0, imageSize = 0, format = 0, mipCount = 1;
    bool isReadable = true, readAllowed = true;
    int32_t imageCount = 0, dimension = 2;
    int32_t filterMode = 1, aniso = 1;
    float mipBias = 0.0f;
    int32_t wrapMode = 0, lightmapFormat = 0, colorSpace = 0;
    dynamic_array<uint8_t> bytes{kMemTempAlloc};
    int32_t byteCount = -1; // -1: the size of bytes
    StreamingInfo stream;
    bool version1 = false; // "m_MipMap" in place of "m_MipCount"
    bool mipMap = false;
    bool bigEndian = false; // every multi-byte value written reversed

    static const char* GetTypeString() { return "Texture2D"; }
    template <typename T>
    T Word(T value) const {
        return bigEndian ? ByteReversed(value) : value;
    }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) {
        transfer.SetVersion(version1 ? 1 : 2);
        int32_t nameLength = Word(int32_t(name.size()));
        if constexpr (std::is_same_v<TransferFunction, BinaryStreamWriter>) {
            // The name's length is a word too.
            transfer.Transfer(nameLength, "length");
            transfer.GetCachedWriter().WriteBytes(name.data(), name.size());
            transfer.Align();
        } else {
            transfer.Transfer(name, "m_Name");
        }
        int32_t words[] = {Word(width), Word(height), Word(imageSize), Word(format), Word(mipCount)};
        transfer.Transfer(words[0], "m_Width");
        transfer.Transfer(words[1], "m_Height");
        transfer.Transfer(words[2], "m_CompleteImageSize");
        transfer.Transfer(words[3], "m_TextureFormat");
        if (version1) {
            transfer.Transfer(mipMap, "m_MipMap");
        } else {
            transfer.Transfer(words[4], "m_MipCount");
        }
        transfer.Transfer(isReadable, "m_IsReadable");
        transfer.Transfer(readAllowed, "m_ReadAllowed");
        transfer.Align();
        int32_t more[] = {Word(imageCount), Word(dimension), Word(filterMode), Word(aniso)};
        float bias = bigEndian ? std::bit_cast<float>(ByteReversed(std::bit_cast<uint32_t>(mipBias))) : mipBias;
        int32_t last[] = {Word(wrapMode), Word(lightmapFormat), Word(colorSpace)};
        transfer.Transfer(more[0], "m_ImageCount");
        transfer.Transfer(more[1], "m_TextureDimension");
        transfer.Transfer(more[2], "m_FilterMode");
        transfer.Transfer(more[3], "m_Aniso");
        transfer.Transfer(bias, "m_MipBias");
        transfer.Transfer(last[0], "m_WrapMode");
        transfer.Transfer(last[1], "m_LightmapFormat");
        transfer.Transfer(last[2], "m_ColorSpace");
        if constexpr (TransferFunction::kIsReading) {
            width = words[0];
            height = words[1];
            imageSize = words[2];
            format = words[3];
            mipCount = words[4];
            imageCount = more[0];
            dimension = more[1];
        }
        int32_t count = byteCount >= 0 ? byteCount : int32_t(bytes.size());
        int32_t stored = Word(count);
        transfer.TransferTypeless(&stored, "image data");
        if constexpr (TransferFunction::kIsReading) {
            byteCount = stored;
        }
        transfer.TransferTypelessBytes(std::min(count, int32_t(bytes.size())), bytes.data());
        uint32_t offset = Word(stream.offset), size = Word(stream.size);
        int32_t pathLength = Word(int32_t(stream.path.size()));
        transfer.Transfer(offset, "offset");
        transfer.Transfer(size, "size");
        transfer.Transfer(pathLength, "length");
        if constexpr (std::is_same_v<TransferFunction, BinaryStreamWriter>) {
            transfer.GetCachedWriter().WriteBytes(stream.path.data(), stream.path.size());
            transfer.Align();
        }
    }
};

StoredTexture ValidStored(int32_t width, int32_t height, int32_t format, int32_t mipCount) {
    StoredTexture stored;
    stored.width = width;
    stored.height = height;
    stored.format = format;
    stored.mipCount = mipCount;
    stored.imageCount = 1;
    stored.imageSize = ComputeMipChainSize(width, height, format, mipCount);
    stored.bytes.resize_uninitialized(size_t(stored.imageSize));
    for (size_t i = 0; i < stored.bytes.size(); ++i) {
        stored.bytes[i] = uint8_t(i * 7 + 1);
    }
    return stored;
}

bool ReadStream(Texture2D& texture, dynamic_array<uint8_t>& bytes, bool swapped = false) {
    MemoryCacheReader cacher(bytes);
    auto read = [&](auto& reader) {
        reader.GetCachedReader().Begin(&cacher, 0, bytes.size());
        texture.VirtualRedirectTransfer(reader);
        bool error = reader.GetCachedReader().HasError();
        reader.GetCachedReader().Finish();
        return !error;
    };
    if (swapped) {
        SwappedBinaryStreamReader reader(TransferFlags::SwapByteOrder, kMemTexture);
        return read(reader);
    }
    BinaryStreamReader reader(0, kMemTexture);
    return read(reader);
}

} // namespace

TEST_F(Texture2DCreation, InitTextureRefusesSizesAndFormatsOutsideTheTable) {
    struct Case {
        int32_t width, height, format;
        const char* message; // null: accepted
    };
    const Case cases[] = {
        {16384, 1, kTexFormatAlpha8, nullptr},
        {16385, 4, kTexFormatRGBA32, "Texture has out of range width / height"},
        {4, -1, kTexFormatRGBA32, "Texture has out of range width / height"},
        {4, 4, 24, "TextureFormat is invalid!"},
        {4, 4, 0, "TextureFormat is invalid!"},
    };
    for (const Case& c : cases) {
        Texture2D* texture = Make<Texture2D>();
        log.Clear();
        EXPECT_EQ(texture->InitTexture(c.width, c.height, c.format, 0), c.message == nullptr) << c.width;
        if (c.message != nullptr) {
            EXPECT_TRUE(log.Has(c.message)) << c.width;
            EXPECT_EQ(texture->GetImageData(), nullptr);
        } else {
            EXPECT_EQ(texture->GetDataWidth(), c.width);
        }
    }
    // 16384 square RGBAFloat with its chain passes 2 GiB: refused without a message.
    Texture2D* huge = Make<Texture2D>();
    log.Clear();
    EXPECT_FALSE(huge->InitTexture(16384, 16384, kTexFormatRGBAFloat));
    EXPECT_TRUE(log.Messages().empty());
}

TEST_F(Texture2DCreation, DeviceSizeFollowsTheNonPowerOfTwoSupport) {
    struct Case {
        int32_t npot, width, height, format;
        uint32_t flags;
        int32_t glWidth, glHeight, wrap;
    };
    const Case cases[] = {
        {1, 100, 60, kTexFormatRGBA32, 0, 100, 60, 1},
        {1, 100, 60, kTexFormatRGBA32, kTextureInitMipMaps, 128, 64, 0},
        {2, 2, 2, kTexFormatDXT1, 0, 4, 4, 0},
        {0, 100, 60, kTexFormatRGBA32, 0, 128, 64, 0},
        {2, 100, 60, kTexFormatRGBA32, kTextureInitMipMaps, 100, 60, 0},
    };
    for (const Case& c : cases) {
        GetGraphicsCaps().npot = c.npot;
        Texture2D* texture = Make<Texture2D>();
        ASSERT_TRUE(texture->InitTexture(c.width, c.height, c.format, c.flags));
        EXPECT_EQ(texture->GetGLWidth(), c.glWidth) << c.npot << " " << c.width;
        EXPECT_EQ(texture->GetGLHeight(), c.glHeight) << c.npot << " " << c.width;
        EXPECT_EQ(texture->GetSettings().m_WrapMode, c.wrap) << c.npot << " " << c.width;
        EXPECT_FLOAT_EQ(texture->GetTexelSizeX(), 1.0f / float(c.glWidth));
    }
    GetGraphicsCaps().npot = 1;
    GetGraphicsCaps().onlyPowerOfTwoCompressedTextures = true;
    EXPECT_EQ(Texture2D::ComputeGLSize(6, false, kTexFormatDXT5), 8);
    EXPECT_EQ(Texture2D::ComputeGLSize(6, false, kTexFormatRGBA32), 6);
}

TEST_F(Texture2DCreation, MipCountsBeyondTheChainFallBackToOne) {
    Texture2D* texture = Make<Texture2D>();
    ASSERT_TRUE(texture->InitTexture(256, 256, kTexFormatRGBA32, kTextureInitMipMaps, 1, 20));
    EXPECT_EQ(texture->GetMipCount(), 1);
    ASSERT_TRUE(texture->InitTexture(256, 256, kTexFormatRGBA32, kTextureInitMipMaps, 1, 9));
    EXPECT_EQ(texture->GetMipCount(), 9);
    ASSERT_TRUE(texture->InitTexture(256, 128, kTexFormatRGBA32, kTextureInitMipMaps));
    EXPECT_EQ(texture->GetMipCount(), 9);
    EXPECT_EQ(texture->GetImageData()->GetImageSize(), ComputeFullMipChainSize(256, 128, kTexFormatRGBA32));
}

TEST_F(Texture2DCreation, NewPixelsHoldTheFillPatternUnlessAskedNotTo) {
    Texture2D* texture = Make<Texture2D>();
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0));
    const SharedTextureData* data = texture->GetImageData();
    ASSERT_EQ(data->GetDataSize(), 4u * 4u * 4u + 4u);
    for (size_t i = 0; i < data->GetDataSize(); ++i) {
        ASSERT_EQ(data->GetImageData()[i], 0xCD) << i;
    }
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, kTextureInitNoFill));
    EXPECT_EQ(texture->GetImageData()->GetDataSize(), 4u * 4u * 4u + 4u);
    // A native texture leaves no image data.
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0, 1, -1, 1234));
    EXPECT_EQ(texture->GetImageData(), nullptr);
    EXPECT_NE(texture->GetInitFlags() & kTextureInitNoImageData, 0u);
}

TEST_F(Texture2DStoredForm, RoundTripsThroughEveryReaderWithItsTypeTree) {
    Texture2D* source = Make<Texture2D>();
    source->SetName("brick");
    ASSERT_TRUE(source->InitTexture(16, 8, kTexFormatRGBA32, kTextureInitMipMaps));
    ASSERT_EQ(source->GetMipCount(), 5);
    SharedTextureData* data = source->GetImageData();
    for (size_t i = 0; i < size_t(data->GetImageSize()); ++i) {
        data->GetImageData()[i] = uint8_t(i * 13);
    }
    source->GetSettingsForEditing().m_FilterMode = 2;
    source->GetSettingsForEditing().m_MipBias = -0.5f;
    source->SetStoredColorSpaceNoDirty(1);
    TestSupport::StoredData stored = TestSupport::StoreObject(*source);

    struct Meta {
        const char* name;
        uint32_t flags;
    };
    const Meta metas[] = {
        {"m_Width", 16},           {"m_Height", 16},         {"m_CompleteImageSize", 16}, {"m_TextureFormat", 1},
        {"m_MipCount", 16},        {"m_IsReadable", 0},      {"m_ReadAllowed", 16},       {"m_ImageCount", 16},
        {"m_TextureDimension", 1}, {"m_TextureSettings", 0}, {"m_LightmapFormat", 0},     {"m_ColorSpace", 0},
        {"image data", 1},         {"m_StreamData", 0},
    };
    TypeTreeIterator child = stored.tree.Root().FirstChild();
    ASSERT_EQ(std::string(child.FieldName()), "m_Name");
    EXPECT_EQ(stored.tree.Root().Node().version, 2);
    for (const Meta& meta : metas) {
        child = child.NextSibling();
        ASSERT_TRUE(child) << meta.name;
        EXPECT_EQ(std::string(child.FieldName()), meta.name);
        EXPECT_EQ(child.Node().metaFlags & 0x11u, meta.flags) << meta.name;
    }
    EXPECT_EQ(std::string(child.TypeName()), "StreamingInfo");
    EXPECT_FALSE(child.NextSibling());

    auto expectSame = [&](Texture2D& back, const char* reader) {
        ASSERT_NE(back.GetImageData(), nullptr) << reader;
        EXPECT_EQ(std::string(back.GetName()), "brick") << reader;
        EXPECT_EQ(back.GetDataWidth(), 16) << reader;
        EXPECT_EQ(back.GetDataHeight(), 8) << reader;
        EXPECT_EQ(back.GetMipCount(), 5) << reader;
        EXPECT_EQ(back.GetSettings().m_FilterMode, 2) << reader;
        EXPECT_EQ(back.GetSettings().m_MipBias, -0.5f) << reader;
        EXPECT_EQ(back.GetStoredColorSpace(), 1) << reader;
        const SharedTextureData* backData = back.GetImageData();
        ASSERT_EQ(backData->GetImageSize(), data->GetImageSize()) << reader;
        EXPECT_EQ(std::memcmp(backData->GetImageData(), data->GetImageData(), size_t(data->GetImageSize())), 0)
            << reader;
    };
    Texture2D* binary = Make<Texture2D>();
    ASSERT_TRUE(TestSupport::CopyThroughStream(*source, *binary));
    expectSame(*binary, "binary");
    Texture2D* tolerant = Make<Texture2D>();
    ASSERT_TRUE(TestSupport::ReadObjectTolerant(*tolerant, stored));
    expectSame(*tolerant, "tolerant");

    // The same texture in the other byte order: RGBA32 bytes are not words, so they stay as they are.
    StoredTexture big = ValidStored(16, 8, kTexFormatRGBA32, 5);
    big.name = "brick";
    std::memcpy(big.bytes.data(), data->GetImageData(), big.bytes.size());
    big.filterMode = 2;
    big.mipBias = -0.5f;
    big.colorSpace = 1;
    big.bigEndian = true;
    dynamic_array<uint8_t> bytes = TestSupport::WrittenBytes(big);
    Texture2D* swapped = Make<Texture2D>();
    ASSERT_TRUE(ReadStream(*swapped, bytes, true));
    expectSame(*swapped, "swapped");
}

TEST_F(Texture2DStoredForm, BigEndianPixelWordsAreTurnedAround) {
    struct Case {
        int32_t format;
        size_t unit;
    };
    for (Case c : {Case{kTexFormatRGB565, 2}, Case{kTexFormatARGBFloat, 4}, Case{kTexFormatARGB4444, 2},
                   Case{kTexFormatRGB24, 1}}) {
        StoredTexture stored = ValidStored(4, 4, c.format, 1);
        dynamic_array<uint8_t> little = stored.bytes;
        for (size_t i = 0; i < stored.bytes.size(); i += c.unit) {
            std::reverse(stored.bytes.begin() + i, stored.bytes.begin() + i + c.unit);
        }
        stored.bigEndian = true;
        dynamic_array<uint8_t> bytes = TestSupport::WrittenBytes(stored);
        Texture2D* texture = Make<Texture2D>();
        ASSERT_TRUE(ReadStream(*texture, bytes, true));
        ASSERT_NE(texture->GetImageData(), nullptr) << c.format;
        EXPECT_EQ(std::memcmp(texture->GetImageData()->GetImageData(), little.data(), little.size()), 0) << c.format;
    }
}

TEST_F(Texture2DStoredForm, VersionOneReadsTheMipMapFlag) {
    StoredTexture stored = ValidStored(256, 128, kTexFormatAlpha8, 9);
    stored.version1 = true;
    stored.mipMap = true;
    TestSupport::StoredData data = TestSupport::StoreStructure(stored, "Texture2D");
    Texture2D* texture = Make<Texture2D>();
    ASSERT_TRUE(TestSupport::ReadObjectTolerant(*texture, data));
    EXPECT_EQ(texture->GetMipCount(), 9);
    ASSERT_NE(texture->GetImageData(), nullptr);
    EXPECT_EQ(texture->GetImageData()->GetImageSize(), ComputeMipChainSize(256, 128, kTexFormatAlpha8, 9));
}

TEST_F(Texture2DStoredForm, ATextureWithoutImageDataWritesZeros) {
    Texture2D* texture = Make<Texture2D>();
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToMemory(*texture, bytes, 0);
    StoredTexture back;
    back.name = "";
    back.imageCount = -1;
    ASSERT_TRUE(ReadFromMemory(back, bytes, 0));
    EXPECT_EQ(back.width, 0);
    EXPECT_EQ(back.height, 0);
    EXPECT_EQ(back.imageSize, 0);
    EXPECT_EQ(back.format, 0);
    EXPECT_EQ(back.mipCount, 1);
    EXPECT_EQ(back.imageCount, 0);
    EXPECT_EQ(back.byteCount, 0);

    // Read again, it stays a texture without image data.
    Texture2D* reread = Make<Texture2D>();
    ASSERT_TRUE(ReadStream(*reread, bytes));
    EXPECT_EQ(reread->GetImageData(), nullptr);
    EXPECT_TRUE(log.Messages().empty());
}

TEST_F(Texture2DStoredForm, DamagedDescriptionsGiveAnEmptyTexture) {
    struct Case {
        const char* what;
        void (*damage)(StoredTexture&);
        const char* message;
    };
    const Case cases[] = {
        {"width 20000", [](StoredTexture& s) { s.width = 20000; }, "Texture has out of range width / height"},
        {"negative height", [](StoredTexture& s) { s.height = -4; }, "Texture has out of range width / height"},
        {"format 24", [](StoredTexture& s) { s.format = 24; }, "TextureFormat is invalid!"},
        {"byte count one short", [](StoredTexture& s) { s.bytes.resize_uninitialized(s.bytes.size() - 1); },
         "Texture data size does not match its size, format and mip count"},
        {"image size of another chain", [](StoredTexture& s) { s.imageSize += 4; },
         "Texture data size does not match its size, format and mip count"},
        {"mip count beyond the chain", [](StoredTexture& s) { s.mipCount = 12; },
         "Texture data size does not match its size, format and mip count"},
        {"stream size of another image",
         [](StoredTexture& s) {
             s.bytes.clear();
             s.stream.path = "archive:/a.resS";
             s.stream.size = uint32_t(s.imageSize) - 1;
         },
         "Texture data size does not match its size, format and mip count"},
        {"no bytes and no stream", [](StoredTexture& s) { s.bytes.clear(); },
         "Texture data size does not match its size, format and mip count"},
        {"no size and a huge mip count",
         [](StoredTexture& s) {
             s.width = 0;
             s.imageSize = 0;
             s.bytes.clear();
             s.mipCount = 1 << 30;
         },
         "Texture data size does not match its size, format and mip count"},
    };
    for (const Case& c : cases) {
        StoredTexture stored = ValidStored(16, 16, kTexFormatRGBA32, 5);
        c.damage(stored);
        dynamic_array<uint8_t> bytes = TestSupport::WrittenBytes(stored);
        Texture2D* texture = Make<Texture2D>();
        ASSERT_TRUE(texture->InitTexture(8, 8, kTexFormatRGBA32));
        texture->UploadTexture(false);
        log.Clear();
        device.deletedTextures.clear();
        ReadStream(*texture, bytes);
        EXPECT_TRUE(log.Has(c.message)) << c.what;
        EXPECT_EQ(texture->GetImageData(), nullptr) << c.what;
        EXPECT_EQ(texture->GetDataWidth(), 0) << c.what;
        EXPECT_FALSE(texture->IsUploaded()) << c.what;
        EXPECT_EQ(device.deletedTextures.size(), 1u) << c.what;
    }

    // A stream cut anywhere is refused as a whole.
    StoredTexture stored = ValidStored(16, 16, kTexFormatRGBA32, 5);
    const dynamic_array<uint8_t> whole = TestSupport::WrittenBytes(stored);
    for (size_t cut = 0; cut < whole.size(); cut += 37) {
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        bytes.assign(whole.begin(), whole.begin() + cut);
        Texture2D* texture = Make<Texture2D>();
        log.Clear();
        ReadStream(*texture, bytes);
        EXPECT_EQ(texture->GetImageData(), nullptr) << cut;
        EXPECT_TRUE(log.Has("Texture data size does not match its size, format and mip count")) << cut;
        Destroy(texture);
    }
}

TEST_F(Texture2DStoredForm, StreamedNonReadableDataKeepsADescriptionWithoutPixels) {
    StoredTexture stored = ValidStored(16, 16, kTexFormatRGBA32, 5);
    stored.bytes.clear();
    stored.isReadable = false;
    stored.stream.path = "archive:/CAB-1/CAB-1.resS";
    stored.stream.offset = 64;
    stored.stream.size = uint32_t(stored.imageSize);
    dynamic_array<uint8_t> bytes = TestSupport::WrittenBytes(stored);
    Texture2D* texture = Make<Texture2D>();
    ASSERT_TRUE(ReadStream(*texture, bytes));
    ASSERT_NE(texture->GetImageData(), nullptr);
    EXPECT_FALSE(texture->GetImageData()->HasPixels());
    EXPECT_EQ(texture->GetImageData()->GetImageSize(), stored.imageSize);
    EXPECT_EQ(texture->GetStreamData().offset, 64u);
    ImageView view;
    EXPECT_FALSE(texture->GetImageView(view));
    EXPECT_TRUE(log.Messages().empty());

    // Written again, the description stores no bytes it does not have.
    dynamic_array<uint8_t> again(kMemTempAlloc);
    WriteObjectToMemory(*texture, again, 0);
    Texture2D* reread = Make<Texture2D>();
    ASSERT_TRUE(ReadStream(*reread, again));
    ASSERT_NE(reread->GetImageData(), nullptr);
    EXPECT_FALSE(reread->GetImageData()->HasPixels());
}
