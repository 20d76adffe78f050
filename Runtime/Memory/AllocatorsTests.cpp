#include "Runtime/Memory/BlockRegistry.h"
#include "Runtime/Memory/DirevDefaultAllocator.h"
#include "Runtime/Memory/DynamicHeapAllocator.h"
#include "Runtime/Memory/IphoneNewLabelAllocator.h"
#include "Runtime/Memory/LowLevelAllocator.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Memory/StackAllocator.h"
#include "Runtime/Memory/ThreadsafeLinearAllocator.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

constexpr size_t kKiB = 1024;
constexpr size_t kMiB = 1024 * 1024;

const void* Address(uint64_t value) {
    return reinterpret_cast<const void*>(uintptr_t(value));
}

TEST(BlockRegistry, TracksBlockStartsAcrossManyRegionsAndFreesEmptyTables) {
    BlockRegistry registry;
    int64_t overhead = 0;
    // Addresses are only looked up, never touched, so any 16-byte granule will do.
    std::vector<uint64_t> blocks;
    for (uint64_t region = 0; region < 9; ++region) {
        blocks.push_back((region << 32) | 0x1000);
        blocks.push_back((region << 44) | 0xFFFFFFF0);
    }
    for (uint64_t block : blocks) {
        ASSERT_TRUE(registry.Add(Address(block), overhead));
    }
    EXPECT_GT(registry.GetRegionCount(), 5u) << "a 64-bit heap needs more than five 4 GiB regions";
    for (uint64_t block : blocks) {
        EXPECT_TRUE(registry.Contains(Address(block)));
        EXPECT_FALSE(registry.Contains(Address(block + 16)));
        EXPECT_FALSE(registry.Contains(Address(block + 8))) << "an interior pointer is not a block";
    }
    EXPECT_FALSE(registry.Contains(Address(uint64_t(77) << 32)));

    int64_t oneBlock = 0;
    BlockRegistry single;
    single.Add(Address(0x2000), oneBlock);
    EXPECT_EQ(oneBlock,
              2 * BlockRegistry::kUpperTableBytes + BlockRegistry::kMiddleTableBytes + BlockRegistry::kLeafBytes);

    for (uint64_t block : blocks) {
        registry.Remove(Address(block), overhead);
        registry.Remove(Address(block), overhead); // twice changes nothing
    }
    EXPECT_EQ(overhead, 0) << "every table is freed with its last block";
    EXPECT_FALSE(registry.Contains(Address(blocks[0])));
}

TEST(DirevDefaultAllocator, KnowsOnlyItsOwnBlockStarts) {
    DirevDefaultAllocator<LowLevelAllocator> allocator("ALLOC_TEST");
    DirevDefaultAllocator<LowLevelAllocator> other("ALLOC_OTHER");
    void* mine = allocator.Allocate(100, 16);
    void* theirs = other.Allocate(100, 16);
    void* system = std::malloc(100);
    EXPECT_TRUE(allocator.Contains(mine));
    EXPECT_FALSE(allocator.Contains(static_cast<char*>(mine) + 16));
    EXPECT_FALSE(allocator.Contains(theirs));
    EXPECT_FALSE(allocator.Contains(system));
    EXPECT_FALSE(allocator.Contains(nullptr));
    EXPECT_EQ(allocator.GetBlockSize(mine), 100u);

    EXPECT_EQ(allocator.GetUsedMemory(), 100u);
    EXPECT_EQ(allocator.GetReservedMemory(), 123u);
    EXPECT_EQ(allocator.GetAllocationCount(), 1u);
    allocator.Free(mine);
    other.Free(theirs);
    std::free(system);
    EXPECT_EQ(allocator.GetUsedMemory(), 0u);
    EXPECT_EQ(allocator.GetReservedMemory(), 0u);
    EXPECT_EQ(allocator.GetOverheadMemory(), 0u) << "tables are released with the last block";
    EXPECT_EQ(allocator.GetPeakUsedMemory(), 100u);
}

// Ownership belongs to the block at its address: the same bytes copied elsewhere, or a block that was
// freed, are not the allocator's.
TEST(DirevDefaultAllocator, OwnershipFollowsTheBlockNotItsBytes) {
    DirevDefaultAllocator<LowLevelAllocator> allocator("ALLOC_TEST");
    auto* block = static_cast<char*>(allocator.Allocate(512, 16));
    // Everything the allocator wrote before the block, copied to an aligned place inside it.
    std::memcpy(block + 96, block - 32, 32);
    EXPECT_FALSE(allocator.Contains(block + 128));
    EXPECT_FALSE(allocator.FreeIfOwned(block + 128));
    EXPECT_EQ(allocator.GetAllocationCount(), 1u);
    allocator.Free(block);
    EXPECT_FALSE(allocator.Contains(block)) << "a freed block is nobody's";
    EXPECT_EQ(allocator.GetAllocationCount(), 0u);
}

