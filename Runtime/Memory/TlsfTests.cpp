#include "Runtime/Memory/Tlsf.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace {

struct WalkedBlock {
    void* pointer;
    size_t size;
    bool used;
};

std::vector<WalkedBlock> Walk(tlsf_t pool) {
    std::vector<WalkedBlock> blocks;
    tlsf_walk_pool(
        pool,
        [](void* pointer, size_t size, int used, void* user) {
            static_cast<std::vector<WalkedBlock>*>(user)->push_back({pointer, size, used != 0});
        },
        &blocks);
    return blocks;
}

// A pool over its own 8-aligned memory.
struct Pool {
    explicit Pool(size_t bytes) : memory(bytes / 8 + 1), handle(tlsf_create(memory.data(), bytes)) {}
    std::vector<uint64_t> memory;
    tlsf_t handle;
};

TEST(Tlsf, CreateRefusesPoolsBelowTheMinimumAndMakesOneFreeBlock) {
    EXPECT_EQ(tlsf_min_memory_size(), 6576u);

    testing::internal::CaptureStdout();
    Pool tooSmall(6575);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "tlsf_create: Pool size must be at least 6576 bytes.\n");
    EXPECT_EQ(tooSmall.handle, nullptr);

    Pool smallest(6576);
    ASSERT_NE(smallest.handle, nullptr);
    auto blocks = Walk(smallest.handle);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].size, 24u);
    EXPECT_FALSE(blocks[0].used);
    EXPECT_EQ(tlsf_check(smallest.handle), 0);
}

TEST(Tlsf, RefusesSizesItCannotServe) {
    Pool pool(64 * 1024);
    EXPECT_EQ(tlsf_memalign(pool.handle, 8, 0), nullptr);
    EXPECT_EQ(tlsf_memalign(pool.handle, 8, size_t(1) << 32), nullptr);
    EXPECT_EQ(tlsf_memalign(pool.handle, 8, 128 * 1024), nullptr);
    EXPECT_EQ(tlsf_memalign(pool.handle, 4096, 60 * 1024), nullptr);
    void* block = tlsf_memalign(pool.handle, 8, 100);
    EXPECT_EQ(tlsf_realloc_aligned(pool.handle, block, 8, size_t(1) << 32), nullptr);
    EXPECT_EQ(tlsf_block_size(block), 104u) << "a refused reallocation leaves the block as it was";
    EXPECT_EQ(tlsf_block_size(nullptr), 0u);
    EXPECT_EQ(tlsf_check(pool.handle), 0);
}

TEST(Tlsf, FreeMergesNeighboursInAnyOrder) {
    Pool pool(64 * 1024);
    void* first = tlsf_memalign(pool.handle, 8, 100);
    void* middle = tlsf_memalign(pool.handle, 8, 200);
    void* last = tlsf_memalign(pool.handle, 8, 300);
    void* guard = tlsf_memalign(pool.handle, 8, 16);
    ASSERT_TRUE(first && middle && last && guard);
    EXPECT_EQ(tlsf_block_size(first), 104u);
    EXPECT_EQ(tlsf_block_size(guard), 24u);

    tlsf_free(pool.handle, middle);
    tlsf_free(pool.handle, first);
    tlsf_free(pool.handle, last);
    tlsf_free(pool.handle, nullptr);
    EXPECT_EQ(tlsf_check(pool.handle), 0);

    auto blocks = Walk(pool.handle);
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[0].pointer, first);
    EXPECT_FALSE(blocks[0].used);
    EXPECT_EQ(blocks[0].size, 104u + 200u + 304u + 2 * 8u);
    EXPECT_TRUE(blocks[1].used);

    // The merged block serves a request that needs all three.
    void* again = tlsf_memalign(pool.handle, 8, 600);
    EXPECT_EQ(again, first);
}

TEST(Tlsf, AlignedAllocationsAreAlignedAndKeepThePoolConsistent) {
    Pool pool(256 * 1024);
    std::vector<void*> blocks;
    for (size_t alignment : {8u, 16u, 32u, 64u, 256u, 4096u}) {
        for (size_t size : {1u, 24u, 33u, 1000u}) {
            void* block = tlsf_memalign(pool.handle, alignment, size);
            ASSERT_NE(block, nullptr) << alignment << " " << size;
            EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % alignment, 0u) << alignment << " " << size;
            EXPECT_GE(tlsf_block_size(block), size);
            std::memset(block, 0x5A, size);
            blocks.push_back(block);
        }
    }
    EXPECT_EQ(tlsf_check(pool.handle), 0);
    for (void* block : blocks) {
        tlsf_free(pool.handle, block);
    }
    EXPECT_EQ(tlsf_check(pool.handle), 0);
    EXPECT_EQ(Walk(pool.handle).size(), 1u);
}

