#include "Runtime/Vela/ScriptObjectServices.h"

#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Platform/ScriptRuntime/ScriptRuntimeTestSupport.h"
#include "Platform/ScriptRuntime/System/Threading/Thread.h"
#include "Runtime/GameObjects/GameObjectUtility.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Support/GameObjectBuilder.h"
#include "Tests/Support/VelaFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace VelaTest;

namespace {

class StateWrapper : public System::Object {
    SCRIPT_OBJECT(StateWrapper, System::Object)

public:
    void* m_Native = nullptr;
};

ScriptClass* WrapperClass() {
    static bool registered = (ScriptClassBuilder<StateWrapper>(EngineImage(), "VelaTest", "StateWrapper"), true);
    (void)registered;
    return StateWrapper::StaticClass();
}

[[gnu::noinline]] ScriptGCHandle WeakHandleToNewWrapper() {
    return ScriptGCHandleNewWeak(WrapperClass()->NewObject());
}

class ScriptObjectServicesTest : public VelaFixture {};

TEST_F(ScriptObjectServicesTest, HolderKeepsOneWrapperAndReplacesAStaleHandle) {
    EXPECT_EQ(ScriptingObjectHolder::GetOrCreate(nullptr, WrapperClass()), nullptr);

    ScriptingObjectHolder holder;
    System::Object* first = ScriptingObjectHolder::GetOrCreate(&holder, WrapperClass());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(static_cast<StateWrapper*>(first)->m_Native, &holder);
    EXPECT_EQ(ScriptingObjectHolder::GetOrCreate(&holder, WrapperClass()), first);
    ScriptingObjectHolder::Release(&holder);
    EXPECT_EQ(static_cast<StateWrapper*>(first)->m_Native, nullptr);
    EXPECT_EQ(holder.handle, 0u);

    // A handle whose target was collected: the holder gets a fresh wrapper and a fresh handle.
    holder.handle = WeakHandleToNewWrapper();
    const ScriptGCHandle stale = static_cast<ScriptGCHandle>(holder.handle);
    ASSERT_TRUE(ScriptRuntimeTestSupport::CollectUntil([&] { return ScriptGCHandleGetTarget(stale) == nullptr; }));
    System::Object* fresh = ScriptingObjectHolder::GetOrCreate(&holder, WrapperClass());
    ASSERT_NE(fresh, nullptr);
    EXPECT_FALSE(ScriptGCHandleIsWeak(static_cast<ScriptGCHandle>(holder.handle)));
    EXPECT_EQ(ScriptGCHandleGetTarget(static_cast<ScriptGCHandle>(holder.handle)), fresh);
    ScriptingObjectHolder::Release(&holder);
}

TEST_F(ScriptObjectServicesTest, InstanceIdentifierLookups) {
    Transform& transform = TestSupport::MakeGameObject("G");
    GameObject* gameObject = transform.GetGameObjectPtr();
    const int32_t none = 0;
    const int32_t gameObjectID = gameObject->GetInstanceID();
    const int32_t transformID = transform.GetInstanceID();
    EXPECT_EQ(InstanceIDToObject(none), nullptr);
    EXPECT_EQ(InstanceIDToObject(gameObjectID), gameObject);
    EXPECT_EQ(InstanceIDToBehaviour(transformID), nullptr);
    EXPECT_EQ(InstanceIDToBehaviour(gameObjectID), nullptr);
    EXPECT_EQ(InstanceIDToBehaviour(none), nullptr);
    DestroyGameObjectHierarchy(*gameObject);
}

TEST(MethodSearchFilterTest, KindTestOfTheSearch) {
    struct Case {
        int32_t filter;
        bool staticNoArgs, instanceNoArgs, instanceOneArg, staticOneArg;
    };
    const Case cases[] = {
        {0, true, true, true, true}, {3, false, false, false, false}, {4, true, true, false, false},
        {8, true, true, true, true}, {1, false, true, true, false},   {2, true, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        auto accepts = [&](bool instance, int32_t count) {
            return !MethodSearchFilter::HasKindFilter(c.filter) ||
                   MethodSearchFilter::Accepts(c.filter, instance, count);
        };
        EXPECT_EQ(accepts(false, 0), c.staticNoArgs);
        EXPECT_EQ(accepts(true, 0), c.instanceNoArgs);
        EXPECT_EQ(accepts(true, 1), c.instanceOneArg);
        EXPECT_EQ(accepts(false, 1), c.staticOneArg);
    }
    EXPECT_FALSE(MethodSearchFilter::HasKindFilter(8));
}

// The four slots: a fifth thread is refused until one of the four detaches completely.
TEST_F(ScriptObjectServicesTest, ThreadTableHasFourSlotsAndCountsNestedAttachments) {
    ScriptDomain* domain = ScriptRuntime::GetRootDomain();
    EXPECT_FALSE(DetachScriptThread());

    std::atomic<int> attached{0};
    std::atomic<bool> release[4] = {false, false, false, false};
    std::atomic<bool> done[4] = {false, false, false, false};
    std::vector<std::thread> holders;
    for (int i = 0; i < 4; ++i) {
        holders.emplace_back([&, i] {
            EXPECT_NE(AttachScriptThread(domain), 0u);
            ++attached;
            while (!release[i]) {
                std::this_thread::yield();
            }
            EXPECT_TRUE(DetachScriptThread());
            done[i] = true;
        });
    }
    while (attached < 4) {
        std::this_thread::yield();
    }
    std::thread([&] {
        EXPECT_EQ(AttachScriptThread(domain), 0u);
        EXPECT_FALSE(DetachScriptThread());
    }).join();
    release[2] = true;
    while (!done[2]) {
        std::this_thread::yield();
    }
    std::thread([&] {
        EXPECT_NE(AttachScriptThread(domain), 0u);
        EXPECT_TRUE(DetachScriptThread());
    }).join();
    for (auto& flag : release) {
        flag = true;
    }
    for (std::thread& thread : holders) {
        thread.join();
    }

    std::thread([&] {
        EXPECT_NE(AttachScriptThread(domain), 0u);
        System::Threading::Thread* runtimeThread = ScriptThreadCurrent();
        ASSERT_NE(runtimeThread, nullptr);
        EXPECT_NE(AttachScriptThread(domain), 0u);
        EXPECT_TRUE(DetachScriptThread());
        EXPECT_EQ(ScriptThreadCurrent(), runtimeThread);
        EXPECT_TRUE(DetachScriptThread());
        EXPECT_EQ(ScriptThreadCurrent(), nullptr);
        EXPECT_FALSE(DetachScriptThread());
    }).join();
}

} // namespace
