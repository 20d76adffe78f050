#pragma once

#include <cstddef>

// Two-level segregated fit pool: constant-time allocation and free inside one contiguous memory area.
// The area starts with the control structure; the rest is the pool. Nothing here locks: the owner
// serialises every call on one pool.
using tlsf_t = void*;

// Places the control structure at the start of `memory` and makes the rest one free block.
// Null (after printing why) when the pool part would be below 24 bytes or above 4 GiB.
tlsf_t tlsf_create(void* memory, size_t bytes);
// Nothing to release: the caller frees the memory.
void tlsf_destroy(tlsf_t pool);

// Null when no free block fits or when size is 0 or at least 4 GiB.
void* tlsf_memalign(tlsf_t pool, size_t alignment, size_t size);
// Null does nothing.
void tlsf_free(tlsf_t pool, void* pointer);
// Grows or trims in place when the pointer already has the alignment and the block (with a free
// successor) is large enough; otherwise moves. Null leaves the old block as it was; size 0 frees.
void* tlsf_realloc_aligned(tlsf_t pool, void* pointer, size_t alignment, size_t size);
// Usable bytes of a block; 0 for null.
size_t tlsf_block_size(const void* pointer);

// Number of inconsistencies between bitmaps, free lists and block flags (0 = consistent).
int tlsf_check(tlsf_t pool);

// Called for every block in address order. A null walker prints each block to standard output.
using tlsf_walker = void (*)(void* pointer, size_t size, int used, void* user);
void tlsf_walk_pool(tlsf_t pool, tlsf_walker walker, void* user);

// Bytes of the control structure at the start of a pool's memory, and the least memory a pool needs.
size_t tlsf_control_size();
size_t tlsf_min_memory_size();
