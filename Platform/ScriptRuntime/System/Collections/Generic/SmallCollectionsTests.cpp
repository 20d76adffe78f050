#include "Platform/ScriptRuntime/ScriptRuntimeTestSupport.h"
#include "Platform/ScriptRuntime/System/Collections/Generic/CollectionTestSupport.h"
#include "Platform/ScriptRuntime/System/Collections/Generic/HashSet.h"
#include "Platform/ScriptRuntime/System/Collections/Generic/Queue.h"
#include "Platform/ScriptRuntime/System/Collections/Generic/Stack.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace CollectionTestSupport;
using namespace System::Collections::Generic;

template <class Sequence>
std::string Text(Sequence* sequence) {
    std::string text;
    for (int32_t value : *static_cast<IEnumerable<int32_t>*>(sequence)) {
        text += std::to_string(value);
    }
    return text;
}

TEST(Queue, WrapsAroundAndGrowsInOrder) {
    auto* queue = new Queue<int32_t>();
    for (int32_t i = 0; i < 3; ++i) {
        queue->Enqueue(i);
    }
    EXPECT_EQ(queue->Dequeue(), 0);
    EXPECT_EQ(queue->Dequeue(), 1);
    for (int32_t i = 3; i < 9; ++i) { // wraps, then grows while wrapped
        queue->Enqueue(i);
    }
    EXPECT_EQ(Text(queue), "2345678");
    EXPECT_TRUE(queue->Contains(8));
    EXPECT_EQ(queue->Peek(), 2);
    queue->Clear();
    EXPECT_EQ(RaisedBy([&] { queue->Dequeue(); }), "System.InvalidOperationException");
    EXPECT_EQ(MessageOf([&] { queue->Peek(); }), "Queue empty.");
}

TEST(Stack, PopsAndEnumeratesTopFirst) {
    auto* stack = new Stack<int32_t>();
    for (int32_t i = 1; i <= 3; ++i) {
        stack->Push(i);
    }
    EXPECT_EQ(Text(stack), "321");
    EXPECT_EQ(stack->Pop(), 3);
    EXPECT_EQ(stack->Peek(), 2);
    stack->Clear();
    EXPECT_EQ(MessageOf([&] { stack->Pop(); }), "Stack empty.");
}

TEST(HashSet, KeepsDistinctValuesInInsertionOrder) {
    auto* set = new HashSet<int32_t>();
    EXPECT_TRUE(set->Add(3));
    EXPECT_TRUE(set->Add(1));
    EXPECT_FALSE(set->Add(3));
    set->Add(2);
    EXPECT_EQ(Text(set), "312");
    EXPECT_TRUE(set->Remove(1));
    EXPECT_FALSE(set->Contains(1));
    EXPECT_EQ(set->get_Count(), 2);
}

TEST(SmallCollections, ChangeDuringEnumerationRaises) {
    auto* queue = new Queue<int32_t>();
    auto* stack = new Stack<int32_t>();
    auto* set = new HashSet<int32_t>();
    for (int32_t i = 0; i < 3; ++i) {
        queue->Enqueue(i);
        stack->Push(i);
        set->Add(i);
    }
    EXPECT_EQ(RaisedBy([&] {
                  for (int32_t value : *static_cast<IEnumerable<int32_t>*>(queue)) {
                      queue->Enqueue(value);
                  }
              }),
              "System.InvalidOperationException");
    EXPECT_EQ(RaisedBy([&] {
                  for (int32_t value : *static_cast<IEnumerable<int32_t>*>(stack)) {
                      stack->Push(value);
                  }
              }),
              "System.InvalidOperationException");
    EXPECT_EQ(RaisedBy([&] {
                  for (int32_t value : *static_cast<IEnumerable<int32_t>*>(set)) {
                      set->Remove(value);
                  }
              }),
              "System.InvalidOperationException");
}

} // namespace
