#pragma once

#include "Runtime/Threads/AtomicNode.h"
#include "Runtime/Threads/AtomicOps.h"

// A lock-free queue for several producers and consumers. It always holds one dummy node: dequeuing
// returns the old dummy carrying the payload of the node after it, which becomes the new dummy. The
// caller owns a returned node; node memory must stay valid while the queue is in use.
class AtomicQueue {
public:
    // Allocated with its first dummy node under the "Thread" label, 16-byte aligned.
    static AtomicQueue* Create();
    // Frees the current dummy node and the queue.
    static void Destroy(AtomicQueue* queue);

    void Enqueue(AtomicNode* node);
    // first..last is a chain already linked through next.
    void EnqueueAll(AtomicNode* first, AtomicNode* last);
    // A node carrying the oldest payload, or null when empty.
    AtomicNode* Dequeue();
    bool IsEmpty() const;

private:
    AtomicTaggedPointer m_Head;
    std::atomic<AtomicNode*> m_Tail{nullptr};
};
