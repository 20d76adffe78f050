#include "Runtime/Objects/AfterLoadQueue.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/InstanceIDMap.h"
#include "Tests/Support/ObjectModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> gCalls;

// A component that claims any class identifier and logs its after-load calls.
class Probe : public Component {
public:
    Probe(int32_t classID, const char* tag)
        : Component(kMemBaseObject, kCreateObjectDefault), m_ClassID(classID), m_Tag(tag) {}
    int32_t GetClassID() const override { return m_ClassID; }
    void AfterLoad(AwakeFromLoadMode mode) override {
        gCalls.push_back(m_Tag + " " + std::to_string(mode));
        if (m_DestroyOnLoad != nullptr) {
            DestroySingleObject(m_DestroyOnLoad);
        }
    }

    static Probe* Make(int32_t classID, const char* tag) {
        void* memory = EngineAllocate(sizeof(Probe), kMemBaseObject, 16, "", __LINE__);
        return static_cast<Probe*>(RegisterRuntimeObject(new (memory) Probe(classID, tag)));
    }

    int32_t m_ClassID;
    std::string m_Tag;
    Object* m_DestroyOnLoad = nullptr;
    int32_t m_Order = 0;
};

int32_t ProbeOrder(Object& object) {
    return static_cast<Probe&>(object).m_Order;
}

struct AfterLoadQueueTest : testing::Test {
    void SetUp() override {
        TestSupport::EnsureObjectModel();
        gCalls.clear();
    }
    void TearDown() override {
        SetScriptExecutionOrderFunction(nullptr);
        // Some tests destroy objects: only those still registered are destroyed here.
        for (int32_t id : madeIDs) {
            if (Object* object = FindObjectByInstanceID(id)) {
                DestroySingleObject(object);
            }
        }
    }
    Probe* Make(int32_t classID, const char* tag) {
        Probe* probe = Probe::Make(classID, tag);
        madeIDs.push_back(probe->GetInstanceID());
        return probe;
    }
    std::vector<int32_t> madeIDs;
};

TEST_F(AfterLoadQueueTest, ClassesGoToTheirLists) {
    struct Case {
        int32_t classID;
        int list;
    };
    const Case cases[] = {
        {95, 8},  {114, 9}, {156, 1}, {50, 5}, {54, 5}, {53, 6}, {1, 7},  {223, 3},
        {224, 4}, {4, 7},   {13, 0},  {9, 0},  {28, 2}, {0, 2},  {-1, 2}, // an identifier outside the class tables
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AfterLoadQueue::QueueForClass(c.classID), c.list) << "class " << c.classID;
    }
}

TEST_F(AfterLoadQueueTest, ListsRunInOrderAndLoadedObjectsSortByInstanceID) {
    // Made in reverse so that adding order and instance-ID order differ.
    Probe* script = Make(114, "script");
    Probe* animator = Make(95, "animator");
    Probe* transformB = Make(4, "transformB");
    Probe* transformA = Make(4, "transformA");
    Probe* rect = Make(224, "rect");
    Probe* canvas = Make(223, "canvas");
    Probe* texture = Make(28, "texture");
    Probe* manager = Make(13, "manager");
    AfterLoadQueue queue(kMemTempAlloc);
    queue.Reserve(8);
    for (Probe* probe : {script, animator, transformB, transformA, rect, canvas, texture, manager}) {
        queue.Add(*probe);
    }
    EXPECT_EQ(queue.Size(), 8u);
    EXPECT_EQ(queue.GetList(7)[0].classID, 4);
    queue.AfterLoadAllSorted();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"manager 3", "texture 3", "canvas 3", "rect 3", "transformA 3",
                                                "transformB 3", "animator 3", "script 3"}));
    queue.Clear();
    EXPECT_EQ(queue.Size(), 0u);
    EXPECT_EQ(queue.GetList(7).capacity(), 0u);
}

TEST_F(AfterLoadQueueTest, AfterLoadAllKeepsAddingOrderAndSortsScriptsByExecutionOrder) {
    SetScriptExecutionOrderFunction(&ProbeOrder);
    Probe* late = Make(114, "late");
    late->m_Order = 10;
    Probe* early = Make(114, "early");
    early->m_Order = -5;
    // Equal orders: run-time identifiers count down, so the one made first has the larger identifier.
    Probe* tieMadeFirst = Make(114, "tieMadeFirst");
    Probe* tieMadeSecond = Make(114, "tieMadeSecond");
    Probe* first = Make(4, "first");
    Probe* second = Make(4, "second");
    AfterLoadQueue queue(kMemTempAlloc);
    for (Probe* probe : {second, first, late, tieMadeSecond, early, tieMadeFirst}) {
        queue.Add(*probe);
    }
    queue.AfterLoadAll(kActivateAwakeFromLoad);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"second 8", "first 8", "early 8", "tieMadeFirst 8", "tieMadeSecond 8",
                                                "late 8"}));
}

TEST_F(AfterLoadQueueTest, AnObjectDestroyedByAnEarlierCallIsSkipped) {
    Probe* killer = Make(13, "killer");
    Probe* victim = Make(28, "victim");
    killer->m_DestroyOnLoad = victim;
    AfterLoadQueue queue(kMemTempAlloc);
    queue.Add(*victim);
    queue.Add(*killer);
    queue.AfterLoadAll(4);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"killer 4"}));
}

TEST_F(AfterLoadQueueTest, RegisterAllEntersObjectsWithTheirClassBits) {
    Probe* probe = Make(28, "texture");
    int32_t id = probe->GetInstanceID();
    GetInstanceIDMap().Erase(id);
    probe->SetCachedClassID(0);
    AfterLoadQueue queue(kMemTempAlloc);
    queue.Add(*probe);
    queue.RegisterAll();
    EXPECT_EQ(FindObjectByInstanceID(id), probe);
    EXPECT_EQ(probe->GetCachedClassID(), 28);
}

TEST_F(AfterLoadQueueTest, ScriptExecutionOrderIsZeroForOtherAndMissingObjects) {
    SetScriptExecutionOrderFunction(&ProbeOrder);
    Probe* script = Make(114, "script");
    script->m_Order = 7;
    Probe* other = Make(4, "other");
    other->m_Order = 7;
    EXPECT_EQ(GetScriptExecutionOrder(script->GetInstanceID()), 7);
    EXPECT_EQ(GetScriptExecutionOrder(other->GetInstanceID()), 0);
    EXPECT_EQ(GetScriptExecutionOrder(123456), 0);
    SetScriptExecutionOrderFunction(nullptr);
    EXPECT_EQ(GetScriptExecutionOrder(script->GetInstanceID()), 0);
}

} // namespace
