#include "Runtime/Objects/Object.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/EditorExtension.h"
#include "Runtime/Objects/InstanceIDMap.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Objects/PersistentManagerServices.h"
#include "Runtime/Objects/ScriptingObjectBridge.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ObjectModel.h"

#include <map>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace {

class ObjectTest : public testing::Test {
protected:
    void SetUp() override { TestSupport::EnsureObjectModel(); }

    static Object* Make() { return ProduceObject(EditorExtension::kClassID, 0, kMemBaseObject, kCreateObjectDefault); }
};

TEST_F(ObjectTest, RuntimeIdentifiersCountDownByTwoAndJumpPastTheRaisedFloor) {
    ResetInstanceIDCounterForTests();
    Object* a = Make();
    Object* b = Make();
    EXPECT_EQ(a->GetInstanceID(), -12);
    EXPECT_EQ(b->GetInstanceID(), -14);
    EXPECT_EQ(a->GetCachedClassID(), EditorExtension::kClassID);
    EXPECT_EQ(FindObjectByInstanceID(-12), a);
    RaiseInstanceIDCounter();
    Object* c = Make();
    EXPECT_EQ(c->GetInstanceID(), -10002);
    // The counter is only ever lowered.
    RaiseInstanceIDCounter();
    Object* d = Make();
    EXPECT_EQ(d->GetInstanceID(), -10004);
    for (Object* object : {a, b, c, d}) {
        DestroySingleObject(object);
    }
    EXPECT_EQ(FindObjectByInstanceID(-12), nullptr);
}

TEST_F(ObjectTest, ProducingHonoursTheCreationModes) {
    EXPECT_EQ(ProduceObject(NamedObject::kClassID, 0, kMemBaseObject, kCreateObjectDefault), nullptr);
    EXPECT_EQ(ProduceObject(400, 0, kMemBaseObject, kCreateObjectDefault), nullptr);
    // Listed but not built into the engine: no factory.
    EXPECT_EQ(ProduceObject(20, 0, kMemBaseObject, kCreateObjectDefault), nullptr);

    Object* fromFile = ProduceObject(EditorExtension::kClassID, 700, kMemBaseObject, kCreateObjectDefault);
    EXPECT_EQ(FindObjectByInstanceID(700), fromFile);
    Object* loading = ProduceObject(EditorExtension::kClassID, 702, kMemBaseObject, kCreateObjectFromNonMainThread);
    EXPECT_EQ(loading->GetInstanceID(), 702);
    EXPECT_EQ(FindObjectByInstanceID(702), nullptr);
    // An identifier already present keeps its first object.
    Object* other = ProduceObject(EditorExtension::kClassID, 700, kMemBaseObject, kCreateObjectFromNonMainThread);
    InsertObjectWithInstanceID(other);
    EXPECT_EQ(FindObjectByInstanceID(700), fromFile);
    EXPECT_EQ(GetMemoryLabel(*fromFile), kMemBaseObject);

    DeleteUnregisteredObject(loading);
    DeleteUnregisteredObject(other);
    DestroySingleObject(fromFile);
}

TEST_F(ObjectTest, FlagWordKeepsLabelHideFlagsPersistenceAndClassApart) {
    Object* object = Make();
    object->SetHideFlags(61);
    SetPersistent(*object, true);
    EXPECT_EQ(object->GetHideFlags(), 61u);
    EXPECT_TRUE(IsPersistent(*object));
    EXPECT_EQ(object->GetMemoryLabel(), kMemBaseObject);
    EXPECT_EQ(object->GetCachedClassID(), EditorExtension::kClassID);
    SetPersistent(*object, false);
    object->SetHideFlags(0x7F); // only six bits are kept
    EXPECT_EQ(object->GetHideFlags(), 0x3Fu);
    EXPECT_FALSE(IsPersistent(*object));
    DestroySingleObject(object);
}

struct FakeWrapper {
    int32_t instanceID = 7;
    Object* cached = nullptr;
    ScriptingGCHandle freed = 0;
};
FakeWrapper* gWrapper = nullptr;

