#include "Runtime/Graphics/AsyncUploadManager.h"
#include "Runtime/Graphics/Image/ImagePixels.h"
#include "Runtime/Graphics/Image/ImageView.h"
#include "Runtime/Graphics/Texture/SharedTextureData.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Tests/Support/TextureFixture.h"

#include <gtest/gtest.h>

#include <cstring>

using TestSupport::TextureFixture;

namespace {

class Texture2DUpload : public TextureFixture {};

// Keeps the requests it is given; a request is done once marked.
class RecordingUploadManager : public AsyncUploadManager {
public:
    AsyncUploadRequest* AcquireRequest() override {
        requests.push_back(std::make_unique<AsyncUploadRequest>());
        return requests.back().get();
    }
    AsyncUploadFence QueueRequest(AsyncUploadRequest* request) override {
        ++queued;
        return {request, 7};
    }
    bool IsRequestDone(const AsyncUploadFence&) const override { return true; }

    std::vector<std::unique_ptr<AsyncUploadRequest>> requests;
    int32_t queued = 0;
};

} // namespace

TEST_F(Texture2DUpload, MasterTextureLimitDropsTopLevelsButNeverBelowEightPixels) {
    struct Case {
        int32_t limit, width, mipCount;
    };
    for (Case c : {Case{0, 256, 9}, Case{2, 64, 7}, Case{8, 8, 4}}) {
        Texture::SetMasterTextureLimit(c.limit, false);
        Texture2D* texture = Make<Texture2D>();
        ASSERT_TRUE(texture->InitTexture(256, 256, kTexFormatRGBA32));
        device.uploads.clear();
        texture->UploadTexture(false);
        ASSERT_EQ(device.uploads.size(), 1u) << c.limit;
        const auto& upload = device.uploads[0];
        EXPECT_EQ(upload.width, c.width) << c.limit;
        EXPECT_EQ(upload.height, c.width) << c.limit;
        EXPECT_EQ(upload.mipCount, c.mipCount) << c.limit;
        EXPECT_EQ(upload.bytes.size(), size_t(ComputeMipChainSize(c.width, c.width, kTexFormatRGBA32, c.mipCount)));
    }
}

TEST_F(Texture2DUpload, ATextureLargerThanTheDeviceAllowsBecomesTheFallbackTexel) {
    GetGraphicsCaps().maxTextureSize = 32;
    Texture2D* texture = Make<Texture2D>();
    ASSERT_TRUE(texture->InitTexture(64, 64, kTexFormatRGBA32, 0));
    texture->UploadTexture(false);
    ASSERT_EQ(device.uploads.size(), 1u);
    EXPECT_EQ(device.uploads[0].format, kTexFormatARGB32);
    EXPECT_EQ(device.uploads[0].width, 1);
    EXPECT_EQ(device.uploads[0].mipCount, 1);
    EXPECT_EQ(device.uploads[0].bytes, (std::vector<uint8_t>{0xFF, 0x80, 0x80, 0xFF}));

    // With a mip chain the first level that fits is uploaded instead.
    ASSERT_TRUE(texture->InitTexture(64, 64, kTexFormatRGBA32));
    device.uploads.clear();
    texture->UploadTexture(false);
    ASSERT_EQ(device.uploads.size(), 1u);
    EXPECT_EQ(device.uploads[0].width, 32);
    EXPECT_EQ(device.uploads[0].mipCount, 6);
}

