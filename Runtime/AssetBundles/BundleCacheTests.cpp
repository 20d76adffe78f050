#include "Runtime/AssetBundles/BundleCache.h"

#include "Platform/Shell/PlatformFolders.h"
#include "Runtime/Utilities/Sha1.h"
#include "Runtime/Utilities/StringUtility.h"
#include "Runtime/VirtualFileSystem/FileHelpers.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/SimpleFile.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/OddFiles.h"
#include "Tests/Support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The cache below a fresh library folder.
class BundleCacheTest : public testing::Test {
protected:
    void SetUp() override {
        CreateFileSystem();
        SetPlatformFolders({"", "", "", library.Path().string()});
    }
    void TearDown() override {
        GetBundleCache().CloseForTests();
        ResetPlatformFolders();
        DestroyFileSystem();
    }
    std::string Base() const { return (library / "DirevCache").string(); }
    // An entry folder of the store with a "__data" of `size` bytes and, when time > 0, its "__info".
    std::string Entry(const char* name, uint64_t time, size_t size = 100) {
        std::string folder = (library / "DirevCache" / "Shared" / name).string();
        library.WriteFile(std::string("DirevCache/Shared/") + name + "/__data", std::string(size, 'x'));
        if (time > 0) {
            EXPECT_NE(WriteEntryInfo(folder, {"__data"}, time), 0u);
        }
        return folder;
    }
    std::vector<std::string> Indexed(BundleCacheStore& store) {
        std::vector<std::string> names;
        for (const BundleCacheEntry& entry : store.GetIndex()) {
            names.push_back(entry.path.substr(entry.path.rfind('/') + 1));
        }
        return names;
    }

    TestSupport::TempFolder library{"library"};
};

TEST_F(BundleCacheTest, EntryNamesHashTheFileNameAndTheVersion) {
    EngineString plain = Sha1Hex("file.direv3d", 12);
    EXPECT_EQ(BundleCacheStore::GetEntryName("https://a.example/path/file.direv3d?v=2", Hash128()), plain.view());
    EXPECT_EQ(BundleCacheStore::GetEntryName("https://b.example/other/file.direv3d", Hash128()), plain.view());
    Hash128 version(0x0706050403020100ull, 0x0f0e0d0c0b0a0908ull);
    std::string withHash = "file.direv3d000102030405060708090a0b0c0d0e0f";
    EXPECT_EQ(BundleCacheStore::GetEntryName("https://a.example/file.direv3d?x", version),
              Sha1Hex(withHash.data(), withHash.size()).view());
}

TEST_F(BundleCacheTest, InfoFilesAcceptOnlyTheirOwnForms) {
    struct Case {
        const char* text;
        bool root;
        bool entry;
    };
    for (const Case& c : {Case{"123\n", true, false}, Case{"123\n0\n5\n", false, false},
                          Case{"123\n1\n5\n", true, false}, Case{"0\n10\n1\n__data\n", true, false},
                          Case{"-1\n10\n1\n", true, false}, Case{"-1\n10\n1\n__data\n", true, true},
                          Case{"-1\n10\n1\n__data\nextra\n", true, true}, Case{"", false, false}}) {
        library.WriteFile("info/__info", c.text);
        uint64_t a = 0;
        uint64_t b = 0;
        std::vector<std::string> names;
        std::string folder = (library / "info").string();
        EXPECT_EQ(ReadRootInfo(folder, a, b), c.root) << c.text;
        EXPECT_EQ(ReadEntryInfo(folder, a, &names), c.entry) << c.text;
    }
    // Times past 2038 survive a round trip.
    std::string folder = (library / "late").string();
    ASSERT_TRUE(MakeDirectory(folder));
    EXPECT_EQ(WriteEntryInfo(folder, {"__data"}, 4102444800ull), std::string("-1\n4102444800\n1\n__data\n").size());
    uint64_t time = 0;
    std::vector<std::string> names;
    ASSERT_TRUE(ReadEntryInfo(folder, time, &names));
    EXPECT_EQ(time, 4102444800ull);
    EXPECT_EQ(names, std::vector<std::string>{"__data"});
}

