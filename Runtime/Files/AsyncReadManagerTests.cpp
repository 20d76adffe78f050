#include "Runtime/Files/AsyncReadManager.h"

#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/LocalFileSystem.h"

#include "Tests/Support/LogCapture.h"
#include "Tests/Support/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <list>
#include <string>
#include <thread>
#include <vector>

namespace {

// Reads go through the file system, which the engine creates at start-up.
struct FileSystemScope {
    FileSystemScope() { CreateFileSystem(); }
    ~FileSystemScope() { DestroyFileSystem(); }
};

// The local files of one path, whose open waits until the test releases it: it holds the worker inside a
// command for exactly as long as the test needs.
class HeldOpenFiles : public LocalFileSystemPosix {
public:
    explicit HeldOpenFiles(std::string path) : m_Path(std::move(path)) {}
    bool CanHandle(const char* path) override { return m_Path == path; }
    bool Open(FileEntry& entry, int mode) override {
        entered.Signal();
        release.WaitForSignal();
        return LocalFileSystemPosix::Open(entry, mode);
    }

    Semaphore entered;
    Semaphore release;

private:
    std::string m_Path;
};

struct MountScope {
    explicit MountScope(FileSystemHandler& handler) : handler(handler) { GetFileSystem()->MountHandler(&handler); }
    ~MountScope() { GetFileSystem()->UnmountHandler(&handler); }
    FileSystemHandler& handler;
};

struct ReadFixture : ::testing::Test {
    FileSystemScope fileSystem;
    TestSupport::TempFolder folder{"async-read"};
    AsyncReadManager manager;

    std::string MakeFile(const std::string& name, const std::string& contents) {
        return folder.WriteFile(name, contents).string();
    }

    int32_t Read(const std::string& path, uint64_t offset, uint64_t size, std::string& out) {
        out.assign(size, '\0');
        AsyncReadRequest request;
        request.path = path.c_str();
        request.buffer = out.data();
        request.offset = offset;
        request.size = size;
        manager.Queue(request);
        manager.Wait(request);
        return request.status;
    }

    std::vector<std::string> CachedPaths() {
        std::vector<std::string> paths;
        for (auto& slot : manager.GetCachedFiles()) {
            if (!slot.path.empty()) {
                paths.emplace_back(slot.path.c_str());
            }
        }
        return paths;
    }
};

} // namespace

TEST_F(ReadFixture, ReadsARangeAndFailsAShortRead) {
    std::string path = MakeFile("data.bin", "0123456789");
    std::string out;
    EXPECT_EQ(Read(path, 3, 4, out), AsyncReadRequest::kCompleted);
    EXPECT_EQ(out, "3456");
    EXPECT_EQ(Read(path, 8, 4, out), AsyncReadRequest::kFailed); // only 2 bytes remain
}

TEST_F(ReadFixture, AMissingFileIsReportedAndFails) {
    TestSupport::LogCapture capture;
    std::string out;
    std::string missing = (folder / "missing.bin").string();
    EXPECT_EQ(Read(missing, 0, 1, out), AsyncReadRequest::kFailed);
    EXPECT_EQ(capture.Count("Could not open file " + missing + " for read"), 1u);
    EXPECT_TRUE(CachedPaths().empty());
}

TEST_F(ReadFixture, KeepsTheFiveMostRecentlyUsedFilesOpen) {
    std::vector<std::string> paths;
    for (int i = 0; i < 6; ++i) {
        paths.push_back(MakeFile("f" + std::to_string(i), "contents" + std::to_string(i)));
    }
    std::string out;
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(Read(paths[i], 0, 9, out), AsyncReadRequest::kCompleted);
    }
    // Touch f0 again so that f1 becomes the least recently used.
    ASSERT_EQ(Read(paths[0], 0, 9, out), AsyncReadRequest::kCompleted);
    ASSERT_EQ(Read(paths[5], 0, 9, out), AsyncReadRequest::kCompleted);
    std::vector<std::string> cached = CachedPaths();
    std::sort(cached.begin(), cached.end());
    std::vector<std::string> expected = {paths[0], paths[2], paths[3], paths[4], paths[5]};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(cached, expected);
}

TEST_F(ReadFixture, ReusesTheOpenFileUntilItIsClosed) {
    std::string path = MakeFile("kept.bin", "abcdef");
    std::string out;
    ASSERT_EQ(Read(path, 0, 3, out), AsyncReadRequest::kCompleted);
    // Only the open descriptor can still read it once the name is gone.
    std::filesystem::remove(path);
    EXPECT_EQ(Read(path, 3, 3, out), AsyncReadRequest::kCompleted);
    EXPECT_EQ(out, "def");
    EXPECT_EQ(CachedPaths().size(), 1u);

    manager.CloseFile((folder / "never-opened").string().c_str());
    EXPECT_EQ(CachedPaths().size(), 1u);
    manager.CloseFile(path.c_str());
    EXPECT_TRUE(CachedPaths().empty());
    TestSupport::LogCapture capture;
    EXPECT_EQ(Read(path, 0, 3, out), AsyncReadRequest::kFailed);
}

