#include "Platform/ScriptRuntime/ScriptGCHandle.h"

#include "Platform/ScriptRuntime/ScriptClassBuilder.h"
#include "Platform/ScriptRuntime/ScriptImage.h"
#include "Platform/ScriptRuntime/ScriptRuntimeTestSupport.h"
#include "Platform/ScriptRuntime/System/Threading/Thread.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

std::atomic<int> s_Finalized{0};
std::atomic<int32_t> s_FinalizerThreadId{0};

class NativeHolder : public System::Object {
    SCRIPT_OBJECT(NativeHolder, System::Object)
    SCRIPT_FINALIZABLE

public:
    void Finalize() override {
        s_FinalizerThreadId = ScriptThreadCurrent() ? ScriptThreadCurrent()->get_ManagedThreadId() : -1;
        ++s_Finalized;
    }
};

class Plain : public System::Object {
    SCRIPT_OBJECT(Plain, System::Object)

public:
    int32_t value = 0;
};

void Register() {
    static bool registered = [] {
        ScriptImage* image = ScriptImage::Load("Assembly-HandleTest");
        ScriptClassBuilder<NativeHolder>(image, "Game", "NativeHolder");
        ScriptClassBuilder<Plain>(image, "Game", "Plain");
        return true;
    }();
    (void)registered;
}

[[gnu::noinline]] ScriptGCHandle MakeHeld(bool weak) {
    auto* object = new NativeHolder();
    return weak ? ScriptGCHandleNewWeak(object) : ScriptGCHandleNew(object);
}

// Reads the target in a frame of its own: a copy of the address in the test's frame would keep it alive.
[[gnu::noinline]] ScriptClass* ClassOfTarget(ScriptGCHandle handle) {
    System::Object* target = ScriptGCHandleGetTarget(handle);
    return target ? target->GetClass() : nullptr;
}

// The collector scans registers and stacks conservatively, and in optimised builds stale copies of a good
// share of the addresses survive for a while; so once freed, the test asks only that finalisation starts.
TEST(ScriptGCHandle, StrongHandleKeepsItsObjectUntilFreedThenTheFinaliserThreadRunsIt) {
    Register();
    s_Finalized = 0;
    constexpr int kHeld = 64;
    ScriptGCHandle handles[kHeld];
    for (ScriptGCHandle& handle : handles) {
        handle = MakeHeld(false);
    }
    EXPECT_FALSE(ScriptGCHandleIsWeak(handles[0]));
    EXPECT_TRUE(NativeHolder::StaticClass()->HasFinalizer());
    for (int i = 0; i < 3; ++i) {
        ScriptRuntimeTestSupport::ClearStack();
        ScriptRuntime::Collect();
        ScriptRuntime::WaitForPendingFinalizers();
    }
    EXPECT_EQ(s_Finalized, 0);
    for (ScriptGCHandle handle : handles) {
        EXPECT_EQ(ClassOfTarget(handle), NativeHolder::StaticClass());
    }

    for (ScriptGCHandle handle : handles) {
        ScriptGCHandleFree(handle);
    }
    EXPECT_TRUE(ScriptRuntimeTestSupport::CollectUntil([] { return s_Finalized > 0; }));
    EXPECT_NE(s_FinalizerThreadId, ScriptThreadCurrent()->get_ManagedThreadId());
    EXPECT_GT(s_FinalizerThreadId, 0);
}

TEST(ScriptGCHandle, WeakHandleReadsNullOnceItsObjectIsCollected) {
    Register();
    ScriptGCHandle weak = MakeHeld(true);
    EXPECT_TRUE(ScriptGCHandleIsWeak(weak));
    EXPECT_EQ(ClassOfTarget(weak), NativeHolder::StaticClass());
    EXPECT_TRUE(ScriptRuntimeTestSupport::CollectUntil([&] { return ClassOfTarget(weak) == nullptr; }));
    ScriptGCHandleFree(weak);
}

TEST(ScriptGCHandle, WeakHandleOfAStronglyHeldObjectStaysAndFreedSlotsAreReused) {
    Register();
    auto* object = new Plain();
    ScriptGCHandle strong = ScriptGCHandleNew(object);
    ScriptGCHandle weak = ScriptGCHandleNewWeak(object);
    object = nullptr;
    ScriptRuntimeTestSupport::ClearStack();
    ScriptRuntime::Collect();
    EXPECT_EQ(ScriptGCHandleGetTarget(weak), ScriptGCHandleGetTarget(strong));
    EXPECT_NE(ScriptGCHandleGetTarget(weak), nullptr);
    ScriptGCHandleFree(weak);
    ScriptGCHandleFree(strong);
    EXPECT_EQ(ScriptGCHandleGetTarget(0), nullptr);
    ScriptGCHandle again = ScriptGCHandleNew(nullptr);
    EXPECT_EQ(again, strong);
    EXPECT_EQ(ScriptGCHandleGetTarget(again), nullptr);
    ScriptGCHandleFree(again);
}

} // namespace
