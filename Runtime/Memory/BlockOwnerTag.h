#pragma once

#include <cstdint>
#include <cstring>

// A word beside a block that names the allocator owning it, bound to the block's address: a copy of a
// block's bytes elsewhere, a block of another allocator and a freed block (its tag is cleared) do not
// match. It lets an allocator answer "is this mine" from the block itself, with no shared table and no
// lock. Reading the bytes before a pointer is safe for every block the engine's allocators and the
// system heap (glibc) hand out: each has a header there.
namespace BlockOwnerTag {

// The sanitizers bring system heaps of their own, which place blocks at the very start of their
// regions (and AddressSanitizer counts the bytes before a block as its redzone), so under them the
// allocators answer from their block registries instead.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kMayReadBeforeBlocks = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kMayReadBeforeBlocks = false;
#else
constexpr bool kMayReadBeforeBlocks = true;
#endif
#else
constexpr bool kMayReadBeforeBlocks = true;
#endif

// A per-allocator secret, so that two allocators never tag one address alike.
inline uint64_t MakeSecret(const void* owner, int32_t identifier) {
    uint64_t x = uint64_t(reinterpret_cast<uintptr_t>(owner)) ^ (uint64_t(uint32_t(identifier)) << 40);
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// Never 0, which marks a cleared tag.
inline uint64_t Of(const void* pointer, uint64_t secret) {
    return ((uint64_t(reinterpret_cast<uintptr_t>(pointer)) ^ secret) * 0x9E3779B97F4A7C15ull) | 1;
}

inline uint64_t Load(const void* at) {
    uint64_t word = 0;
    std::memcpy(&word, at, sizeof word);
    return word;
}

inline void Store(void* at, uint64_t word) {
    std::memcpy(at, &word, sizeof word);
}

} // namespace BlockOwnerTag