TEST_F(ObjectTest, DeletionDetachesTheWrapperAndTellsEventListenersFirst) {
    ScriptingObjectBridge bridge{};
    bridge.gcHandleNew = [](ScriptingObjectPtr) -> ScriptingGCHandle { return 42; };
    bridge.gcHandleFree = [](ScriptingGCHandle handle) { gWrapper->freed = handle; };
    bridge.setInstanceID = [](ScriptingObjectPtr wrapper, int32_t id) {
        static_cast<FakeWrapper*>(wrapper)->instanceID = id;
    };
    bridge.setCachedPtr = [](ScriptingObjectPtr wrapper, Object* object) {
        static_cast<FakeWrapper*>(wrapper)->cached = object;
    };
    SetScriptingObjectBridge(bridge);
    FakeWrapper wrapper;
    gWrapper = &wrapper;
    Object* object = Make();
    wrapper.cached = object;
    object->SetCachedScriptWrapper(&wrapper);
    EXPECT_EQ(object->GetScriptWrapperHandle(), 42u);

    static int32_t seenID;
    static bool stillMapped;
    AddEvent(
        *object,
        [](void*, Object* o, int32_t kind) {
            ASSERT_EQ(kind, kObjectEventWillDestroy);
            seenID = o->GetInstanceID();
            stillMapped = FindObjectByInstanceID(seenID) == o;
        },
        nullptr);
    int32_t id = object->GetInstanceID();
    DestroySingleObject(object);
    EXPECT_EQ(seenID, id);
    EXPECT_TRUE(stillMapped);
    EXPECT_EQ(wrapper.instanceID, 0);
    EXPECT_EQ(wrapper.cached, nullptr);
    EXPECT_EQ(wrapper.freed, 42u);
    EXPECT_EQ(PPtr<Object>(id).Dereference(), nullptr);
    SetScriptingObjectBridge({});
}

TEST_F(ObjectTest, EventCallbackMayRemoveItselfWithoutStoppingTheOthers) {
    Object* object = Make();
    static std::vector<int> calls;
    calls.clear();
    auto first = [](void* data, Object*, int32_t) { calls.push_back(*static_cast<int*>(data)); };
    auto self = [](void* data, Object* o, int32_t) {
        calls.push_back(*static_cast<int*>(data));
        RemoveEvent(
            *o, +[](void*, Object*, int32_t) {}, data); // not registered: ignored
    };
    static ObjectEventCallback selfRemoving = [](void* data, Object* o, int32_t) {
        calls.push_back(*static_cast<int*>(data));
        RemoveEvent(*o, selfRemoving, data);
    };
    int one = 1, two = 2, three = 3;
    AddEvent(*object, first, &one);
    AddEvent(*object, selfRemoving, &two);
    AddEvent(*object, self, &three);
    InvokeEvent(*object, kObjectEventBecameVisible);
    EXPECT_EQ(calls, (std::vector<int>{3, 2, 1}));
    EXPECT_FALSE(HasEvent(*object, selfRemoving, &two));
    EXPECT_TRUE(HasEvent(*object, first, &one));
    EXPECT_FALSE(HasEvent(*object, first, &two));
    DestroySingleObject(object);
}

class CountingPersistentManager : public PersistentManagerServices {
public:
    int loads = 0;
    int32_t InstanceIDForFileObject(const char*, int64_t) override { return 0; }
    Object* LoadObjectByInstanceID(int32_t) override {
        ++loads;
        return nullptr;
    }
    Object* FindObjectForLoadingThread(int32_t) override { return nullptr; }
    Object* FindObjectReadByLoadingThread(int32_t) override { return nullptr; }
    bool IsFileObjectAvailable(int32_t id) override { return id == 900; }
    void MakeObjectUnpersistent(int32_t, int32_t) override {}
    int32_t TranslateFileReference(int32_t, int64_t) override { return 0; }
    void TranslateInstanceID(int32_t, int32_t&, int64_t&) override {}
    void LoadObjects(const dynamic_array<int32_t>&) override {}
    int32_t LoadFile(const char*) override { return 0; }
    void RaiseIdentifierCounters() override {}
    void GetPreloadDataAssets(Object&, dynamic_array<int32_t>&) override {}
};

