#include "Runtime/SceneManager/PersistentManager.h"

#include "Runtime/Managers/BuildSettings.h"
#include "Runtime/Managers/GameManager.h"
#include "Runtime/Managers/InputManager.h"
#include "Runtime/Managers/ManagerContext.h"
#include "Runtime/Managers/PlayerSettings.h"
#include "Runtime/Managers/QualitySettings.h"
#include "Runtime/Managers/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Managers/TagManager.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/ObjectTransfer.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Objects/ScriptComponentHooks.h"
#include "Runtime/SceneManager/PreloadData.h"
#include "Runtime/SceneManager/SceneTestAssets.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Support/GameObjectBuilder.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/PersistenceFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using TestSupport::LogCapture;
using TestSupport::PersistenceTest;

// A small asset (listed as TextAsset, which this engine does not build) that links to another asset
// and records its reads and after-load calls; a read may be told to load another object.
class RecordingAsset : public NamedObject {
public:
    static constexpr int32_t kClassID = kTextAssetClassID;
    static constexpr const char* kClassName = "TextAsset";

    RecordingAsset(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    int32_t GetClassID() const override { return kClassID; }
    void AfterLoad(AwakeFromLoadMode) override { afterLoads.push_back(GetInstanceID()); }
    DECLARE_OBJECT_TRANSFER()

    int32_t value = 0;
    RecordingAsset* next = nullptr;

    static inline std::vector<int32_t> afterLoads;
    static inline std::vector<int32_t> reads; // values, in reading order
    static inline int32_t obtainWhileReading = 0;
    static inline bool obtained = false;
    static inline Object* obtainedObject = nullptr;
};

template <class TransferFunction>
void RecordingAsset::Transfer(TransferFunction& transfer) {
    NamedObject::Transfer(transfer);
    transfer.Transfer(value, "m_Value");
    transfer.Transfer(next, "m_Next");
    if constexpr (TransferFunction::kIsReading) {
        reads.push_back(value);
        if (obtainWhileReading != 0) {
            obtained = true;
            obtainedObject = GetPersistentManager()->ObtainObject(obtainWhileReading);
        }
    }
}
IMPLEMENT_OBJECT_TRANSFER(RecordingAsset)

// Stands in for GraphicsSettings, which this engine does not build.
class StandInGraphicsSettings : public GlobalGameManager {
public:
    static constexpr int32_t kClassID = kGraphicsSettingsClassID;
    StandInGraphicsSettings(MemoryLabel label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}
    int32_t GetClassID() const override { return kClassID; }
};

// Stand-ins for the scripting glue's script component and script asset.
class StandInScriptComponent : public Component {
public:
    static constexpr int32_t kClassID = kVelaBehaviourClassID;
    StandInScriptComponent(MemoryLabel label, ObjectCreationMode mode) : Component(label, mode) {}
    int32_t GetClassID() const override { return kClassID; }
    DECLARE_OBJECT_TRANSFER()
    int32_t payload = 0;
    int32_t scriptID = 0; // set by the glue's hand-over
};
template <class TransferFunction>
void StandInScriptComponent::Transfer(TransferFunction& transfer) {
    Component::Transfer(transfer);
    transfer.Transfer(payload, "m_Payload");
}
IMPLEMENT_OBJECT_TRANSFER(StandInScriptComponent)

using SceneTests::StandInScript;

class PersistentManagerTest : public PersistenceTest {
protected:
    void SetUp() override {
        PersistenceTest::SetUp();
        factories.Add(kTextAssetClassID, &ProduceObjectOfClass<RecordingAsset>);
        RecordingAsset::afterLoads.clear();
        RecordingAsset::reads.clear();
        RecordingAsset::obtainWhileReading = 0;
        RecordingAsset::obtained = false;
        RecordingAsset::obtainedObject = nullptr;
    }
    RecordingAsset* NewAsset(int32_t value, int32_t instanceID = 0) {
        auto* asset = static_cast<RecordingAsset*>(
            ProduceObject(kTextAssetClassID, instanceID, kMemBaseObject, kCreateObjectDefault));
        asset->value = value;
        return asset;
    }
    // Assets with values 1..count at local IDs 1..count.
    void WriteAssets(const char* name, int count) {
        std::vector<RecordingAsset*> assets;
        SerializedFileWriter writer;
        for (int i = 1; i <= count; ++i) {
            assets.push_back(NewAsset(i));
            writer.Add(*assets.back(), i);
        }
        ASSERT_TRUE(writer.Write(PathOf(name).c_str(), name, SerializedFileWriteOptions{}).written);
        for (RecordingAsset* asset : assets) {
            DestroySingleObject(asset);
        }
    }
    RecordingAsset* Load(const char* name, int64_t localID) {
        return PPtr<RecordingAsset>(manager->InstanceIDForLocalID(name, localID)).Dereference();
    }