// The peak counts what other threads hold when threads take turns, also for a thread that comes back
// right after another one ran.
TEST(DirevDefaultAllocator, PeakCountsWhatOtherThreadsHoldWhenTheyTakeTurns) {
    DirevDefaultAllocator<LowLevelAllocator> allocator("ALLOC_TEST");
    void* mine = allocator.Allocate(1000, 16);
    void* theirs = nullptr;
    std::thread([&] { theirs = allocator.Allocate(500, 16); }).join();
    EXPECT_EQ(allocator.GetPeakUsedMemory(), 1500u);
    void* more = allocator.Allocate(200, 16);
    allocator.Free(more);
    EXPECT_EQ(allocator.GetPeakUsedMemory(), 1700u) << "the other thread's 500 bytes were still held";
    allocator.Free(mine);
    std::thread([&] {
        allocator.Free(theirs);
        allocator.Free(allocator.Allocate(3000, 16));
    }).join();
    EXPECT_EQ(allocator.GetPeakUsedMemory(), 3000u);
    EXPECT_EQ(allocator.GetUsedMemory(), 0u);
}

TEST(DirevDefaultAllocator, ReallocationKeepsContentsAndAlignmentAndMovesTheRegistration) {
    DirevDefaultAllocator<LowLevelAllocator> allocator("ALLOC_TEST");
    for (size_t alignment : {16u, 64u, 256u, 4096u}) {
        auto* block = static_cast<unsigned char*>(allocator.Allocate(40, alignment));
        ASSERT_EQ(reinterpret_cast<uintptr_t>(block) % alignment, 0u);
        for (int i = 0; i < 40; ++i) {
            block[i] = static_cast<unsigned char>(i);
        }
        std::vector<void*> crowd; // so the system block cannot simply grow where it is
        for (int i = 0; i < 8; ++i) {
            crowd.push_back(allocator.Allocate(40, 16));
        }
        auto* grown = static_cast<unsigned char*>(allocator.Reallocate(block, 100000, alignment));
        ASSERT_NE(grown, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(grown) % alignment, 0u);
        for (int i = 0; i < 40; ++i) {
            ASSERT_EQ(grown[i], i) << alignment;
        }
        EXPECT_TRUE(allocator.Contains(grown));
        EXPECT_TRUE(grown == block || !allocator.Contains(block));
        EXPECT_EQ(allocator.GetBlockSize(grown), 100000u);

        EXPECT_EQ(allocator.Reallocate(grown, size_t(1) << 62, alignment), nullptr);
        EXPECT_TRUE(allocator.Contains(grown)) << "a refused reallocation leaves the block registered";
        EXPECT_EQ(grown[39], 39);
        allocator.Free(grown);
        for (void* other : crowd) {
            allocator.Free(other);
        }
    }
    EXPECT_EQ(allocator.GetAllocationCount(), 0u);
    EXPECT_EQ(allocator.GetOverheadMemory(), 0u);
}

TEST(DynamicHeapAllocator, ServesSmallRequestsFromPoolsAndLargeOnesFromTheSystemHeap) {
    DynamicHeapAllocator<LowLevelAllocator> heap(kMiB, 0, true, nullptr, "ALLOC_TEST");
    void* small = heap.Allocate(100, 16);
    ASSERT_EQ(heap.GetPoolCount(), 1u);
    EXPECT_EQ(heap.GetReservedMemory(), kMiB);
    EXPECT_EQ(heap.GetUsedMemory(), 112u) << "sizes are rounded to their size class";

    void* fromPool = heap.Allocate(300 * kKiB, 16);
    EXPECT_EQ(heap.GetPoolCount(), 1u);
    EXPECT_TRUE(heap.Contains(fromPool));
    void* second = heap.Allocate(300 * kKiB, 16);
    void* third = heap.Allocate(300 * kKiB, 16);
    EXPECT_EQ(heap.GetPoolCount(), 1u) << "a quarter pool and more never makes a pool";
    void* large = heap.Allocate(600 * kKiB, 16);
    EXPECT_EQ(heap.GetPoolCount(), 1u);
    EXPECT_TRUE(heap.Contains(large));
    EXPECT_FALSE(heap.Contains(static_cast<char*>(large) + 16));
    EXPECT_EQ(heap.GetBlockSize(large), 600 * kKiB);
    EXPECT_EQ(heap.GetAllocationCount(), 5u);
    EXPECT_TRUE(heap.VerifyIntegrity());

    for (void* block : {large, third, second, fromPool}) {
        heap.Free(block);
    }
    EXPECT_EQ(heap.GetPoolCount(), 1u);
    heap.Free(small);
    EXPECT_EQ(heap.GetPoolCount(), 0u) << "a pool goes with its last block";
    EXPECT_EQ(heap.GetReservedMemory(), 0u);
    EXPECT_EQ(heap.GetUsedMemory(), 0u);
    EXPECT_EQ(heap.GetOverheadMemory(), 0u);

    int foreign = 0;
    EXPECT_FALSE(heap.FreeIfOwned(&foreign));
    EXPECT_EQ(heap.Reallocate(&foreign, 10, 16), nullptr);
}

