#include "Runtime/AssetBundles/WWW.h"
#include "Runtime/AssetBundles/WWWCached.h"

#include "Platform/Shell/PlatformFolders.h"
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleManager.h"
#include "Runtime/AssetBundles/BackgroundJobQueue.h"
#include "Runtime/AssetBundles/BundleCache.h"
#include "Runtime/Managers/DelayedCallManager.h"
#include "Runtime/Managers/ManagerContext.h"
#include "Runtime/Managers/TimeManager.h"
#include "Runtime/SceneManager/PreloadManager.h"
#include "Runtime/Threads/Clock.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/StringUtility.h"
#include "Runtime/VirtualFileSystem/ArchiveStorageWriter.h"
#include "Runtime/VirtualFileSystem/Compression.h"
#include "Tests/Support/FakeBundleStreamOperation.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/LoopbackHttpServer.h"
#include "Tests/Support/LoopbackWWW.h"
#include "Tests/Support/PersistenceFixture.h"
#include "Tests/Support/StubWWW.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using TestSupport::LogCapture;
using TestSupport::LoopbackHttpServer;
using TestSupport::LoopbackWWW;

constexpr const char* kSerializedName = "CAB-77aa";
constexpr const char* kBundleStream = "archive:/CAB-77aa/CAB-77aa";

// Polls without running frames (at most 20 s).
template <class Condition>
bool WaitUntil(Condition condition) {
    double deadline = GetTimeSinceStartupSeconds() + 20.0;
    while (!condition()) {
        if (GetTimeSinceStartupSeconds() > deadline) {
            return false;
        }
        Thread::Sleep(0.001);
    }
    return true;
}

// Frames as far as downloads need them: the step that completes bundle streams and the integration of
// finished loads, until the condition holds (at most 20 s).
template <class Condition>
bool RunFramesUntil(Condition condition) {
    double deadline = GetTimeSinceStartupSeconds() + 20.0;
    while (GetTimeSinceStartupSeconds() < deadline) {
        CompletePendingBundleDownloads();
        if (PreloadManager* preload = GetPreloadManagerIfExists()) {
            preload->IntegrateOnMainThread();
        }
        if (condition()) {
            return true;
        }
        Thread::Sleep(0.001);
    }
    return false;
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::string text;
    EXPECT_TRUE(ReadFileToString(text, path));
    return std::vector<uint8_t>(text.begin(), text.end());
}

bool HasConsoleLine(const LogCapture& log, const std::string& line) {
    for (const LogCapture::ConsoleLine& written : log.Console()) {
        if (written.text == line) {
            return true;
        }
    }
    return false;
}

// Cache loads run on the process's background queue, which never restarts once another test of this
// program has stopped it.
#define SKIP_WITHOUT_CACHE_LOADS()                                                                                     \
    if (!GetBackgroundJobQueue().IsRunning()) {                                                                        \
        GTEST_SKIP() << "the background queue was stopped by an earlier test of this process";                         \
    }

// A loopback server, LoopbackWWW as the platform download and a downloaded-bundle cache in a folder of the
// test's own, over the persistence fixture's file system and persistent manager.
class WWWTest : public TestSupport::PersistenceTest {
protected:
    void SetUp() override {
        PersistenceTest::SetUp();
        SetPlatformFolders({"", "", "", library.Path().string()});
        GetBundleCache().Initialize();
        ASSERT_TRUE(RunFramesUntil([] { return GetBundleCache().IsReady(); }));
        archive = BundleArchive();
    }
    void TearDown() override {
        if (GetPreloadManagerIfExists() != nullptr) {
            GetPreloadManager().WaitForAll();
            DestroyPreloadManager();
        }
        DestroyBundleCache();
        ResetPlatformFolders();
        PersistenceTest::TearDown();
    }

