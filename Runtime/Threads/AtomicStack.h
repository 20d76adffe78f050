#pragma once

#include "Runtime/Threads/AtomicNode.h"
#include "Runtime/Threads/AtomicOps.h"

// A lock-free stack of nodes, safe for any number of threads pushing and popping at once. Nodes must
// stay valid while the stack is in use: a thread that lost a race may still read a popped node.
class AtomicStack {
public:
    // Allocated under the "Thread" label, 16-byte aligned. Destroy frees the stack, not its nodes.
    static AtomicStack* Create();
    static void Destroy(AtomicStack* stack);

    void Push(AtomicNode* node);
    // first..last is a chain already linked through next.
    void PushAll(AtomicNode* first, AtomicNode* last);
    // Null when empty.
    AtomicNode* Pop();
    // Detaches the whole chain; null when empty.
    AtomicNode* PopAll();
    bool IsEmpty() const { return m_Top.LoadPointer() == nullptr; }

private:
    AtomicTaggedPointer m_Top;
};
