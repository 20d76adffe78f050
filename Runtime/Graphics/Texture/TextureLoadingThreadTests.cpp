// A streamed 2D texture read from a serialized file by the loading thread: its upload is queued there,
// and the main thread integrates it only once the upload manager has read and uploaded its texels.
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/AsyncUploadManager.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/Texture/AsyncUploadManagerImpl.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/SceneManager/LoadOperation.h"
#include "Runtime/SceneManager/LoadingHooks.h"
#include "Runtime/Threads/Thread.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/PersistenceFixture.h"
#include "Tests/Support/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The process's upload manager installed (other tests install their own).
class TextureLoadingThreadTest : public TestSupport::PersistenceTest {
protected:
    void SetUp() override {
        PersistenceTest::SetUp();
        m_Previous = GetAsyncUploadManager();
        SetAsyncUploadManager(GetAsyncUploadManagerImpl());
    }
    void TearDown() override {
        SetAsyncUploadManager(m_Previous);
        PersistenceTest::TearDown();
    }
    AsyncUploadManager* m_Previous = nullptr;
    TestSupport::RecordingGfxDevice device;
    TestSupport::LogCapture log;
};

TEST_F(TextureLoadingThreadTest, AStreamedTextureIsIntegratedOnceItsTexelsAreUploaded) {
    ASSERT_NE(GetLoadingHooks().pendingUpload, nullptr);
    ASSERT_NE(GetAsyncUploadManager(), nullptr);
    Texture::SetMasterTextureLimit(0, false);

    std::string texels(8 + 64, '\0');
    for (int i = 0; i < 64; ++i) {
        texels[size_t(8 + i)] = char(i * 5 + 3);
    }
    folder.WriteFile("streamed.resS", texels);
    {
        auto* texture = static_cast<Texture2D*>(ProduceObject(kTexture2DClassID, 0, kMemTexture, kCreateObjectDefault));
        ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0));
        texture->SetName("streamed");
        StreamingInfo stream;
        stream.path = "streamed.resS";
        stream.offset = 8;
        stream.size = 64;
        texture->SetStreamData(stream);
        WriteFile("textures.assets", {{texture, 1}});
        DestroySingleObject(texture);
    }
    const int32_t id = manager->InstanceIDForFileObject(PathOf("textures.assets").c_str(), 1);
    ASSERT_NE(id, 0);

    auto* operation = new LoadResourceOperation();
    operation->GetInstanceIDs().push_back(id);
    GetPreloadManager().Enqueue(operation);
    // Without the device's upload slices the read texture waits in the integration queue: integration
    // does not block on its upload.
    for (int i = 0; i < 4000 && operation->GetIntegrationQueue().Empty(); ++i) {
        GetPreloadManager().IntegrateOnMainThread();
        Thread::Sleep(0.0005);
    }
    ASSERT_FALSE(operation->GetIntegrationQueue().Empty());
    for (int i = 0; i < 20; ++i) {
        GetPreloadManager().IntegrateOnMainThread();
    }
    EXPECT_FALSE(operation->IsDone());
    EXPECT_TRUE(device.uploads.empty());
    // The frame's work: the device's upload slice, then integration within budget.
    for (int i = 0; i < 20000 && !operation->IsDone(); ++i) {
        GetGfxDevice().AsyncUploadTimeSlice(2, 4);
        GetPreloadManager().IntegrateOnMainThread();
        if (!operation->IsDone()) {
            Thread::Sleep(0.0005);
        }
    }
    ASSERT_TRUE(operation->IsDone());
    operation->Release();

    auto* loaded = dynamic_cast<Texture2D*>(FindObjectByInstanceID(id));
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->IsUploaded());
    ASSERT_EQ(device.uploads.size(), 1u);
    EXPECT_EQ(device.uploads[0].textureID, loaded->GetTextureID());
    EXPECT_EQ(device.uploads[0].bytes, std::vector<uint8_t>(texels.begin() + 8, texels.end()));
    EXPECT_FALSE(log.Has("failed"));
    DestroyPreloadManager();
    DestroySingleObject(loaded);
}

} // namespace
