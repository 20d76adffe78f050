#pragma once

#include "Runtime/Logging/Assert.h"
#include "Runtime/Memory/MemoryLabel.h"
#include "Runtime/Threads/Mutex.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

// Allocation options: bit 0 set means the allocation may fail (null without an out-of-memory report).
enum : uint32_t {
    kAllocateOptionNone = 0,
    kAllocateOptionReturnNullIfOutOfMemory = 1,
};

class BaseAllocator;
class StackAllocator;
template <typename T>
class TLSAllocator;
template <typename T>
class DynamicHeapAllocator;
struct LowLevelAllocator;

// Routes every allocation by its label to one allocator. Until the allocators exist (static
// initialisation) and again after shutdown, everything goes to a fallback pooled heap that lives as
// long as the manager. Freeing finds a block's real owner, so a block survives the switch. The
// allocation path takes no lock; each allocator guards itself.
class MemoryManager {
public:
    static constexpr int kMaxAllocators = 16;

    MemoryManager();
    // Only for managers other than the process-wide one, which is never destroyed.
    ~MemoryManager();
    MemoryManager(const MemoryManager&) = delete;
    MemoryManager& operator=(const MemoryManager&) = delete;

    // `alignment` is raised to a multiple of 16 (at least 16); size 0 is taken as 1. Null on failure
    // (reported unless the options allow failure).
    void* Allocate(size_t size, size_t alignment, MemoryLabel label, uint32_t options, const char* file, int32_t line);
    void* Reallocate(void* pointer, size_t size, size_t alignment, MemoryLabel label, uint32_t options,
                     const char* file, int32_t line);
    void Free(void* pointer, MemoryLabel label);
    // Frees through whichever allocator owns the block; an unowned block goes to the system heap while
    // the manager is active and is left alone otherwise.
    void FreeThroughOwner(void* pointer);

    BaseAllocator* GetAllocator(MemoryLabel label) const;
    BaseAllocator* GetAllocatorContainingPtr(const void* pointer);

    // Creates the default allocators (main thread, once) and activates label routing.
    void InitializeAllocators();
    // Gives the calling thread its temporary stack (size 0: 1 MiB on the main thread at first
    // initialisation, 64 KiB otherwise). The main thread's first call creates the allocators.
    void InitializeThread(size_t size);
    // Takes the calling thread's temporary stack away; on the main thread also destroys the allocators
    // and goes back to the fallback allocator.
    void CleanupThread();
    void FrameMaintenance(bool cleanup);

    size_t GetTotalAllocatedMemory();
    size_t GetTotalReservedMemory();

    // The unused-asset collection calls these around its scan; nothing to do.
    void BeforeUnusedAssetScan() {}
    void AfterUnusedAssetScan() {}

    bool IsActive() const { return m_Active.load(std::memory_order_acquire); }
    bool IsInitialized() const { return m_Initialized; }
    int GetAllocatorCount() const { return m_AllocatorCount; }
    // index < GetAllocatorCount().
    BaseAllocator* GetRegisteredAllocator(int index) const {
        VESPRIN_ASSERT(index >= 0 && index < m_AllocatorCount, "allocator index %d out of range (%d allocators)", index,
                       m_AllocatorCount);
        return m_Allocators[index];
    }
    BaseAllocator* GetFallbackAllocator() const;
    // The calling thread's temporary stack, or null.
    StackAllocator* GetCurrentThreadStackAllocator() const;
    int32_t GetPreActivationTempCount() const { return m_PreActivationTempCount.load(); }

private:
    // Static arena: room for the fallback and the default allocators, so creating them needs no heap.
    static constexpr size_t kArenaBytes = 64 * 1024;
    template <typename T, typename... Args>
    T* ArenaNew(Args&&... args);

    void* AllocateRouted(size_t size, size_t aligned, MemoryLabel label, uint32_t options, const char* file,
                         int32_t line);
    void* MoveToLabel(void* pointer, size_t size, size_t aligned, MemoryLabel label, uint32_t options, const char* file,
                      int32_t line);
    void RegisterAllocator(BaseAllocator* allocator);
    void OutOfMemory(size_t size, size_t aligned, MemoryLabel label, int32_t line, const char* file);

    int32_t m_AllocatorCount = 0;
    bool m_Initialized = false;
    std::atomic<bool> m_Active{false};
    bool m_DefaultAllocatorsSuppressed = false;
    TLSAllocator<StackAllocator>* m_TempAllocator = nullptr;
    DynamicHeapAllocator<LowLevelAllocator>* m_FallbackAllocator = nullptr;
    std::atomic<int32_t> m_PreActivationTempCount{0};
    BaseAllocator* m_Allocators[kMaxAllocators] = {};
    // A value of kMemCustomLabelSlots or less is free and holds the next free slot + 1.
    uintptr_t m_CustomSlots[kMemCustomLabelSlots];
    BaseAllocator* m_LabelMap[kMemLabelCount];
    mutable Mutex m_Mutex;
    size_t m_ArenaUsed = 0;
    alignas(64) std::byte m_Arena[kArenaBytes] = {};
};

// The process-wide manager, created on first use (typically during static initialisation).
MemoryManager& GetMemoryManager();

// The engine's allocation entry points. Every engine allocation names a label; the alignment is raised
// to a multiple of 16 (at least 16). `file` is a source position for the out-of-memory report.
void* EngineAllocateWithOptions(size_t size, size_t alignment, MemoryLabel label, uint32_t options, const char* file,
                                int32_t line);
void* EngineAllocate(size_t size, MemoryLabel label, size_t alignment, const char* file, int32_t line);
void* EngineReallocate(void* pointer, size_t size, size_t alignment, MemoryLabel label, uint32_t options,
                       const char* file, int32_t line);
void EngineFree(void* pointer, MemoryLabel label);
void EngineFreeNoThrow(void* pointer, MemoryLabel label);

#define ENGINE_MALLOC(label, size) EngineAllocate((size), (label), 16, "", __LINE__)
#define ENGINE_MALLOC_ALIGNED(label, size, align) EngineAllocate((size), (label), (align), "", __LINE__)
#define ENGINE_REALLOC(label, pointer, size) EngineReallocate((pointer), (size), 16, (label), 0, "", __LINE__)
#define ENGINE_FREE(label, pointer) EngineFree((pointer), (label))

// Per-thread state of the memory manager (the thread's temporary allocator). The thread wrapper calls
// these on every engine thread, at its start (size 0 = the default) and at its end.
void MemoryManagerInitializeThread(size_t tempAllocatorSize);
void MemoryManagerCleanupThread();

// Runtime start-up (main thread, after recording the main thread) and shutdown (after
// FrameMaintenance with the clean-up flag).
void InitializeMemory();
void CleanupMemory();
// Resizes the calling thread's temporary stack; nothing on a thread without one.
void SetCurrentThreadTempAllocatorSize(size_t size);
// Frame maintenance of the calling thread's temporary stack only.
void CurrentThreadTempAllocatorMaintenance();
