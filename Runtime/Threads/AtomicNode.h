#pragma once

#include <atomic>

// A link of the lock-free stacks and queues: a next pointer and three payload words. Larger node
// types that begin with the same next pointer are linked the same way.
struct AtomicNode {
    std::atomic<AtomicNode*> next{nullptr};
    void* data[3] = {nullptr, nullptr, nullptr};

    AtomicNode* Next() const { return next.load(std::memory_order_acquire); }
    void SetNext(AtomicNode* node) { next.store(node, std::memory_order_release); }
};

static_assert(sizeof(AtomicNode) == 32);
