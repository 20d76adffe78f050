#include "Runtime/Memory/MemoryManager.h"

#include "Runtime/Memory/BaseAllocator.h"
#include "Runtime/Memory/BlockOwnerTag.h"
#include "Runtime/Memory/HeapBlockHeader.h"
#include "Runtime/Memory/StackAllocator.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace {

// The test program runs with the process-wide manager active, as the player does after start-up.
class EngineMemoryEnvironment : public testing::Environment {
public:
    void SetUp() override { InitializeMemory(); }
};
const testing::Environment* const g_Environment = testing::AddGlobalTestEnvironment(new EngineMemoryEnvironment);

std::string OwnerName(MemoryManager& manager, const void* block) {
    BaseAllocator* owner = manager.GetAllocatorContainingPtr(block);
    return owner != nullptr ? owner->GetName() : "none";
}

// A manager of its own, so a test sees the whole life cycle. Its temporary allocator is a second
// instance beside the process-wide one, which is reported.
class MemoryManagerTest : public testing::Test {
protected:
    void Initialize() {
        TestSupport::LogCapture log;
        manager->InitializeThread(0);
        EXPECT_TRUE(log.Has("Only one instance of the TLS allocator is allowed because of TLS implementation"));
    }
    void TearDown() override {
        if (manager->IsActive()) {
            manager->CleanupThread();
        }
    }
    std::unique_ptr<MemoryManager> manager = std::make_unique<MemoryManager>();
};

TEST_F(MemoryManagerTest, RoutesEveryLabelToTheFallbackUntilInitialisedThenByTable) {
    for (MemoryLabel label : {0, 1, 5, 8, 66, 121}) {
        EXPECT_STREQ(manager->GetAllocator(label)->GetName(), "ALLOC_FALLBACK") << label;
    }
    Initialize();
    ASSERT_TRUE(manager->IsActive());

    const char* registered[] = {"ALLOC_DEFAULT", "ALLOC_TEMP_JOB", "IOS new_delete",   "ALLOC_GAMEOBJECT",
                                "ALLOC_GFX",     "ALLOC_PROFILER", "ALLOC_TEMP_THREAD"};
    ASSERT_EQ(manager->GetAllocatorCount(), 7);
    for (int i = 0; i < 7; ++i) {
        EXPECT_STREQ(manager->GetRegisteredAllocator(i)->GetName(), registered[i]);
    }
    struct Route {
        MemoryLabel label;
        const char* allocator;
    };
    for (Route route : {Route{0, "ALLOC_DEFAULT"},
                        {1, "ALLOC_TEMP_THREAD"},
                        {2, "ALLOC_TEMP_JOB"},
                        {3, "ALLOC_DEFAULT"},
                        {5, "ALLOC_DEFAULT"},
                        {8, "IOS new_delete"},
                        {50, "ALLOC_GAMEOBJECT"},
                        {13, "ALLOC_GFX"},
                        {17, "ALLOC_GFX"},
                        {19, "ALLOC_GFX"},
                        {18, "ALLOC_DEFAULT"},
                        {57, "ALLOC_PROFILER"},
                        {59, "ALLOC_PROFILER"},
                        {66, "ALLOC_DEFAULT"}}) {
        EXPECT_STREQ(manager->GetAllocator(route.label)->GetName(), route.allocator) << route.label;
    }
    EXPECT_EQ(manager->GetAllocator(122), nullptr) << "custom slots are free";
    EXPECT_EQ(manager->GetCurrentThreadStackAllocator()->GetStackBlockSize(), 1024u * 1024u);
}

TEST_F(MemoryManagerTest, RaisesAlignmentToSixteenAndTakesSizeZeroAsOne) {
    Initialize();
    struct Case {
        size_t size;
        size_t alignment;
        size_t expected;
    };
    for (Case c : {Case{0, 0, 16}, {1, 4, 16}, {24, 8, 16}, {100, 32, 32}, {100, 64, 64}, {5000, 4096, 4096}}) {
        for (MemoryLabel label : {kMemTempAlloc, kMemDefault, kMemNewDelete, kMemTempJobAlloc}) {
            void* block = manager->Allocate(c.size, c.alignment, label, 0, "", 0);
            ASSERT_NE(block, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % c.expected, 0u) << c.alignment << " label " << label;
            EXPECT_GE(manager->GetAllocatorContainingPtr(block)->GetBlockSize(block), c.size == 0 ? 1 : c.size);
            std::memset(block, 0x11, c.size);
            manager->Free(block, label);
        }
    }
}