TEST(DynamicHeapAllocator, ReallocationKeepsContentsBetweenPoolAndSystemHeap) {
    DynamicHeapAllocator<LowLevelAllocator> heap(kMiB, 0, false, nullptr, "ALLOC_TEST");
    auto* block = static_cast<char*>(heap.Allocate(64, 16));
    std::memset(block, 0x61, 64);
    block = static_cast<char*>(heap.Reallocate(block, 2000, 16));
    EXPECT_EQ(block[63], 0x61);
    block = static_cast<char*>(heap.Reallocate(block, 700 * kKiB, 16));
    EXPECT_EQ(block[63], 0x61);
    block = static_cast<char*>(heap.Reallocate(block, 100, 64));
    EXPECT_EQ(block[63], 0x61);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 64, 0u);
    EXPECT_EQ(heap.Reallocate(block, 0, 16), nullptr);
    EXPECT_EQ(heap.GetAllocationCount(), 0u);
    EXPECT_EQ(heap.GetUsedMemory(), 0u);
}

TEST(DynamicHeapAllocator, ReportsSizeOverflowAndProbesBeforeGivingUp) {
    DynamicHeapAllocator<LowLevelAllocator> heap(kMiB, 0, true, nullptr, "ALLOC_TEST");
    TestSupport::LogCapture log;
    EXPECT_EQ(heap.Allocate(SIZE_MAX - 100, 16), nullptr);
    EXPECT_TRUE(log.Has("Size overflow in allocator."));
    log.Clear();

    EXPECT_EQ(heap.Allocate(size_t(1) << 62, 16), nullptr);
    std::vector<std::string> console;
    for (const auto& line : log.Console()) {
        console.push_back(line.text);
    }
    ASSERT_EQ(console.size(), 5u);
    EXPECT_EQ(console[0], "DynamicHeapAllocator allocation probe 1 failed - Could not get memory for large allocation "
                          "4611686018427387904.\n");
    EXPECT_EQ(console[3].substr(0, 37), "DynamicHeapAllocator allocation probe");
    EXPECT_EQ(console[4],
              "DynamicHeapAllocator out of memory - Could not get memory for large allocation 4611686018427387904!\n");
    EXPECT_EQ(heap.GetAllocationCount(), 0u);
}

// Stack allocators overflow through a manager; an inactive one sends everything to its fallback.
class StackAllocatorTest : public testing::Test {
protected:
    MemoryManager manager;
    StackAllocator stack{4 * kKiB, kMemTempOverflow, "ALLOC_TEMP_THREAD", &manager};
};

TEST_F(StackAllocatorTest, OutOfOrderFreesAreReclaimedWithTheBlocksAbove) {
    char* a = static_cast<char*>(stack.Allocate(100, 16));
    void* b = stack.Allocate(200, 16);
    void* c = stack.Allocate(300, 64);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(c) % 64, 0u);
    EXPECT_EQ(stack.GetAllocationCount(), 3u);
    EXPECT_EQ(stack.GetUsedMemory(), 600u);

    stack.Free(b);
    EXPECT_EQ(stack.GetTop(), static_cast<char*>(c) + 300) << "B's space waits for C";
    EXPECT_TRUE(stack.Contains(b));
    stack.Free(c);
    EXPECT_EQ(stack.GetTop(), a + 100);
    EXPECT_EQ(stack.GetUsedMemory(), 100u);

    void* again = stack.Allocate(50, 16);
    EXPECT_EQ(again, a + 112 + 16) << "reclaimed space is reused";
    stack.Free(again);
    stack.Free(a);
    EXPECT_EQ(stack.GetAllocationCount(), 0u);
    EXPECT_FALSE(stack.Contains(a)) << "an empty stack holds nothing";
}