    TestSupport::ClassFactoryScope factories;
};

TEST_F(PersistentManagerTest, StreamObjectsGetStableEvenIdentifiersAndNamesIgnoreCase) {
    EXPECT_EQ(manager->InstanceIDForLocalID("Level0", 1), 2);
    EXPECT_EQ(manager->InstanceIDForLocalID("level0", 2), 4);
    EXPECT_EQ(manager->InstanceIDForLocalID("LEVEL0", 1), 2);
    int32_t stream = manager->RegisterStream("level0");
    EXPECT_EQ(stream, manager->RegisterStream("Level0"));
    EXPECT_STREQ(manager->PathOfStream(stream).c_str(), "Level0");

    manager->RaiseIDFloors();
    EXPECT_EQ(manager->InstanceIDForLocalID("Level0", 3), 10002);
    EXPECT_EQ(NextRuntimeInstanceID(), -10002);
    FileObjectKey key;
    ASSERT_TRUE(manager->FileKeyOf(10002, key));
    EXPECT_EQ(key.serializedFileIndex, stream);
    EXPECT_EQ(key.localID, 3);
    EXPECT_FALSE(manager->FileKeyOf(6, key));
}

TEST_F(PersistentManagerTest, AClosedStreamReopensAndItsObjectsKeepTheirIdentifiers) {
    WriteAssets("assets", 1);
    int32_t id = manager->InstanceIDForLocalID("assets", 1);
    RecordingAsset* first = Load("assets", 1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetInstanceID(), id);
    EXPECT_TRUE(manager->IsStreamOpen("assets"));
    DeleteObject(first); // gone from memory, still named by the file
    manager->CloseStream("assets", false);
    EXPECT_FALSE(manager->IsStreamOpen("assets"));
    RecordingAsset* again = Load("assets", 1);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetInstanceID(), id);
    EXPECT_EQ(again->value, 1);
    EXPECT_TRUE(manager->IsStreamOpen("assets"));
    DestroySingleObject(again);
}

TEST_F(PersistentManagerTest, StreamErrorTextNamesWhatWentWrong) {
    WriteAssets("newer", 1);
    WriteAssets("damaged", 1);
    std::fstream newer(PathOf("newer"), std::ios::in | std::ios::out | std::ios::binary);
    newer.seekp(8);
    const char sixteen[4] = {0, 0, 0, 16};
    newer.write(sixteen, 4);
    newer.close();
    std::filesystem::resize_file(PathOf("damaged"), 19);

    EXPECT_STREQ(manager->StreamErrorText("missing").c_str(), "");
    EXPECT_STREQ(manager->StreamErrorText("newer").c_str(),
                 "Failed to load 'newer' because its serialized file version is higher than what this version of "
                 "Direv supports.");
    EXPECT_STREQ(manager->StreamErrorText("damaged").c_str(), "Unknown error occurred while loading 'damaged'.");
    EXPECT_EQ(Load("newer", 1), nullptr);
    EXPECT_FALSE(manager->IsStreamOpen("newer"));
}

