#include "Platform/ScriptRuntime/System/Collections/Generic/LinkedList.h"

#include "Platform/ScriptRuntime/ScriptRuntimeTestSupport.h"
#include "Platform/ScriptRuntime/System/Collections/Generic/CollectionTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace CollectionTestSupport;
using System::Collections::Generic::LinkedList;
using System::Collections::Generic::LinkedListNode;

std::string Text(LinkedList<int32_t>* list) {
    std::string forward;
    for (int32_t value : *list) {
        forward += std::to_string(value);
    }
    std::string backward;
    for (LinkedListNode<int32_t>* node = list->get_Last(); node != nullptr; node = node->get_Previous()) {
        backward = std::to_string(node->get_Value()) + backward;
    }
    // Both directions must agree, or a link was left stale.
    return forward == backward ? forward : forward + "|" + backward;
}

TEST(LinkedList, LinksAndUnlinksAtEveryPosition) {
    auto* list = new LinkedList<int32_t>();
    LinkedListNode<int32_t>* two = list->AddLast(2);
    list->AddFirst(1);
    list->AddAfter(two, 4);
    list->AddBefore(list->get_Last(), 3);
    EXPECT_EQ(Text(list), "1234");
    EXPECT_EQ(list->get_Count(), 4);
    EXPECT_EQ(list->Find(3)->get_Next()->get_Value(), 4);

    list->Remove(two);
    EXPECT_EQ(two->get_List(), nullptr);
    EXPECT_TRUE(list->Remove(4));
    EXPECT_FALSE(list->Remove(4));
    list->RemoveFirst();
    EXPECT_EQ(Text(list), "3");
    list->RemoveLast();
    EXPECT_EQ(list->get_First(), nullptr);
    EXPECT_EQ(list->get_Last(), nullptr);
    EXPECT_EQ(MessageOf([&] { list->RemoveFirst(); }), "The LinkedList is empty.");

    list->AddLast(5);
    auto* other = new LinkedList<int32_t>();
    EXPECT_EQ(RaisedBy([&] { other->Remove(list->get_First()); }), "System.InvalidOperationException");
    EXPECT_EQ(RaisedBy([&] { other->AddAfter(two, 1); }), "System.InvalidOperationException");
    EXPECT_EQ(RaisedBy([&] { list->AddBefore(nullptr, 1); }), "System.ArgumentNullException");
    list->Clear();
    EXPECT_EQ(Text(list), "");
    EXPECT_EQ(list->get_Count(), 0);
}

TEST(LinkedList, ChangeDuringEnumerationRaises) {
    auto* list = new LinkedList<int32_t>();
    list->AddLast(1);
    list->AddLast(2);
    EXPECT_EQ(RaisedBy([&] {
                  for (int32_t value : *list) {
                      list->AddLast(value);
                  }
              }),
              "System.InvalidOperationException");
}

[[gnu::noinline]] LinkedList<Named*>* MakeChain() {
    auto* list = new LinkedList<Named*>();
    for (int i = 0; i < 50; ++i) {
        list->AddLast(new Named(std::to_string(i).c_str()));
    }
    return list;
}

TEST(LinkedList, NodesAndValuesSurviveCollections) {
    RegisterNamed();
    auto* list = MakeChain();
    for (int round = 0; round < 3; ++round) {
        ScriptRuntimeTestSupport::ClearStack();
        ScriptRuntime::Collect();
        for (int i = 0; i < 20000; ++i) {
            new Named("garbage");
        }
    }
    std::string text;
    for (Named* named : *list) {
        text += named->Text() + ",";
    }
    EXPECT_EQ(text.substr(0, 10), "0,1,2,3,4,");
    EXPECT_TRUE(list->Contains(new Named("49")));
}

} // namespace