TEST_F(StackAllocatorTest, ReallocatesInPlaceOnlyAtTheTopOrWhenShrinking) {
    char* a = static_cast<char*>(stack.Allocate(100, 16));
    char* b = static_cast<char*>(stack.Allocate(100, 16));
    std::memset(a, 0x0A, 100);
    EXPECT_EQ(stack.Reallocate(b, 1000, 16), b);
    EXPECT_EQ(stack.GetBlockSize(b), 1000u);
    EXPECT_EQ(stack.Reallocate(a, 50, 16), a);
    char* moved = static_cast<char*>(stack.Reallocate(a, 200, 16));
    EXPECT_NE(moved, a);
    EXPECT_EQ(moved[49], 0x0A);
    stack.Free(moved);
    stack.Free(b);
    EXPECT_EQ(stack.GetAllocationCount(), 0u);
}

TEST_F(StackAllocatorTest, OverflowGoesToTheOverflowLabelAndGrowsTheStackOnceEmpty) {
    void* inside = stack.Allocate(1000, 16);
    void* overflow = stack.Allocate(10 * kKiB, 16);
    ASSERT_NE(overflow, nullptr);
    EXPECT_TRUE(manager.GetFallbackAllocator()->Contains(overflow));
    EXPECT_EQ(stack.GetOverflowBytes(), manager.GetFallbackAllocator()->GetBlockSize(overflow));
    EXPECT_TRUE(stack.Contains(overflow));
    EXPECT_EQ(stack.GetBlockSize(overflow), manager.GetFallbackAllocator()->GetBlockSize(overflow));

    stack.FrameMaintenance(false);
    EXPECT_EQ(stack.GetStackBlockSize(), 4 * kKiB) << "no growth while blocks are live";
    EXPECT_TRUE(stack.FreeIfOwned(overflow));
    EXPECT_EQ(stack.GetOverflowBytes(), 0u);
    stack.Free(inside);
    stack.FrameMaintenance(false);
    EXPECT_EQ(stack.GetStackBlockSize(), 16 * kKiB) << "the next step at or above peak + old size";
    EXPECT_EQ(stack.GetReservedMemory(), 16 * kKiB);
    stack.FrameMaintenance(false);
    EXPECT_EQ(stack.GetStackBlockSize(), 16 * kKiB);

    int foreign = 0;
    EXPECT_FALSE(stack.FreeIfOwned(&foreign)) << "a block that is nobody's here is not freed here";
}

TEST(StackAllocatorGrowth, StepsDoubleUpToTwoMebibytesThenAddOne) {
    MemoryManager manager;
    struct Case {
        size_t block;
        size_t overflow;
        size_t grown;
    };
    for (Case c : {Case{64 * kKiB, 100 * kKiB, 256 * kKiB},
                   {512 * kKiB, 600 * kKiB, 2 * kMiB},
                   {kMiB, 1536 * kKiB, 3 * kMiB},
                   {3 * kMiB, 3584 * kKiB, 7 * kMiB}}) {
        StackAllocator stack(c.block, kMemTempOverflow, "ALLOC_TEMP_THREAD", &manager);
        stack.Free(stack.Allocate(c.overflow, 16));
        stack.FrameMaintenance(false);
        EXPECT_EQ(stack.GetStackBlockSize(), c.grown) << c.block << " + " << c.overflow;
    }
}

class LinearAllocatorTest : public testing::Test {
protected:
    MemoryManager manager;
    ThreadsafeLinearAllocator linear{64 * 1024, 4, "ALLOC_TEMP_JOB", &manager};
};

TEST_F(LinearAllocatorTest, FreeingTwiceIsReportedAndIgnored) {
    void* block = linear.Allocate(100, 16);
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(linear.Contains(block));
    EXPECT_EQ(linear.GetBlockSize(block), 100u);
    linear.Free(block);
    TestSupport::LogCapture log;
    linear.Free(block);
    EXPECT_EQ(log.Count("Invalid memory pointer was detected in ThreadsafeLinearAllocator::Deallocate!"), 1u);
    EXPECT_EQ(linear.GetFrameLiveCount(0), 0u);
}