TEST_F(MemoryManagerTest, SizeOverflowIsReportedAndRefused) {
    Initialize();
    TestSupport::LogCapture log;
    EXPECT_EQ(manager->Allocate(SIZE_MAX, 16, kMemDefault, 0, "", 0), nullptr);
    EXPECT_EQ(manager->Allocate(SIZE_MAX - 65536, 16, kMemNewDelete, kAllocateOptionReturnNullIfOutOfMemory, "", 0),
              nullptr);
    void* block = manager->Allocate(16, 16, kMemDefault, 0, "", 0);
    EXPECT_EQ(manager->Reallocate(block, SIZE_MAX, 16, kMemDefault, 0, "", 0), nullptr);
    manager->Free(block, kMemDefault);

    auto messages = log.Messages();
    ASSERT_EQ(messages.size(), 3u);
    for (const auto& message : messages) {
        EXPECT_EQ(message.text, "Overflow in memory allocator.");
    }
    EXPECT_EQ(messages[0].type, kLogTypeError);
    EXPECT_EQ(messages[1].type, kLogTypeWarning) << "a request that may fail is only warned about";
}

TEST_F(MemoryManagerTest, OutOfMemoryReportGivesTheRequestAndEveryAllocator) {
    Initialize();
    TestSupport::LogCapture log;
    EXPECT_EQ(manager->Allocate(size_t(1) << 62, 16, kMemTexture, kAllocateOptionReturnNullIfOutOfMemory, "", 0),
              nullptr);
    EXPECT_TRUE(log.Messages().empty()) << "a request that may fail is not reported";

    EXPECT_EQ(manager->Allocate(size_t(1) << 62, 32, kMemTexture, 0, "", 7), nullptr);
    auto messages = log.Messages();
    ASSERT_EQ(messages.size(), 1u);
    const std::string& text = messages[0].text;
    EXPECT_EQ(text.rfind("Could not allocate memory: System out of memory!\n"
                         "Trying to allocate: 4611686018427387904B with 32 alignment. MemoryLabel: Texture\n"
                         "Allocation happend at: Line:7 in \n"
                         "Memory overview\n\n[ ALLOC_DEFAULT ] used: ",
                         0),
              0u)
        << text;
    size_t lines = 0;
    for (size_t at = text.find("\n[ "); at != std::string::npos; at = text.find("\n[ ", at + 1)) {
        ++lines;
    }
    EXPECT_EQ(lines, 7u);
    EXPECT_NE(text.find("[ ALLOC_GFX ] used: 0B | peak: 0B | reserved: 0B \n"), std::string::npos);
    EXPECT_EQ(messages[0].type, kLogTypeError);
    bool printed = false;
    for (const auto& line : log.Console()) {
        printed = printed || line.text.rfind("Could not allocate memory", 0) == 0;
    }
    EXPECT_TRUE(printed);
}

TEST_F(MemoryManagerTest, BlocksFromBeforeActivationGoBackToTheFallback) {
    BaseAllocator* fallback = manager->GetFallbackAllocator();
    void* regular = manager->Allocate(100, 16, kMemString, 0, "", 0);
    void* temporary = manager->Allocate(100, 16, kMemTempOverflow, 0, "", 0);
    void* job = manager->Allocate(100, 16, kMemTempJobAlloc, 0, "", 0);
    EXPECT_EQ(fallback->GetAllocationCount(), 3u);
    EXPECT_EQ(manager->GetPreActivationTempCount(), 2);

    Initialize();
    manager->Free(regular, kMemString);
    manager->Free(temporary, kMemTempOverflow);
    manager->Free(job, kMemTempJobAlloc);
    EXPECT_EQ(fallback->GetAllocationCount(), 0u);
    EXPECT_EQ(manager->GetAllocator(kMemTempJobAlloc)->GetUsedMemory(), 0u);
}

