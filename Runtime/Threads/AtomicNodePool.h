#pragma once

#include "Runtime/Memory/MemoryLabel.h"
#include "Runtime/Threads/AtomicNode.h"
#include "Runtime/Threads/AtomicStack.h"

#include <cstddef>

// Free nodes for the lock-free queues, shared by any number of threads. Nodes are 32 bytes, 16-byte
// aligned, allocated under the pool's label; the pool never shrinks while it lives.
class AtomicNodePool {
public:
    // Allocates `initialCount` nodes at once.
    AtomicNodePool(MemoryLabel label, size_t initialCount);
    // Frees the nodes on the pool's stack; nodes still taken are their holders' to give back first.
    ~AtomicNodePool();
    AtomicNodePool(const AtomicNodePool&) = delete;
    AtomicNodePool& operator=(const AtomicNodePool&) = delete;

    // A free node (payload cleared), allocating a new one when the pool has run dry. Never null.
    AtomicNode* Take();
    // The node must not be in any queue or stack.
    void GiveBack(AtomicNode* node);
    MemoryLabel GetLabel() const { return m_Label; }

private:
    AtomicNode* Allocate() const;

    AtomicStack* m_Free;
    MemoryLabel m_Label;
};
