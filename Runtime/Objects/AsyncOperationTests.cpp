#include "Runtime/Objects/AsyncOperation.h"

#include "Runtime/Objects/EditorExtension.h"
#include "Tests/Support/ObjectModel.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

int gDestroyed;

class TestOperation : public AsyncOperation {
public:
    ~TestOperation() override { ++gDestroyed; }
    bool IsDone() override { return false; }
    float GetProgress() override { return 0.5f; }
};

TEST(AsyncOperation, LastReleaseDestroysExactlyOnce) {
    gDestroyed = 0;
    auto* single = new TestOperation;
    single->Release();
    EXPECT_EQ(gDestroyed, 1);

    auto* shared = new TestOperation;
    shared->Retain();
    shared->Release();
    EXPECT_EQ(gDestroyed, 1);
    shared->Release();
    EXPECT_EQ(gDestroyed, 2);
    ReleaseAsyncOperation(nullptr);
}

TEST(AsyncOperation, ConcurrentRetainsAndReleasesBalance) {
    gDestroyed = 0;
    auto* operation = new TestOperation;
    auto churn = [operation] {
        for (int i = 0; i < 100000; ++i) {
            operation->Retain();
            operation->Release();
        }
    };
    std::thread a(churn), b(churn);
    a.join();
    b.join();
    EXPECT_EQ(operation->GetRefCount(), 1);
    operation->Release();
    EXPECT_EQ(gDestroyed, 1);
}

TEST(AsyncOperation, BaseIgnoresPriorityAndActivationSetters) {
    TestOperation operation;
    operation.SetPriority(5);
    operation.SetAllowSceneActivation(false);
    EXPECT_EQ(operation.GetPriority(), 0);
    EXPECT_TRUE(operation.GetAllowSceneActivation());
}

struct Waiter {
    int resumed = 0;
    int cleaned = 0;
};

void Resume(Object*, void* data) {
    ++static_cast<Waiter*>(data)->resumed;
}
void Clean(void* data) {
    ++static_cast<Waiter*>(data)->cleaned;
}

TEST(AsyncOperation, WaiterOfADestroyedOwnerIsOnlyCleanedUp) {
    TestSupport::EnsureObjectModel();
    Object* owner = ProduceObject(EditorExtension::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
    TestOperation operation;
    Waiter alive, gone, cancelled, detached;

    operation.SetCoroutineCallback(Resume, owner, &alive, Clean);
    operation.InvokeCoroutineCallback();
    operation.InvokeCoroutineCallback(); // detached: nothing more
    EXPECT_EQ(alive.resumed, 1);
    EXPECT_EQ(alive.cleaned, 1);

    operation.SetCoroutineCallback(Resume, owner, &gone, Clean);
    DestroySingleObject(owner);
    operation.InvokeCoroutineCallback();
    EXPECT_EQ(gone.resumed, 0);
    EXPECT_EQ(gone.cleaned, 1);

    operation.SetCoroutineCallback(Resume, nullptr, &cancelled, Clean);
    operation.CancelCoroutineCallback();
    operation.CancelCoroutineCallback();
    EXPECT_EQ(cancelled.resumed, 0);
    EXPECT_EQ(cancelled.cleaned, 1);

    operation.SetCoroutineCallback(Resume, nullptr, &detached, Clean);
    operation.SetCoroutineCallback(nullptr, nullptr, nullptr, nullptr);
    operation.InvokeCoroutineCallback();
    EXPECT_EQ(detached.resumed + detached.cleaned, 0);
}

} // namespace
