// Two-level segregated fit. Free blocks are filed by size class: the first level by power of two, the
// second splits each power-of-two range into 32 linear steps (sizes below 256 share first level 0 in
// 8-byte steps). One bitmap per level finds the smallest non-empty class with find-first-set, so
// allocation and free are constant time. A freed block merges at once with free physical neighbours;
// every block knows whether its predecessor is free, and a free block's last word (the successor's
// "previous block" field) points back at it, which is what makes merging with the predecessor cheap.
#include "Runtime/Memory/Tlsf.h"

#include "Runtime/Logging/LogReporter.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kAlignLog2 = 3;
constexpr size_t kAlignSize = size_t(1) << kAlignLog2;
constexpr int kSlCountLog2 = 5;
constexpr int kSlCount = 1 << kSlCountLog2;
constexpr int kFlShift = kSlCountLog2 + kAlignLog2; // 8
constexpr int kFlMax = 32;
constexpr int kFlCount = kFlMax - kFlShift + 1; // 25
constexpr size_t kSmallBlockSize = size_t(1) << kFlShift;

constexpr size_t kFreeBit = 1;
constexpr size_t kPrevFreeBit = 2;

struct BlockHeader {
    BlockHeader* prevPhysical; // valid only while the previous block is free
    size_t size;               // bytes, with the two flag bits
    BlockHeader* nextFree;     // free blocks only
    BlockHeader* prevFree;
};

// A used block costs its size word; the previous-block field lies in the predecessor's last word.
constexpr size_t kBlockOverhead = sizeof(size_t);
constexpr size_t kBlockStartOffset = offsetof(BlockHeader, size) + sizeof(size_t);
constexpr size_t kBlockSizeMin = sizeof(BlockHeader) - sizeof(BlockHeader*);
constexpr size_t kBlockSizeMax = size_t(1) << kFlMax;
// The first block's size word and the end marker's.
constexpr size_t kPoolOverhead = 2 * kBlockOverhead;

struct Control {
    BlockHeader nullBlock;
    uint32_t flBitmap;
    uint32_t slBitmap[kFlCount];
    BlockHeader* blocks[kFlCount][kSlCount];
};

constexpr size_t kControlSize = (sizeof(Control) + kAlignSize - 1) & ~(kAlignSize - 1);

int Fls(size_t value) {
    return value == 0 ? -1 : int(std::bit_width(value)) - 1;
}

int Ffs(uint32_t value) {
    return value == 0 ? -1 : std::countr_zero(value);
}

size_t AlignUp(size_t value, size_t alignment) {
    return (value + alignment - 1) & ~(alignment - 1);
}

size_t AlignDown(size_t value, size_t alignment) {
    return value - (value & (alignment - 1));
}

char* AlignPointer(char* pointer, size_t alignment) {
    return reinterpret_cast<char*>(AlignUp(reinterpret_cast<uintptr_t>(pointer), alignment));
}

size_t BlockSize(const BlockHeader* block) {
    return block->size & ~(kFreeBit | kPrevFreeBit);
}

void SetBlockSize(BlockHeader* block, size_t size) {
    block->size = size | (block->size & (kFreeBit | kPrevFreeBit));
}

bool IsLast(const BlockHeader* block) {
    return BlockSize(block) == 0;
}

bool IsFree(const BlockHeader* block) {
    return (block->size & kFreeBit) != 0;
}

bool IsPrevFree(const BlockHeader* block) {
    return (block->size & kPrevFreeBit) != 0;
}

void SetFreeFlag(BlockHeader* block, bool value) {
    block->size = value ? block->size | kFreeBit : block->size & ~kFreeBit;
}

void SetPrevFreeFlag(BlockHeader* block, bool value) {
    block->size = value ? block->size | kPrevFreeBit : block->size & ~kPrevFreeBit;
}

BlockHeader* BlockFromPointer(const void* pointer) {
    return reinterpret_cast<BlockHeader*>(const_cast<char*>(static_cast<const char*>(pointer)) - kBlockStartOffset);
}

void* BlockToPointer(const BlockHeader* block) {
    return const_cast<char*>(reinterpret_cast<const char*>(block)) + kBlockStartOffset;
}

BlockHeader* OffsetToBlock(const void* pointer, ptrdiff_t offset) {
    return reinterpret_cast<BlockHeader*>(const_cast<char*>(static_cast<const char*>(pointer)) + offset);
}

BlockHeader* BlockNext(const BlockHeader* block) {
    return OffsetToBlock(BlockToPointer(block), ptrdiff_t(BlockSize(block) - kBlockOverhead));
}

