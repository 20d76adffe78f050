#include "Runtime/Threads/AtomicStack.h"

#include "Runtime/Memory/MemoryManager.h"

#include <new>

AtomicStack* AtomicStack::Create() {
    return new (ENGINE_MALLOC_ALIGNED(kMemThread, sizeof(AtomicStack), 16)) AtomicStack();
}

void AtomicStack::Destroy(AtomicStack* stack) {
    if (stack != nullptr) {
        stack->~AtomicStack();
        ENGINE_FREE(kMemThread, stack);
    }
}

void AtomicStack::Push(AtomicNode* node) {
    PushAll(node, node);
}

void AtomicStack::PushAll(AtomicNode* first, AtomicNode* last) {
    TaggedPointer top = m_Top.Load();
    for (;;) {
        last->SetNext(static_cast<AtomicNode*>(top.pointer));
        if (m_Top.CompareAndSwap(top, {first, top.tag + 1})) {
            return;
        }
        top = m_Top.Load();
    }
}

AtomicNode* AtomicStack::Pop() {
    for (;;) {
        TaggedPointer top = m_Top.Load();
        auto* node = static_cast<AtomicNode*>(top.pointer);
        if (node == nullptr) {
            return nullptr;
        }
        AtomicNode* next = node->Next();
        if (m_Top.CompareAndSwap(top, {next, top.tag + 1})) {
            return node;
        }
    }
}

AtomicNode* AtomicStack::PopAll() {
    for (;;) {
        TaggedPointer top = m_Top.Load();
        if (top.pointer == nullptr) {
            return nullptr;
        }
        if (m_Top.CompareAndSwap(top, {nullptr, top.tag + 1})) {
            return static_cast<AtomicNode*>(top.pointer);
        }
    }
}
