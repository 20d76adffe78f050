#include "Runtime/AssetBundles/AssetBundleLoadOperations.h"
#include "Runtime/AssetBundles/AssetBundleManager.h"

#include "Platform/Shell/PlatformFolders.h"
#include "Runtime/AssetBundles/BackgroundJobQueue.h"
#include "Runtime/AssetBundles/BundleCache.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/ObjectTransfer.h"
#include "Runtime/SceneManager/SceneTestAssets.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/HashFunctions.h"
#include "Runtime/Utilities/StringUtility.h"
#include "Runtime/VirtualFileSystem/ArchiveStorageReader.h"
#include "Runtime/VirtualFileSystem/ArchiveStorageWriter.h"
#include "Runtime/VirtualFileSystem/Compression.h"
#include "Tests/Support/LegacyArchive.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/PersistenceFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

using TestSupport::LogCapture;

class BundleTexture : public NamedObject {
public:
    static constexpr int32_t kClassID = kTexture2DClassID;
    BundleTexture(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    int32_t GetClassID() const override { return kClassID; }
    DECLARE_OBJECT_TRANSFER()
    int32_t value = 0;
};

} // namespace

template <class TransferFunction>
void BundleTexture::Transfer(TransferFunction& transfer) {
    NamedObject::Transfer(transfer);
    transfer.Transfer(value, "m_Value");
}
IMPLEMENT_OBJECT_TRANSFER(BundleTexture)

namespace {

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The CRC-32 of an archive's uncompressed range, read back through a reader of its own.
uint32_t UncompressedCrc(const std::string& path) {
    auto* reader = NewShared<ArchiveStorageReader>(kMemFile);
    EXPECT_EQ(reader->ReadHeader(path.c_str(), 0), 0);
    std::vector<uint8_t> bytes(reader->GetUncompressedSize());
    uint64_t got = 0;
    EXPECT_TRUE(reader->Read(0, bytes.size(), bytes.data(), &got));
    reader->Close();
    ThreadSharedObject::Release(reader);
    return Crc32Finish(Crc32Update(Crc32Init(), bytes.data(), static_cast<size_t>(got)));
}

struct BundleShape {
    uint32_t compatibility = 1;
    bool streamedLzma = false;
    int32_t textureValue = 42;
};

// Bundles written by the test: one serialized file "CAB-1a2b" holding the bundle object (local ID 1), a
// texture "assets/hero.png" (2) and a script (3) in the texture's preload range, wrapped in an archive.
class AssetBundleLoadTest : public TestSupport::PersistenceTest {
protected:
    void SetUp() override {
        PersistenceTest::SetUp();
        factories.Add(kTexture2DClassID, &ProduceObjectOfClass<BundleTexture>);
        factories.Add(kVelaScriptClassID, &ProduceObjectOfClass<SceneTests::StandInScript>);
    }
    void TearDown() override {
        if (GetPreloadManagerIfExists() != nullptr) {
            GetPreloadManager().WaitForAll();
            DestroyPreloadManager();
        }
        // A load that converts may have opened the bundle cache, whose index thread must not outlive the test.
        DestroyBundleCache();
        PersistenceTest::TearDown();
    }

    // The serialized file's bytes.
    std::vector<uint8_t> SerializedBytes(const BundleShape& shape) {
        auto* texture =
            static_cast<BundleTexture*>(ProduceObject(kTexture2DClassID, 0, kMemBaseObject, kCreateObjectDefault));
        texture->value = shape.textureValue;
        texture->SetName("hero");
        Object* script = ProduceObject(kVelaScriptClassID, 0, kMemBaseObject, kCreateObjectDefault);
        auto* bundle =
            static_cast<AssetBundle*>(ProduceObject(kAssetBundleClassID, 0, kMemBaseObject, kCreateObjectDefault));
        bundle->m_PreloadTable.push_back(PPtr<Object>(texture->GetInstanceID()));
        bundle->m_PreloadTable.push_back(PPtr<Object>(script->GetInstanceID()));
        bundle->m_Container.emplace("assets/hero.png",
                                    AssetBundle::AssetInfo{0, 2, PPtr<Object>(texture->GetInstanceID())});
        bundle->m_RuntimeCompatibility = shape.compatibility;
        bundle->RebuildIndices();
        SerializedFileWriter writer;
        writer.Add(*bundle, 1);
        writer.Add(*texture, 2);
        writer.Add(*script, 3);
        std::string path = PathOf("CAB-1a2b.serialized");
        EXPECT_TRUE(writer.Write(path.c_str(), "CAB-1a2b", {}).written);
        for (Object* object : {static_cast<Object*>(bundle), static_cast<Object*>(texture), script}) {
            DestroySingleObject(object);
        }
        return ReadBytes(path);
    }

