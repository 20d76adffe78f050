#include "Runtime/Graphics/Texture/AsyncUploadManagerImpl.h"

#include "Runtime/Files/AsyncReadManager.h"
#include "Runtime/Graphics/Image/TextureDecompression.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/LocalFileSystem.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ObjectModel.h"
#include "Tests/Support/RecordingGfxDevice.h"
#include "Tests/Support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A local file system whose opens of one path wait until the test lets them go, so reads stay in flight.
class HeldOpenFiles : public LocalFileSystemPosix {
public:
    explicit HeldOpenFiles(std::string path) : m_Path(std::move(path)) {}
    bool CanHandle(const char* path) override { return m_Path == path; }
    bool Open(FileEntry& entry, int mode) override {
        release.WaitForSignal();
        release.Signal(); // every later open passes as well
        return LocalFileSystemPosix::Open(entry, mode);
    }
    Semaphore release;

private:
    std::string m_Path;
};

class AsyncUploadTest : public testing::Test {
protected:
    void SetUp() override {
        TestSupport::EnsureObjectModel();
        if (GetFileSystem() == nullptr) {
            CreateFileSystem();
            m_OwnFileSystem = true;
        }
        CreateAsyncReadManager();
        Texture::SetMasterTextureLimit(0, false);
    }
    void TearDown() override {
        m_Manager.reset();
        DestroyAsyncReadManager();
        if (m_OwnFileSystem) {
            DestroyFileSystem();
        }
    }

    // A 4x4 RGBA32 2D request reading `bytes` at offset 8 of the file.
    AsyncUploadRequest* Request(const std::string& path, uint32_t bytes = 64, uint32_t textureID = 7) {
        AsyncUploadRequest* request = manager().AcquireRequest();
        request->textureID = textureID;
        request->name = "streamed";
        request->path = path.c_str();
        request->offset = 8;
        request->imageSize = request->sourceImageSize = bytes;
        request->width = request->height = 4;
        request->format = request->sourceFormat = kTexFormatRGBA32;
        request->flags = 1u | (2u << kAsyncUploadDimensionShift);
        request->uploadFlags = 3;
        return request;
    }
    std::string WriteTexels(uint32_t bytes = 64) {
        std::string contents(8 + bytes, '\0');
        for (uint32_t i = 0; i < bytes; ++i) {
            contents[8 + i] = char(i * 3 + 1);
        }
        return m_Folder.WriteFile("texture.resS", contents).string();
    }
    // Pumps the manager as the device's wait does: 2 ms slices until the request is done.
    void Wait(const AsyncUploadFence& fence, int32_t bufferMB = 0) {
        for (int i = 0; i < 100000 && !manager().IsRequestDone(fence); ++i) {
            manager().ProcessFrame(device, 2, bufferMB);
            if (!manager().IsRequestDone(fence)) {
                Thread::Sleep(0.0005);
            }
        }
        ASSERT_TRUE(manager().IsRequestDone(fence));
    }
    AsyncUploadManagerImpl& manager() {
        if (m_Manager == nullptr) {
            m_Manager = std::make_unique<AsyncUploadManagerImpl>();
        }
        return *m_Manager;
    }

    TestSupport::RecordingGfxDevice device;
    TestSupport::TempFolder m_Folder;
    TestSupport::LogCapture log;

private:
    std::unique_ptr<AsyncUploadManagerImpl> m_Manager;
    bool m_OwnFileSystem = false;
};

TEST_F(AsyncUploadTest, ATimeSliceOfZeroUploadsNothingWhileWaitingStillCompletes) {
    const std::string path = WriteTexels();
    const AsyncUploadFence fence = manager().QueueRequest(Request(path));
    for (int i = 0; i < 50 && manager().GetReadsInFlight() < 1; ++i) {
        manager().ProcessFrame(device, 0, 1);
    }
    for (int i = 0; i < 20; ++i) {
        Thread::Sleep(0.001);
        manager().ProcessFrame(device, 0, 1);
    }
    EXPECT_TRUE(device.uploads.empty());
    EXPECT_FALSE(manager().IsRequestDone(fence));
    EXPECT_TRUE(manager().HasRingBuffer());

    Wait(fence);
    ASSERT_EQ(device.uploads.size(), 1u);
    EXPECT_EQ(device.uploads[0].textureID, 7u);
    EXPECT_EQ(device.uploads[0].width, 4);
    ASSERT_EQ(device.uploads[0].bytes.size(), 64u);
    EXPECT_EQ(device.uploads[0].bytes[0], 1);
    EXPECT_EQ(device.uploads[0].bytes[63], uint8_t(63 * 3 + 1));
    ASSERT_EQ(device.textureNames.size(), 1u);
    EXPECT_EQ(device.textureNames[0].second, "streamed");
    EXPECT_FALSE(manager().DidRequestFail(fence));
    // Idle after the upload: the frame's sizing step freed the ring buffer.
    EXPECT_FALSE(manager().HasRingBuffer());
    EXPECT_EQ(manager().GetBufferSize(), 0u);
}

