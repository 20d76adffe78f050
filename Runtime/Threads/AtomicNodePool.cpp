#include "Runtime/Threads/AtomicNodePool.h"

#include "Runtime/Memory/MemoryManager.h"

#include <new>

AtomicNodePool::AtomicNodePool(MemoryLabel label, size_t initialCount) : m_Free(AtomicStack::Create()), m_Label(label) {
    for (size_t i = 0; i < initialCount; ++i) {
        m_Free->Push(Allocate());
    }
}

AtomicNodePool::~AtomicNodePool() {
    AtomicNode* node = m_Free->PopAll();
    while (node != nullptr) {
        AtomicNode* next = node->Next();
        node->~AtomicNode();
        EngineFree(node, m_Label);
        node = next;
    }
    AtomicStack::Destroy(m_Free);
}

AtomicNode* AtomicNodePool::Allocate() const {
    return new (EngineAllocate(sizeof(AtomicNode), m_Label, 16, "", __LINE__)) AtomicNode();
}

AtomicNode* AtomicNodePool::Take() {
    AtomicNode* node = m_Free->Pop();
    if (node == nullptr) {
        return Allocate();
    }
    node->SetNext(nullptr);
    for (int i = 0; i < 3; ++i) {
        node->SetData(i, nullptr);
    }
    return node;
}

void AtomicNodePool::GiveBack(AtomicNode* node) {
    m_Free->Push(node);
}