    // An archive read in place: the bundle object in its serialized file, and 40 KiB of other data so that
    // the download comes in many pieces.
    std::vector<uint8_t> BundleArchive() {
        auto* bundle =
            static_cast<AssetBundle*>(ProduceObject(kAssetBundleClassID, 0, kMemBaseObject, kCreateObjectDefault));
        bundle->m_RuntimeCompatibility = 1;
        bundle->RebuildIndices();
        SerializedFileWriter writer;
        writer.Add(*bundle, 1);
        std::string serializedPath = PathOf("bundle.serialized");
        EXPECT_TRUE(writer.Write(serializedPath.c_str(), kSerializedName, {}).written);
        DestroySingleObject(bundle);
        std::vector<uint8_t> serialized = ReadBytes(serializedPath);
        std::vector<uint8_t> padding(40960);
        for (size_t i = 0; i < padding.size(); ++i) {
            padding[i] = static_cast<uint8_t>(i * 7);
        }
        std::string path = PathOf("bundle.direv3d");
        ArchiveStorageWriter archiveWriter;
        uint32_t crc = 0;
        EXPECT_TRUE(archiveWriter.Begin(path, true, false));
        EXPECT_TRUE(archiveWriter.BeginChunkedBlock(kCompressionNone, 0, 131072));
        EXPECT_TRUE(archiveWriter.AddData(serialized.data(), serialized.size()));
        EXPECT_TRUE(archiveWriter.AddData(padding.data(), padding.size()));
        EXPECT_TRUE(archiveWriter.AddNode(kSerializedName, 4, 0, serialized.size()));
        EXPECT_TRUE(archiveWriter.AddNode("CAB-77aa.resS", 0, serialized.size(), padding.size()));
        EXPECT_TRUE(archiveWriter.End(crc));
        return ReadBytes(path);
    }

    void ServeBundle(const std::string& path, std::vector<size_t> pieces = {4096}, size_t stopAfter = size_t(-1)) {
        LoopbackHttpServer::File file;
        file.body = archive;
        file.pieces = std::move(pieces);
        file.stopAfter = stopAfter;
        server.Serve(path, std::move(file));
    }
    std::string CacheFolder() const { return (library.Path() / "DirevCache").string(); }
    std::string EntryPath(const std::string& url, const Hash128& hash) const {
        return CacheFolder() + "/Shared/" + BundleCacheStore::GetEntryName(url.c_str(), hash);
    }
    bool TempIsEmpty() const {
        std::filesystem::path temp = library.Path() / "DirevCache" / "Temp";
        return !std::filesystem::exists(temp) || std::filesystem::is_empty(temp);
    }

    // Serves the bundle at `path` and starts a cached download of it.
    WWWCached* CachedDownloadOf(const std::string& path, const Hash128& version) {
        ServeBundle(path);
        return new WWWCached(server.Url(path).c_str(), version, 0);
    }

    // Runs a cached download to its end and takes its bundle.
    AssetBundle* FinishCached(WWWCached& cached) {
        EXPECT_TRUE(RunFramesUntil([&] { return cached.IsDone(); }));
        return GetAssetBundleFromWWW(cached);
    }

    TestSupport::TempFolder library{"library"};
    LoopbackHttpServer server;
    TestSupport::LoopbackWWWScope platform;
    std::vector<uint8_t> archive;
};

// ---- Creation ----

WWWHeaders gSeenHeaders;
bool gFactoryCalled = false;
WWW* RecordHeaders(const char*, const void*, int32_t, const WWWHeaders& headers, int32_t, const Hash128&, uint32_t) {
    gSeenHeaders = headers;
    gFactoryCalled = true;
    return nullptr;
}

TEST_F(WWWTest, CreateSetsTheVersionHeaderOnlyForUrlsThatBeginWithLowerCaseHttp) {
    struct Case {
        const char* url;
        bool versioned;
    };
    WWW::Factory previous = WWW::SetFactory(&RecordHeaders);
    for (const Case& c : {Case{"http://127.0.0.1/x", true}, Case{"https://cdn.test/x", true},
                          Case{"HTTP://127.0.0.1/x", false}, Case{"file:///x", false}, Case{"htt", false}}) {
        gFactoryCalled = false;
        WWWHeaders headers;
        headers[EngineString("X-Direv-Version")] = EngineString("1");
        headers[EngineString("Accept")] = EngineString("*/*");
        EXPECT_EQ(WWW::Create(c.url, nullptr, 0, headers, 0, Hash128(), 0), nullptr);
        ASSERT_TRUE(gFactoryCalled) << c.url;
        EXPECT_EQ(gSeenHeaders[EngineString("X-Direv-Version")].view(), c.versioned ? "5.3.5z8" : "1") << c.url;
        EXPECT_EQ(gSeenHeaders[EngineString("Accept")].view(), "*/*") << c.url;
    }
    WWW::SetFactory(previous);

    // The header goes out with the request; a body makes it a POST.
    LoopbackHttpServer::File file;
    file.body = {'o', 'k'};
    server.Serve("/x", file);
    WWWHeaders headers;
    headers[EngineString("X-Direv-Version")] = EngineString("1");
    const char body[] = "q=1";
    WWW* download = WWW::Create(server.Url("/x").c_str(), body, 3, headers, 0, Hash128(), 0);
    ASSERT_NE(download, nullptr);
    download->WaitUntilDone();
    EXPECT_EQ(server.GetLastRequestHeader("X-Direv-Version"), "5.3.5z8");
    EXPECT_EQ(server.GetLastRequestMethod(), "POST");
    EXPECT_TRUE(download->HasData());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(download->GetData()), download->GetDataSize()), "ok");
    download->Release();
}

