#include "Runtime/Camera/ParallelQueueSort.h"

#include "Tests/Support/JobSystemScope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

RenderQueueEntry Entry() {
    RenderQueueEntry entry{};
    entry.queue = 2000;
    entry.sortingValue = 0x80008000u;
    entry.lightmapIndices = 0xFFFFFFFFu;
    return entry;
}

// Few distinct keys so that ties, equal runs and every tie-break occur; materialIndex numbers the entries.
std::vector<RenderQueueEntry> RandomEntries(size_t count, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<RenderQueueEntry> entries(count);
    for (size_t i = 0; i < count; ++i) {
        RenderQueueEntry& entry = entries[i];
        entry = Entry();
        entry.sortingValue = 0x80008000u + random() % 2;
        entry.queue = int16_t(2000 + random() % 3);
        entry.sortDistance = float(random() % 4) * 1000.0f + float(random() % 8);
        entry.lightmapIndices = random() % 3;
        entry.staticBatchIndex = int32_t(random() % 3);
        entry.materialIndex = uint16_t(i);
    }
    return entries;
}

void ExpectSorted(const std::vector<RenderQueueEntry>& sorted, bool byDistance) {
    for (size_t i = 1; i < sorted.size(); ++i) {
        ASSERT_FALSE(CompareDeferredQueueEntries(byDistance, sorted[i], sorted[i - 1])) << "at " << i;
    }
}

void ExpectPermutation(std::vector<RenderQueueEntry> sorted) {
    std::vector<uint16_t> ids;
    for (const RenderQueueEntry& entry : sorted) {
        ids.push_back(entry.materialIndex);
    }
    std::sort(ids.begin(), ids.end());
    for (size_t i = 0; i < ids.size(); ++i) {
        ASSERT_EQ(ids[i], i);
    }
}

TEST(CompareDeferredQueueEntries, FirstDifferingKeyDecides) {
    struct Case {
        const char* what;
        void (*makeFirst)(RenderQueueEntry& a, RenderQueueEntry& b); // makes a draw before b
        bool byDistance;
    };
    const Case cases[] = {
        {"sorting value, unsigned",
         [](RenderQueueEntry& a, RenderQueueEntry& b) {
             a.sortingValue = 0x7FFFFFFFu;
             b.sortingValue = 0x80000000u;
             a.queue = 3000; // later keys lose
         },
         true},
        {"queue", [](RenderQueueEntry& a, RenderQueueEntry& b) { a.queue = 1999, b.lightmapIndices = 0; }, true},
        {"distance bucket when sorting by distance",
         [](RenderQueueEntry& a, RenderQueueEntry& b) {
             a.sortDistance = 1.0f;
             b.sortDistance = 1000.0f;
             b.lightmapIndices = 0;
         },
         true},
        {"lightmaps ascending",
         [](RenderQueueEntry& a, RenderQueueEntry& b) {
             a.lightmapIndices = 1;
             b.lightmapIndices = 2;
             a.staticBatchIndex = 0;
             b.staticBatchIndex = 9;
         },
         true},
        {"lightmaps before distance buckets when distance is off",
         [](RenderQueueEntry& a, RenderQueueEntry& b) {
             a.lightmapIndices = 1;
             b.lightmapIndices = 2;
             a.sortDistance = 1000.0f;
             b.sortDistance = 1.0f;
         },
         false},
        {"static batch descending",
         [](RenderQueueEntry& a, RenderQueueEntry& b) {
             a.staticBatchIndex = 5;
             b.staticBatchIndex = 4;
             a.sortDistance = 1.0f; // one bucket with 1.5, which the last key would put first
             b.sortDistance = 1.5f;
         },
         true},
        {"within one bucket the larger distance first",
         [](RenderQueueEntry& a, RenderQueueEntry& b) {
             a.sortDistance = 3.0f;
             b.sortDistance = 2.5f;
         },
         true},
    };
    for (const Case& c : cases) {
        RenderQueueEntry a = Entry();
        RenderQueueEntry b = Entry();
        c.makeFirst(a, b);
        EXPECT_TRUE(CompareDeferredQueueEntries(c.byDistance, a, b)) << c.what;
        EXPECT_FALSE(CompareDeferredQueueEntries(c.byDistance, b, a)) << c.what;
    }
    const RenderQueueEntry same = Entry();
    EXPECT_FALSE(CompareDeferredQueueEntries(true, same, same));
}

TEST(ParallelQueueSort, AllowedJobsGrowWithTheLogarithmUpToFour) {
    const std::pair<size_t, int32_t> cases[] = {{0, 0},   {1, 0},   {63, 0},  {64, 1},  {127, 1},     {128, 2},
                                                {255, 2}, {256, 3}, {511, 3}, {512, 4}, {1u << 20, 4}};
    for (const auto& [count, jobs] : cases) {
        EXPECT_EQ(ParallelQueueSort::AllowedJobs(count), jobs) << count;
    }
}

TEST(ParallelQueueSort, SortsEverySizeIntoTheComparatorOrderOnWorkers) {
    TestSupport::JobSystemScope jobs(3);
    for (size_t count : {0u, 1u, 2u, 31u, 32u, 63u, 64u, 65u, 200u, 512u, 4096u}) {
        for (bool byDistance : {true, false}) {
            std::vector<RenderQueueEntry> entries = RandomEntries(count, uint32_t(count));
            JobFence fence;
            ParallelQueueSort::Start(fence, entries.data(), entries.data() + entries.size(), byDistance,
                                     &CompareDeferredQueueEntries);
            SyncFence(fence);
            SCOPED_TRACE(count);
            ExpectSorted(entries, byDistance);
            ExpectPermutation(entries);
        }
    }
}

TEST(ParallelQueueSort, JobSlotsStayWithinTheAllowance) {
    TestSupport::JobSystemScope jobs(3);
    for (size_t count : {63u, 64u, 512u, 2048u}) {
        std::vector<RenderQueueEntry> entries = RandomEntries(count, 11);
        ParallelQueueSort* record = ParallelQueueSort::Create(count, &CompareDeferredQueueEntries);
        ParallelQueueSort::Sort(record, entries.data(), entries.data() + count, int32_t(count), true);
        const int32_t allowed = ParallelQueueSort::AllowedJobs(count);
        int32_t used = 0;
        for (const ParallelQueueSort::Slot& slot : record->slots) {
            used += slot.record != nullptr ? 1 : 0;
        }
        ParallelQueueSort::Finish(record);
        EXPECT_LE(used, allowed) << count;
        if (count == 63) {
            EXPECT_EQ(used, 0);
        } else if (count >= 512) {
            EXPECT_GT(used, 0) << count; // 64 entries allow a job but never split into a part of 32
        }
        ExpectSorted(entries, true);
    }
}

TEST(ParallelQueueSort, ExhaustedDepthBudgetFinishesWithHeapSort) {
    // Equal keys everywhere but the distance make every partition hit ties; a budget of 0 goes straight
    // to the heap sort, which must still give the order.
    std::vector<RenderQueueEntry> entries = RandomEntries(1000, 3);
    ParallelQueueSort* record = ParallelQueueSort::Create(entries.size(), &CompareDeferredQueueEntries);
    ParallelQueueSort::Sort(record, entries.data(), entries.data() + entries.size(), 0, false);
    ParallelQueueSort::Finish(record);
    ExpectSorted(entries, false);
    ExpectPermutation(entries);
}

} // namespace
