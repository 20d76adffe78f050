#include "Runtime/Jobs/JobBatchCollector.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Jobs/JobRanges.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// Runs a test once with a pool of 3 workers and once with none (a single-processor device).
class JobSystem : public ::testing::TestWithParam<uint32_t> {
protected:
    void SetUp() override { StartJobSystem(GetParam()); }
    void TearDown() override { StopJobSystem(); }
};

std::string PoolName(const ::testing::TestParamInfo<uint32_t>& info) {
    return info.param == 1 ? "NoWorkers" : "ThreeWorkers";
}

struct ForEachRecord {
    std::atomic<int> calls[5] = {};
    std::atomic<int> finished{0};
    std::atomic<int> combines{0};
    std::atomic<int> finishedAtCombine{-1};
};

void CountItem(void* data, uint32_t index) {
    auto* r = static_cast<ForEachRecord*>(data);
    r->calls[index].fetch_add(1);
    r->finished.fetch_add(1);
}

void Combine(void* data) {
    auto* r = static_cast<ForEachRecord*>(data);
    r->finishedAtCombine.store(r->finished.load());
    // Slow on purpose: the fence must not report done while this runs.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    r->combines.fetch_add(1);
}

void Increment(void* data) {
    static_cast<std::atomic<int>*>(data)->fetch_add(1);
}

} // namespace

TEST_P(JobSystem, ForEachRunsEveryItemOnceThenCombineOnceBeforeTheFenceIsDone) {
    // A main-thread group runs on the main thread alone, in the wait below.
    for (int32_t flags : {kJobStartAtOnce, kJobDeferred, kJobMainThread}) {
        ForEachRecord record;
        JobFence fence;
        ScheduleJobForEach(fence, &CountItem, &record, 5, &Combine, flags);
        if (GetWorkerThreadCount() > 0 && flags != kJobMainThread) {
            while (!FenceIsDone(fence)) {
            }
            // Done means the combine step has returned, not merely started.
            EXPECT_EQ(record.combines.load(), 1);
        }
        SyncFence(fence);
        EXPECT_TRUE(fence.IsEmpty());
        for (auto& c : record.calls) {
            EXPECT_EQ(c.load(), 1);
        }
        EXPECT_EQ(record.combines.load(), 1);
        EXPECT_EQ(record.finishedAtCombine.load(), 5);
    }
}

TEST_P(JobSystem, EveryScheduledGroupCompletes) {
    std::atomic<int> counter{0};
    std::vector<JobFence> fences(200);
    for (size_t i = 0; i < fences.size(); ++i) {
        ScheduleJobAlone(fences[i], &Increment, &counter, i % 2 ? kJobDeferred : kJobStartAtOnce);
    }
    // Waiting on the last one also starts deferred groups nobody waits on when there are no workers.
    for (auto& f : fences) {
        SyncFence(f);
    }
    EXPECT_EQ(counter.load(), 200);

    std::pair<JobFunc, void*> list[3] = {{&Increment, &counter}, {&Increment, &counter}, {&Increment, &counter}};
    JobFence listFence;
    ScheduleJobList(listFence, list, 3, JobFence());
    SyncFence(listFence);
    EXPECT_EQ(counter.load(), 203);

    JobFence empty;
    ScheduleJobList(empty, list, 0, JobFence());
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_TRUE(FenceIsDone(empty));
    SyncFence(empty);
}

namespace {
struct OrderRecord {
    std::atomic<int> step{0};
    std::atomic<int> firstSeenBySecond{-1};
    std::atomic<int> firstDone{0};
};
void First(void* data) {
    auto* r = static_cast<OrderRecord*>(data);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    r->firstDone.fetch_add(1);
}
void Second(void* data) {
    auto* r = static_cast<OrderRecord*>(data);
    r->firstSeenBySecond.store(r->firstDone.load());
}
} // namespace

TEST_P(JobSystem, GroupAfterADeferredUnstartedDependencyRunsOnlyAfterIt) {
    for (int32_t secondFlags : {kJobStartAtOnce, kJobDeferred}) {
        OrderRecord record;
        JobFence first;
        JobFence second;
        std::pair<JobFunc, void*> firsts[4] = {
            {&First, &record}, {&First, &record}, {&First, &record}, {&First, &record}};
        ScheduleJobList(first, firsts, 4, JobFence(), kJobDeferred);
        ScheduleJob(second, &Second, &record, first, secondFlags);
        SyncFence(second);
        EXPECT_EQ(record.firstSeenBySecond.load(), 4);
        EXPECT_TRUE(FenceIsDone(first));
    }
}

