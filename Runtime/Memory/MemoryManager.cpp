#include "Runtime/Memory/MemoryManager.h"

#include "Runtime/Logging/Assert.h"
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Memory/BlockOwnerTag.h"
#include "Runtime/Memory/DirevDefaultAllocator.h"
#include "Runtime/Memory/DynamicHeapAllocator.h"
#include "Runtime/Memory/IphoneNewLabelAllocator.h"
#include "Runtime/Memory/LowLevelAllocator.h"
#include "Runtime/Memory/StackAllocator.h"
#include "Runtime/Memory/TLSAllocator.h"
#include "Runtime/Memory/ThreadsafeLinearAllocator.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/EngineString.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

using DefaultAllocator = DirevDefaultAllocator<LowLevelAllocator>;
using FallbackAllocator = DynamicHeapAllocator<LowLevelAllocator>;
using TempAllocator = TLSAllocator<StackAllocator>;

constexpr size_t kMiB = 1024 * 1024;

constexpr size_t ArenaSlot(size_t size) {
    return (size + 63) & ~size_t(63);
}

// Exactly the allocators the manager creates.
constexpr size_t kArenaNeeded = ArenaSlot(sizeof(FallbackAllocator)) + 4 * ArenaSlot(sizeof(DefaultAllocator)) +
                                ArenaSlot(sizeof(ThreadsafeLinearAllocator)) +
                                ArenaSlot(sizeof(IphoneNewLabelAllocator)) + ArenaSlot(sizeof(TempAllocator));

size_t AlignUp16(size_t alignment) {
    return ((alignment == 0 ? 0 : alignment - 1) | 15) + 1;
}

bool IsTempLabel(MemoryLabel label) {
    return label >= kMemTempLabels && label <= kMemTempOverflow;
}

bool SizeOverflows(size_t size, size_t aligned, uint32_t options) {
    if (aligned + 65536 <= ~size) {
        return false;
    }
    ReportLogMessageFormatted((options & kAllocateOptionReturnNullIfOutOfMemory) != 0 ? 0x200 : 0x11, "%s",
                              "Overflow in memory allocator.");
    return true;
}

} // namespace

template <typename T, typename... Args>
T* MemoryManager::ArenaNew(Args&&... args) {
    static_assert(alignof(T) <= 64);
    static_assert(kArenaNeeded <= kArenaBytes);
    if (m_ArenaUsed + ArenaSlot(sizeof(T)) > kArenaNeeded) {
        // Sized for a fixed set of allocators: a new one needs room made for it. Without it nothing can
        // be routed, so this stops in every build. Only InitializeAllocators can get here (the
        // constructor's one allocator always fits), so the report cannot re-enter an unfinished manager.
        ReportAssertFailure("m_ArenaUsed + ArenaSlot(sizeof(T)) <= kArenaNeeded", __FILE__, __LINE__,
                            "memory manager arena has no room for another allocator (%zu of %zu bytes used)",
                            m_ArenaUsed, kArenaNeeded);
        __builtin_trap();
    }
    T* object = new (m_Arena + m_ArenaUsed) T(static_cast<Args&&>(args)...);
    m_ArenaUsed += ArenaSlot(sizeof(T));
    return object;
}

MemoryManager::MemoryManager() {
    for (size_t i = 0; i < kMemCustomLabelSlots; ++i) {
        m_CustomSlots[i] = i + 1;
    }
    m_FallbackAllocator = ArenaNew<FallbackAllocator>(kMiB, size_t(0), true, nullptr, "ALLOC_FALLBACK");
    for (BaseAllocator*& entry : m_LabelMap) {
        entry = m_FallbackAllocator;
    }
}

MemoryManager::~MemoryManager() {
    for (int i = m_AllocatorCount - 1; i >= 0; --i) {
        m_Allocators[i]->~BaseAllocator();
    }
    m_FallbackAllocator->~FallbackAllocator();
}

BaseAllocator* MemoryManager::GetFallbackAllocator() const {
    return m_FallbackAllocator;
}

void MemoryManager::RegisterAllocator(BaseAllocator* allocator) {
    if (m_AllocatorCount < kMaxAllocators) {
        m_Allocators[m_AllocatorCount++] = allocator;
    }
}

