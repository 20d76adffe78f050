#pragma once

// Tagged pointers: a pointer and a change counter read and written as one 128-bit unit, so that a
// compare-and-swap fails when a node was removed and put back in between (the ABA problem).
// x86-64 needs -mcx16 for the inline cmpxchg16b.

#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

// Processor hint for spin loops.
inline void CpuYield() {
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#elif defined(__aarch64__)
    __asm__ __volatile__("yield");
#endif
}

struct alignas(16) TaggedPointer {
    void* pointer = nullptr;
    uint64_t tag = 0;

    bool operator==(const TaggedPointer& other) const { return pointer == other.pointer && tag == other.tag; }
};

// The shared cell holding a TaggedPointer; every operation is atomic over both words.
class alignas(16) AtomicTaggedPointer {
public:
    // Both words at once, acquire order.
    TaggedPointer Load() const {
        // A compare-and-swap of 0 with 0 reads the unit without changing it.
        Unit value = __sync_val_compare_and_swap(const_cast<Unit*>(&m_Unit), Unit(0), Unit(0));
        return FromUnit(value);
    }
    void* LoadPointer() const {
        return reinterpret_cast<void*>(static_cast<uintptr_t>(__atomic_load_n(&Words()[0], __ATOMIC_ACQUIRE)));
    }
    uint64_t LoadTag() const { return __atomic_load_n(&Words()[1], __ATOMIC_ACQUIRE); }

    void Store(TaggedPointer value) {
        // A guess only: a failed swap hands back the real value (a plain read would race).
        Unit expected = 0;
        Unit wanted = ToUnit(value);
        for (;;) {
            Unit seen = __sync_val_compare_and_swap(&m_Unit, expected, wanted);
            if (seen == expected) {
                return;
            }
            expected = seen;
        }
    }
    void Clear() { Store(TaggedPointer{}); }

    // Full-barrier compare-and-swap of both words.
    bool CompareAndSwap(TaggedPointer expected, TaggedPointer wanted) {
        return __sync_bool_compare_and_swap(&m_Unit, ToUnit(expected), ToUnit(wanted));
    }

    // (pointer, tag) becomes (nothing, tag + 1) only if both still match; returns the pointer or null.
    void* TakeIfEqual(void* pointer, uint64_t tag) {
        return CompareAndSwap({pointer, tag}, {nullptr, tag + 1}) ? pointer : nullptr;
    }

    // While the tag equals expectedTag, stores newPointer (tag unchanged) and hands back the old pointer.
    bool ExchangeIfTag(uint64_t expectedTag, void* newPointer, void** previous) {
        TaggedPointer current = Load();
        while (current.tag == expectedTag) {
            if (CompareAndSwap(current, {newPointer, current.tag})) {
                *previous = current.pointer;
                return true;
            }
            current = Load();
        }
        return false;
    }

    // Both words become (nothing, newTag); returns the old pointer.
    void* ExchangeAndClear(uint64_t newTag) {
        TaggedPointer current = Load();
        while (!CompareAndSwap(current, {nullptr, newTag})) {
            current = Load();
        }
        return current.pointer;
    }

private:
    using Unit = unsigned __int128;

    static Unit ToUnit(TaggedPointer value) {
        return static_cast<Unit>(reinterpret_cast<uintptr_t>(value.pointer)) | (static_cast<Unit>(value.tag) << 64);
    }
    static TaggedPointer FromUnit(Unit value) {
        return {reinterpret_cast<void*>(static_cast<uintptr_t>(value)), static_cast<uint64_t>(value >> 64)};
    }
    // The pointer is the low word, the tag the high one (little-endian).
    using Word = uint64_t __attribute__((may_alias));
    Word* Words() const { return reinterpret_cast<Word*>(const_cast<Unit*>(&m_Unit)); }

    Unit m_Unit = 0;
};

static_assert(sizeof(AtomicTaggedPointer) == 16 && alignof(AtomicTaggedPointer) == 16);