    std::string WriteArchive(const std::vector<uint8_t>& data, bool streamedLzma, const char* name = "bundle.direv3d",
                             uint32_t nodeFlags = 4) {
        std::string path = PathOf(name);
        if (streamedLzma) {
            // One LZMA stream over the whole archive: it cannot be read in place.
            const char* node = nodeFlags != 0 ? "CAB-1a2b" : "CAB-1a2b.resource";
            WriteBytes(path, TestSupport::LegacyArchive("DirevWeb", 3, TestSupport::LegacyContent({{node, data}})));
            return path;
        }
        ArchiveStorageWriter writer;
        uint32_t crc = 0;
        EXPECT_TRUE(writer.Begin(path, true, false));
        EXPECT_TRUE(writer.BeginChunkedBlock(kCompressionNone, 0, 131072));
        EXPECT_TRUE(writer.AddData(data.data(), data.size()));
        EXPECT_TRUE(writer.AddNode("CAB-1a2b", nodeFlags, 0, data.size()));
        EXPECT_TRUE(writer.End(crc));
        return path;
    }

    std::string WriteBundle(const BundleShape& shape = {}, const char* name = "bundle.direv3d") {
        return WriteArchive(SerializedBytes(shape), shape.streamedLzma, name);
    }

    TestSupport::ClassFactoryScope factories;
};

// Waits for a background load and its integration by the preload manager.
void FinishLoad(AssetBundleLoadFromAsyncOperation& operation) {
    for (int i = 0; i < 2000 && !operation.IsDone(); ++i) {
        GetPreloadManager().IntegrateOnMainThread();
        Thread::Sleep(0.005);
    }
    ASSERT_TRUE(operation.IsDone());
}

// The process's background queue never restarts once stopped (another test of this program stops it):
// a load scheduled then must end cancelled instead of waiting. True when that happened; the operation is
// released.
bool EndedByStoppedQueue(AssetBundleLoadFromAsyncOperation& operation) {
    if (GetBackgroundJobQueue().IsRunning()) {
        return false;
    }
    EXPECT_EQ(operation.GetResult(), AssetBundleLoadFromAsyncOperation::kCancelled);
    EXPECT_EQ(operation.GetAssetBundle(), nullptr);
    EXPECT_EQ(operation.GetErrorMessage().view(), "Cancelled loading AssetBundle 'Memory'.");
    operation.Release();
    return true;
}

TEST_F(AssetBundleLoadTest, LoadFromFileMountsRegistersAndLoadsAssetsWithTheirPreloadRange) {
    std::string path = WriteBundle();
    AssetBundle* bundle = AssetBundleLoadFromFile(path.c_str(), 0, 0);
    ASSERT_NE(bundle, nullptr);
    EXPECT_TRUE(manager->IsStreamOpenedAt("archive:/CAB-1a2b/CAB-1a2b"));
    EXPECT_TRUE(bundle->IsPersistent());        // the stored object, not a run-time stand-in
    EXPECT_EQ(bundle->m_FolderPath.view(), ""); // read in place
    EXPECT_EQ(LoadAssetByName(*bundle, "hero", kVelaScriptClassID), nullptr);
    auto* texture = static_cast<BundleTexture*>(LoadAssetByName(*bundle, "Assets\\Hero.PNG", kTexture2DClassID));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->value, 42);
    // The script of the range was loaded with it.
    int32_t scriptID = manager->InstanceIDForLocalID("archive:/CAB-1a2b/CAB-1a2b", 3);
    EXPECT_NE(FindObjectByInstanceID(scriptID), nullptr);