TEST_P(JobSystem, DependencyChainsFromSeveralThreadsAllComplete) {
    // Producers build chains of dependent for-each groups at once; a lost wake-up, a dropped waiting
    // list or a recycled-too-early group shows up as a hang, a wrong count or a sanitizer report.
    constexpr int kThreads = 3;
    constexpr int kChains = 40;
    std::atomic<int> items{0};
    auto produce = [&items]() {
        for (int c = 0; c < kChains; ++c) {
            JobFence previous;
            for (int link = 0; link < 4; ++link) {
                JobFence next;
                ScheduleJobForEachAfter(
                    next, [](void* d, uint32_t) { static_cast<std::atomic<int>*>(d)->fetch_add(1); }, &items, 3,
                    previous, nullptr, link % 2 ? kJobDeferred : kJobStartAtOnce);
                previous = next;
            }
            SyncFence(previous);
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back(produce);
    }
    produce();
    for (auto& t : threads) {
        t.join();
    }
    EXPECT_EQ(items.load(), (kThreads + 1) * kChains * 4 * 3);
}

namespace {
void StartThenLinger(void* data) {
    static_cast<std::atomic<bool>*>(data)->store(true);
    // Long enough for the main thread to find nothing to run and settle into its wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
}
} // namespace

TEST_P(JobSystem, MainThreadWaitEndsWhenAnotherThreadReadiesItsJobAndLeaves) {
    // The waited job becomes ready only when a helper thread finishes its dependency; the helper then
    // leaves, so without workers the main thread is the only one left to run it.
    std::atomic<bool> started{false};
    JobFence dependency;
    ScheduleJobAlone(dependency, &StartThenLinger, &started);
    std::thread helper([&started]() {
        while (!started.load() && !HelpRunOneJob()) {
            std::this_thread::yield();
        }
    });
    while (!started.load()) {
        std::this_thread::yield();
    }
    std::atomic<int> counter{0};
    JobFence fence;
    ScheduleJob(fence, &Increment, &counter, dependency);
    SyncFence(fence);
    EXPECT_EQ(counter.load(), 1);
    helper.join();
    EXPECT_TRUE(FenceIsDone(dependency));
}

TEST_P(JobSystem, SchedulingIntoAnUnfinishedFenceWaitsForItFirst) {
    ForEachRecord record;
    JobFence fence;
    ScheduleJobForEach(fence, &CountItem, &record, 5, &Combine, kJobDeferred);
    std::atomic<int> counter{0};
    ScheduleJobAlone(fence, &Increment, &counter);
    EXPECT_EQ(record.combines.load(), 1);
    SyncFence(fence);
    EXPECT_EQ(counter.load(), 1);
}

TEST_P(JobSystem, AnOldFenceStaysDoneWhenItsGroupIsReused) {
    std::atomic<int> counter{0};
    JobFence old;
    ScheduleJobAlone(old, &Increment, &counter);
    JobFence kept = old;
    SyncFence(old);
    // The freed group is the next one handed out; a deferred cycle on it must not revive the old fence.
    for (int i = 0; i < 4; ++i) {
        JobFence next;
        ScheduleJobAlone(next, &Increment, &counter, kJobDeferred);
        EXPECT_TRUE(FenceIsDone(kept));
        SyncFence(next);
    }
    EXPECT_EQ(counter.load(), 5);
}

TEST_P(JobSystem, MainThreadGroupsRunOnlyOnTheMainThread) {
    std::thread::id ranOn;
    JobFence fence;
    ScheduleJobAlone(
        fence, [](void* d) { *static_cast<std::thread::id*>(d) = std::this_thread::get_id(); }, &ranOn, kJobMainThread);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(FenceIsDone(fence));
    EXPECT_TRUE(RunMainThreadJobGroup());
    EXPECT_TRUE(FenceIsDone(fence));
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_FALSE(RunMainThreadJobGroup());
    SyncFence(fence);
}

TEST_P(JobSystem, BatchCollectorHandsOverItsJobs) {
    std::atomic<int> counter{0};
    std::vector<JobFence> fences(10);
    {
        JobBatchCollector collector(0, 4);
        for (auto& f : fences) {
            collector.ScheduleJob(f, &Increment, &counter, JobFence());
        }
        EXPECT_EQ(collector.GetCollectedCount(), 2u); // two full batches went out
        // A fence of a job still in the collector can be waited for: the waiter runs it.
        SyncFence(fences[9]);
    }
    for (auto& f : fences) {
        SyncFence(f);
    }
    EXPECT_EQ(counter.load(), 10);
}

TEST_P(JobSystem, FenceGroupCloseWaitsForEveryAddedGroup) {
    struct Totals {
        std::atomic<int> items{0};
    } totals;
    JobFence close;
    JobFenceGroup group;
    group.Begin(close, 3);
    for (int i = 0; i < 3; ++i) {
        JobFence f;
        group.Add(
            f,
            [](void* d, uint32_t) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                static_cast<Totals*>(d)->items.fetch_add(1);
            },
            &totals, 8, JobFence(), nullptr, kJobDeferred);
    }
    group.Close(close, kJobStartAtOnce);
    SyncFence(close);
    EXPECT_EQ(totals.items.load(), 24);
}

TEST_P(JobSystem, HelpRunOneJobRunsWaitingWork) {
    std::atomic<int> counter{0};
    JobFence fence;
    ScheduleJobAlone(fence, &Increment, &counter, kJobDeferred);
    while (!FenceIsDone(fence)) {
        HelpRunOneJob();
    }
    EXPECT_EQ(counter.load(), 1);
    SyncFence(fence);
}

