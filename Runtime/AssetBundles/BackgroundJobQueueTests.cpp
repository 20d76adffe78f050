#include "Runtime/AssetBundles/BackgroundJobQueue.h"

#include "Platform/Shell/DeviceServices.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

namespace {

struct Trail {
    BackgroundJobQueue* queue;
    std::string order;
};

template <char kLetter>
void Append(void* data) {
    static_cast<Trail*>(data)->order += kLetter;
}

// Queues another completion from inside one: it must not wait for the lock it would need.
void AppendAndQueueD(void* data) {
    auto* trail = static_cast<Trail*>(data);
    trail->order += 'B';
    trail->queue->AddMainThreadCompletion(&Append<'D'>, trail);
}

void Count(void* data) {
    ++*static_cast<std::atomic<int>*>(data);
}

} // namespace

TEST(BackgroundJobQueue, RunsCompletionsInOrderWithoutTheLockHeld) {
    BackgroundJobQueue queue;
    Trail trail{&queue, ""};
    queue.AddMainThreadCompletion(&Append<'A'>, &trail);
    queue.RunMainThreadCompletions();
    EXPECT_EQ(trail.order, "") << "nothing runs while the queue is not running";

    ASSERT_TRUE(queue.Start());
    EXPECT_FALSE(queue.Start());
    queue.AddMainThreadCompletion(&AppendAndQueueD, &trail);
    queue.AddMainThreadCompletion(&Append<'C'>, &trail);
    queue.RunMainThreadCompletions();
    EXPECT_EQ(trail.order, "ABC");
    queue.RunMainThreadCompletions();
    EXPECT_EQ(trail.order, "ABCD");
    queue.RunMainThreadCompletions();
    EXPECT_EQ(trail.order, "ABCD");
}

TEST(BackgroundJobQueue, OneLowestPriorityWorkerPerProcessorRunsEachJobOnce) {
    BackgroundJobQueue queue;
    EXPECT_EQ(queue.GetPool(), nullptr);
    ASSERT_TRUE(queue.Start());
    const JobQueue* pool = queue.GetPool();
    ASSERT_NE(pool, nullptr);
    EXPECT_STREQ(pool->GetPoolName(), "Background Workers");
    ASSERT_EQ(pool->GetWorkerCount(), GetProcessorCount());
    for (uint32_t i = 0; i < pool->GetWorkerCount(); ++i) {
        EXPECT_STREQ(pool->GetWorker(i).GetName(), "BackgroundWorker");
        EXPECT_EQ(pool->GetWorker(i).GetPriority(), kLowPriority);
    }

    std::atomic<int> runs{0};
    for (int i = 0; i < 50; ++i) {
        EXPECT_TRUE(queue.ScheduleJob(&Count, &runs));
    }
    queue.Stop(); // waits for what was scheduled
    EXPECT_EQ(runs.load(), 50);
    EXPECT_FALSE(queue.IsRunning());

    // A stopped queue refuses: the caller learns that the job will never run.
    EXPECT_FALSE(queue.ScheduleJob(&Count, &runs));
    EXPECT_EQ(runs.load(), 50);
}

TEST(BackgroundJobQueue, TheProcessQueueStartsOnFirstUseAndStaysStopped) {
    static bool firstUse = true; // repeated runs find it stopped already
    BackgroundJobQueue& queue = GetBackgroundJobQueue();
    EXPECT_EQ(queue.IsRunning(), firstUse);
    firstUse = false;
    EXPECT_EQ(&GetBackgroundJobQueue(), &queue);
    queue.Stop();
    EXPECT_FALSE(GetBackgroundJobQueue().IsRunning());
}
