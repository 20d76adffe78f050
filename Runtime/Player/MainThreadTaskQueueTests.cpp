#include "Runtime/Player/MainThreadTaskQueue.h"

#include "Runtime/Memory/BaseAllocator.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Threads/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <new>

namespace {

constexpr int kProducers = 4;
constexpr int kPerProducer = 250;
constexpr int kTasks = kProducers * kPerProducer;

struct Tally {
    std::atomic<int> runs[kTasks] = {};
    std::atomic<int> destroyed{0};
    std::atomic<bool> ranOffMainThread{false};
    pthread_t mainThread = pthread_self();
};

class CountingTask : public MainThreadTask {
public:
    CountingTask(Tally& tally, int index) : m_Tally(tally), m_Index(index) {}
    ~CountingTask() override { ++m_Tally.destroyed; }
    void Run() override {
        ++m_Tally.runs[m_Index];
        if (!pthread_equal(pthread_self(), m_Tally.mainThread)) {
            m_Tally.ranOffMainThread = true;
        }
    }

private:
    Tally& m_Tally;
    int m_Index;
};

struct Producer {
    Tally* tally;
    int first;
};

void* Post(void* data) {
    auto* producer = static_cast<Producer*>(data);
    for (int i = 0; i < kPerProducer; ++i) {
        void* memory = EngineAllocate(sizeof(CountingTask), kMemMessageLoop, 16, "", __LINE__);
        AtomicNode* node = GetTaskNode();
        node->SetData(0, new (memory) CountingTask(*producer->tally, producer->first + i));
        GetMainThreadTaskQueue().GetQueue().Enqueue(node);
    }
    return nullptr;
}

void PostFromFourThreads(Tally& tally) {
    Producer producers[kProducers];
    Thread threads[kProducers];
    for (int p = 0; p < kProducers; ++p) {
        producers[p] = {&tally, p * kPerProducer};
        threads[p].Run(&Post, &producers[p]);
    }
    for (Thread& thread : threads) {
        thread.WaitForExit(false);
    }
}

uint32_t MessageLoopAllocations() {
    return GetMemoryManager().GetAllocator(kMemMessageLoop)->GetAllocationCount();
}

} // namespace

TEST(MainThreadTaskQueue, RunsEveryPostedTaskOnceOnTheCallingThreadAndFreesIt) {
    RunMainThreadTasks(); // the queue exists from here on

    const uint32_t empty = MessageLoopAllocations();
    RunMainThreadTasks();
    EXPECT_EQ(MessageLoopAllocations(), empty) << "an empty queue costs no allocation";

    // A thousand tasks queued at once: the 8-node pool grows by the nodes they need (the first time).
    auto first = std::make_unique<Tally>();
    PostFromFourThreads(*first);
    const uint32_t posted = MessageLoopAllocations();
    static bool firstRound = true; // repeated runs find the pool grown already
    if (firstRound) {
        EXPECT_GE(posted - empty, 2 * kTasks - MainThreadTaskQueue::kInitialNodes) << "tasks and the nodes grown";
        firstRound = false;
    }
    EXPECT_EQ(first->destroyed.load(), 0) << "tasks wait for the drain";
    RunMainThreadTasks();
    for (int i = 0; i < kTasks; ++i) {
        ASSERT_EQ(first->runs[i].load(), 1) << "task " << i;
    }
    EXPECT_EQ(first->destroyed.load(), kTasks);
    EXPECT_FALSE(first->ranOffMainThread.load());
    EXPECT_TRUE(GetMainThreadTaskQueue().GetQueue().IsEmpty());
    EXPECT_EQ(MessageLoopAllocations(), posted - kTasks) << "each task is freed after running; nodes stay pooled";

    // With the nodes back in the pool, a second round allocates its tasks (and at most what the threads
    // themselves need), not nodes again.
    const uint32_t drained = MessageLoopAllocations();
    auto second = std::make_unique<Tally>();
    PostFromFourThreads(*second);
    const uint32_t postedAgain = MessageLoopAllocations();
    EXPECT_LE(postedAgain - drained, kTasks + MainThreadTaskQueue::kInitialNodes);
    RunMainThreadTasks();
    EXPECT_EQ(second->destroyed.load(), kTasks);
    EXPECT_EQ(MessageLoopAllocations(), postedAgain - kTasks);
}