BlockHeader* LinkNext(BlockHeader* block) {
    BlockHeader* next = BlockNext(block);
    next->prevPhysical = block;
    return next;
}

void MarkAsFree(BlockHeader* block) {
    BlockHeader* next = LinkNext(block);
    SetPrevFreeFlag(next, true);
    SetFreeFlag(block, true);
}

void MarkAsUsed(BlockHeader* block) {
    SetPrevFreeFlag(BlockNext(block), false);
    SetFreeFlag(block, false);
}

// Size rounded to the block granularity and the minimum; 0 when it cannot be served.
size_t AdjustRequestSize(size_t size, size_t alignment) {
    if (size == 0 || size >= kBlockSizeMax) {
        return 0;
    }
    size_t aligned = AlignUp(size, alignment);
    return aligned < kBlockSizeMin ? kBlockSizeMin : aligned;
}

void MappingInsert(size_t size, int* fl, int* sl) {
    if (size < kSmallBlockSize) {
        *fl = 0;
        *sl = int(size / (kSmallBlockSize / kSlCount));
    } else {
        int f = Fls(size);
        *sl = int(size >> (f - kSlCountLog2)) ^ kSlCount;
        *fl = f - (kFlShift - 1);
    }
}

// Rounds up to the next class boundary so that any block of the class found is large enough.
void MappingSearch(size_t size, int* fl, int* sl) {
    if (size >= (size_t(1) << kSlCountLog2)) {
        size += (size_t(1) << (Fls(size) - kSlCountLog2)) - 1;
    }
    MappingInsert(size, fl, sl);
}

BlockHeader* SearchSuitableBlock(Control* control, int* fl, int* sl) {
    if (*fl >= kFlCount) {
        return nullptr;
    }
    uint32_t slMap = control->slBitmap[*fl] & (~0u << *sl);
    if (slMap == 0) {
        uint32_t flMap = *fl + 1 >= 32 ? 0 : control->flBitmap & (~0u << (*fl + 1));
        if (flMap == 0) {
            return nullptr;
        }
        *fl = Ffs(flMap);
        slMap = control->slBitmap[*fl];
    }
    *sl = Ffs(slMap);
    return control->blocks[*fl][*sl];
}

void RemoveFreeBlock(Control* control, BlockHeader* block, int fl, int sl) {
    BlockHeader* prev = block->prevFree;
    BlockHeader* next = block->nextFree;
    next->prevFree = prev;
    prev->nextFree = next;
    if (control->blocks[fl][sl] == block) {
        control->blocks[fl][sl] = next;
        if (next == &control->nullBlock) {
            control->slBitmap[fl] &= ~(1u << sl);
            if (control->slBitmap[fl] == 0) {
                control->flBitmap &= ~(1u << fl);
            }
        }
    }
}

void InsertFreeBlock(Control* control, BlockHeader* block, int fl, int sl) {
    BlockHeader* current = control->blocks[fl][sl];
    block->nextFree = current;
    block->prevFree = &control->nullBlock;
    current->prevFree = block;
    control->blocks[fl][sl] = block;
    control->flBitmap |= 1u << fl;
    control->slBitmap[fl] |= 1u << sl;
}

void BlockRemove(Control* control, BlockHeader* block) {
    int fl = 0;
    int sl = 0;
    MappingInsert(BlockSize(block), &fl, &sl);
    RemoveFreeBlock(control, block, fl, sl);
}

void BlockInsert(Control* control, BlockHeader* block) {
    int fl = 0;
    int sl = 0;
    MappingInsert(BlockSize(block), &fl, &sl);
    InsertFreeBlock(control, block, fl, sl);
}

bool CanSplit(const BlockHeader* block, size_t size) {
    return BlockSize(block) >= sizeof(BlockHeader) + size;
}

// Cuts `block` to `size`; the remainder becomes a free block (not yet filed).
BlockHeader* Split(BlockHeader* block, size_t size) {
    BlockHeader* remaining = OffsetToBlock(BlockToPointer(block), ptrdiff_t(size - kBlockOverhead));
    size_t remainingSize = BlockSize(block) - (size + kBlockOverhead);
    remaining->size = 0;
    SetBlockSize(remaining, remainingSize);
    SetBlockSize(block, size);
    MarkAsFree(remaining);
    return remaining;
}

// `next` follows `prev` physically; both are out of the free lists.
BlockHeader* Absorb(BlockHeader* prev, BlockHeader* next) {
    prev->size += BlockSize(next) + kBlockOverhead;
    LinkNext(prev);
    return prev;
}