TEST_F(PersistentManagerTest, AReferenceIntoAnotherFileLoadsBothWithOneDereference) {
    Transform& parent = TestSupport::MakeGameObject("Parent");
    WriteFile("b", {{parent.GetGameObjectPtr(), 1}, {&parent, 2}});
    TestSupport::DestroyGameObjectTree(parent);

    Transform* loadedParent = PPtr<Transform>(manager->InstanceIDForLocalID("b", 2)).Dereference();
    ASSERT_NE(loadedParent, nullptr);
    Transform& child = TestSupport::MakeGameObject("Child", loadedParent);
    child.SetLocalPosition(Vector3f(0, 1, 0));
    EXPECT_EQ(WriteFile("a", {{child.GetGameObjectPtr(), 1}, {&child, 2}}).unresolvedReferences, 0);
    TestSupport::DestroyGameObjectTree(*loadedParent);
    manager->CloseStream("a", true);
    manager->CloseStream("b", true);
    ASSERT_FALSE(manager->IsStreamOpen("b"));

    GameObject* loaded = PPtr<GameObject>(manager->InstanceIDForLocalID("a", 1)).Dereference();
    ASSERT_NE(loaded, nullptr);
    auto* transform = dynamic_cast<Transform*>(&loaded->GetComponentAtIndex(0));
    ASSERT_NE(transform, nullptr);
    ASSERT_NE(transform->GetParent(), nullptr);
    EXPECT_STREQ(transform->GetParent()->GetGameObjectPtr()->GetName(), "Parent");
    EXPECT_TRUE(manager->IsStreamOpen("a"));
    EXPECT_TRUE(manager->IsStreamOpen("b"));
    EXPECT_EQ(manager->QueuedCount(), 0u);
    Transform* father = transform->GetParent();
    TestSupport::DestroyGameObjectTree(*transform);
    TestSupport::DestroyGameObjectTree(*father);
}

TEST_F(PersistentManagerTest, ObjectsThatBecomeLiveTogetherGetTheirAfterLoadInQueueOrder) {
    // 3 links to 1, 1 to 2: read in the order 3, 1, 2; after-load by ascending instance ID.
    RecordingAsset* one = NewAsset(1);
    RecordingAsset* two = NewAsset(2);
    RecordingAsset* three = NewAsset(3);
    three->next = one;
    one->next = two;
    WriteFile("chain", {{one, 1}, {two, 2}, {three, 3}});
    for (RecordingAsset* asset : {one, two, three}) {
        DestroySingleObject(asset);
    }
    int32_t id2 = manager->InstanceIDForLocalID("chain", 2);
    int32_t id1 = manager->InstanceIDForLocalID("chain", 1);
    RecordingAsset* loaded = Load("chain", 3);
    ASSERT_NE(loaded, nullptr);
    ASSERT_NE(loaded->next, nullptr);
    ASSERT_NE(loaded->next->next, nullptr);
    EXPECT_EQ(loaded->next->value, 1);
    EXPECT_EQ(loaded->next->next->value, 2);
    EXPECT_EQ(RecordingAsset::reads, (std::vector<int32_t>{3, 1, 2}));
    EXPECT_EQ(RecordingAsset::afterLoads, (std::vector<int32_t>{id2, id1, loaded->GetInstanceID()}));
    DestroySingleObject(loaded->next->next);
    DestroySingleObject(loaded->next);
    DestroySingleObject(loaded);
}

TEST_F(PersistentManagerTest, LoadingFromInsideAReadIsRefusedOnAnyThread) {
    WriteAssets("nested", 2);
    const char* message = "Recursive Serialization is not supported. You can't dereference a PPtr while loading. "
                          "(Constructors of script classes may not load objects either; move such loads to "
                          "OnEnable. See stacktrace.)";
    for (bool secondThread : {false, true}) {
        SCOPED_TRACE(secondThread ? "second thread" : "main thread");
        manager->CloseStream("nested", true);
        RecordingAsset::obtainWhileReading = manager->InstanceIDForLocalID("nested", 2);
        RecordingAsset::obtained = false;
        LogCapture log;
        RecordingAsset* loaded = nullptr;
        if (secondThread) {
            std::thread([&] { loaded = Load("nested", 1); }).join();
        } else {
            loaded = Load("nested", 1);
        }
        ASSERT_NE(loaded, nullptr);
        EXPECT_TRUE(RecordingAsset::obtained);
        EXPECT_EQ(RecordingAsset::obtainedObject, nullptr);
        EXPECT_EQ(log.Count(message), 1u);
        RecordingAsset::obtainWhileReading = 0;
        DeleteObject(loaded);
    }
}