TEST_F(MemoryManagerTest, TempAllocOverflowGoesWhereTheThreadsStackSendsIt) {
    Initialize();
    StackAllocator* stack = manager->GetCurrentThreadStackAllocator();
    void* filler = manager->Allocate(stack->GetStackBlockSize() - 64 * 1024, 16, kMemTempAlloc, 0, "", 0);
    EXPECT_TRUE(stack->Contains(filler));
    void* overflow = manager->Allocate(100 * 1024, 16, kMemTempAlloc, 0, "", 0);
    EXPECT_EQ(OwnerName(*manager, overflow), "ALLOC_TEMP_JOB") << "the main thread overflows to jobs' memory";
    manager->Free(overflow, kMemTempAlloc);
    manager->Free(filler, kMemTempAlloc);
    EXPECT_EQ(manager->GetAllocator(kMemTempJobAlloc)->GetUsedMemory(), 0u);

    std::string owner;
    size_t defaultCountBefore = 0;
    size_t defaultCountAfterFree = 1;
    std::thread worker([&] {
        manager->InitializeThread(0);
        defaultCountBefore = manager->GetAllocator(kMemDefault)->GetAllocationCount();
        EXPECT_EQ(manager->GetCurrentThreadStackAllocator()->GetStackBlockSize(), 64u * 1024u);
        void* block = manager->Allocate(100 * 1024, 16, kMemTempAlloc, 0, "", 0);
        owner = OwnerName(*manager, block);
        manager->Free(block, kMemTempAlloc);
        defaultCountAfterFree = manager->GetAllocator(kMemDefault)->GetAllocationCount();
        manager->CleanupThread();
        EXPECT_EQ(manager->GetCurrentThreadStackAllocator(), nullptr);
    });
    worker.join();
    EXPECT_EQ(owner, "ALLOC_DEFAULT");
    EXPECT_EQ(defaultCountAfterFree, defaultCountBefore);
    EXPECT_TRUE(manager->IsActive()) << "a worker's clean-up leaves the allocators alone";
}

TEST_F(MemoryManagerTest, ATemporaryBlockGrownPastTheJobsBlocksIsFreedByItsOwner) {
    Initialize();
    // Doubling from 1 KiB to 8 MiB takes the block out of the thread's stack, through the jobs' blocks
    // and into their overflow; every step and the final free must reach the allocator that holds it.
    void* block = nullptr;
    for (size_t size = 1024; size <= 8 * 1024 * 1024; size *= 2) {
        block = manager->Reallocate(block, size, 16, kMemTempAlloc, 0, "", 0);
        ASSERT_NE(block, nullptr) << size;
        static_cast<char*>(block)[size - 1] = 1;
    }
    manager->Free(block, kMemTempAlloc);
    EXPECT_EQ(manager->GetAllocator(kMemTempJobAlloc)->GetUsedMemory(), 0u);
}

TEST_F(MemoryManagerTest, ReallocationUnderAnotherLabelMovesTheBlockToThatLabel) {
    Initialize();
    auto* block = static_cast<char*>(manager->Allocate(200, 16, kMemBaseObject, 0, "", 0));
    std::memset(block, 0x42, 200);
    auto* moved = static_cast<char*>(manager->Reallocate(block, 300, 16, kMemTexture, 0, "", 0));
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(OwnerName(*manager, moved), "ALLOC_GFX");
    EXPECT_EQ(moved[199], 0x42);
    EXPECT_EQ(manager->GetAllocator(kMemBaseObject)->GetAllocationCount(), 0u);

    auto* grown = static_cast<char*>(manager->Reallocate(moved, 5000, 16, kMemTexture, 0, "", 0));
    EXPECT_EQ(grown[199], 0x42);
    EXPECT_EQ(manager->Reallocate(grown, 0, 16, kMemTexture, 0, "", 0), nullptr);
    EXPECT_EQ(manager->GetAllocator(kMemTexture)->GetAllocationCount(), 0u);
}