BlockHeader* MergePrev(Control* control, BlockHeader* block) {
    if (IsPrevFree(block)) {
        BlockHeader* prev = block->prevPhysical;
        BlockRemove(control, prev);
        block = Absorb(prev, block);
    }
    return block;
}

BlockHeader* MergeNext(Control* control, BlockHeader* block) {
    BlockHeader* next = BlockNext(block);
    if (IsFree(next)) {
        BlockRemove(control, next);
        block = Absorb(block, next);
    }
    return block;
}

void TrimFree(Control* control, BlockHeader* block, size_t size) {
    if (CanSplit(block, size)) {
        BlockHeader* remaining = Split(block, size);
        LinkNext(block);
        SetPrevFreeFlag(remaining, true);
        BlockInsert(control, remaining);
    }
}

void TrimUsed(Control* control, BlockHeader* block, size_t size) {
    if (CanSplit(block, size)) {
        BlockHeader* remaining = Split(block, size);
        SetPrevFreeFlag(remaining, false);
        remaining = MergeNext(control, remaining);
        BlockInsert(control, remaining);
    }
}

BlockHeader* TrimFreeLeading(Control* control, BlockHeader* block, size_t size) {
    BlockHeader* remaining = block;
    if (CanSplit(block, size)) {
        remaining = Split(block, size - kBlockOverhead);
        SetPrevFreeFlag(remaining, true);
        LinkNext(block);
        BlockInsert(control, block);
    }
    return remaining;
}

BlockHeader* LocateFree(Control* control, size_t size) {
    if (size == 0) {
        return nullptr;
    }
    int fl = 0;
    int sl = 0;
    MappingSearch(size, &fl, &sl);
    BlockHeader* block = SearchSuitableBlock(control, &fl, &sl);
    if (block == nullptr || block == &control->nullBlock) {
        return nullptr;
    }
    RemoveFreeBlock(control, block, fl, sl);
    return block;
}

void* PrepareUsed(Control* control, BlockHeader* block, size_t size) {
    if (block == nullptr) {
        return nullptr;
    }
    TrimFree(control, block, size);
    MarkAsUsed(block);
    return BlockToPointer(block);
}

BlockHeader* FirstBlock(tlsf_t pool) {
    return OffsetToBlock(static_cast<char*>(pool) + kControlSize, -ptrdiff_t(kBlockOverhead));
}

void PrintBlock(void* pointer, size_t size, int used, void*) {
    LogToConsoleF("\t%p %s size: %x (%p)\n", pointer, used ? "used" : "free", unsigned(size),
                  BlockFromPointer(pointer));
}

} // namespace

size_t tlsf_control_size() {
    return kControlSize;
}

size_t tlsf_min_memory_size() {
    return kControlSize + kPoolOverhead + kBlockSizeMin;
}

tlsf_t tlsf_create(void* memory, size_t bytes) {
    size_t poolBytes = bytes < kControlSize + kPoolOverhead ? 0 : AlignDown(bytes - kControlSize - kPoolOverhead, 8);
    if (poolBytes < kBlockSizeMin || poolBytes > kBlockSizeMax) {
        LogToConsoleF("tlsf_create: Pool size must be at least %d bytes.\n", int(tlsf_min_memory_size()));
        return nullptr;
    }
    auto* control = static_cast<Control*>(memory);
    control->nullBlock.nextFree = &control->nullBlock;
    control->nullBlock.prevFree = &control->nullBlock;
    control->flBitmap = 0;
    for (int i = 0; i < kFlCount; ++i) {
        control->slBitmap[i] = 0;
        for (int j = 0; j < kSlCount; ++j) {
            control->blocks[i][j] = &control->nullBlock;
        }
    }

    // The first block's previous-block field overlaps the control structure; it is never read because
    // nothing precedes the first block.
    BlockHeader* block = FirstBlock(memory);
    block->size = poolBytes;
    SetFreeFlag(block, true);
    SetPrevFreeFlag(block, false);
    BlockInsert(control, block);

    BlockHeader* end = LinkNext(block);
    end->size = 0;
    SetFreeFlag(end, false);
    SetPrevFreeFlag(end, true);
    return memory;
}

void tlsf_destroy(tlsf_t) {}