TEST_F(PersistentManagerTest, APreallocatedStreamReadGivesComputedIdentifiersAndNonPersistentObjects) {
    WriteAssets("scene", 3);
    manager->InstanceIDForLocalID("other", 1); // highest ID 2
    dynamic_array<int64_t> localIDs;
    localIDs.push_back(1);
    localIDs.push_back(3);
    dynamic_array<int32_t> ids;
    ids.resize_initialized(2, 0);
    LoadProgress progress;
    EXPECT_FALSE(manager->ReadStreamObjects("scene", &localIDs, &ids, 2, true, progress));
    EXPECT_EQ(ids[0], 4 + 2 * 1);
    EXPECT_EQ(ids[1], 4 + 2 * 3);
    for (int32_t id : ids) {
        Object* object = manager->GetReadQueuedObject(id);
        ASSERT_NE(object, nullptr);
        EXPECT_FALSE(object->IsPersistent());
        FileObjectKey key;
        EXPECT_FALSE(manager->FileKeyOf(id, key)); // the range is gone
    }
    EXPECT_EQ(manager->InstanceIDForLocalID("other", 2), 4 + 2 * 3 + 2);
    manager->IntegrateAllQueued();
    for (int32_t id : ids) {
        DestroySingleObject(FindObjectByInstanceID(id));
    }
}

// A damaged file's local IDs can be anything: a range that would not fit is refused, never computed past
// the top of the identifiers.
TEST(FileInstanceIDTable, APreallocatedRangeThatCannotFitIsRefused) {
    for (int64_t highest : {int64_t(1) << 30, int64_t(1) << 31, int64_t(4611686018427387918), INT64_MAX}) {
        FileInstanceIDTable table;
        EXPECT_EQ(table.BeginPreallocated(0, highest), 0) << highest;
    }
    FileInstanceIDTable table;
    EXPECT_NE(table.BeginPreallocated(0, 1000), 0);
    table.EndPreallocated();
}

TEST_F(PersistentManagerTest, BatchReadsSkipPresentObjectsAndStillAdvanceProgress) {
    WriteAssets("batch", 2);
    RecordingAsset* live = Load("batch", 1);
    ASSERT_NE(live, nullptr);
    int32_t ids[] = {live->GetInstanceID(), manager->InstanceIDForLocalID("batch", 2)};
    float out = -1;
    LoadProgress progress;
    progress.progressOut = &out;
    progress.weight = 0.9f;
    progress.total = 2;
    RecordingAsset::reads.clear();
    manager->ReadObjectsBatch(ids, 2, progress);
    EXPECT_FLOAT_EQ(out, 0.9f);
    EXPECT_EQ(RecordingAsset::reads, (std::vector<int32_t>{2}));
    manager->IntegrateAllQueued();

    LoadProgress empty;
    empty.progressOut = &out;
    manager->ReadObjectsBatch(ids, 1, empty); // total 0
    EXPECT_FLOAT_EQ(out, 1.0f);
    DestroySingleObject(FindObjectByInstanceID(ids[1]));
    DestroySingleObject(live);
}

struct Attached {
    Object* component;
    int32_t scriptID;
    ScriptingClassPtr klass;
    Object* script;
};
std::vector<Attached> gAttached;
int gScriptClass = 0; // its address stands for the script's class