TEST_F(LinearAllocatorTest, RequestsThatCannotFitABlockGoToTempOverflow) {
    size_t limit = 64 * 1024 - 16 - 15;
    void* fits = linear.Allocate(limit - 1, 16);
    EXPECT_EQ(linear.GetOutstandingOverflowCount(), 0u);
    void* big = linear.Allocate(limit, 16);
    EXPECT_EQ(linear.GetOutstandingOverflowCount(), 1u);
    EXPECT_EQ(manager.GetFallbackAllocator()->GetAllocationCount(), 1u);
    EXPECT_TRUE(linear.Contains(big));
    linear.Free(big);
    EXPECT_EQ(linear.GetOutstandingOverflowCount(), 0u);
    EXPECT_EQ(manager.GetFallbackAllocator()->GetAllocationCount(), 0u);
    linear.Free(fits);
}

TEST_F(LinearAllocatorTest, ReusesEmptiedBlocksAndReportsLeaksAtCleanup) {
    std::vector<void*> blocks;
    for (int i = 0; i < 40; ++i) {
        blocks.push_back(linear.Allocate(10000, 16));
    }
    EXPECT_EQ(linear.GetBlockCount(), 4u);
    EXPECT_EQ(linear.GetOutstandingOverflowCount(), 40u - 4u * 6u) << "six fit a block; four blocks at most";
    EXPECT_EQ(linear.GetReservedMemory(), 4u * 64 * 1024);
    for (void* block : blocks) {
        linear.Free(block);
    }
    EXPECT_EQ(linear.GetUsedMemory(), 0u);
    void* reused = linear.Allocate(10000, 16);
    EXPECT_EQ(linear.GetBlockCount(), 4u);
    EXPECT_EQ(linear.GetOutstandingOverflowCount(), 0u);

    TestSupport::LogCapture log;
    linear.FrameMaintenance(false);
    EXPECT_FALSE(log.Has("remaining Allocations"));
    linear.FrameMaintenance(true);
    EXPECT_TRUE(
        log.Has("There are remaining Allocations on the JobTempAlloc. This is a leak, and will impact performance"));
    linear.Free(reused);
}

TEST_F(LinearAllocatorTest, ThreadsAllocateConcurrentlyWithoutOverlap) {
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            std::vector<unsigned char*> mine;
            for (int round = 0; round < 200; ++round) {
                for (int i = 0; i < 8; ++i) {
                    auto* block = static_cast<unsigned char*>(linear.Allocate(500 + 37 * i, 16));
                    std::memset(block, t * 16 + i, 500 + 37 * i);
                    mine.push_back(block);
                }
                for (size_t i = 0; i < mine.size(); ++i) {
                    size_t size = 500 + 37 * i;
                    if (mine[i][0] != t * 16 + i || mine[i][size - 1] != t * 16 + i) {
                        failures.fetch_add(1);
                    }
                    linear.Free(mine[i]);
                }
                mine.clear();
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(linear.GetUsedMemory(), 0u);
    EXPECT_EQ(linear.GetOutstandingOverflowCount(), 0u);
}

TEST(IphoneNewLabelAllocator, ContainsOnlyItsOwnBlockStarts) {
    IphoneNewLabelAllocator allocator;
    DirevDefaultAllocator<LowLevelAllocator> padded("ALLOC_TEST");
    void* mine = allocator.Allocate(100, 16);
    void* theirs = padded.Allocate(100, 16); // a system block seen from inside, past the padding
    void* system = std::malloc(100);
    EXPECT_TRUE(allocator.Contains(mine));
    EXPECT_GE(allocator.GetBlockSize(mine), 100u);
    EXPECT_FALSE(allocator.Contains(theirs));
    EXPECT_FALSE(allocator.Contains(system));
    EXPECT_FALSE(allocator.Contains(static_cast<char*>(mine) + 16));
    EXPECT_FALSE(allocator.FreeIfOwned(system));
    EXPECT_EQ(allocator.GetUsedMemory(), 0u) << "keeps no statistics";

    std::memset(mine, 0x77, 100);
    auto* grown = static_cast<unsigned char*>(allocator.Reallocate(mine, 5000, 64));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(grown) % 64, 0u);
    EXPECT_EQ(grown[99], 0x77);
    EXPECT_TRUE(allocator.Contains(grown));
    EXPECT_TRUE(allocator.FreeIfOwned(grown));
    EXPECT_FALSE(allocator.Contains(grown));
    padded.Free(theirs);
    std::free(system);
}

} // namespace
