#pragma once

#include <atomic>

// A link of the lock-free stacks and queues: a next pointer and three payload words. Larger node
// types that begin with the same next pointer are linked the same way.
struct AtomicNode {
    std::atomic<AtomicNode*> next{nullptr};
    // Atomic because a dequeuer that loses its race may still be copying them while the node's new
    // owner rewrites them; relaxed is enough, as the links carry the ordering.
    std::atomic<void*> data[3] = {nullptr, nullptr, nullptr};

    AtomicNode* Next() const { return next.load(std::memory_order_acquire); }
    void SetNext(AtomicNode* node) { next.store(node, std::memory_order_release); }
    void* Data(int index) const { return data[index].load(std::memory_order_relaxed); }
    void SetData(int index, void* value) { data[index].store(value, std::memory_order_relaxed); }
};

static_assert(sizeof(AtomicNode) == 32);