TEST_F(ReadFixture, CloseAllFilesEmptiesTheCache) {
    std::string out;
    ASSERT_EQ(Read(MakeFile("a", "a"), 0, 1, out), AsyncReadRequest::kCompleted);
    ASSERT_EQ(Read(MakeFile("b", "b"), 0, 1, out), AsyncReadRequest::kCompleted);
    AsyncReadRequest closeAll;
    closeAll.kind = AsyncReadRequest::kCloseAllFiles;
    manager.Queue(closeAll);
    manager.Wait(closeAll);
    EXPECT_EQ(closeAll.status, AsyncReadRequest::kCompleted);
    EXPECT_TRUE(CachedPaths().empty());

    AsyncReadRequest unknown;
    unknown.kind = 7;
    manager.Queue(unknown);
    manager.Wait(unknown);
    EXPECT_EQ(unknown.status, AsyncReadRequest::kFailed);
}

TEST(AsyncReadManager, WaitOnACommandNeverQueuedReturnsAtOnce) {
    FileSystemScope fileSystem;
    AsyncReadManager manager;
    AsyncReadRequest request;
    manager.Wait(request);
    EXPECT_EQ(request.status, AsyncReadRequest::kNotQueued);
}

TEST(AsyncReadManager, CommandsAfterShutdownFailInsteadOfHanging) {
    FileSystemScope fileSystem;
    TestSupport::TempFolder folder{"async-read"};
    std::string path = folder.WriteFile("x", "xyz").string();
    std::vector<AsyncReadRequest> requests(50);
    std::vector<char> buffers(50 * 3);
    {
        CreateAsyncReadManager();
        AsyncReadManager* manager = GetAsyncReadManager();
        for (size_t i = 0; i < requests.size(); ++i) {
            requests[i].path = path.c_str();
            requests[i].buffer = &buffers[i * 3];
            requests[i].size = 3;
            manager->Queue(requests[i]);
        }
        DestroyAsyncReadManager();
    }
    // Every command ended one way or the other: none is left queued.
    for (auto& r : requests) {
        EXPECT_NE(r.status, AsyncReadRequest::kQueued);
    }
    EXPECT_EQ(GetAsyncReadManager(), nullptr);
}

TEST(AsyncReadManager, ShutdownFailsWaitingCommandsAndRefusesNewOnes) {
    FileSystemScope fileSystem;
    TestSupport::TempFolder folder{"async-read"};
    std::string held = folder.WriteFile("held", "wxyz").string();
    std::string file = folder.WriteFile("plain", "abc").string();
    HeldOpenFiles gate(held);
    MountScope mount(gate);

    auto* manager = new AsyncReadManager();
    char heldBytes[4];
    AsyncReadRequest blocking;
    blocking.path = held.c_str();
    blocking.buffer = heldBytes;
    blocking.size = 4;
    manager->Queue(blocking);
    // The worker has taken that batch and waits inside its open, so the next command waits behind it.
    gate.entered.WaitForSignal();
    char plainBytes[3];
    AsyncReadRequest behind;
    behind.path = file.c_str();
    behind.buffer = plainBytes;
    behind.size = 3;
    manager->Queue(behind);
    std::atomic<bool> waiterWoke{false};
    std::thread waiter([&] {
        manager->Wait(behind);
        waiterWoke = true;
    });

    std::thread destroyer([&] { delete manager; });
    // Commands accepted before the shutdown began stay pending behind the held read; the first one
    // refused shows the shutdown has begun.
    std::list<AsyncReadRequest> late;
    for (;;) {
        AsyncReadRequest& request = late.emplace_back();
        request.path = file.c_str();
        request.buffer = plainBytes;
        request.size = 3;
        manager->Queue(request);
        if (request.status == AsyncReadRequest::kFailed) {
            break;
        }
        std::this_thread::yield();
    }

    gate.release.Signal();
    destroyer.join();
    waiter.join();
    EXPECT_TRUE(waiterWoke.load());
    // The batch in hand is finished; nothing after it is taken.
    EXPECT_EQ(blocking.status, AsyncReadRequest::kCompleted);
    EXPECT_EQ(std::string(heldBytes, 4), "wxyz");
    EXPECT_EQ(behind.status, AsyncReadRequest::kFailed);
    for (auto& request : late) {
        EXPECT_EQ(request.status, AsyncReadRequest::kFailed);
    }
}