TEST_F(PersistentManagerTest, AScriptComponentGetsItsScriptWhenTheScriptIsLiveOrQueued) {
    factories.Add(kVelaBehaviourClassID, &ProduceObjectOfClass<StandInScriptComponent>);
    factories.Add(kVelaScriptClassID, &ProduceObjectOfClass<StandInScript>);
    ScriptComponentHooks saved = GetScriptComponentHooks();
    ScriptComponentHooks hooks = saved;
    hooks.classOfScript = [](Object&) -> ScriptingClassPtr { return &gScriptClass; };
    hooks.attachScriptForLoading = [](Object& component, int32_t scriptID, ScriptingClassPtr klass, Object* script) {
        static_cast<StandInScriptComponent&>(component).scriptID = scriptID;
        gAttached.push_back(Attached{&component, scriptID, klass, script});
    };
    SetScriptComponentHooks(hooks);
    gAttached.clear();

    auto* script =
        static_cast<StandInScript*>(ProduceObject(kVelaScriptClassID, 0, kMemBaseObject, kCreateObjectDefault));
    auto* withScript = static_cast<StandInScriptComponent*>(
        ProduceObject(kVelaBehaviourClassID, 0, kMemBaseObject, kCreateObjectDefault));
    auto* missingScript = static_cast<StandInScriptComponent*>(
        ProduceObject(kVelaBehaviourClassID, 0, kMemBaseObject, kCreateObjectDefault));
    withScript->payload = 5;
    SerializedFileWriter writer;
    writer.Add(*withScript, 1);
    writer.Add(*script, 2);
    writer.Add(*missingScript, 3);
    writer.SetScript(1, 0, 2);
    writer.SetScript(3, 0, 4); // names nothing the file holds
    ASSERT_TRUE(writer.Write(PathOf("scripts").c_str(), "scripts", SerializedFileWriteOptions{}).written);
    for (Object* object :
         {static_cast<Object*>(script), static_cast<Object*>(withScript), static_cast<Object*>(missingScript)}) {
        DestroySingleObject(object);
    }

    Object* liveScript = PPtr<Object>(manager->InstanceIDForLocalID("scripts", 2)).Dereference();
    ASSERT_NE(liveScript, nullptr);
    auto* first = PPtr<StandInScriptComponent>(manager->InstanceIDForLocalID("scripts", 1)).Dereference();
    auto* second = PPtr<StandInScriptComponent>(manager->InstanceIDForLocalID("scripts", 3)).Dereference();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->payload, 5);
    ASSERT_EQ(gAttached.size(), 2u);
    EXPECT_EQ(gAttached[0].component, first);
    EXPECT_EQ(gAttached[0].scriptID, liveScript->GetInstanceID());
    EXPECT_EQ(gAttached[0].script, liveScript);
    EXPECT_EQ(gAttached[0].klass, &gScriptClass);
    EXPECT_EQ(gAttached[1].scriptID, manager->InstanceIDForLocalID("scripts", 4));
    EXPECT_EQ(gAttached[1].script, nullptr);
    EXPECT_EQ(gAttached[1].klass, nullptr);
    for (Object* object : {static_cast<Object*>(first), static_cast<Object*>(second)}) {
        DestroySingleObject(object);
    }

    // Without the glue's hand-over the component is produced without a script.
    hooks.attachScriptForLoading = nullptr;
    SetScriptComponentHooks(hooks);
    manager->CloseStream("scripts", true);
    auto* bare = PPtr<StandInScriptComponent>(manager->InstanceIDForLocalID("scripts", 1)).Dereference();
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->scriptID, 0);
    EXPECT_EQ(gAttached.size(), 2u);
    DestroySingleObject(bare);
    DestroySingleObject(liveScript);
    SetScriptComponentHooks(saved);
}

TEST_F(PersistentManagerTest, AProducedButUnreadObjectWaitsInTheQueueUntilItIsRead) {
    WriteAssets("produced", 1);
    int32_t id = manager->InstanceIDForLocalID("produced", 1);
    Object* produced = manager->ProduceReferenced(id);
    ASSERT_NE(produced, nullptr);
    EXPECT_EQ(manager->ProduceReferenced(id), produced);
    EXPECT_EQ(manager->GetReadQueuedObject(id), nullptr);
    manager->GetQueueLock().Lock();
    EXPECT_EQ(manager->IntegrateQueuedObject(id), nullptr);
    bool free = false;
    std::thread([&] {
        free = manager->GetQueueLock().TryLock();
        if (free) {
            manager->GetQueueLock().Unlock();
        }
    }).join();
    EXPECT_TRUE(free); // released on the way out
    EXPECT_EQ(manager->QueuedCount(), 1u);
    EXPECT_EQ(FindObjectByInstanceID(id), nullptr);

    RecordingAsset* loaded = Load("produced", 1);
    EXPECT_EQ(loaded, produced);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->value, 1);
    EXPECT_EQ(manager->QueuedCount(), 0u);
    DestroySingleObject(loaded);
}

TEST_F(PersistentManagerTest, ADestroyedObjectNeverLoadsAgainAndKeepsItsStreamOpen) {
    WriteAssets("kept", 2);
    WriteAssets("other", 1);
    RecordingAsset* destroyed = Load("kept", 1);
    RecordingAsset* other = Load("other", 1);
    ASSERT_NE(destroyed, nullptr);
    ASSERT_NE(other, nullptr);
    DestroySingleObject(destroyed); // detaches with mode 1
    EXPECT_EQ(Load("kept", 1), nullptr);
    dynamic_array<int64_t> localIDs;
    dynamic_array<int32_t> classIDs;
    manager->ListLoadableObjects("kept", localIDs, classIDs);
    ASSERT_EQ(localIDs.size(), 1u);
    EXPECT_EQ(localIDs[0], 2);

    LogCapture log;
    manager->CloseUnusedStreams();
    EXPECT_TRUE(manager->IsStreamOpen("kept"));
    EXPECT_FALSE(manager->IsStreamOpen("other"));
    bool printed = false;
    for (const auto& line : log.Console()) {
        printed = printed || line.text == "Unloading 1 Unused Serialized files (Serialized files now loaded: 1)\n";
    }
    EXPECT_TRUE(printed);

    manager->CloseStream("kept", true);
    RecordingAsset* back = Load("kept", 1);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->value, 1);
    DestroySingleObject(back);
    DestroySingleObject(other);
}