TEST(WWWUrls, OnlyHttpsAndLoopbackHttpMayCarryBundles) {
    struct Case {
        const char* url;
        bool allowed;
    };
    for (const Case& c :
         {Case{"https://cdn.test/b", true}, Case{"HTTPS://cdn.test/b", true}, Case{"http://127.0.0.1:8080/b", true},
          Case{"http://[::1]:81/b", true}, Case{"http://LocalHost/b", true}, Case{"http://user@127.0.0.1/b", true},
          Case{"http://192.0.2.1/b.direv3d", false}, Case{"http://127.0.0.1.example/b", false},
          Case{"http://127.0.0.1@example.test/b", false}, Case{"ftp://127.0.0.1/b", false}, Case{"file:///b", false},
          Case{"127.0.0.1/b", false}}) {
        EXPECT_EQ(IsSecureOrLoopbackUrl(c.url), c.allowed) << c.url;
    }
}

// ---- Plain downloads and their bundle stream ----

TEST_F(WWWTest, ABundleIsRecognisedOnceASignatureHasArrivedAndStreamsIntoItsLoadWhileItDownloads) {
    ServeBundle("/b.direv3d", {5, 4096});
    server.AllowPieces(1);
    WWW* download = WWW::Create(server.Url("/b.direv3d").c_str(), nullptr, 0, WWWHeaders(), 0, Hash128(), 0);
    ASSERT_NE(download, nullptr);
    auto& loopback = static_cast<LoopbackWWW&>(*download);
    ASSERT_TRUE(RunFramesUntil([&] { return loopback.GetReceivedSize() == 5; }));
    EXPECT_EQ(download->GetBundleStream(), nullptr); // "Direv" could still be any signature
    EXPECT_FALSE(download->IsDone());

    server.AllowPieces(3);
    ASSERT_TRUE(RunFramesUntil([&] { return loopback.GetReceivedSize() == 5 + 2 * 4096; }));
    DownloadBundleStream* stream = download->GetBundleStream();
    ASSERT_NE(stream, nullptr);
    EXPECT_TRUE(WaitUntil([&] { return stream->GetBytesFed() == 5u + 2 * 4096; }));
    EXPECT_FALSE(stream->HasAllData());
    // The converter reads the archive's header on its own thread; from then on the size is known.
    EXPECT_TRUE(WaitUntil([&] { return download->GetBundleStreamSize() == archive.size(); }));
    EXPECT_FALSE(download->IsStoredInCache());

    server.AllowPieces(size_t(-1));
    ASSERT_TRUE(WaitUntil([&] { return stream->HasAllData(); }));
    EXPECT_EQ(stream->GetBytesFed(), archive.size());
    EXPECT_FALSE(download->IsDone()); // until the frame completes the stream
    CompletePendingBundleDownloads();
    EXPECT_TRUE(download->IsDone());
    EXPECT_TRUE(download->GetError().empty());

    AssetBundle* bundle = GetAssetBundleFromWWW(*download);
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(GetAssetBundleFromWWW(*download), bundle);
    EXPECT_TRUE(manager->IsStreamOpenedAt(kBundleStream));
    EXPECT_EQ(bundle->m_FolderPath.view().substr(0, 5), "mem:/"); // not cached: a memory copy
    download->Release();
    UnloadAssetBundle(*bundle, true);
    EXPECT_FALSE(manager->IsStreamOpenedAt(kBundleStream));
}

TEST_F(WWWTest, APriorityChangeReachesTheBundleStreamWithTheNextBytes) {
    TestSupport::FakeBundleStreamScope fake;
    ServeBundle("/b.direv3d");
    server.AllowPieces(1);
    WWW* download = WWW::Create(server.Url("/b.direv3d").c_str(), nullptr, 0, WWWHeaders(), 0, Hash128(), 0);
    ASSERT_TRUE(WaitUntil([&] { return download->GetBundleStream() != nullptr; }));
    EXPECT_EQ(fake.state.priority.load(), 2);
    download->SetPriority(4);
    EXPECT_EQ(download->GetPriority(), 4);
    server.AllowPieces(size_t(-1));
    download->WaitUntilDone();
    EXPECT_EQ(fake.state.priority.load(), 4);
    EXPECT_EQ(fake.state.fed.load(), archive.size());
    download->Release();
    EXPECT_EQ(fake.state.releases.load(), 1);
}