    // The preload list of a range: scripts first, then file order; scripts only keeps the script.
    dynamic_array<int32_t> ids(kMemTempAlloc);
    ids.push_back(texture->GetInstanceID());
    ids.push_back(scriptID);
    EXPECT_EQ(LoadAssetByName(*bundle, "hero", kTexture2DClassID), texture);
    BundleDependencyNames dependencies;
    dependencies.emplace_back("missing", kMemDefault);
    GetAssetBundleManager().CollectPreloadObjects(bundle, dependencies, false, ids);
    EXPECT_EQ(std::vector<int32_t>(ids.begin(), ids.end()), (std::vector<int32_t>{scriptID, texture->GetInstanceID()}));
    ids.clear();
    ids.push_back(texture->GetInstanceID());
    GetAssetBundleManager().CollectPreloadObjects(bundle, {}, true, ids);
    EXPECT_TRUE(ids.empty());

    {
        LogCapture log;
        EXPECT_EQ(AssetBundleLoadFromFile(path.c_str(), 0, 0), nullptr);
        EXPECT_TRUE(log.Has("The AssetBundle '" + path +
                            "' can't be loaded because another AssetBundle with the same files is already loaded."));
    }
    EXPECT_EQ(FindObjectByInstanceID(texture->GetInstanceID()), texture);
    EXPECT_EQ(LoadAssetByName(*bundle, "hero", kTexture2DClassID), texture); // the first is untouched
    dynamic_array<Object*> all(kMemTempAlloc);
    AssetBundleLoadAssetWithSubAssets(*bundle, "", kObjectClassID, all);
    EXPECT_EQ(std::vector<Object*>(all.begin(), all.end()), std::vector<Object*>{texture});
    bundle->m_IsStreamedSceneAssetBundle = true;
    {
        LogCapture log;
        EXPECT_EQ(AssetBundleLoadAsset(*bundle, "hero", kTexture2DClassID), nullptr);
        EXPECT_TRUE(log.Has("This method cannot be used on a streamed scene AssetBundle."));
    }
    bundle->m_IsStreamedSceneAssetBundle = false;
    UnloadAssetBundle(*bundle, true);
    EXPECT_FALSE(manager->IsStreamOpenedAt("archive:/CAB-1a2b/CAB-1a2b"));
}

TEST_F(AssetBundleLoadTest, UnloadKeepsOrDeletesTheLoadedAssets) {
    std::string path = WriteBundle();
    AssetBundle* bundle = AssetBundleLoadFromFile(path.c_str(), 0, 0);
    ASSERT_NE(bundle, nullptr);
    Object* kept = LoadAssetByName(*bundle, "hero", kTexture2DClassID);
    ASSERT_NE(kept, nullptr);
    int32_t keptID = kept->GetInstanceID();
    Object* keptScript = FindObjectByInstanceID(manager->InstanceIDForLocalID("archive:/CAB-1a2b/CAB-1a2b", 3));
    ASSERT_NE(keptScript, nullptr);
    UnloadAssetBundle(*bundle, false);
    ASSERT_EQ(FindObjectByInstanceID(keptID), kept);
    EXPECT_EQ(static_cast<BundleTexture*>(kept)->value, 42);

    AssetBundle* again = AssetBundleLoadFromFile(path.c_str(), 0, 0);
    ASSERT_NE(again, nullptr);
    Object* fresh = LoadAssetByName(*again, "hero", kTexture2DClassID);
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh->GetInstanceID(), keptID);
    int32_t freshID = fresh->GetInstanceID();
    UnloadAssetBundle(*again, true);
    EXPECT_EQ(FindObjectByInstanceID(freshID), nullptr);
    EXPECT_EQ(FindObjectByInstanceID(keptID), kept);
    DestroySingleObject(kept);
    DestroySingleObject(keptScript);

    auto* empty =
        static_cast<AssetBundle*>(ProduceObject(kAssetBundleClassID, 0, kMemBaseObject, kCreateObjectDefault));
    LogCapture log;
    UnloadAssetBundle(*empty, false);
    EXPECT_TRUE(log.Has("Resource file has already been unloaded."));
    DestroySingleObject(empty);
}

TEST_F(AssetBundleLoadTest, OldBundlesFailTheRuntimeCheckUnlessChecksAreOff) {
    std::string path = WriteBundle({0, false, 1});
    {
        LogCapture log;
        EXPECT_EQ(AssetBundleLoadFromFile(path.c_str(), 0, 0), nullptr);
        EXPECT_TRUE(log.Has("The AssetBundle '" + path +
                            "' could not be loaded because it is not compatible with this newer version of the Direv "
                            "runtime. Rebuild the AssetBundle to fix this error."));
    }
    EXPECT_FALSE(manager->IsStreamOpenedAt("archive:/CAB-1a2b/CAB-1a2b"));
    auto* operation = new AssetBundleLoadFromFileAsyncOperation(path.c_str(), 0);
    operation->DisableCompatibilityChecks();
    operation->LoadNow();
    AssetBundle* bundle = operation->GetAssetBundle();
    operation->Release();
    ASSERT_NE(bundle, nullptr);
    UnloadAssetBundle(*bundle, true);
}