// Opening the file registers its externals as new streams, which moves the stream records.
TEST_F(PersistentManagerTest, AFileWhoseExternalsAreNewStreamsListsItsObjects) {
    auto* preload =
        static_cast<PreloadData*>(ProduceObject(kPreloadDataClassID, 0, kMemBaseObject, kCreateObjectDefault));
    for (int i = 0; i < 64; ++i) {
        preload->m_Assets.push_back(
            PPtr<Object>(manager->InstanceIDForLocalID(("far" + std::to_string(i)).c_str(), 1)));
    }
    WriteFile("hub", {{preload, 1}});
    DestroySingleObject(preload);
    // A fresh manager knows none of the names (taking the read thread with it).
    DestroyPersistentManager();
    CreateAsyncReadManager();
    CreatePathNamePersistentManager();
    manager = GetPersistentManager();

    dynamic_array<int64_t> localIDs;
    dynamic_array<int32_t> classIDs;
    manager->ListLoadableObjects("hub", localIDs, classIDs);
    ASSERT_EQ(localIDs.size(), 1u) << manager->StreamErrorText("hub").c_str();
    EXPECT_EQ(classIDs[0], kPreloadDataClassID);
    EXPECT_TRUE(manager->IsStreamOpen("hub"));
}

TEST_F(PersistentManagerTest, ExternalReferencesOutsideTheDataFolderAreRefused) {
    std::string absolute = PathOf("elsewhere");
    RecordingAsset* outside = NewAsset(7, manager->InstanceIDForLocalID(absolute.c_str(), 1));
    RecordingAsset* upward = NewAsset(8, manager->InstanceIDForLocalID("../up", 1));
    RecordingAsset* first = NewAsset(1);
    RecordingAsset* second = NewAsset(2);
    first->next = outside;
    second->next = upward;
    WriteFile("refusing", {{first, 1}, {second, 2}});
    for (RecordingAsset* asset : {outside, upward, first, second}) {
        DeleteObject(asset);
    }
    LogCapture log;
    ClearReportedOnceMessages(); // an earlier run in this process reported the same texts
    RecordingAsset* one = Load("refusing", 1);
    RecordingAsset* two = Load("refusing", 2);
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(one->next, nullptr);
    EXPECT_EQ(two->next, nullptr);
    EXPECT_EQ(log.Count("Refused external reference '" + absolute + "' in 'refusing'"), 1u);
    EXPECT_EQ(log.Count("Refused external reference '../up' in 'refusing'"), 1u);
    DestroySingleObject(one);
    DestroySingleObject(two);
}

TEST_F(PersistentManagerTest, BuiltinResourcesAreFoundThroughTheirRemapAndReadHidden) {
    std::filesystem::create_directories(folder / "app/Data");
    WriteAssets("app/Data/direv default resources", 1);
    EnterBuiltinPathRemaps(*manager, PathOf("app").c_str());
    RecordingAsset* builtin = Load("Library/direv default resources", 1);
    ASSERT_NE(builtin, nullptr);
    EXPECT_EQ(builtin->GetHideFlags(), 0x3Fu);
    RecordingAsset* plain = Load("app/Data/direv default resources", 1);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetHideFlags(), 0u);
    DestroySingleObject(builtin);
    DestroySingleObject(plain);
}

// ---- Start-up through the object model's seam

