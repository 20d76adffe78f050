#include "Runtime/SceneManager/PreloadManager.h"

#include "Tests/Support/ObjectModel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Records when it was performed and finished; integration can be held back.
class RecordingOperation : public PreloadManagerOperation {
public:
    RecordingOperation(std::string name, std::vector<std::string>* performed, PreloadManager* manager = nullptr)
        : m_Name(std::move(name)), m_Performed(performed), m_Manager(manager) {}

    void Perform() override {
        if (m_Manager != nullptr) {
            priorityWhilePerforming = m_Manager->GetLoadingPriority();
        }
        std::lock_guard<std::mutex> lock(gMutex);
        if (m_Performed != nullptr) {
            m_Performed->push_back(m_Name);
        }
        performedCount.fetch_add(1);
    }
    bool IntegrateWithinBudget(int32_t budgetMs) override {
        lastBudget = budgetMs;
        return integrate.load();
    }
    void FinishOnMainThread() override { finished = true; }
    bool MustFinishNow() override { return mustFinishNow; }

    static std::mutex gMutex;
    std::atomic<bool> integrate{true};
    std::atomic<int> performedCount{0};
    std::atomic<int32_t> priorityWhilePerforming{-1};
    int32_t lastBudget = 0;
    bool finished = false;
    bool mustFinishNow = false;

private:
    std::string m_Name;
    std::vector<std::string>* m_Performed;
    PreloadManager* m_Manager;
};
std::mutex RecordingOperation::gMutex;

class PreloadManagerTest : public testing::Test {
protected:
    void SetUp() override { TestSupport::EnsureObjectModel(); }
    void TearDown() override {
        manager.Stop();
        for (RecordingOperation* operation : operations) {
            operation->Release();
        }
    }
    RecordingOperation* Add(const char* name, int32_t priority = 0) {
        auto* operation = new RecordingOperation(name, &performed, &manager);
        operation->SetPriority(priority);
        operations.push_back(operation);
        manager.Enqueue(operation);
        return operation;
    }
    void WaitUntilPerformed(RecordingOperation& operation) {
        manager.StartThreadIfNeeded(false);
        while (operation.GetState() == PreloadManagerOperation::kWaiting) {
            Thread::Sleep(0.001);
        }
    }

    PreloadManager manager;
    std::vector<RecordingOperation*> operations;
    std::vector<std::string> performed;
};

TEST_F(PreloadManagerTest, EqualPrioritiesRunInEnqueueOrderAndAHigherOneRunsFirst) {
    Add("first");
    Add("second");
    Add("urgent", 3);
    Add("third");
    manager.WaitForAll();
    EXPECT_EQ(performed, (std::vector<std::string>{"urgent", "first", "second", "third"}));
    for (RecordingOperation* operation : operations) {
        EXPECT_TRUE(operation->IsDone());
        EXPECT_TRUE(operation->finished);
        EXPECT_EQ(operation->GetRefCount(), 1); // the manager's reference is gone
    }
}

TEST(PreloadManagerBudget, FollowsTheLoadingPriority) {
    const std::pair<int32_t, int32_t> cases[] = {{0, 2}, {1, 4}, {2, 10}, {3, 4}, {4, 50}, {7, 4}, {-1, 4}};
    for (const auto& [priority, budget] : cases) {
        EXPECT_EQ(PreloadManager::BudgetForPriority(priority), budget) << priority;
    }
}

TEST_F(PreloadManagerTest, IsDoneTurnsTrueOnlyAfterTheMainThreadFinishedIt) {
    RecordingOperation* operation = Add("held");
    operation->integrate = false;
    WaitUntilPerformed(*operation);
    EXPECT_FALSE(operation->IsDone());
    EXPECT_FALSE(manager.Step(0, 5));
    EXPECT_FALSE(operation->finished);
    EXPECT_EQ(manager.CurrentOperation(), operation);

    operation->integrate = true;
    EXPECT_TRUE(manager.Step(0, 5));
    EXPECT_TRUE(operation->finished);
    EXPECT_TRUE(operation->IsDone());
    EXPECT_FALSE(manager.IsBusy());
}

TEST_F(PreloadManagerTest, PerFrameIntegrationGivesTheBudgetOfTheLoadingPriority) {
    manager.SetLoadingPriority(kNormalPriority);
    RecordingOperation* operation = Add("one");
    operation->integrate = false;
    WaitUntilPerformed(*operation);
    manager.IntegrateOnMainThread();
    EXPECT_EQ(operation->lastBudget, 10);
    operation->integrate = true;
    manager.IntegrateOnMainThread();
    EXPECT_TRUE(operation->IsDone());
}

TEST_F(PreloadManagerTest, AnOperationThatMustFinishNowMakesIntegrationWaitAtHighestPriority) {
    manager.SetLoadingPriority(kBelowNormalPriority);
    Add("before");
    RecordingOperation* urgent = Add("now");
    urgent->mustFinishNow = true;
    manager.IntegrateOnMainThread();
    EXPECT_FALSE(manager.IsBusy());
    EXPECT_TRUE(urgent->IsDone());
    EXPECT_EQ(urgent->priorityWhilePerforming.load(), kHighPriority);
    EXPECT_EQ(manager.GetLoadingPriority(), kBelowNormalPriority);
}

int gResumed = 0;
int gCleanedUp = 0;

TEST_F(PreloadManagerTest, StopDropsWaitingOperationsWithoutRunningThemOrResumingTheirWaiters) {
    gResumed = 0;
    gCleanedUp = 0;
    for (const char* name : {"a", "b", "c"}) {
        RecordingOperation* operation = Add(name);
        operation->SetCoroutineCallback([](Object*, void*) { ++gResumed; }, nullptr, nullptr,
                                        [](void*) { ++gCleanedUp; });
    }
    manager.Stop();
    EXPECT_TRUE(performed.empty());
    EXPECT_EQ(gResumed, 0);
    EXPECT_EQ(gCleanedUp, 3);
    EXPECT_FALSE(manager.IsBusy());
    EXPECT_FALSE(manager.IsThreadRunning());
    for (RecordingOperation* operation : operations) {
        EXPECT_EQ(operation->GetRefCount(), 1);
        EXPECT_FALSE(operation->IsDone());
    }
}

TEST_F(PreloadManagerTest, StopEndsARunningThreadAndANewStepStartsItAgain) {
    RecordingOperation* first = Add("first");
    WaitUntilPerformed(*first);
    EXPECT_TRUE(manager.IsThreadRunning());
    manager.Stop();
    EXPECT_FALSE(manager.IsThreadRunning());
    EXPECT_TRUE(first->IsDone()); // the stopping steps finished what was performed

    Add("again");
    manager.WaitForAll();
    EXPECT_EQ(performed, (std::vector<std::string>{"first", "again"}));
}

} // namespace