TEST_F(Texture2DUpload, CompressedNonPowerOfTwoDataGetsAScaledAndAnUnscaledCopy) {
    GetGraphicsCaps().npot = 1;
    Texture2D* texture = Make<Texture2D>();
    ASSERT_TRUE(texture->InitTexture(100, 100, kTexFormatDXT5));
    SharedTextureData* data = texture->GetImageData();
    for (size_t i = 0; i < size_t(data->GetImageSize()); ++i) {
        data->GetImageData()[i] = uint8_t(1 + i % 251);
    }
    texture->UploadTexture(false);
    ASSERT_EQ(device.uploads.size(), 2u);
    const auto& scaled = device.uploads[0];
    EXPECT_EQ(scaled.textureID, texture->GetTextureID());
    EXPECT_EQ(scaled.format, kTexFormatRGBA32);
    EXPECT_EQ(scaled.width, 128);
    EXPECT_EQ(scaled.height, 128);
    EXPECT_EQ(scaled.mipCount, 8);

    const auto& unscaled = device.uploads[1];
    EXPECT_EQ(unscaled.textureID, texture->GetUnscaledTextureID());
    EXPECT_NE(unscaled.textureID, texture->GetTextureID());
    EXPECT_TRUE(texture->IsUnscaledUploaded());
    EXPECT_EQ(unscaled.format, kTexFormatDXT5);
    EXPECT_EQ(unscaled.width, 128);
    // Level 0: 25 block rows of 25 source blocks, zero blocks to the right and below.
    const uint8_t* source = data->GetImageData();
    const size_t sourcePitch = 25 * 16, destPitch = 32 * 16;
    for (size_t row = 0; row < 32; ++row) {
        const uint8_t* line = unscaled.bytes.data() + row * destPitch;
        if (row < 25) {
            ASSERT_EQ(std::memcmp(line, source + row * sourcePitch, sourcePitch), 0) << row;
        }
        for (size_t i = row < 25 ? sourcePitch : 0; i < destPitch; ++i) {
            ASSERT_EQ(line[i], 0) << row << " " << i;
        }
    }
    EXPECT_EQ(Texture::FindTextureByID(unscaled.textureID), texture);
    // Both IDs get the settings.
    ASSERT_EQ(device.textureParams.size(), 2u);
    EXPECT_EQ(device.textureParams[1].textureID, int32_t(unscaled.textureID));
}

TEST_F(Texture2DUpload, UploadFlagsTellTheFirstUploadAndTheReadableCopy) {
    Texture2D* texture = Make<Texture2D>();
    texture->SetName("flags");
    ASSERT_TRUE(texture->InitTexture(8, 8, kTexFormatRGBA32, kTextureInitMipMaps | kTextureInitUploadFlag4));
    texture->UploadTexture(false);
    texture->UploadTexture(false);
    texture->UploadTexture(true);
    ASSERT_EQ(device.uploads.size(), 3u);
    EXPECT_EQ(device.uploads[0].uploadFlags, 1u | 2u | 4u | 16u);
    EXPECT_EQ(device.uploads[1].uploadFlags, 1u | 4u | 16u);
    EXPECT_EQ(device.uploads[2].uploadFlags, 1u | 2u | 4u | 16u);
    ASSERT_FALSE(device.textureNames.empty());
    EXPECT_EQ(device.textureNames.back(), std::make_pair(texture->GetTextureID(), std::string("flags")));

    Texture2D* plain = Make<Texture2D>();
    ASSERT_TRUE(plain->InitTexture(8, 8, kTexFormatRGBA32, 0));
    plain->SetIsReadable(false);
    device.uploads.clear();
    plain->UploadTexture(false);
    ASSERT_EQ(device.uploads.size(), 1u);
    EXPECT_EQ(device.uploads[0].uploadFlags, 1u | 2u);
}

TEST_F(Texture2DUpload, ANonReadableTextureDropsItsPixelsAfterUpload) {
    Texture2D* readable = Make<Texture2D>();
    ASSERT_TRUE(readable->InitTexture(8, 8, kTexFormatRGBA32));
    readable->UploadTexture(false);
    EXPECT_NE(readable->GetImageData(), nullptr);

    Texture2D* texture = Make<Texture2D>();
    ASSERT_TRUE(texture->InitTexture(8, 8, kTexFormatRGBA32));
    texture->Apply(false, true);
    EXPECT_EQ(texture->GetImageData(), nullptr);
    EXPECT_TRUE(texture->IsUnreloadable());
    log.Clear();
    device.uploads.clear();
    texture->UploadTexture(false);
    EXPECT_TRUE(log.Has("No texture data available to upload"));
    EXPECT_TRUE(device.uploads.empty());
    // An unreloadable texture keeps its device copy through a reload.
    device.deletedTextures.clear();
    texture->UnloadFromDevice(false);
    EXPECT_TRUE(device.deletedTextures.empty());
    EXPECT_TRUE(texture->IsUploaded());
}