TEST_F(BundleCacheTest, EvictionTakesTheLeastRecentlyUsedAndSparesEntriesInUse) {
    BundleCacheStore store;
    store.Open("Shared", false);
    // Times 10, 20 and 20 (from a recent base, so that none has expired), added in that order.
    uint64_t base = CacheTimeNow() - 100;
    for (auto [name, time] : {std::pair{"ten", 10u}, {"twentyA", 20u}, {"twentyB", 20u}}) {
        std::string path = Entry(name, base + time);
        store.AddEntry(path, static_cast<int64_t>(GetFolderSize(path)));
    }
    int64_t one = store.GetUsedBytes() / 3;
    store.SetMaximumBytes(static_cast<uint64_t>(store.GetUsedBytes()));
    EXPECT_TRUE(store.EnsureQuota(static_cast<uint64_t>(one)));
    EXPECT_EQ(Indexed(store), (std::vector<std::string>{"twentyA", "twentyB"}));
    EXPECT_TRUE(store.EnsureQuota(static_cast<uint64_t>(2 * one)));
    EXPECT_EQ(Indexed(store), (std::vector<std::string>{"twentyB"}));

    // In use, or locked by a writer: it stays, and the goal is not reached.
    std::string locked = Entry("locked", base + 5);
    store.AddEntry(locked, one);
    SimpleFile lock;
    ASSERT_TRUE(lock.Open(locked + "/__lock", 1, 0));
    ASSERT_TRUE(lock.Lock(2));
    std::string used = (library / "DirevCache/Shared/twentyB").string();
    store.MarkInUse(used);
    store.MarkInUse(used);
    store.ReleaseInUse(used); // one mark left
    EXPECT_FALSE(store.EnsureQuota(static_cast<uint64_t>(3 * one)));
    EXPECT_TRUE(PathIsDirectory(used));
    EXPECT_TRUE(PathIsDirectory(locked));
    store.ReleaseInUse(used);
    EXPECT_FALSE(store.IsInUse(used));
}

TEST_F(BundleCacheTest, RebuildingTheIndexDeletesExpiredEntriesAndWritesTheStoreInfo) {
    uint64_t now = CacheTimeNow();
    std::string expired = Entry("expired", now - BundleCacheStore::kExpirationSeconds - 1);
    std::string kept = Entry("kept", now - BundleCacheStore::kExpirationSeconds + 5);
    std::string unknown = Entry("unknown", 0);
    BundleCache& cache = GetBundleCache();
    cache.Initialize();
    for (int i = 0; i < 1000 && !cache.IsReady(); ++i) {
        Thread::Sleep(0.002);
    }
    ASSERT_TRUE(cache.IsReady());
    EXPECT_FALSE(PathIsDirectory(expired));
    EXPECT_TRUE(PathIsDirectory(kept));
    EXPECT_TRUE(PathIsDirectory(unknown)); // no time: evicted first, never expired
    EXPECT_EQ(Indexed(*cache.GetStore()), (std::vector<std::string>{"unknown", "kept"}));
    uint64_t expiry = 0;
    uint64_t oldest = 1;
    ASSERT_TRUE(ReadRootInfo(Base() + "/Shared", expiry, oldest));
    EXPECT_EQ(oldest, 0u);
    EXPECT_GE(expiry, now + BundleCacheStore::kExpirationSeconds);
    EXPECT_TRUE(cache.IsCachingEnabled());
}

TEST_F(BundleCacheTest, FoldersTempCleaningAndMoves) {
    EXPECT_EQ(GetCachePath("", false), Base()); // even while missing
    EXPECT_FALSE(PathIsDirectory(Base()));
    std::string temp = GetCacheTempFolder();
    ASSERT_FALSE(temp.empty());
    EXPECT_EQ(temp.rfind(Base() + "/Temp/", 0), 0u);
    std::string writing = GetCacheTempFolder();
    SimpleFile lock;
    ASSERT_TRUE(lock.Open(writing + "/__lock", 1, 0));
    ASSERT_TRUE(lock.Lock(2));
    CleanCacheTempFolder();
    EXPECT_FALSE(PathIsDirectory(temp)); // no writer
    EXPECT_TRUE(PathIsDirectory(writing));

    std::string source = Entry("a", 10);
    std::string destination = Entry("b", 10);
    TestSupport::LogCapture log;
    EXPECT_FALSE(MoveCacheFolder(source, destination));
    EXPECT_TRUE(log.Has("Unable to move cache folder '" + source + "' to '" + destination + "': destination exists"));
    EXPECT_TRUE(PathIsDirectory(source));
    EXPECT_TRUE(MoveCacheFolder(source, destination + "-moved"));
    EXPECT_EQ(GetFolderSize(destination + "-moved"), GetFolderSize(destination));
}

} // namespace

// An entry's "__info" that is no regular file reads as an entry without a time: the index thread neither
// waits on it nor stops, so the cache becomes ready and closes.
TEST_F(BundleCacheTest, AnInfoThatIsNoRegularFileNeverHoldsTheIndexBack) {
    for (const TestSupport::OddFileCase& odd : TestSupport::kOddFiles) {
        SCOPED_TRACE(odd.name);
        std::string odder = Entry("odd", 0);
        ASSERT_TRUE(TestSupport::MakeOddFile(odd.kind, std::filesystem::path(odder) / "__info"));
        uint64_t time = 0;
        std::vector<std::string> names;
        EXPECT_FALSE(ReadEntryInfo(odder, time, &names));
        BundleCache& cache = GetBundleCache();
        cache.Initialize();
        for (int i = 0; i < 1000 && !cache.IsReady(); ++i) {
            Thread::Sleep(0.002);
        }
        ASSERT_TRUE(cache.IsReady());
        EXPECT_EQ(Indexed(*cache.GetStore()), std::vector<std::string>{"odd"});
        cache.CloseForTests();
    }
}