TEST_F(MemoryManagerTest, AfterShutdownEverythingGoesToTheFallbackAgain) {
    Initialize();
    void* survivor = manager->Allocate(64, 16, kMemFile, 0, "", 0);
    manager->FrameMaintenance(true);
    manager->CleanupThread();
    EXPECT_FALSE(manager->IsActive());
    EXPECT_EQ(manager->GetAllocatorCount(), 0);

    void* block = manager->Allocate(64, 16, kMemFile, 0, "", 0);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(OwnerName(*manager, block), "ALLOC_FALLBACK");
    manager->Free(block, kMemFile);
    manager->Free(survivor, kMemFile); // its allocator is gone: left alone, not handed to a stranger
    EXPECT_EQ(manager->GetFallbackAllocator()->GetAllocationCount(), 0u);
    // What is left is a plain system block; the test gives it back itself (it starts with the 16-byte
    // owner prefix before the raw block).
    std::free(static_cast<char*>(HeapBlockHeader::Raw(survivor)) - 16);
}

// Every figure the allocators report for one fixed sequence of requests over every routed label: what
// they add up to must not depend on how fast the paths that keep them are.
std::string Figures(MemoryManager& manager) {
    std::string text;
    char line[256];
    for (int i = 0; i < manager.GetAllocatorCount(); ++i) {
        BaseAllocator* allocator = manager.GetRegisteredAllocator(i);
        std::snprintf(line, sizeof line, "%s used %zu peak %zu reserved %zu count %u\n", allocator->GetName(),
                      allocator->GetUsedMemory(), allocator->GetPeakUsedMemory(), allocator->GetReservedMemory(),
                      allocator->GetAllocationCount());
        text += line;
    }
    std::snprintf(line, sizeof line, "total allocated %zu reserved %zu\n", manager.GetTotalAllocatedMemory(),
                  manager.GetTotalReservedMemory());
    return text + line;
}

std::string Overview(MemoryManager& manager) {
    TestSupport::LogCapture log;
    EXPECT_EQ(manager.Allocate(size_t(1) << 62, 16, kMemDefault, 0, "", 0), nullptr);
    std::string text = log.Messages().empty() ? "" : log.Messages()[0].text;
    size_t at = text.find("Memory overview");
    return at == std::string::npos ? text : text.substr(at);
}

TEST_F(MemoryManagerTest, StatisticsAndOverviewOfAFixedSequence) {
    Initialize();
    const MemoryLabel labels[] = {kMemDefault,   kMemString,       kMemBaseObject, kMemTexture,      kMemProfiler,
                                  kMemNewDelete, kMemTempJobAlloc, kMemTempAlloc,  kMemTempOverflow, kMemFile};
    struct Block {
        void* pointer;
        MemoryLabel label;
    };
    std::vector<Block> blocks;
    for (int i = 0; i < 200; ++i) {
        MemoryLabel label = labels[i % 10];
        size_t size = i % 50 == 49 ? 70000 : 1 + size_t(i * 97) % 3000;
        blocks.push_back({manager->Allocate(size, i % 3 == 0 ? 64 : 16, label, 0, "", 0), label});
        ASSERT_NE(blocks.back().pointer, nullptr);
    }
    for (size_t i = 0; i < blocks.size(); i += 7) {
        size_t size = 2 + (i * 31) % 5000;
        blocks[i].pointer = manager->Reallocate(blocks[i].pointer, size, 16, blocks[i].label, 0, "", 0);
        ASSERT_NE(blocks[i].pointer, nullptr);
    }
    // Freed newest first, so that the temporary stack takes its blocks back.
    for (size_t i = blocks.size(); i-- > 0;) {
        if (i % 3 == 0) {
            manager->Free(blocks[i].pointer, blocks[i].label);
            blocks[i].pointer = nullptr;
        }
    }
    EXPECT_EQ(Figures(*manager), "ALLOC_DEFAULT used 226104 peak 395197 reserved 227346 count 54\n"
                                 "ALLOC_TEMP_JOB used 30964 peak 0 reserved 262144 count 0\n"
                                 "IOS new_delete used 0 peak 0 reserved 0 count 0\n"
                                 "ALLOC_GAMEOBJECT used 22533 peak 31038 reserved 22832 count 13\n"
                                 "ALLOC_GFX used 22209 peak 33206 reserved 22508 count 13\n"
                                 "ALLOC_PROFILER used 15370 peak 28451 reserved 15692 count 14\n"
                                 "ALLOC_TEMP_THREAD used 12988 peak 0 reserved 1048576 count 0\n"
                                 "total allocated 330168 reserved 1599098\n");
    EXPECT_EQ(Overview(*manager), "Memory overview\n\n"
                                  "[ ALLOC_DEFAULT ] used: 226104B | peak: 395197B | reserved: 227346B \n"
                                  "[ ALLOC_TEMP_JOB ] used: 30964B | peak: 0B | reserved: 262144B \n"
                                  "[ IOS new_delete ] used: 0B | peak: 0B | reserved: 0B \n"
                                  "[ ALLOC_GAMEOBJECT ] used: 22533B | peak: 31038B | reserved: 22832B \n"
                                  "[ ALLOC_GFX ] used: 22209B | peak: 33206B | reserved: 22508B \n"
                                  "[ ALLOC_PROFILER ] used: 15370B | peak: 28451B | reserved: 15692B \n"
                                  "[ ALLOC_TEMP_THREAD ] used: 12988B | peak: 0B | reserved: 1048576B \n");
    for (size_t i = blocks.size(); i-- > 0;) {
        manager->Free(blocks[i].pointer, blocks[i].label);
    }
    // What stays is the main thread's temporary stack object, under "Manager".
    EXPECT_EQ(Figures(*manager), "ALLOC_DEFAULT used 112 peak 395197 reserved 135 count 1\n"
                                 "ALLOC_TEMP_JOB used 0 peak 0 reserved 262144 count 0\n"
                                 "IOS new_delete used 0 peak 0 reserved 0 count 0\n"
                                 "ALLOC_GAMEOBJECT used 0 peak 31038 reserved 0 count 0\n"
                                 "ALLOC_GFX used 0 peak 33206 reserved 0 count 0\n"
                                 "ALLOC_PROFILER used 0 peak 28451 reserved 0 count 0\n"
                                 "ALLOC_TEMP_THREAD used 0 peak 0 reserved 1048576 count 0\n"
                                 "total allocated 112 reserved 1310855\n");
}