TEST_F(WWWTest, CancellingACachedDownloadWhileItDownloadsEndsItAtOnce) {
    GetBundleCache().CloseForTests(); // no cache: the download starts at once
    ServeBundle("/slow.direv3d");
    server.AllowPieces(1);
    std::string url = server.Url("/slow.direv3d");
    LogCapture log;
    auto* cached = new WWWCached(url.c_str(), Hash128(7, 7), 0);
    EXPECT_TRUE(HasConsoleLine(log, "starting www download: " + url + "\n"));
    ASSERT_NE(cached->GetInnerDownload(), nullptr);
    auto& inner = static_cast<LoopbackWWW&>(*cached->GetInnerDownload());
    // A priority goes to the inner download only; the cached one keeps its own.
    cached->SetPriority(4);
    EXPECT_EQ(inner.GetPriority(), 4);
    EXPECT_EQ(cached->GetPriority(), 2);
    ASSERT_TRUE(WaitUntil([&] { return inner.GetReceivedSize() > 0; }));
    EXPECT_GT(cached->GetProgress(), 0.0f);
    EXPECT_LT(cached->GetProgress(), 1.0f);
    cached->Cancel();
    EXPECT_TRUE(cached->IsDone());
    EXPECT_TRUE(inner.IsDownloadDone());
    EXPECT_EQ(GetAssetBundleFromWWW(*cached), nullptr);
    EXPECT_FALSE(manager->IsStreamOpenedAt(kBundleStream));
    cached->Release();
}

TEST_F(WWWTest, ABodyThatIsNoArchiveNeverGetsABundleStream) {
    LoopbackHttpServer::File file;
    for (int i = 0; i < 100; ++i) {
        file.body.push_back(static_cast<uint8_t>('a' + i % 26));
    }
    file.pieces = {3};
    server.Serve("/data.txt", file);
    for (int32_t cacheFlag : {0, 1}) {
        WWW* download = WWW::Create(server.Url("/data.txt").c_str(), nullptr, 0, WWWHeaders(), cacheFlag, Hash128(), 0);
        download->WaitUntilDone();
        EXPECT_TRUE(download->IsDone());
        EXPECT_EQ(download->GetBundleStream(), nullptr);
        EXPECT_EQ(download->IsStoredInCache(), cacheFlag != 0);
        EXPECT_EQ(download->GetDataSize(), 100u);
        EXPECT_FLOAT_EQ(download->GetProgress(), 1.0f);
        EXPECT_EQ(download->GetETA(), 0.0);
        EXPECT_EQ(GetAssetBundleFromWWW(*download), nullptr);
        download->Release();
    }
}

TEST_F(WWWTest, ADamagedArchiveFailsItsStreamAndTheErrorNamesTheUrl) {
    LoopbackHttpServer::File file;
    std::string text = std::string("DirevFS") + '\0' + std::string(200, 'x');
    file.body.assign(text.begin(), text.end());
    server.Serve("/bad.direv3d", file);
    std::string url = server.Url("/bad.direv3d");
    WWW* download = WWW::Create(url.c_str(), nullptr, 0, WWWHeaders(), 0, Hash128(), 0);
    LogCapture log;
    download->WaitUntilDone();
    DownloadBundleStream* stream = download->GetBundleStream();
    ASSERT_NE(stream, nullptr);
    EXPECT_TRUE(stream->HasFailed());
    EXPECT_TRUE(download->IsDone()); // through the failure, without a frame
    EXPECT_EQ(download->GetError().view(), "Failed to decompress data for the AssetBundle '" + url + "'. URL: " + url);
    EXPECT_EQ(GetAssetBundleFromWWW(*download), nullptr);
    download->Release();
}

TEST_F(WWWTest, ABundleFromAPlainHttpHostIsRefusedAndNeverBecomesObjects) {
    ServeBundle("/b.direv3d");
    auto* download = new LoopbackWWW(server.Url("/b.direv3d").c_str(), nullptr, 0, WWWHeaders(), 0, Hash128(), 0,
                                     "http://192.0.2.1/b.direv3d");
    download->WaitUntilDone();
    EXPECT_TRUE(download->IsDone());
    EXPECT_EQ(download->GetError().view(),
              "AssetBundle download refused: 'http://192.0.2.1/b.direv3d' is not an https or loopback URL");
    EXPECT_EQ(download->GetBundleStream(), nullptr);
    EXPECT_EQ(GetAssetBundleFromWWW(*download), nullptr);
    EXPECT_FALSE(manager->IsStreamOpenedAt(kBundleStream));
    download->Release();
}

