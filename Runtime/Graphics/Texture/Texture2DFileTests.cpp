#include "Runtime/Graphics/Texture/SharedTextureData.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Objects/PPtr.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/PersistenceFixture.h"
#include "Tests/Support/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class Texture2DFile : public TestSupport::PersistenceTest {
protected:
    TestSupport::RecordingGfxDevice device;
    TestSupport::LogCapture log;
};

} // namespace

// A texture that keeps no CPU copy reads its pixels from its file again when the device needs them back.
TEST_F(Texture2DFile, ANonReadableTextureIsReloadedFromItsFile) {
    auto* source = static_cast<Texture2D*>(ProduceObject(kTexture2DClassID, 0, kMemTexture, kCreateObjectDefault));
    source->SetName("wall");
    ASSERT_TRUE(source->InitTexture(8, 8, kTexFormatRGBA32, 0));
    std::memset(source->GetImageData()->GetImageData(), 0x5A, 8 * 8 * 4);
    source->SetIsReadable(false);
    source->GetSettingsForEditing().m_FilterMode = 0;
    WriteFile("textures", {{source, 1}});
    DestroySingleObject(source);
    device.uploads.clear();

    Texture2D* texture = PPtr<Texture2D>(manager->InstanceIDForLocalID("textures", 1)).Dereference();
    ASSERT_NE(texture, nullptr);
    ASSERT_EQ(device.uploads.size(), 1u);
    EXPECT_EQ(device.uploads[0].bytes, std::vector<uint8_t>(8 * 8 * 4, 0x5A));
    EXPECT_EQ(texture->GetImageData(), nullptr);
    EXPECT_TRUE(log.Messages().empty());

    // Settings changed since the load survive the reload.
    texture->GetSettingsForEditing().m_FilterMode = 2;
    texture->UnloadFromDevice(false);
    texture->UploadToDevice();
    ASSERT_EQ(device.uploads.size(), 2u);
    EXPECT_EQ(device.uploads[1].bytes, device.uploads[0].bytes);
    EXPECT_EQ(device.uploads[1].uploadFlags & kUploadFlagFirstOrFull, kUploadFlagFirstOrFull);
    EXPECT_EQ(texture->GetSettings().m_FilterMode, 2);
    EXPECT_EQ(device.textureParams.back().filterMode, 2);
    EXPECT_EQ(texture->GetImageData(), nullptr);
    DestroySingleObject(texture);
}