class StartupTest : public PersistentManagerTest {
protected:
    void SetUp() override {
        PersistentManagerTest::SetUp();
        factories.Add(kGraphicsSettingsClassID, &ProduceObjectOfClass<StandInGraphicsSettings>);
        InitManagerTableClassIDs();
    }
    void TearDown() override {
        for (int32_t slot = 0; slot < kManagerCount; ++slot) {
            if (Object* manager = GetManagerFromTable(slot)) {
                DestroySingleObject(manager);
            }
        }
        for (Object* object : loaded) {
            DestroySingleObject(object);
        }
        PersistentManagerTest::TearDown();
    }
    // The managers at slot + 1; `buildSettings` is the class written where BuildSettings belongs.
    void WriteManagers(const char* name, int32_t buildSettings) {
        const std::pair<int32_t, int64_t> managers[] = {
            {kPlayerSettingsClassID, 1}, {kInputManagerClassID, 2},     {kGraphicsSettingsClassID, 7},
            {buildSettings, 11},         {kQualitySettingsClassID, 12}, {kRuntimeInitializeOnLoadManagerClassID, 20},
        };
        SerializedFileWriter writer;
        std::vector<Object*> made;
        for (const auto& [classID, localID] : managers) {
            made.push_back(ProduceObject(classID, 0, kMemManager, kCreateObjectDefault));
            writer.Add(*made.back(), localID);
        }
        ASSERT_TRUE(writer.Write(PathOf(name).c_str(), name, SerializedFileWriteOptions{}).written);
        for (Object* object : made) {
            DestroySingleObject(object);
        }
    }
    std::vector<Object*> loaded;
};

TEST_F(StartupTest, GlobalManagersAndTheirAssetsLoadFromFilesPreloadedAssetsFirst) {
    WriteManagers("globalgamemanagers", kBuildSettingsClassID);
    auto* preload =
        static_cast<PreloadData*>(ProduceObject(kPreloadDataClassID, 0, kMemBaseObject, kCreateObjectDefault));
    RecordingAsset* assets[] = {NewAsset(2), NewAsset(3), NewAsset(4)};
    preload->m_Assets.push_back(PPtr<Object>(assets[2]));
    preload->m_Assets.push_back(PPtr<Object>(assets[0]));
    preload->m_Dependencies.emplace_back("shared", kMemDefault);
    WriteFile("globalgamemanagers.assets", {{preload, 1}, {assets[0], 2}, {assets[1], 3}, {assets[2], 4}});
    DestroySingleObject(preload);
    for (RecordingAsset* asset : assets) {
        DestroySingleObject(asset);
    }

    EXPECT_STREQ(LoadGlobalGameManagers("globalgamemanagers").c_str(), "");
    EXPECT_NE(dynamic_cast<BuildSettings*>(GetManagerFromTable(kBuildSettings)), nullptr);
    EXPECT_NE(dynamic_cast<InputManager*>(GetManagerFromTable(kInputManager)), nullptr);
    RecordingAsset::reads.clear();
    EXPECT_STREQ(LoadGameManagerAssets("globalgamemanagers", "globalgamemanagers.assets", ~0u).c_str(), "");
    EXPECT_EQ(RecordingAsset::reads, (std::vector<int32_t>{4, 2, 3}));
    auto* loadedPreload =
        PPtr<PreloadData>(manager->InstanceIDForLocalID("globalgamemanagers.assets", 1)).Dereference();
    ASSERT_NE(loadedPreload, nullptr);
    ASSERT_EQ(loadedPreload->m_Dependencies.size(), 1u);
    EXPECT_STREQ(loadedPreload->m_Dependencies[0].c_str(), "shared");
    loaded.push_back(loadedPreload);
    for (int64_t localID : {2, 3, 4}) {
        Object* asset = FindObjectByInstanceID(manager->InstanceIDForLocalID("globalgamemanagers.assets", localID));
        ASSERT_NE(asset, nullptr);
        loaded.push_back(asset);
    }
    EXPECT_GE(manager->InstanceIDForLocalID("later", 1), 10002);
}

TEST_F(StartupTest, AManagerOfTheWrongClassNamesItsSlot) {
    WriteManagers("globalgamemanagers", kTagManagerClassID);
    EXPECT_STREQ(LoadGlobalGameManagers("globalgamemanagers").c_str(),
                 "Failed to load BuildSettings (internal index #10).\r\nMost likely data file is corrupted, or built "
                 "with mismatching\r\neditor and platform support versions.");
    EXPECT_NE(dynamic_cast<TagManager*>(GetManagerFromTable(kBuildSettings)), nullptr); // taken down with the table
}

} // namespace