INSTANTIATE_TEST_SUITE_P(Pools, JobSystem, ::testing::Values(4u, 1u), PoolName);

TEST(JobSystemPools, WorkerCountsAndNames) {
    StartJobSystem(4);
    EXPECT_EQ(GetWorkerThreadCount(), 3u);
    EXPECT_STREQ(GetJobQueue()->GetWorker(0).GetName(), "Worker Thread");
    EXPECT_STREQ(GetJobQueue()->GetPoolName(), "Direv Job System");
    StopJobSystem();
    StartJobSystem(1);
    EXPECT_EQ(GetWorkerThreadCount(), 0u);
    StopJobSystem();
    StartJobSystem(500);
    EXPECT_EQ(GetWorkerThreadCount(), 128u);
    StopJobSystem();

    JobQueue* background = CreateBackgroundJobQueue(2);
    EXPECT_EQ(background->GetWorkerCount(), 2u);
    EXPECT_STREQ(background->GetWorker(1).GetName(), "BackgroundWorker");
    EXPECT_EQ(background->GetWorker(1).GetPriority(), kLowPriority);
    std::atomic<int> counter{0};
    JobFence fence;
    background->ScheduleJob(fence, &Increment, &counter, JobFence(), kJobStartAtOnce);
    SyncFence(fence);
    EXPECT_EQ(counter.load(), 1);
    delete background;
}

TEST(JobRanges, JobCountsAndRanges) {
    struct {
        uint64_t items, minimum;
        uint32_t workers, jobs;
    } counts[] = {
        {4096, 256, 3, 8},        {1000, 500, 3, 2},     {4096, 256, 0, 1},
        {1'000'000, 16, 127, 16}, {1'000'000, 16, 2, 6}, {1, 4096, 3, 1},
    };
    for (auto& c : counts) {
        EXPECT_EQ(ComputeJobCountForWorkers(c.items, c.minimum, c.workers), c.jobs) << c.items << "/" << c.minimum;
    }
    StartJobSystem(4);
    EXPECT_EQ(ComputeJobCount(4096, 256), 8u);
    StopJobSystem();
    StartJobSystem(1);
    EXPECT_EQ(ComputeJobCount(4096, 256), 1u);
    StopJobSystem();

    JobRange ranges[16];
    ASSERT_EQ(FillJobRanges(ranges, 10, 3), 3u);
    uint64_t expected[3][2] = {{0, 4}, {4, 4}, {8, 2}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(ranges[i].start, expected[i][0]);
        EXPECT_EQ(ranges[i].length, expected[i][1]);
        EXPECT_EQ(ranges[i].rangeCount, 3u);
    }
    EXPECT_EQ(FillJobRanges(ranges, 10, 4), 4u);
    // Fewer ranges than jobs when rounding up leaves nothing for the last one.
    EXPECT_EQ(FillJobRanges(ranges, 9, 6), 5u);
    EXPECT_EQ(FillJobRanges(ranges, 0, 3), 0u);
}

TEST(JobRanges, AppendBatchRangesCutsAtBatchCapacity) {
    BatchRangeState state;
    state.batchCapacity = 10;
    std::vector<BatchRange> ranges;
    std::vector<uint32_t> jobs;
    BatchRangeResult a = AppendBatchRanges(state, 7, ranges, jobs);
    BatchRangeResult b = AppendBatchRanges(state, 15, ranges, jobs);
    EXPECT_EQ(a.firstRange, 0u);
    EXPECT_EQ(a.rangeCount, 1u);
    EXPECT_EQ(b.firstRange, 1u);
    ASSERT_EQ(b.rangeCount, 3u);
    // 3 fill the first batch, 10 make the second, 2 begin the third.
    EXPECT_EQ(ranges[1].start, 0u);
    EXPECT_EQ(ranges[1].length, 3u);
    EXPECT_EQ(ranges[2].start, 3u);
    EXPECT_EQ(ranges[2].length, 10u);
    EXPECT_EQ(ranges[3].start, 13u);
    EXPECT_EQ(ranges[3].length, 2u);
    EXPECT_EQ(jobs, (std::vector<uint32_t>{0, 1, 1, 1}));
    EXPECT_EQ(state.batchRangeCount, (std::vector<uint32_t>{2, 1, 1}));
    EXPECT_EQ(state.jobIndex, 2u);
}

TEST(LightweightSemaphore, ReleasesAreCappedAtTheMaximumAndWakeSleepers) {
    LightweightSemaphore semaphore(2);
    semaphore.Release(5);
    EXPECT_EQ(semaphore.GetCount(), 2);
    semaphore.Wait();
    semaphore.Wait();
    EXPECT_EQ(semaphore.GetCount(), 0);
    std::atomic<bool> woke{false};
    std::thread sleeper([&] {
        semaphore.Wait();
        woke = true;
    });
    while (semaphore.GetCount() != -1) {
        std::this_thread::yield();
    }
    EXPECT_FALSE(woke.load());
    semaphore.Release(1);
    sleeper.join();
    EXPECT_TRUE(woke.load());
    EXPECT_EQ(semaphore.GetCount(), 0);
}