// ---- Cached downloads ----

TEST_F(WWWTest, ACachedDownloadStoresTheBundleThenReadsItBackAndLaterComesFromTheCacheAlone) {
    SKIP_WITHOUT_CACHE_LOADS();
    ServeBundle("/hero.direv3d");
    std::string url = server.Url("/hero.direv3d");
    Hash128 version(3, 4);
    std::string entry = EntryPath(url, version);
    {
        LogCapture log;
        auto* cached = new WWWCached(url.c_str(), version, 0);
        EXPECT_TRUE(cached->HasCacheLoad()); // first asked of the cache, where it is not
        AssetBundle* bundle = FinishCached(*cached);
        ASSERT_NE(bundle, nullptr);
        EXPECT_TRUE(HasConsoleLine(log, "starting www download: " + url + "\n"));
        EXPECT_TRUE(HasConsoleLine(log, "loading from cache: " + url + "\n"));
        EXPECT_TRUE(cached->IsLoadedFromCache());
        EXPECT_EQ(bundle->m_FolderPath.view(), entry);
        EXPECT_TRUE(bundle->m_FolderIsCache);
        EXPECT_TRUE(PathIsFile(entry + "/__data"));
        EXPECT_EQ(server.GetRequestCount(), 1);
        EXPECT_FLOAT_EQ(cached->GetProgress(), 1.0f);
        cached->Release();
        UnloadAssetBundle(*bundle, true);
    }
    EXPECT_TRUE(TempIsEmpty());

    LogCapture log;
    auto* again = new WWWCached(url.c_str(), version, 0);
    AssetBundle* bundle = FinishCached(*again);
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(server.GetRequestCount(), 1);
    EXPECT_FLOAT_EQ(again->GetProgress(), 1.0f);
    EXPECT_EQ(again->GetETA(), 0.0);
    EXPECT_FALSE(HasConsoleLine(log, "starting www download: " + url + "\n"));
    EXPECT_TRUE(again->GetError().empty());
    again->Release();
    UnloadAssetBundle(*bundle, true);
}

TEST_F(WWWTest, BeforeTheCacheIndexIsReadyACachedDownloadIsPlainAndStoresNothing) {
    ServeBundle("/plain.direv3d");
    std::string url = server.Url("/plain.direv3d");
    GetBundleCache().GetStore()->MarkIndexPendingForTests();
    LogCapture log;
    auto* cached = new WWWCached(url.c_str(), Hash128(9, 9), 0);
    AssetBundle* bundle = FinishCached(*cached);
    ASSERT_NE(bundle, nullptr);
    EXPECT_FALSE(cached->IsLoadedFromCache());
    EXPECT_FALSE(HasConsoleLine(log, "loading from cache: " + url + "\n"));
    EXPECT_EQ(bundle->m_FolderPath.view().substr(0, 5), "mem:/");
    EXPECT_FALSE(PathIsDirectory(EntryPath(url, Hash128(9, 9))));
    cached->Release();
    UnloadAssetBundle(*bundle, true);
}

TEST_F(WWWTest, ACachedBundleLoadedUnderAnotherObjectEndsWithItsErrorAndNoRequest) {
    SKIP_WITHOUT_CACHE_LOADS();
    auto* first = CachedDownloadOf("/hero.direv3d", Hash128(1, 1));
    std::string url = server.Url("/hero.direv3d");
    AssetBundle* bundle = FinishCached(*first);
    ASSERT_NE(bundle, nullptr);
    int requests = server.GetRequestCount();

    LogCapture log;
    auto* second = new WWWCached(url.c_str(), Hash128(1, 1), 0);
    ASSERT_TRUE(RunFramesUntil([&] { return second->IsDone(); }));
    std::string error = "The AssetBundle '" + url +
                        "' can't be loaded because another AssetBundle with the same files is already loaded.";
    EXPECT_EQ(second->GetError().view(), error);
    EXPECT_EQ(server.GetRequestCount(), requests);
    EXPECT_EQ(second->GetData(), nullptr);
    EXPECT_EQ(second->GetDataSize(), 0u);
    EXPECT_EQ(log.Count("WWWCached data can only be accessed using the assetBundle property!"), 2u);
    EXPECT_FALSE(second->HasData());
    EXPECT_TRUE(log.Has("You are trying to load data from a www stream which had the following error when "
                        "downloading.\n" +
                        error));
    EXPECT_EQ(GetAssetBundleFromWWW(*second), nullptr);
    second->Release();
    first->Release();
    UnloadAssetBundle(*bundle, true);
}