void MemoryManager::InitializeAllocators() {
    if (m_Initialized) {
        return;
    }
    if (HasCommandLineOption("debugallocator")) {
        m_DefaultAllocatorsSuppressed = false;
    }
    // The debug allocator answers ownership from the block registry, which needs no reading around
    // the pointer asked about.
    bool registry = HasCommandLineOption("debugallocator") || !BlockOwnerTag::kMayReadBeforeBlocks;
    if (!m_DefaultAllocatorsSuppressed) {
        LowLevelAllocator::ConfigureSystemHeap();
        BaseAllocator* defaultAllocator = ArenaNew<DefaultAllocator>("ALLOC_DEFAULT", registry);
        RegisterAllocator(defaultAllocator);
        for (BaseAllocator*& entry : m_LabelMap) {
            entry = defaultAllocator;
        }
        BaseAllocator* tempJob = ArenaNew<ThreadsafeLinearAllocator>(256 * 1024u, 64u, "ALLOC_TEMP_JOB", this);
        RegisterAllocator(tempJob);
        BaseAllocator* newDelete = ArenaNew<IphoneNewLabelAllocator>("IOS new_delete", registry);
        RegisterAllocator(newDelete);
        BaseAllocator* gameObject = ArenaNew<DefaultAllocator>("ALLOC_GAMEOBJECT", registry);
        RegisterAllocator(gameObject);
        BaseAllocator* gfx = ArenaNew<DefaultAllocator>("ALLOC_GFX", registry);
        RegisterAllocator(gfx);
        BaseAllocator* profiler = ArenaNew<DefaultAllocator>("ALLOC_PROFILER", registry);
        RegisterAllocator(profiler);

        m_LabelMap[kMemTempJobAlloc] = tempJob;
        m_LabelMap[kMemNewDelete] = newDelete;
        m_LabelMap[kMemBaseObject] = gameObject;
        for (MemoryLabel label : {kMemDynamicGeometry, kMemVertexData, kMemImmediateGeometry, kMemGeometry,
                                  kMemBatchedGeometry, kMemTexture}) {
            m_LabelMap[label] = gfx;
        }
        for (MemoryLabel label : {kMemProfiler, kMemMemoryProfiler, kMemMemoryProfilerString}) {
            m_LabelMap[label] = profiler;
        }
    }
    m_TempAllocator = ArenaNew<TempAllocator>("ALLOC_TEMP_THREAD", this);
    m_LabelMap[kMemTempAlloc] = m_TempAllocator;
    RegisterAllocator(m_TempAllocator);
    m_Initialized = true;
    m_Active.store(true, std::memory_order_release);
}

BaseAllocator* MemoryManager::GetAllocator(MemoryLabel label) const {
    if (label >= 0 && label < kMemLabelCount) {
        return m_LabelMap[label];
    }
    if (label >= kMemFirstCustomLabel && label < kMemFirstCustomLabel + kMemCustomLabelSlots) {
        Mutex::AutoLock lock(m_Mutex);
        uintptr_t slot = m_CustomSlots[label - kMemFirstCustomLabel];
        return slot > kMemCustomLabelSlots ? reinterpret_cast<BaseAllocator*>(slot) : nullptr;
    }
    return nullptr;
}

BaseAllocator* MemoryManager::GetAllocatorContainingPtr(const void* pointer) {
    for (int i = 0; i < m_AllocatorCount; ++i) {
        BaseAllocator* allocator = m_Allocators[i];
        if (allocator->IsUsableOnThisThread() && allocator->Contains(pointer)) {
            return allocator;
        }
    }
    if (m_FallbackAllocator->Contains(pointer)) {
        return m_FallbackAllocator;
    }
    {
        Mutex::AutoLock lock(m_Mutex);
        for (uintptr_t slot : m_CustomSlots) {
            auto* allocator = reinterpret_cast<BaseAllocator*>(slot);
            if (slot > kMemCustomLabelSlots && allocator->Contains(pointer)) {
                return allocator;
            }
        }
    }
    if (m_TempAllocator != nullptr && m_TempAllocator->Contains(pointer)) {
        return m_TempAllocator;
    }
    return nullptr;
}

void* MemoryManager::AllocateRouted(size_t size, size_t aligned, MemoryLabel label, uint32_t options, const char* file,
                                    int32_t line) {
    if (!IsActive()) {
        if (IsTempLabel(label)) {
            m_PreActivationTempCount.fetch_add(1, std::memory_order_relaxed);
        }
        return m_FallbackAllocator->Allocate(size, aligned);
    }
    if (label == kMemTempAlloc) {
        if (void* block = m_TempAllocator->Allocate(size, aligned)) {
            return block;
        }
        label = kMemTempOverflow;
    }
    BaseAllocator* allocator = GetAllocator(label);
    if (allocator == nullptr) {
        allocator = m_LabelMap[kMemDefault]; // a free custom slot or an unknown label
    }
    void* block = allocator->Allocate(size, aligned);
    if (block == nullptr && (options & kAllocateOptionReturnNullIfOutOfMemory) == 0) {
        OutOfMemory(size, aligned, label, line, file);
    }
    return block;
}