void* tlsf_memalign(tlsf_t pool, size_t alignment, size_t size) {
    auto* control = static_cast<Control*>(pool);
    size_t adjust = AdjustRequestSize(size, kAlignSize);
    if (adjust == 0) {
        return nullptr;
    }
    // A leading gap must be able to hold a free block of its own.
    constexpr size_t kGapMinimum = sizeof(BlockHeader);
    size_t searchSize = adjust;
    if (alignment > kAlignSize) {
        if (adjust > kBlockSizeMax - alignment - kGapMinimum) {
            return nullptr;
        }
        searchSize = AdjustRequestSize(adjust + alignment + kGapMinimum, alignment);
    }
    BlockHeader* block = LocateFree(control, searchSize);
    if (block == nullptr) {
        return nullptr;
    }
    if (alignment > kAlignSize) {
        char* pointer = static_cast<char*>(BlockToPointer(block));
        char* aligned = AlignPointer(pointer, alignment);
        size_t gap = size_t(aligned - pointer);
        if (gap != 0 && gap < kGapMinimum) {
            size_t remain = kGapMinimum - gap;
            size_t offset = remain > alignment ? remain : alignment;
            aligned = AlignPointer(aligned + offset, alignment);
            gap = size_t(aligned - pointer);
        }
        if (gap != 0) {
            block = TrimFreeLeading(control, block, gap);
        }
    }
    return PrepareUsed(control, block, adjust);
}

void tlsf_free(tlsf_t pool, void* pointer) {
    if (pointer == nullptr) {
        return;
    }
    auto* control = static_cast<Control*>(pool);
    BlockHeader* block = BlockFromPointer(pointer);
    MarkAsFree(block);
    block = MergePrev(control, block);
    block = MergeNext(control, block);
    BlockInsert(control, block);
}

void* tlsf_realloc_aligned(tlsf_t pool, void* pointer, size_t alignment, size_t size) {
    if (pointer == nullptr) {
        return tlsf_memalign(pool, alignment, size);
    }
    if (size == 0) {
        tlsf_free(pool, pointer);
        return nullptr;
    }
    size_t adjust = AdjustRequestSize(size, kAlignSize);
    if (adjust == 0) {
        return nullptr;
    }
    auto* control = static_cast<Control*>(pool);
    BlockHeader* block = BlockFromPointer(pointer);
    BlockHeader* next = BlockNext(block);
    size_t current = BlockSize(block);
    size_t combined = current + BlockSize(next) + kBlockOverhead;
    bool aligned = alignment <= kAlignSize || (reinterpret_cast<uintptr_t>(pointer) & (alignment - 1)) == 0;
    bool fits = adjust <= current || (IsFree(next) && adjust <= combined);
    if (!aligned || !fits) {
        void* moved = tlsf_memalign(pool, alignment, size);
        if (moved != nullptr) {
            std::memcpy(moved, pointer, current < size ? current : size);
            tlsf_free(pool, pointer);
        }
        return moved;
    }
    if (adjust > current) {
        MergeNext(control, block);
        MarkAsUsed(block);
    }
    TrimUsed(control, block, adjust);
    return pointer;
}

size_t tlsf_block_size(const void* pointer) {
    return pointer == nullptr ? 0 : BlockSize(BlockFromPointer(pointer));
}

int tlsf_check(tlsf_t pool) {
    auto* control = static_cast<Control*>(pool);
    int problems = 0;
    for (int i = 0; i < kFlCount; ++i) {
        bool flBit = (control->flBitmap & (1u << i)) != 0;
        problems += (flBit != (control->slBitmap[i] != 0)) ? 1 : 0;
        for (int j = 0; j < kSlCount; ++j) {
            bool slBit = (control->slBitmap[i] & (1u << j)) != 0;
            BlockHeader* block = control->blocks[i][j];
            if (!slBit) {
                problems += block != &control->nullBlock ? 1 : 0;
                continue;
            }
            problems += block == &control->nullBlock ? 1 : 0;
            for (; block != &control->nullBlock; block = block->nextFree) {
                problems += !IsFree(block) ? 1 : 0;
                problems += IsPrevFree(block) ? 1 : 0; // free neighbours should have merged
                BlockHeader* next = BlockNext(block);
                problems += IsFree(next) ? 1 : 0;
                problems += !IsPrevFree(next) ? 1 : 0;
                problems += BlockSize(block) < kBlockSizeMin ? 1 : 0;
                int fl = 0;
                int sl = 0;
                MappingInsert(BlockSize(block), &fl, &sl);
                problems += (fl != i || sl != j) ? 1 : 0;
            }
        }
    }
    return problems;
}

void tlsf_walk_pool(tlsf_t pool, tlsf_walker walker, void* user) {
    if (walker == nullptr) {
        walker = PrintBlock;
    }
    for (BlockHeader* block = FirstBlock(pool); block != nullptr && !IsLast(block); block = BlockNext(block)) {
        walker(BlockToPointer(block), BlockSize(block), !IsFree(block), user);
    }
}