TEST(Tlsf, ReallocationGrowsInPlaceOnlyWhenAlignedAndRoomFollows) {
    Pool pool(64 * 1024);
    void* first = tlsf_memalign(pool.handle, 8, 64);
    void* last = tlsf_memalign(pool.handle, 8, 64);
    std::memset(last, 0x3C, 64);

    void* grown = tlsf_realloc_aligned(pool.handle, last, 8, 4000);
    EXPECT_EQ(grown, last);
    EXPECT_GE(tlsf_block_size(grown), 4000u);
    EXPECT_EQ(static_cast<unsigned char*>(grown)[63], 0x3C);

    void* trimmed = tlsf_realloc_aligned(pool.handle, grown, 8, 100);
    EXPECT_EQ(trimmed, grown);
    EXPECT_EQ(tlsf_block_size(trimmed), 104u);

    // `first` is followed by a used block and cannot grow where it is.
    void* moved = tlsf_realloc_aligned(pool.handle, first, 8, 200);
    EXPECT_NE(moved, first);

    // Large enough already, but not aligned as asked: it moves.
    uintptr_t address = reinterpret_cast<uintptr_t>(trimmed);
    size_t alignment = 64;
    while (address % alignment == 0) {
        alignment *= 2;
    }
    void* realigned = tlsf_realloc_aligned(pool.handle, trimmed, alignment, 50);
    EXPECT_NE(realigned, trimmed);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(realigned) % alignment, 0u);
    EXPECT_EQ(static_cast<unsigned char*>(realigned)[49], 0x3C);

    EXPECT_EQ(tlsf_realloc_aligned(pool.handle, realigned, 8, 0), nullptr);
    EXPECT_EQ(tlsf_check(pool.handle), 0);
}

TEST(Tlsf, RandomTrafficKeepsContentsAndConsistency) {
    Pool pool(1024 * 1024);
    std::mt19937 random(7);
    struct Live {
        unsigned char* pointer;
        size_t size;
        unsigned char fill;
    };
    std::vector<Live> live;
    for (int step = 0; step < 4000; ++step) {
        int action = int(random() % 3);
        if (action == 0 || live.empty()) {
            size_t size = 1 + random() % 3000;
            size_t alignment = size_t(8) << (random() % 5);
            auto* pointer = static_cast<unsigned char*>(tlsf_memalign(pool.handle, alignment, size));
            if (pointer != nullptr) {
                ASSERT_EQ(reinterpret_cast<uintptr_t>(pointer) % alignment, 0u);
                unsigned char fill = static_cast<unsigned char>(step);
                std::memset(pointer, fill, size);
                live.push_back({pointer, size, fill});
            }
        } else {
            size_t index = random() % live.size();
            Live& entry = live[index];
            ASSERT_EQ(entry.pointer[0], entry.fill);
            ASSERT_EQ(entry.pointer[entry.size - 1], entry.fill);
            if (action == 1) {
                tlsf_free(pool.handle, entry.pointer);
                live.erase(live.begin() + ptrdiff_t(index));
            } else {
                size_t size = 1 + random() % 3000;
                auto* pointer = static_cast<unsigned char*>(tlsf_realloc_aligned(pool.handle, entry.pointer, 16, size));
                if (pointer != nullptr) {
                    size_t kept = size < entry.size ? size : entry.size;
                    ASSERT_EQ(pointer[kept - 1], entry.fill);
                    std::memset(pointer, entry.fill, size);
                    entry.pointer = pointer;
                    entry.size = size;
                }
            }
        }
        if (step % 500 == 0) {
            ASSERT_EQ(tlsf_check(pool.handle), 0) << "step " << step;
        }
    }
    for (const Live& entry : live) {
        tlsf_free(pool.handle, entry.pointer);
    }
    EXPECT_EQ(tlsf_check(pool.handle), 0);
    EXPECT_EQ(Walk(pool.handle).size(), 1u);
}

TEST(Tlsf, WalkWithoutWalkerPrintsEachBlock) {
    Pool pool(6576 + 64);
    void* block = tlsf_memalign(pool.handle, 8, 24);
    testing::internal::CaptureStdout();
    tlsf_walk_pool(pool.handle, nullptr, nullptr);
    std::string printed = testing::internal::GetCapturedStdout();
    char expected[128];
    std::snprintf(expected, sizeof expected, "\t%p used size: %x (%p)\n", block, 24u, static_cast<char*>(block) - 16);
    EXPECT_EQ(printed.substr(0, std::strlen(expected)), expected);
    EXPECT_NE(printed.find(" free size: "), std::string::npos);
}

} // namespace
