#pragma once

#include "Runtime/Memory/BlockOwnerTag.h"

#include <cstddef>
#include <cstdint>

// A per-thread cache of small system-heap blocks in front of the system heap, for the heap allocators:
// a freed block waits in its size class for the thread's next request of that class instead of going
// back to the system heap, so a thread that allocates and frees in bursts mostly never calls it. Blocks
// are the system heap's own, asked for at their class size, so any of them serves any request of the
// class; a thread's cache is given back to the system heap when the thread ends. Under the sanitizers
// there is no cache: they must see every free.
namespace SystemBlockCache {

constexpr bool kEnabled = BlockOwnerTag::kMayReadBeforeBlocks;
constexpr size_t kClassBytes = 64;
constexpr size_t kLargestCached = 1024;
constexpr uint32_t kMostPerClass = 64;

// The size to ask the system heap for, for a request of `bytes`: its class size when it is cached.
inline size_t SizeFor(size_t bytes) {
    return kEnabled && bytes <= kLargestCached ? (bytes + kClassBytes - 1) & ~(kClassBytes - 1) : bytes;
}

// A cached block of exactly `size` bytes (a SizeFor value), or null.
void* Take(size_t size);
// Keeps a block of `size` bytes (as asked of the system heap); false when it is not cached (the caller
// frees it).
bool Give(void* block, size_t size);

} // namespace SystemBlockCache
