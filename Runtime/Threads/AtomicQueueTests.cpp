#include "Runtime/Threads/AtomicQueue.h"

#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Threads/AtomicNodePool.h"
#include "Runtime/Threads/AtomicStack.h"
#include "Runtime/Threads/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <new>
#include <set>
#include <vector>

namespace {

void* Payload(uintptr_t value) {
    return reinterpret_cast<void*>(value);
}

uintptr_t ValueOf(const AtomicNode* node) {
    return reinterpret_cast<uintptr_t>(node->Data(0));
}

// Queue nodes are engine memory: the queue frees whichever node is its dummy when destroyed.
AtomicNode* NewNode(uintptr_t value) {
    auto* node = new (EngineAllocate(sizeof(AtomicNode), kMemThread, 16, "", 0)) AtomicNode();
    node->SetData(0, Payload(value));
    return node;
}

void FreeChain(AtomicNode* node) {
    while (node != nullptr) {
        AtomicNode* next = node->Next();
        node->~AtomicNode();
        EngineFree(node, kMemThread);
        node = next;
    }
}

} // namespace

TEST(AtomicStack, PopsInReverseOrderAndEmptyGivesNothing) {
    AtomicStack* stack = AtomicStack::Create();
    EXPECT_TRUE(stack->IsEmpty());
    EXPECT_EQ(stack->Pop(), nullptr);
    EXPECT_EQ(stack->PopAll(), nullptr);
    EXPECT_TRUE(stack->IsEmpty());

    AtomicNode a, b, c, d;
    stack->Push(&a);
    c.SetNext(&d); // a ready chain c -> d goes on top as a whole
    stack->PushAll(&c, &d);
    stack->Push(&b);
    EXPECT_EQ(stack->Pop(), &b);
    EXPECT_EQ(stack->Pop(), &c);
    EXPECT_EQ(stack->Pop(), &d);
    EXPECT_EQ(stack->Pop(), &a);
    EXPECT_TRUE(stack->IsEmpty());

    stack->Push(&a);
    stack->Push(&b);
    AtomicNode* chain = stack->PopAll();
    EXPECT_TRUE(stack->IsEmpty());
    ASSERT_EQ(chain, &b);
    EXPECT_EQ(chain->Next(), &a);
    EXPECT_EQ(a.Next(), nullptr);
    AtomicStack::Destroy(stack);
}

TEST(AtomicQueue, DequeuesPayloadsInOrderThroughTheDummyNode) {
    AtomicQueue* queue = AtomicQueue::Create();
    EXPECT_TRUE(queue->IsEmpty());
    EXPECT_EQ(queue->Dequeue(), nullptr);
    EXPECT_TRUE(queue->IsEmpty());

    AtomicNode* a = NewNode(1);
    AtomicNode* b = NewNode(2);
    AtomicNode* c = NewNode(3);
    AtomicNode* d = NewNode(4);
    queue->Enqueue(a);
    queue->Enqueue(b);
    c->SetNext(d);
    queue->EnqueueAll(c, d);
    EXPECT_FALSE(queue->IsEmpty());

    // Each dequeue hands out the previous dummy carrying the next payload; nodes come back shifted.
    std::vector<AtomicNode*> returned;
    for (uintptr_t expected = 1; expected <= 4; ++expected) {
        AtomicNode* node = queue->Dequeue();
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(ValueOf(node), expected);
        node->SetNext(nullptr);
        returned.push_back(node);
    }
    EXPECT_EQ(queue->Dequeue(), nullptr);
    EXPECT_TRUE(queue->IsEmpty());
    EXPECT_EQ(returned[1], a);
    EXPECT_EQ(returned[3], c);
    AtomicQueue::Destroy(queue); // frees d, the dummy now
    for (AtomicNode* node : returned) {
        FreeChain(node);
    }
}

// Several producers and consumers at once: every node arrives exactly once, and with a recycled
// node pool the tags must stop a stale compare-and-swap from corrupting the structure.
TEST(AtomicQueue, ConcurrentProducersAndConsumersLoseAndDuplicateNothing) {
    constexpr int kProducers = 3;
    constexpr int kConsumers = 3;
    constexpr uintptr_t kPerProducer = 20000;
    struct Shared {
        AtomicQueue* queue = AtomicQueue::Create();
        AtomicStack* pool = AtomicStack::Create();
        std::atomic<uintptr_t> sum{0};
        std::atomic<uintptr_t> count{0};
    } shared;
    for (int i = 0; i < kProducers * 64; ++i) {
        shared.pool->Push(NewNode(0));
    }
    auto produce = [](void* data) -> void* {
        auto* s = static_cast<Shared*>(data);
        for (uintptr_t i = 1; i <= kPerProducer; ++i) {
            AtomicNode* node;
            while ((node = s->pool->Pop()) == nullptr) {
                CpuYield();
            }
            node->SetData(0, Payload(i));
            s->queue->Enqueue(node);
        }
        return nullptr;
    };
    auto consume = [](void* data) -> void* {
        auto* s = static_cast<Shared*>(data);
        while (s->count.load() < kProducers * kPerProducer) {
            if (AtomicNode* node = s->queue->Dequeue()) {
                s->sum += ValueOf(node);
                ++s->count;
                s->pool->Push(node);
            } else {
                CpuYield();
            }
        }
        return nullptr;
    };
    Thread threads[kProducers + kConsumers];
    for (int i = 0; i < kProducers; ++i) {
        threads[i].Run(produce, &shared);
    }
    for (int i = 0; i < kConsumers; ++i) {
        threads[kProducers + i].Run(consume, &shared);
    }
    for (Thread& thread : threads) {
        thread.WaitForExit(false);
    }
    EXPECT_EQ(shared.count.load(), kProducers * kPerProducer);
    EXPECT_EQ(shared.sum.load(), kProducers * (kPerProducer * (kPerProducer + 1) / 2));
    EXPECT_TRUE(shared.queue->IsEmpty());
    FreeChain(shared.pool->PopAll());
    AtomicQueue::Destroy(shared.queue);
    AtomicStack::Destroy(shared.pool);
}

TEST(AtomicNodePool, GrowsWhenDryAndHandsGivenBackNodesOutAgain) {
    std::set<AtomicNode*> first;
    {
        AtomicNodePool pool(kMemThread, 8);
        std::vector<AtomicNode*> taken;
        for (int i = 0; i < 9; ++i) { // one more than it was made with
            AtomicNode* node = pool.Take();
            ASSERT_NE(node, nullptr);
            node->SetData(0, Payload(7));
            taken.push_back(node);
        }
        first.insert(taken.begin(), taken.end());
        EXPECT_EQ(first.size(), 9u);
        for (AtomicNode* node : taken) {
            pool.GiveBack(node);
        }
        // The pool now holds nine nodes: taking nine allocates nothing, and they come back clean.
        std::set<AtomicNode*> second;
        for (int i = 0; i < 9; ++i) {
            AtomicNode* node = pool.Take();
            EXPECT_EQ(node->Data(0), nullptr);
            EXPECT_EQ(node->Next(), nullptr);
            second.insert(node);
        }
        EXPECT_EQ(second, first);
        for (AtomicNode* node : second) {
            pool.GiveBack(node);
        }
    } // the leak check of the sanitizer build sees every node freed here
}