TEST_F(Texture2DUpload, ScaledCopiesOfUncompressedDataAreBilinearAndUnscaledOnesPadded) {
    GetGraphicsCaps().npot = 0;
    Texture2D* texture = Make<Texture2D>();
    ASSERT_TRUE(texture->InitTexture(3, 1, kTexFormatRGBA32, 0));
    const ColorRGBAf colors[3] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    for (int32_t x = 0; x < 3; ++x) {
        texture->SetPixel(0, x, 0, colors[x]);
    }
    texture->UploadTexture(false);
    ASSERT_EQ(device.uploads.size(), 2u);
    EXPECT_EQ(device.uploads[0].width, 4);
    const std::vector<uint8_t>& unscaled = device.uploads[1].bytes;
    ASSERT_GE(unscaled.size(), 16u);
    // The last column repeats into the padding.
    EXPECT_EQ(std::vector<uint8_t>(unscaled.begin() + 8, unscaled.begin() + 12),
              std::vector<uint8_t>(unscaled.begin() + 12, unscaled.begin() + 16));
    EXPECT_EQ(unscaled[8], 0);
    EXPECT_EQ(unscaled[10], 255);
}

TEST_F(Texture2DUpload, ImageDataWithoutPixelsGivesNoView) {
    SharedTextureData* data =
        NewShared<SharedTextureData>(kMemTexture, 8, 8, kTexFormatRGBA32, 256, 1, 1, false, false);
    EXPECT_EQ(data->GetDataSize(), 0u);
    ImageView view;
    EXPECT_FALSE(data->GetImageView(0, 0, view));
    ThreadSharedObject::Release(data);

    SharedTextureData* compressed =
        NewShared<SharedTextureData>(kMemTexture, 8, 8, kTexFormatDXT1, 32, 1, 1, true, true);
    EXPECT_EQ(compressed->GetDataSize(), 32u);
    EXPECT_FALSE(compressed->GetImageView(0, 0, view));
    ThreadSharedObject::Release(compressed);
}

TEST_F(Texture2DUpload, SharedImageDataIsCopiedBeforeAWrite) {
    Texture2D* texture = Make<Texture2D>();
    ASSERT_TRUE(texture->InitTexture(2, 2, kTexFormatRGBA32, 0));
    SharedTextureData* held = texture->GetImageData();
    held->AddRef();
    texture->SetPixel(0, 0, 0, ColorRGBAf(0, 0, 0, 0));
    EXPECT_NE(texture->GetImageData(), held);
    EXPECT_EQ(held->GetImageData()[0], 0xCD);
    EXPECT_EQ(texture->GetImageData()->GetImageData()[0], 0);
    ThreadSharedObject::Release(held);
}