TEST_F(ObjectTest, DereferencingAsksThePersistentManagerOnlyForPositiveIdentifiers) {
    CountingPersistentManager manager;
    SetPersistentManagerServices(&manager);
    EXPECT_EQ(PPtr<Object>(0).Dereference(), nullptr);
    EXPECT_EQ(PPtr<Object>(-400).Dereference(), nullptr);
    EXPECT_EQ(manager.loads, 0);
    EXPECT_EQ(PPtr<Object>(400).Dereference(), nullptr);
    EXPECT_EQ(manager.loads, 1);
    EXPECT_TRUE(IsObjectAvailable(900));
    EXPECT_FALSE(IsObjectAvailable(902));
    Object* live = Make();
    EXPECT_EQ(PPtr<EditorExtension>(live->GetInstanceID()).Dereference(), live);
    EXPECT_EQ(manager.loads, 1);
    SetPersistentManagerServices(nullptr);
    DestroySingleObject(live);
}

TEST_F(ObjectTest, FindsLiveObjectsOfDerivedClassesSorted) {
    Object* a = Make();
    Object* b = Make();
    dynamic_array<int32_t> ids;
    FindAllInstanceIDsOfClass(0, ids, true);
    ASSERT_GE(ids.size(), 2u);
    for (size_t i = 1; i < ids.size(); ++i) {
        EXPECT_LT(ids[i - 1], ids[i]);
    }
    dynamic_array<Object*> objects;
    FindAllObjectsOfClass(NamedObject::kClassID, objects, false);
    EXPECT_TRUE(objects.empty());
    int32_t toClear[] = {a->GetInstanceID(), 12345, b->GetInstanceID()};
    ClearLiveInstanceIDs(toClear, 3);
    EXPECT_EQ(toClear[0], 0);
    EXPECT_EQ(toClear[1], 12345);
    EXPECT_EQ(toClear[2], 0);
    DestroySingleObject(a);
    DestroySingleObject(b);
}

// The main thread reads without the registry lock while the loading thread inserts; the map must
// stay readable through its rehashes.
TEST(InstanceIDMap, LookupsStaySafeWhileAnotherThreadInsertsAndRehashes) {
    InstanceIDMap map;
    std::atomic<bool> done{false};
    Object* marker = reinterpret_cast<Object*>(uintptr_t{16});
    map.Insert(1, marker);
    std::thread writer([&] {
        for (int32_t id = 2; id < 200000; ++id) {
            map.Insert(id, marker);
        }
        for (int32_t id = 2; id < 100000; ++id) {
            map.Erase(id);
        }
        done = true;
    });
    size_t misses = 0;
    while (!done) {
        misses += map.Find(1) != marker;
    }
    writer.join();
    EXPECT_EQ(misses, 0u);
    EXPECT_EQ(map.Size(), 100001u);
    EXPECT_EQ(map.Find(InstanceIDMap::kEmptyKey), nullptr);
    EXPECT_EQ(map.Find(InstanceIDMap::kDeletedKey), nullptr);
    EXPECT_FALSE(map.Insert(InstanceIDMap::kEmptyKey, marker));
    EXPECT_EQ(InstanceIDMap().BucketCount(), InstanceIDMap::kStartingBuckets);
}

TEST(NamedObject, NameIsReplacedOnlyWhenItDiffers) {
    TestSupport::EnsureObjectModel();
    // NamedObject is abstract; a plain subclass stands in.
    struct Named : NamedObject {
        Named() : NamedObject(kMemBaseObject, kCreateObjectDefault) {}
    } named;
    EXPECT_STREQ(named.GetName(), "");
    named.SetName("Board");
    const char* text = named.GetName();
    named.SetName("Board");
    EXPECT_EQ(named.GetName(), text);
    named.SetName("Other");
    EXPECT_STREQ(named.GetName(), "Other");
}

} // namespace

TEST_F(ObjectTest, ReferencesOrderByIdentifierWithoutLoadingAndKeepMissingOnesApart) {
    std::map<PPtr<Object>, int> byReference;
    byReference[PPtr<Object>(4002)] = 1; // neither names a live object
    byReference[PPtr<Object>(4000)] = 2;
    ASSERT_EQ(byReference.size(), 2u);
    EXPECT_EQ(byReference.begin()->first.GetInstanceID(), 4000);
    EXPECT_EQ(byReference[PPtr<Object>(4002)], 1);
}