void* MemoryManager::Allocate(size_t size, size_t alignment, MemoryLabel label, uint32_t options, const char* file,
                              int32_t line) {
    size_t aligned = AlignUp16(alignment);
    if (size == 0) {
        size = 1;
    }
    if (SizeOverflows(size, aligned, options)) {
        return nullptr;
    }
    return AllocateRouted(size, aligned, label, options, file, line);
}

void MemoryManager::Free(void* pointer, MemoryLabel label) {
    if (pointer == nullptr) {
        return;
    }
    if (!IsActive()) {
        if (IsTempLabel(label)) {
            m_PreActivationTempCount.fetch_sub(1, std::memory_order_relaxed);
        }
        FreeThroughOwner(pointer);
        return;
    }
    if (label == kMemTempAlloc) {
        if (m_TempAllocator->FreeIfOwned(pointer)) {
            return;
        }
        label = kMemTempOverflow;
    }
    // Every label, the temporary ones included, frees only what its allocator really owns: a block
    // from before activation, or one freed under the wrong label, goes back to its real owner.
    BaseAllocator* allocator = GetAllocator(label);
    if (allocator == nullptr || !allocator->FreeIfOwned(pointer)) {
        FreeThroughOwner(pointer);
    }
}

void MemoryManager::FreeThroughOwner(void* pointer) {
    if (pointer == nullptr) {
        return;
    }
    if (BaseAllocator* owner = GetAllocatorContainingPtr(pointer)) {
        owner->Free(pointer);
    } else if (IsActive()) {
        std::free(pointer);
    }
}

void* MemoryManager::MoveToLabel(void* pointer, size_t size, size_t aligned, MemoryLabel label, uint32_t options,
                                 const char* file, int32_t line) {
    BaseAllocator* owner = GetAllocatorContainingPtr(pointer);
    if (owner == nullptr) {
        return nullptr; // nobody can tell the block's size, so it cannot be moved
    }
    size_t oldSize = owner->GetBlockSize(pointer);
    void* block = Allocate(size, aligned, label, options, file, line);
    if (block == nullptr) {
        return nullptr;
    }
    std::memcpy(block, pointer, oldSize < size ? oldSize : size);
    FreeThroughOwner(pointer);
    return block;
}

void* MemoryManager::Reallocate(void* pointer, size_t size, size_t alignment, MemoryLabel label, uint32_t options,
                                const char* file, int32_t line) {
    if (pointer == nullptr) {
        return Allocate(size, alignment, label, options, file, line);
    }
    if (size == 0) {
        Free(pointer, label);
        return nullptr;
    }
    size_t aligned = AlignUp16(alignment);
    if (SizeOverflows(size, aligned, options)) {
        return nullptr;
    }
    if (!IsActive()) {
        if (m_FallbackAllocator->Contains(pointer)) {
            return m_FallbackAllocator->Reallocate(pointer, size, aligned);
        }
        return MoveToLabel(pointer, size, aligned, label, options, file, line);
    }
    if (label == kMemTempAlloc) {
        if (void* block = m_TempAllocator->Reallocate(pointer, size, aligned)) {
            return block;
        }
        return Reallocate(pointer, size, aligned, kMemTempOverflow, options, file, line);
    }
    BaseAllocator* allocator = GetAllocator(label);
    if (allocator == nullptr) {
        allocator = m_LabelMap[kMemDefault];
    }
    if (!allocator->Contains(pointer)) {
        return MoveToLabel(pointer, size, aligned, label, options, file, line);
    }
    void* block = allocator->Reallocate(pointer, size, aligned);
    if (block != nullptr || label == kMemTempOverflow) {
        return block;
    }
    if (label == kMemTempLabels || label == kMemTempJobAlloc) {
        return Reallocate(pointer, size, aligned, kMemTempOverflow, options, file, line);
    }
    if ((options & kAllocateOptionReturnNullIfOutOfMemory) == 0) {
        OutOfMemory(size, aligned, label, line, file);
    }
    return nullptr;
}