TEST_F(Texture2DUpload, StreamedTexturesQueueARequestAndWaitForItAfterLoad) {
    RecordingUploadManager manager;
    SetAsyncUploadManager(&manager);
    GetGraphicsCaps().npot = 1;
    Texture2D* texture = Make<Texture2D>();
    texture->SetName("streamed");
    ASSERT_TRUE(texture->InitTexture(100, 60, kTexFormatDXT5, kTextureInitMipMaps | kTextureInitUploadFlag4));
    texture->GetSettingsForEditing().m_FilterMode = 2;
    texture->GetSettingsForEditing().m_Aniso = 4;
    texture->GetSettingsForEditing().m_WrapMode = 1;
    StreamingInfo stream;
    stream.path = "/data/level0.resS";
    stream.offset = 4096;
    stream.size = uint32_t(texture->GetImageData()->GetImageSize());
    texture->SetStreamData(stream);

    EXPECT_TRUE(texture->QueueAsyncUpload());
    ASSERT_EQ(manager.requests.size(), 1u);
    const AsyncUploadRequest& request = *manager.requests[0];
    EXPECT_EQ(request.textureID, texture->GetTextureID());
    EXPECT_EQ(request.secondTextureID, texture->GetUnscaledTextureID());
    EXPECT_EQ(std::string(request.path.c_str()), "/data/level0.resS");
    EXPECT_EQ(std::string(request.name.c_str()), "streamed");
    EXPECT_EQ(request.offset, 4096u);
    EXPECT_EQ(request.width, 100);
    EXPECT_EQ(request.height, 60);
    EXPECT_EQ(request.sourceFormat, kTexFormatDXT5);
    EXPECT_EQ(request.format, kTexFormatRGBA32);
    EXPECT_EQ(request.uploadFlags, 1u | 2u | 4u);
    EXPECT_EQ(request.imageSize, uint32_t(texture->GetImageData()->GetImageSize()));
    const uint32_t flags = request.flags;
    EXPECT_EQ(flags & 0xFF, uint32_t(texture->GetMipCount()));
    EXPECT_EQ((flags >> 8) & 0x3F, 4u);
    EXPECT_EQ((flags >> 14) & 0xF, 2u);
    EXPECT_EQ((flags >> 22) & 0x7, 2u);
    EXPECT_EQ((flags >> 25) & 0x3, 1u);
    EXPECT_NE(flags & kAsyncUploadNeedsConversion, 0u);
    EXPECT_NE(flags & kAsyncUploadSecondTexture, 0u);
    EXPECT_NE(flags & kAsyncUploadMoreThanOneMip, 0u);
    // The converted image is device-sized RGBA32, the unscaled one device-sized DXT5.
    EXPECT_EQ(request.images[0].format, kTexFormatRGBA32);
    EXPECT_EQ(request.images[0].width, 128);
    EXPECT_EQ(request.images[0].height, 64);
    EXPECT_EQ(request.images[0].size, uint32_t(ComputeFullMipChainSize(128, 64, kTexFormatRGBA32)));
    EXPECT_EQ(request.images[1].format, kTexFormatDXT5);
    EXPECT_EQ(request.images[1].size, uint32_t(ComputeFullMipChainSize(128, 64, kTexFormatDXT5)));
    EXPECT_TRUE(texture->IsUploaded());
    EXPECT_EQ(texture->GetStreamFence().request, &request);

    texture->AfterLoad(kDidLoadFromDisk);
    EXPECT_EQ(texture->GetImageData(), nullptr);
    EXPECT_EQ(Texture::FindTextureByID(texture->GetTextureID()), texture);
    EXPECT_EQ(Texture::FindTextureByID(texture->GetUnscaledTextureID()), texture);
    EXPECT_TRUE(device.uploads.empty());
    SetAsyncUploadManager(nullptr);

    // Without a stream path, or without a manager, nothing is queued.
    Texture2D* plain = Make<Texture2D>();
    ASSERT_TRUE(plain->InitTexture(8, 8, kTexFormatRGBA32));
    EXPECT_FALSE(plain->QueueAsyncUpload());
}

TEST_F(Texture2DUpload, ATextureUploadableAsItIsNeedsNoConversion) {
    RecordingUploadManager manager;
    SetAsyncUploadManager(&manager);
    Texture2D* texture = Make<Texture2D>();
    ASSERT_TRUE(texture->InitTexture(64, 32, kTexFormatRGBA32, 0));
    StreamingInfo stream;
    stream.path = "/data/a.resS";
    texture->SetStreamData(stream);
    EXPECT_TRUE(texture->QueueAsyncUpload());
    const AsyncUploadRequest& request = *manager.requests.at(0);
    EXPECT_EQ(request.flags & (kAsyncUploadNeedsConversion | kAsyncUploadSecondTexture | kAsyncUploadMoreThanOneMip),
              0u);
    EXPECT_EQ(request.format, kTexFormatRGBA32);
    EXPECT_EQ(request.images[0].size, 0u);
    EXPECT_FLOAT_EQ(request.texelSizeX, 1.0f / 64.0f);
    SetAsyncUploadManager(nullptr);
}