TEST_F(AsyncUploadTest, AFailedReadCompletesTheRequestAsFailedWithTheConsoleMessage) {
    const std::string missing = (m_Folder / "missing.resS").string();
    const std::string shortFile = WriteTexels(16); // shorter than offset + size
    for (const std::string& path : {missing, shortFile}) {
        SCOPED_TRACE(path);
        log.Clear();
        device.uploads.clear();
        const AsyncUploadFence fence = manager().QueueRequest(Request(path));
        Wait(fence);
        EXPECT_TRUE(device.uploads.empty());
        EXPECT_TRUE(manager().DidRequestFail(fence));
        EXPECT_EQ(log.ConsoleCount("async texture load: failed to load streamed from " + path), 1u);
    }
}

TEST_F(AsyncUploadTest, AFailedSecondUploadIsReportedOnceForTheRequest) {
    const std::string path = WriteTexels();
    AsyncUploadRequest* request = Request(path, 64, 7);
    request->secondTextureID = 8;
    request->flags |= kAsyncUploadSecondTexture | kAsyncUploadNeedsConversion;
    request->images[0] = {nullptr, 64, 4, 4, kTexFormatRGBA32};
    request->images[1] = {nullptr, 16, 4, 4, kTexFormatRGBA32}; // cannot hold its 4x4 image
    const AsyncUploadFence fence = manager().QueueRequest(request);
    Wait(fence);
    EXPECT_EQ(log.Count("AsyncResourceUpload failed."), 1u);
    EXPECT_TRUE(manager().DidRequestFail(fence));
    ASSERT_EQ(device.uploads.size(), 1u);
    EXPECT_EQ(device.uploads[0].textureID, 7u);
    EXPECT_EQ(device.uploads[0].bytes[0], 1); // the converted copy of the texels
}

// A 4x4 ETC1 image: the converted copy is its decoded RGBA32 pixels, the unscaled 8x8 copy its one block
// repeated into every block.
TEST_F(AsyncUploadTest, CompressedBytesAreDecodedForTheConvertedCopyAndBlockCopiedForTheUnscaledOne) {
    const uint8_t block[8] = {0x12, 0x34, 0x56, 0x00, 0xF0, 0x0F, 0xAA, 0x55};
    std::string contents(8, '\0');
    contents.append(reinterpret_cast<const char*>(block), 8);
    const std::string path = m_Folder.WriteFile("etc.resS", contents).string();
    AsyncUploadRequest* request = Request(path, 8, 7);
    request->format = kTexFormatRGBA32;
    request->sourceFormat = kTexFormatETC1RGB;
    request->secondTextureID = 8;
    request->flags |= kAsyncUploadSecondTexture | kAsyncUploadNeedsConversion;
    request->images[0] = {nullptr, 64, 4, 4, kTexFormatRGBA32};
    request->images[1] = {nullptr, 32, 8, 8, kTexFormatETC1RGB};
    const AsyncUploadFence fence = manager().QueueRequest(request);
    Wait(fence);
    EXPECT_FALSE(manager().DidRequestFail(fence));
    ASSERT_EQ(device.uploads.size(), 2u);
    uint32_t decoded[16];
    ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatETC1RGB, 4, 4, block, 4, 4, decoded, 8));
    ASSERT_EQ(device.uploads[0].bytes.size(), 64u);
    EXPECT_EQ(std::memcmp(device.uploads[0].bytes.data(), decoded, 64), 0);
    ASSERT_EQ(device.uploads[1].bytes.size(), 32u);
    for (int b = 0; b < 4; ++b) {
        EXPECT_EQ(std::memcmp(device.uploads[1].bytes.data() + 8 * b, block, 8), 0) << b;
    }
}

TEST_F(AsyncUploadTest, BothTexturesGetTheBytesOfARequestWithASecondTexture) {
    const std::string path = WriteTexels();
    AsyncUploadRequest* request = Request(path, 64, 7);
    request->secondTextureID = 8;
    request->flags |= kAsyncUploadSecondTexture;
    const AsyncUploadFence fence = manager().QueueRequest(request);
    Wait(fence);
    ASSERT_EQ(device.uploads.size(), 2u);
    EXPECT_EQ(device.uploads[1].textureID, 8u);
    EXPECT_EQ(device.uploads[1].bytes, device.uploads[0].bytes);
    EXPECT_FALSE(log.Has("AsyncResourceUpload failed."));
}