TEST_F(AssetBundleLoadTest, AWrongCrcRefusesInPlaceAndConvertedArchives) {
    std::vector<uint8_t> data = SerializedBytes({});
    for (bool lzma : {false, true}) {
        std::string path = WriteArchive(data, lzma, lzma ? "lzma.direv3d" : "stored.direv3d");
        LogCapture log;
        EXPECT_EQ(AssetBundleLoadFromFile(path.c_str(), 0x1234, 0), nullptr) << lzma;
        EXPECT_TRUE(log.Has(FormatString("CRC Mismatch. Provided 1234, calculated %x from data. Will not load "
                                         "AssetBundle '%s'",
                                         UncompressedCrc(path), path.c_str())))
            << lzma;
        AssetBundle* bundle = AssetBundleLoadFromFile(path.c_str(), UncompressedCrc(path), 0);
        ASSERT_NE(bundle, nullptr) << lzma;
        EXPECT_EQ(bundle->m_FolderPath.view().substr(0, 5), lzma ? "mem:/" : "");
        std::string folder(bundle->m_FolderPath.view());
        UnloadAssetBundle(*bundle, true);
        if (lzma) {
            EXPECT_FALSE(PathIsDirectory(folder));
        }
    }
}

TEST_F(AssetBundleLoadTest, MemoryLoadsConvertOffTheMainThreadAndIntegrateThroughThePreloadManager) {
    std::vector<uint8_t> bytes = ReadBytes(WriteBundle({1, true, 7}));
    AssetBundleLoadFromMemoryAsyncOperation* operation = AssetBundleLoadFromMemoryAsync(bytes.data(), bytes.size(), 0);
    FinishLoad(*operation);
    if (EndedByStoppedQueue(*operation)) {
        return;
    }
    AssetBundle* bundle = operation->GetAssetBundle();
    ASSERT_NE(bundle, nullptr) << operation->GetErrorMessage().c_str();
    // The legacy stream's directory is compressed, so it is not known when the folder is named.
    EXPECT_EQ(bundle->m_FolderPath.view().substr(0, 21), "mem:/DirevAssetBundle");
    operation->Release();

    // Named assets load on the loading thread; a name without entries is done at once.
    AssetBundleLoadAssetOperation* none = AssetBundleLoadAssetAsync(*bundle, "villain", kTexture2DClassID);
    EXPECT_TRUE(none->IsDone());
    EXPECT_FLOAT_EQ(none->GetProgress(), 1.0f);
    EXPECT_EQ(none->GetAsset(), nullptr);
    none->Release();
    AssetBundleLoadAssetOperation* hero = AssetBundleLoadAssetAsync(*bundle, "hero", kTexture2DClassID);
    EXPECT_FALSE(hero->IsDone());
    EXPECT_EQ(hero->GetAsset(), nullptr); // nothing until done
    GetPreloadManager().WaitForAll();
    ASSERT_TRUE(hero->IsDone());
    auto* texture = static_cast<BundleTexture*>(hero->GetAsset());
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->value, 7);
    hero->Release();
    UnloadAssetBundle(*bundle, true);

    AssetBundle* sync = AssetBundleLoadFromMemory(bytes.data(), bytes.size(), 0);
    ASSERT_NE(sync, nullptr);
    UnloadAssetBundle(*sync, true);
}

