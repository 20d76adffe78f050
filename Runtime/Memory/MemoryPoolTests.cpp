#include "Runtime/Memory/BaseAllocator.h"
#include "Runtime/Memory/HandleAllocator.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Memory/MemoryPool.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(MemoryPool, RaisesSmallBlocksAndRoundsBubblesToPages) {
    MemoryPool pool(false, "test", 4, 5000, kMemPoolAlloc);
    EXPECT_EQ(pool.GetBlockSize(), 8u);
    EXPECT_EQ(pool.GetBubbleSize(), 8192u);
    EXPECT_EQ(pool.GetBlocksPerBubble(), 1024u);

    std::set<char*> blocks;
    for (int i = 0; i < 1024; ++i) {
        auto* block = static_cast<char*>(pool.Allocate());
        ASSERT_NE(block, nullptr);
        blocks.insert(block);
    }
    EXPECT_EQ(blocks.size(), 1024u);
    EXPECT_EQ(pool.GetBubbleCount(), 1u);
    EXPECT_EQ(*blocks.rbegin() - *blocks.begin(), 1023 * 8) << "one bubble, blocks side by side";
    pool.Allocate();
    EXPECT_EQ(pool.GetBubbleCount(), 2u);
    pool.DeallocateAll();
    EXPECT_EQ(pool.GetBubbleCount(), 0u);
}

TEST(MemoryPool, ReusesTheLastReleasedBlockFirst) {
    MemoryPool pool(false, "test", 12, 4096, kMemPoolAlloc); // blocks need not be pointer-aligned
    void* a = pool.Allocate(12);
    void* b = pool.Allocate(12);
    pool.Deallocate(a);
    pool.Deallocate(b);
    pool.Deallocate(nullptr);
    EXPECT_EQ(pool.Allocate(), b);
    EXPECT_EQ(pool.Allocate(), a);
}

TEST(MemoryPool, RefusesOversizedRequestsAndStopsWhenGrowthIsOff) {
    MemoryPool pool(false, "test", 16, 4096, kMemPoolAlloc);
    TestSupport::LogCapture log;
    EXPECT_EQ(pool.Allocate(17), nullptr);
    EXPECT_TRUE(log.Has("requested larger amount than block size! requested: 17, blocksize: 16"));
    pool.SetAllowGrowth(false);
    EXPECT_EQ(pool.Allocate(), nullptr);
    EXPECT_EQ(pool.GetBubbleCount(), 0u);
}

TEST(MemoryPool, StaticPoolsAreDestroyedByTheCleanupPass) {
    BaseAllocator* allocator = GetMemoryManager().GetAllocator(kMemPoolAlloc);
    size_t before = allocator->GetAllocationCount();
    void* memory = EngineAllocate(sizeof(MemoryPool), kMemPoolAlloc, 16, "", 0);
    auto* pool = new (memory) MemoryPool(false, "static", 32, 4096, kMemPoolAlloc);
    pool->Allocate();
    MemoryPool::RegisterStaticMemoryPool(pool);
    EXPECT_GT(allocator->GetAllocationCount(), before);
    MemoryPool::StaticCleanupMemoryPools();
    EXPECT_EQ(allocator->GetAllocationCount(), before) << "bubbles, pool objects and the list are gone";
}

TEST(HandleAllocator, ReusedIndicesGetTheNextVersionAndOldHandlesGoStale) {
    HandleAllocator handles;
    uint32_t first = handles.Allocate();
    EXPECT_EQ(first, 0x01000000u) << "index 0, version 1";
    EXPECT_TRUE(handles.IsValid(first));
    handles.Free(first);
    EXPECT_FALSE(handles.IsValid(first));
    uint32_t second = handles.Allocate();
    EXPECT_EQ(second, 0x02000000u);
    EXPECT_FALSE(handles.IsValid(first));
    EXPECT_TRUE(handles.IsValid(second));

    handles.Free(second);
    handles.Free(second); // a second free must not hand the index out twice
    EXPECT_NE(handles.AllocateIndex(), handles.AllocateIndex());
}

TEST(HandleAllocator, FreedIndicesAreReusedBeforeNewOnes) {
    HandleAllocator handles;
    for (int i = 0; i < 3; ++i) {
        handles.Allocate();
    }
    handles.FreeIndex(1);
    EXPECT_EQ(handles.AllocateIndex(), 1u);
    EXPECT_EQ(handles.AllocateIndex(), 3u);
    EXPECT_EQ(handles.GetEntryCount(), 4u);

    uint32_t zero = 0x01000000u;
    handles.FreeAll();
    EXPECT_TRUE(handles.IsValid(zero)) << "entry 0 is left in use";
    EXPECT_NE(handles.AllocateIndex(), 0u);
    EXPECT_FALSE(handles.IsValid(0x00FFFFFFu));
}

} // namespace

TEST(HandleAllocator, ReservedIndexZeroIsNeverHandedOutNorValid) {
    HandleAllocator handles(kMemDefault, HandleAllocator::ReserveIndexZero{});
    uint32_t first = handles.Allocate();
    EXPECT_EQ(first & HandleAllocator::kIndexMask, 1u);
    EXPECT_FALSE(handles.IsValid(0));
    handles.FreeIndex(0); // not in use: changes nothing
    handles.FreeAll();
    EXPECT_FALSE(handles.IsValid(first));
    EXPECT_EQ(handles.Allocate() & HandleAllocator::kIndexMask, 1u);
    EXPECT_EQ(handles.Allocate() & HandleAllocator::kIndexMask, 2u);
}