void MemoryManager::OutOfMemory(size_t size, size_t aligned, MemoryLabel label, int32_t line, const char* file) {
    TempString report;
    report.reserve(30 * 1024);
    char piece[512];
    report += "Could not allocate memory: System out of memory!\n";
    std::snprintf(piece, sizeof piece, "Trying to allocate: %zuB with %d alignment. MemoryLabel: %s\n", size,
                  int(aligned), GetMemoryLabelName(label));
    report += piece;
    std::snprintf(piece, sizeof piece, "Allocation happend at: Line:%d in %s\n", line, file != nullptr ? file : "");
    report += piece;
    report += "Memory overview\n\n";
    for (int i = 0; i < m_AllocatorCount; ++i) {
        BaseAllocator* allocator = m_Allocators[i];
        std::snprintf(piece, sizeof piece, "[ %s ] used: %zuB | peak: %zuB | reserved: %zuB \n", allocator->GetName(),
                      allocator->GetUsedMemory(), allocator->GetPeakUsedMemory(), allocator->GetReservedMemory());
        report += piece;
    }
    LogToConsoleF("%s", report.c_str());
    ReportLogMessageFormatted(0x8011, "%s", report.c_str());
}

void MemoryManager::InitializeThread(size_t size) {
    bool mainThread = CurrentThreadIsMainThread();
    size_t defaultSize = 64 * 1024;
    if (mainThread && !m_Initialized) {
        InitializeAllocators();
        defaultSize = kMiB;
    }
    // No temporary allocator before initialisation; a thread that already has a stack keeps it.
    if (m_DefaultAllocatorsSuppressed || m_TempAllocator == nullptr || m_TempAllocator->GetCurrentAllocator()) {
        return;
    }
    void* memory = Allocate(sizeof(StackAllocator), 16, kMemManager, 0, "", __LINE__);
    if (memory == nullptr) {
        return;
    }
    auto* stack = new (memory) StackAllocator(
        size != 0 ? size : defaultSize, mainThread ? kMemTempJobAlloc : kMemTempOverflow, "ALLOC_TEMP_THREAD", this);
    m_TempAllocator->InitializeThread(stack);
}

void MemoryManager::CleanupThread() {
    for (int i = 0; i < m_AllocatorCount; ++i) {
        m_Allocators[i]->CleanupThread();
    }
    if (!CurrentThreadIsMainThread()) {
        return;
    }
    m_TempAllocator = nullptr;
    m_Active.store(false, std::memory_order_release);
    for (int i = m_AllocatorCount - 1; i >= 0; --i) {
        m_Allocators[i]->~BaseAllocator();
        m_Allocators[i] = nullptr;
    }
    m_AllocatorCount = 0;
    for (BaseAllocator*& entry : m_LabelMap) {
        entry = m_FallbackAllocator;
    }
}

void MemoryManager::FrameMaintenance(bool cleanup) {
    for (int i = 0; i < m_AllocatorCount; ++i) {
        m_Allocators[i]->FrameMaintenance(cleanup);
    }
}

StackAllocator* MemoryManager::GetCurrentThreadStackAllocator() const {
    return m_TempAllocator != nullptr ? m_TempAllocator->GetCurrentAllocator() : nullptr;
}

size_t MemoryManager::GetTotalAllocatedMemory() {
    size_t total = 0;
    for (int i = 0; i < m_AllocatorCount; ++i) {
        total += m_Allocators[i]->GetUsedMemory();
    }
    Mutex::AutoLock lock(m_Mutex);
    for (uintptr_t slot : m_CustomSlots) {
        total += slot > kMemCustomLabelSlots ? reinterpret_cast<BaseAllocator*>(slot)->GetUsedMemory() : 0;
    }
    return total;
}

size_t MemoryManager::GetTotalReservedMemory() {
    size_t total = 0;
    for (int i = 0; i < m_AllocatorCount; ++i) {
        total += m_Allocators[i]->GetReservedMemory();
    }
    Mutex::AutoLock lock(m_Mutex);
    for (uintptr_t slot : m_CustomSlots) {
        total += slot > kMemCustomLabelSlots ? reinterpret_cast<BaseAllocator*>(slot)->GetReservedMemory() : 0;
    }
    return total;
}

MemoryManager& GetMemoryManager() {
    // Placed in static storage and never destroyed: blocks may be freed until the process ends.
    alignas(MemoryManager) static std::byte storage[sizeof(MemoryManager)];
    static MemoryManager* manager = new (storage) MemoryManager();
    return *manager;
}

void* EngineAllocateWithOptions(size_t size, size_t alignment, MemoryLabel label, uint32_t options, const char* file,
                                int32_t line) {
    return GetMemoryManager().Allocate(size, alignment, label, options, file, line);
}

void* EngineAllocate(size_t size, MemoryLabel label, size_t alignment, const char* file, int32_t line) {
    return GetMemoryManager().Allocate(size, alignment, label, kAllocateOptionNone, file, line);
}