TEST_F(AssetBundleLoadTest, ConvertedDownloadsAreCommittedToTheCacheAndOpenedFromItInPlace) {
    TestSupport::TempFolder library{"library"};
    SetPlatformFolders({"", "", "", library.Path().string()});
    GetBundleCache().Initialize();
    std::vector<uint8_t> bytes = ReadBytes(WriteBundle({1, true, 9}));
    const char* url = "https://cdn.example/bundles/hero.direv3d?v=2";
    Hash128 version(5, 6);
    std::string entry = (library / "DirevCache/Shared" / BundleCacheStore::GetEntryName(url, version)).string();

    auto* store = new AssetBundleLoadFromMemoryAsyncOperation();
    store->SetCachePath(BundleCacheStore::GetEntryName(url, version).c_str());
    store->BeginAsync(bytes.data(), bytes.size());
    FinishLoad(*store);
    if (EndedByStoppedQueue(*store)) {
        GetBundleCache().CloseForTests();
        ResetPlatformFolders();
        return;
    }
    AssetBundle* bundle = store->GetAssetBundle();
    store->Release();
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(bundle->m_FolderPath.view(), entry);
    EXPECT_TRUE(bundle->m_FolderIsCache);
    EXPECT_TRUE(PathIsFile(entry + "/__data"));
    EXPECT_TRUE(PathIsFile(entry + "/__info"));
    EXPECT_FALSE(PathIsFile(entry + "/__lock"));
    EXPECT_TRUE(GetBundleCache().GetStore()->IsInUse(entry));
    UnloadAssetBundle(*bundle, true);
    EXPECT_FALSE(GetBundleCache().GetStore()->IsInUse(entry));
    EXPECT_TRUE(PathIsDirectory(entry)); // released, not deleted

    auto* first = new AssetBundleLoadFromCacheAsyncOperation(url, version);
    first->Begin();
    FinishLoad(*first);
    AssetBundle* cached = first->GetAssetBundle();
    first->Release();
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ(cached->m_FolderPath.view(), entry);
    auto* texture = static_cast<BundleTexture*>(LoadAssetByName(*cached, "hero", kTexture2DClassID));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->value, 9);

    // A second load of the same entry fails (7) without releasing the first load's mark or the entry.
    auto* second = new AssetBundleLoadFromCacheAsyncOperation(url, version);
    {
        LogCapture log;
        second->Begin();
        FinishLoad(*second);
        EXPECT_EQ(second->GetResult(), AssetBundleLoadFromAsyncOperation::kAlreadyLoaded);
    }
    second->Release();
    EXPECT_TRUE(GetBundleCache().GetStore()->IsInUse(entry));
    UnloadAssetBundle(*cached, true);
    EXPECT_FALSE(GetBundleCache().GetStore()->IsInUse(entry));
    EXPECT_TRUE(PathIsDirectory(entry));

    // A damaged entry is deleted and the load fails.
    WriteBytes(entry + "/__data", {1, 2, 3});
    auto* damaged = new AssetBundleLoadFromCacheAsyncOperation(url, version);
    {
        LogCapture log;
        damaged->Begin();
        FinishLoad(*damaged);
    }
    EXPECT_EQ(damaged->GetAssetBundle(), nullptr);
    damaged->Release();
    EXPECT_FALSE(PathIsDirectory(entry));
    GetBundleCache().CloseForTests();
    ResetPlatformFolders();
}

TEST_F(AssetBundleLoadTest, ArchivesWithoutSerializedFilesAreRefused) {
    std::vector<uint8_t> data = SerializedBytes({});
    for (bool lzma : {false, true}) {
        std::string path = WriteArchive(data, lzma, lzma ? "lzma.direv3d" : "stored.direv3d", 0);
        LogCapture log;
        EXPECT_EQ(AssetBundleLoadFromFile(path.c_str(), 0, 0), nullptr);
        EXPECT_TRUE(
            log.Has(lzma ? "The '" + path + "' file is not a valid AssetBundle."
                         : "The AssetBundle '" + path + "' can't be loaded because it doesn't have serialized data."))
            << lzma;
    }
    {
        // From memory all the bytes arrive in one piece, and the legacy directory is known only after it.
        std::vector<uint8_t> legacy = ReadBytes(PathOf("lzma.direv3d"));
        LogCapture log;
        EXPECT_EQ(AssetBundleLoadFromMemory(legacy.data(), legacy.size(), 0), nullptr);
        EXPECT_TRUE(log.Has("The 'Memory' file is not a valid AssetBundle."));
    }
    LogCapture log;
    EXPECT_EQ(AssetBundleLoadFromFile(PathOf("absent.direv3d").c_str(), 0, 0), nullptr);
    EXPECT_TRUE(log.Has("Failed to read data for the AssetBundle '" + PathOf("absent.direv3d") + "'."));
}

