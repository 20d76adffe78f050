#include "Runtime/Threads/AtomicQueue.h"

#include "Runtime/Memory/MemoryManager.h"

#include <new>

AtomicQueue* AtomicQueue::Create() {
    auto* queue = new (ENGINE_MALLOC_ALIGNED(kMemThread, sizeof(AtomicQueue), 16)) AtomicQueue();
    auto* dummy = new (ENGINE_MALLOC_ALIGNED(kMemThread, sizeof(AtomicNode), 16)) AtomicNode();
    queue->m_Head.Store({dummy, 0});
    queue->m_Tail.store(dummy);
    return queue;
}

void AtomicQueue::Destroy(AtomicQueue* queue) {
    if (queue == nullptr) {
        return;
    }
    auto* dummy = static_cast<AtomicNode*>(queue->m_Head.LoadPointer());
    dummy->~AtomicNode();
    ENGINE_FREE(kMemThread, dummy);
    queue->~AtomicQueue();
    ENGINE_FREE(kMemThread, queue);
}

void AtomicQueue::Enqueue(AtomicNode* node) {
    EnqueueAll(node, node);
}

void AtomicQueue::EnqueueAll(AtomicNode* first, AtomicNode* last) {
    last->next.store(nullptr, std::memory_order_relaxed);
    AtomicNode* previous = m_Tail.exchange(last, std::memory_order_acq_rel);
    previous->SetNext(first);
}

AtomicNode* AtomicQueue::Dequeue() {
    for (;;) {
        TaggedPointer head = m_Head.Load();
        auto* dummy = static_cast<AtomicNode*>(head.pointer);
        AtomicNode* next = dummy->Next();
        if (next == nullptr) {
            return nullptr;
        }
        void* payload[3] = {next->Data(0), next->Data(1), next->Data(2)};
        if (m_Head.CompareAndSwap(head, {next, head.tag + 1})) {
            // next is the new dummy; the old one leaves carrying next's payload.
            dummy->SetData(0, payload[0]);
            dummy->SetData(1, payload[1]);
            dummy->SetData(2, payload[2]);
            return dummy;
        }
    }
}

bool AtomicQueue::IsEmpty() const {
    auto* dummy = static_cast<AtomicNode*>(m_Head.LoadPointer());
    return dummy->Next() == nullptr;
}