void* EngineReallocate(void* pointer, size_t size, size_t alignment, MemoryLabel label, uint32_t options,
                       const char* file, int32_t line) {
    return GetMemoryManager().Reallocate(pointer, size, alignment, label, options, file, line);
}

void EngineFree(void* pointer, MemoryLabel label) {
    GetMemoryManager().Free(pointer, label);
}

void EngineFreeNoThrow(void* pointer, MemoryLabel label) {
    GetMemoryManager().Free(pointer, label);
}

void MemoryManagerInitializeThread(size_t tempAllocatorSize) {
    GetMemoryManager().InitializeThread(tempAllocatorSize);
}

void MemoryManagerCleanupThread() {
    GetMemoryManager().CleanupThread();
}

void InitializeMemory() {
    GetMemoryManager().InitializeThread(0);
}

void CleanupMemory() {
    GetMemoryManager().CleanupThread();
}

void SetCurrentThreadTempAllocatorSize(size_t size) {
    if (StackAllocator* stack = GetMemoryManager().GetCurrentThreadStackAllocator()) {
        stack->ResizeBlock(size);
    }
}

void CurrentThreadTempAllocatorMaintenance() {
    if (StackAllocator* stack = GetMemoryManager().GetCurrentThreadStackAllocator()) {
        stack->FrameMaintenance(false);
    }
}

// The program-wide operator new and delete, routed through the manager under "NewDelete"; before the
// manager is active its fallback allocator serves them. They live in this file so that they are
// linked wherever the manager is, ahead of any other definition a library or sanitizer brings.
namespace {

void* NewBlock(size_t size, size_t alignment, const char* file) {
    for (;;) {
        if (void* block = GetMemoryManager().Allocate(size, alignment, kMemNewDelete, kAllocateOptionNone, file, 0)) {
            return block;
        }
        // A throwing operator new may not return null.
        std::new_handler handler = std::get_new_handler();
        if (handler == nullptr) {
            throw std::bad_alloc();
        }
        handler();
    }
}

void* NewBlockNoThrow(size_t size, size_t alignment, const char* file) noexcept {
    return GetMemoryManager().Allocate(size, alignment, kMemNewDelete, kAllocateOptionNone, file, 0);
}

void DeleteBlock(void* pointer) noexcept {
    GetMemoryManager().Free(pointer, kMemNewDelete);
}

} // namespace

void* operator new(size_t size) {
    return NewBlock(size == 0 ? 4 : size, 16, "Overloaded New");
}

void* operator new[](size_t size) {
    return NewBlock(size == 0 ? 4 : size, 16, "Overloaded New[]");
}

void* operator new(size_t size, const std::nothrow_t&) noexcept {
    return NewBlockNoThrow(size, 16, "Overloaded New");
}

void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    return NewBlockNoThrow(size, 16, "Overloaded New[]");
}

void* operator new(size_t size, std::align_val_t alignment) {
    return NewBlock(size == 0 ? 4 : size, size_t(alignment), "Overloaded New");
}

void* operator new[](size_t size, std::align_val_t alignment) {
    return NewBlock(size == 0 ? 4 : size, size_t(alignment), "Overloaded New[]");
}

void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return NewBlockNoThrow(size, size_t(alignment), "Overloaded New");
}

void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return NewBlockNoThrow(size, size_t(alignment), "Overloaded New[]");
}

void operator delete(void* pointer) noexcept {
    DeleteBlock(pointer);
}

void operator delete[](void* pointer) noexcept {
    DeleteBlock(pointer);
}

void operator delete(void* pointer, size_t) noexcept {
    DeleteBlock(pointer);
}

void operator delete[](void* pointer, size_t) noexcept {
    DeleteBlock(pointer);
}

void operator delete(void* pointer, const std::nothrow_t&) noexcept {
    DeleteBlock(pointer);
}

void operator delete[](void* pointer, const std::nothrow_t&) noexcept {
    DeleteBlock(pointer);
}

void operator delete(void* pointer, std::align_val_t) noexcept {
    DeleteBlock(pointer);
}

void operator delete[](void* pointer, std::align_val_t) noexcept {
    DeleteBlock(pointer);
}

void operator delete(void* pointer, size_t, std::align_val_t) noexcept {
    DeleteBlock(pointer);
}

void operator delete[](void* pointer, size_t, std::align_val_t) noexcept {
    DeleteBlock(pointer);
}

void operator delete(void* pointer, std::align_val_t, const std::nothrow_t&) noexcept {
    DeleteBlock(pointer);
}

void operator delete[](void* pointer, std::align_val_t, const std::nothrow_t&) noexcept {
    DeleteBlock(pointer);
}