TEST_F(AssetBundleLoadTest, DamagedBundlesEndWithAResultAndLeaveNothingBehind) {
    std::vector<uint8_t> data = SerializedBytes({});
    std::vector<std::vector<uint8_t>> sources = {ReadBytes(WriteArchive(data, false, "a.direv3d")),
                                                 ReadBytes(WriteArchive(data, true, "b.direv3d"))};
    std::mt19937 random(24);
    std::string path = PathOf("damaged.direv3d");
    LogCapture log;
    for (int round = 0; round < 2000; ++round) {
        std::vector<uint8_t> bytes = sources[static_cast<size_t>(round) % 2];
        switch (round % 3) {
            case 0:
                bytes.resize(random() % bytes.size());
                break;
            default:
                for (int flips = 1 + static_cast<int>(random() % 4); flips > 0; --flips) {
                    bytes[random() % bytes.size()] ^= static_cast<uint8_t>(1u << (random() % 8));
                }
                break;
        }
        WriteBytes(path, bytes);
        AssetBundle* bundle = AssetBundleLoadFromFile(path.c_str(), 0, 0);
        if (bundle != nullptr) {
            UnloadAssetBundle(*bundle, true);
        }
        ASSERT_FALSE(manager->IsStreamOpenedAt("archive:/CAB-1a2b/CAB-1a2b")) << round;
    }
    std::set<std::string> left;
    ListDirectory("mem:/", 0, left);
    EXPECT_TRUE(left.empty());
}

// ---- The manager and the naming rules ----

struct RegistryFixture : testing::Test {
    void SetUp() override { TestSupport::EnsureObjectModel(); }
    AssetBundle* Bundle(const char* name, std::initializer_list<const char*> scenes = {}) {
        auto* bundle =
            static_cast<AssetBundle*>(ProduceObject(kAssetBundleClassID, 0, kMemBaseObject, kCreateObjectDefault));
        bundle->m_AssetBundleName = SharedString(name, kMemDefault);
        for (const char* scene : scenes) {
            bundle->m_Container.emplace(std::string("assets/") + scene + ".direvscene", AssetBundle::AssetInfo{});
        }
        bundle->m_IsStreamedSceneAssetBundle = scenes.size() != 0;
        bundle->RebuildIndices();
        bundles.push_back(bundle);
        return bundle;
    }
    void TearDown() override {
        for (AssetBundle* bundle : bundles) {
            GetAssetBundleManager().UnregisterBundle(*bundle);
            DestroySingleObject(bundle);
        }
    }
    std::vector<AssetBundle*> bundles;
};

TEST_F(RegistryFixture, NamesAndScenesKeepTheRightBundle) {
    AssetBundleManager& manager = GetAssetBundleManager();
    AssetBundle* first = Bundle("heroes", {"Level1"});
    AssetBundle* second = Bundle("heroes", {"Level1"});
    manager.RegisterBundle(*first);
    LogCapture log;
    manager.RegisterBundle(*second);
    EXPECT_TRUE(log.Has("Level 'Level1' is already registered with another AssetBundle"));
    EXPECT_EQ(manager.FindBundleByName("heroes"), second);
    // Unloading the first leaves the second findable, by name; the scene stays with the first until it goes.
    manager.UnregisterBundle(*first);
    EXPECT_EQ(manager.FindBundleByName("heroes"), second);
    EXPECT_EQ(manager.GetStreamedScenePath("Level1").view(), ""); // no archive behind it
    manager.UnregisterBundle(*second);
    EXPECT_EQ(manager.FindBundleByName("heroes"), nullptr);
}

TEST(AssetBundleNaming, MountPrefixesAndSerializedFileNames) {
    struct Case {
        const char* first;
        const char* prefix;
    };
    for (const Case& c : {Case{"BuildPlayer-Level1.sharedAssets", "BuildPlayer-Level1/"}, Case{"CAB-0123", "CAB-0123/"},
                          Case{"CustomAssetBundle-9", "CustomAssetBundle-9/"}, Case{"data", ""}}) {
        EXPECT_EQ(GetArchiveMountPrefix(c.first), c.prefix) << c.first;
        EXPECT_EQ(GetArchiveMountPath(c.first), std::string("archive:/") + c.prefix);
    }
    for (const char* name : {"level0", "x.assets", "x.sharedAssets"}) {
        EXPECT_TRUE(IsSerializedFileName(name)) << name;
    }
    EXPECT_FALSE(IsSerializedFileName("x.resource"));
}

} // namespace