// Threads that allocate and free side by side leave exact sums behind.
TEST_F(MemoryManagerTest, StatisticsStayExactUnderThreads) {
    Initialize();
    BaseAllocator* defaults = manager->GetAllocator(kMemDefault);
    BaseAllocator* objects = manager->GetAllocator(kMemBaseObject);
    // The main thread's temporary stack object is there from the start.
    const size_t baseBytes = defaults->GetUsedMemory() + objects->GetUsedMemory();
    const size_t baseCount = defaults->GetAllocationCount() + objects->GetAllocationCount();
    const size_t baseOverhead = defaults->GetOverheadMemory() + objects->GetOverheadMemory();
    constexpr int kThreads = 4;
    constexpr int kBlocks = 2000;
    std::vector<std::vector<void*>> kept(kThreads);
    std::vector<size_t> keptBytes(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kBlocks; ++i) {
                size_t size = 1 + size_t(t * 1000 + i * 13) % 500;
                MemoryLabel label = i % 2 == 0 ? kMemDefault : kMemBaseObject;
                void* block = manager->Allocate(size, 16, label, 0, "", 0);
                if (i % 4 < 2) {
                    kept[t].push_back(block);
                    keptBytes[t] += size;
                } else {
                    manager->Free(block, label);
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    size_t bytes = baseBytes;
    size_t count = baseCount;
    for (int t = 0; t < kThreads; ++t) {
        bytes += keptBytes[t];
        count += kept[t].size();
    }
    EXPECT_EQ(defaults->GetUsedMemory() + objects->GetUsedMemory(), bytes);
    EXPECT_EQ(defaults->GetAllocationCount() + objects->GetAllocationCount(), count);
    EXPECT_EQ(defaults->GetReservedMemory() + objects->GetReservedMemory(), bytes + 23 * count);
    EXPECT_GE(defaults->GetPeakUsedMemory() + objects->GetPeakUsedMemory(), bytes);
    // Freed on another thread than the one that allocated them.
    for (int t = 0; t < kThreads; ++t) {
        for (size_t i = 0; i < kept[t].size(); ++i) {
            manager->Free(kept[t][i], i % 2 == 0 ? kMemDefault : kMemBaseObject);
        }
    }
    EXPECT_EQ(defaults->GetUsedMemory() + objects->GetUsedMemory(), baseBytes);
    EXPECT_EQ(defaults->GetAllocationCount() + objects->GetAllocationCount(), baseCount);
    EXPECT_EQ(defaults->GetReservedMemory() + objects->GetReservedMemory(), baseBytes + 23 * baseCount);
    EXPECT_EQ(defaults->GetOverheadMemory() + objects->GetOverheadMemory(), baseOverhead)
        << "tables go with their last block";
}

TEST(OperatorNew, GoesThroughTheNewDeleteLabel) {
    MemoryManager& manager = GetMemoryManager();
    ASSERT_TRUE(manager.IsActive());
    BaseAllocator* newDelete = manager.GetAllocator(kMemNewDelete);

    volatile size_t zero = 0; // keeps the compiler from judging the block by its request
    void* empty = ::operator new(zero);
    EXPECT_TRUE(newDelete->Contains(empty));
    EXPECT_GE(newDelete->GetBlockSize(empty), 4u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(empty) % 16, 0u);
    std::memset(empty, 0, 4);
    ::operator delete(empty);
    EXPECT_FALSE(newDelete->Contains(empty));

    auto* wide = static_cast<char*>(::operator new[](100, std::align_val_t(128)));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(wide) % 128, 0u);
    EXPECT_TRUE(newDelete->Contains(wide));
    ::operator delete[](wide, std::align_val_t(128));

    TestSupport::LogCapture log;
    EXPECT_EQ(::operator new(SIZE_MAX, std::nothrow), nullptr);
    EXPECT_TRUE(log.Has("Overflow in memory allocator."));
    EXPECT_THROW((void)::operator new(SIZE_MAX), std::bad_alloc);
}

TEST(OperatorNew, BlocksOfOtherAllocatorsAndTheSystemHeapAreFreedCorrectly) {
    void* engine = EngineAllocate(32, kMemString, 16, "", 0);
    ::operator delete(engine); // under the wrong label: back to its owner
    EXPECT_FALSE(GetMemoryManager().GetAllocator(kMemString)->Contains(engine));

    void* system = std::malloc(48);
    EngineFree(system, kMemNewDelete); // owned by nobody: back to the system heap
}

// Objects destroyed and created by the thousand must not fault their pages in again on every round.
// In a child process of its own: glibc moves a thread whose request was refused (the out-of-memory tests
// make such requests) to a secondary arena, which gives back its emptied heaps whatever the settings.
TEST(SystemHeapDeathTest, KeepsFreedMemoryAndServesMebibyteBlocksFromTheHeap) {
    if (!BlockOwnerTag::kMayReadBeforeBlocks) {
        GTEST_SKIP() << "the sanitizers bring heaps of their own";
    }
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // More than glibc's largest trim threshold, in blocks above its first mapping threshold.
            void* blocks[80];
            size_t mapped = mallinfo2().hblkhd;
            for (void*& block : blocks) {
                block = ENGINE_MALLOC(kMemDefault, 1024 * 1024);
            }
            bool fromHeap = mallinfo2().hblkhd == mapped;
            size_t heap = mallinfo2().arena;
            for (void* block : blocks) {
                ENGINE_FREE(kMemDefault, block);
            }
            bool kept = mallinfo2().arena >= heap;
            std::fprintf(stderr, "from the heap: %d, kept: %d\n", fromHeap, kept);
            std::_Exit(fromHeap && kept ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace

// Out-of-memory paths are tested with requests the system heap must refuse, not abort on. gcc names the
// sanitizer in a macro, clang answers __has_feature.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VESPRIN_TESTS_UNDER_ASAN 1
#elif __has_feature(thread_sanitizer)
#define VESPRIN_TESTS_UNDER_TSAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(VESPRIN_TESTS_UNDER_ASAN)
extern "C" const char* __asan_default_options() {
    return "allocator_may_return_null=1";
}
#elif defined(__SANITIZE_THREAD__) || defined(VESPRIN_TESTS_UNDER_TSAN)
extern "C" const char* __tsan_default_options() {
    return "allocator_may_return_null=1";
}
#endif