TEST_F(WWWTest, CancellingWhileTheCacheLoadRunsUnloadsTheBundleItMade) {
    SKIP_WITHOUT_CACHE_LOADS();
    WWWCached* store = CachedDownloadOf("/hero.direv3d", Hash128(2, 2));
    AssetBundle* stored = FinishCached(*store);
    ASSERT_NE(stored, nullptr);
    store->Release();
    std::string url = server.Url("/hero.direv3d");
    UnloadAssetBundle(*stored, true);

    auto* cached = new WWWCached(url.c_str(), Hash128(2, 2), 0);
    ASSERT_TRUE(cached->HasCacheLoad());
    cached->Cancel();
    EXPECT_TRUE(cached->IsDone());
    EXPECT_FALSE(manager->IsStreamOpenedAt(kBundleStream));
    EXPECT_FALSE(GetBundleCache().GetStore()->IsInUse(EntryPath(url, Hash128(2, 2))));
    cached->Release();
}

TEST_F(WWWTest, AServerThatStopsMidBodyLeavesTheCachedDownloadWithTheErrorAndNothingBehind) {
    ServeBundle("/cut.direv3d", {4096}, archive.size() / 2);
    std::string url = server.Url("/cut.direv3d");
    LogCapture log;
    auto* cached = new WWWCached(url.c_str(), Hash128(5, 5), 0);
    ASSERT_TRUE(RunFramesUntil([&] { return cached->IsDone(); }));
    EXPECT_EQ(cached->GetError().view(),
              FormatString("The connection closed after %zu of %zu bytes", archive.size() / 2, archive.size()));
    EXPECT_EQ(cached->GetInnerDownload(), nullptr);
    EXPECT_EQ(GetAssetBundleFromWWW(*cached), nullptr);
    EXPECT_FALSE(manager->IsStreamOpenedAt(kBundleStream));
    EXPECT_FALSE(PathIsDirectory(EntryPath(url, Hash128(5, 5))));
    EXPECT_TRUE(TempIsEmpty());
    cached->Release();
}

// ---- Coroutine waits ----

double gNow = 10.0;
double FakeClock() {
    return gNow;
}

using TestSupport::StubWWW;

TEST(WWWCoroutineWait, ResumesInTheFirstFrameInWhichTheDownloadIsDoneAndThenLetsItGo) {
    TestSupport::EnsureObjectModel();
    auto* time =
        static_cast<TimeManager*>(ProduceObject(TimeManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    time->SetClockFunction(&FakeClock);
    time->ResetTime();
    auto* calls = static_cast<DelayedCallManager*>(
        ProduceObject(DelayedCallManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    SetManagerInTable(kTimeManager, time);
    SetManagerInTable(kDelayedCallManager, calls);
    auto frame = [&] {
        gNow += 0.02;
        time->Update();
        calls->Update(DelayedCallManager::kRunUpdatePass);
        calls->Update(DelayedCallManager::kRunUpdatePass);
    };
    frame();
    frame();

    static std::vector<std::string> events;
    events.clear();
    bool destroyed = false;
    auto* download = new StubWWW(&destroyed);
    int coroutine = 0;
    WWW::WaitInCoroutine(
        download, [](void*) { events.push_back("resume"); }, calls, &coroutine,
        [](void* c) { events.push_back(c != nullptr ? "cleanup" : "cleanup of nothing"); });
    EXPECT_EQ(download->GetRefCount(), 2);
    calls->Update(DelayedCallManager::kRunUpdatePass); // not in the frame it was queued in
    frame();
    frame();
    EXPECT_TRUE(events.empty());
    download->done = true;
    frame();
    EXPECT_EQ(events, (std::vector<std::string>{"resume", "cleanup"}));
    EXPECT_EQ(download->GetRefCount(), 1);
    frame();
    EXPECT_EQ(events.size(), 2u);
    EXPECT_FALSE(destroyed);
    download->Release();
    EXPECT_TRUE(destroyed);

    DestroySingleObject(calls);
    DestroySingleObject(time);
}

} // namespace