TEST_F(AsyncUploadTest, ARequestLargerThanTheBufferGrowsItToTheNextPowerOfTwo) {
    const uint32_t bytes = (2u << 20) + 4;
    std::string contents(8 + bytes, '\x5A');
    const std::string path = m_Folder.WriteFile("big.resS", contents).string();
    AsyncUploadRequest* request = Request(path, bytes);
    request->width = 1024;
    request->height = 512;
    const AsyncUploadFence fence = manager().QueueRequest(request);

    manager().ProcessFrame(device, 2, 1);
    EXPECT_EQ(manager().GetBufferSize(), 1u << 20);
    EXPECT_EQ(manager().GetReadsInFlight(), 0); // held: it does not fit
    manager().ProcessFrame(device, 2, 1);
    EXPECT_EQ(manager().GetBufferSize(), 4u << 20);
    EXPECT_EQ(manager().GetReadsInFlight(), 1); // read at the issue step after the growth
    EXPECT_EQ(manager().GetPeakBufferSize(), 4u << 20);
    Wait(fence, 1);
    ASSERT_EQ(device.uploads.size(), 1u);
}

TEST_F(AsyncUploadTest, WithEverySlotReadingFurtherRequestsStayPending) {
    const std::string path = WriteTexels();
    HeldOpenFiles held(path);
    GetFileSystem()->MountHandler(&held);
    std::vector<AsyncUploadFence> fences;
    for (int i = 0; i < AsyncUploadManagerImpl::kReadSlots + 2; ++i) {
        fences.push_back(manager().QueueRequest(Request(path, 64, uint32_t(100 + i))));
    }
    manager().ProcessFrame(device, 2, 1); // makes the ring buffer
    manager().ProcessFrame(device, 2, 1);
    EXPECT_EQ(manager().GetReadsInFlight(), AsyncUploadManagerImpl::kReadSlots);
    EXPECT_TRUE(device.uploads.empty());

    held.release.Signal();
    for (const AsyncUploadFence& fence : fences) {
        Wait(fence, 1);
    }
    // The read thread's cached file refers to the handler: a new read manager drops it while it lives.
    DestroyAsyncReadManager();
    CreateAsyncReadManager();
    GetFileSystem()->UnmountHandler(&held);
    ASSERT_EQ(device.uploads.size(), fences.size());
    for (size_t i = 0; i < fences.size(); ++i) {
        EXPECT_EQ(device.uploads[i].textureID, uint32_t(100 + i)); // in queue order
    }
}

// Through the installed manager and the device's wait, as a loaded texture does.
TEST_F(AsyncUploadTest, AStreamedTextureWhoseReadFailsCountsAsNotUploaded) {
    AsyncUploadManagerImpl* installed = GetAsyncUploadManagerImpl();
    ASSERT_NE(installed, nullptr);
    AsyncUploadManager* previous = GetAsyncUploadManager();
    SetAsyncUploadManager(installed);
    for (bool present : {false, true}) {
        SCOPED_TRACE(present);
        auto* texture = static_cast<Texture2D*>(ProduceObject(kTexture2DClassID, 0, kMemTexture, kCreateObjectDefault));
        ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0));
        StreamingInfo stream;
        stream.path = present ? WriteTexels().c_str() : (m_Folder / "gone.resS").string().c_str();
        stream.offset = 8;
        stream.size = 64;
        texture->SetStreamData(stream);
        const AsyncUploadFence fence = BeginAsyncUploadForObject(*texture);
        ASSERT_NE(fence.request, nullptr);
        EXPECT_EQ(BeginAsyncUploadForObject(*texture).request, fence.request); // queued once
        texture->AfterLoad(kDidLoadFromDisk);
        EXPECT_EQ(texture->IsUploaded(), present);
        EXPECT_EQ(device.uploads.size(), present ? 1u : 0u);
        DestroySingleObject(texture);
    }
    auto* other = static_cast<Object*>(ProduceObject(kMeshClassID, 0, kMemBaseObject, kCreateObjectDefault));
    EXPECT_EQ(BeginAsyncUploadForObject(*other).request, nullptr); // not a 2D texture
    DestroySingleObject(other);
    SetAsyncUploadManager(previous);
}

TEST(AsyncUploadRingBuffer, BlocksWrapToTheStartWhenTheTailIsShort) {
    AsyncUploadRingBuffer ring;
    ring.Create(64);
    uint8_t* a = ring.Allocate(40);
    uint8_t* b = ring.Allocate(16);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(b, a + 40);
    EXPECT_EQ(ring.Allocate(16), nullptr); // 8 left at the tail, the start is still in use
    ring.Release(40);
    uint8_t* c = ring.Allocate(16); // wraps: the space before the read position holds it
    EXPECT_EQ(c, a);
    EXPECT_EQ(ring.Allocate(32), nullptr); // wrapped: only read - write - 1 bytes are free
    ring.Release(16);                      // b
    ring.Release(16);                      // c, after the read position returned to the start
    EXPECT_EQ(ring.Allocate(48), a + 16);
    ring.Free();
}

} // namespace
