#include "Platform/ScriptRuntime/System/Collections/Generic/List.h"

#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Platform/ScriptRuntime/ScriptLiveness.h"
#include "Platform/ScriptRuntime/ScriptRuntimeTestSupport.h"
#include "Platform/ScriptRuntime/System/Action.h"
#include "Platform/ScriptRuntime/System/Collections/Generic/CollectionTestSupport.h"
#include "Platform/ScriptRuntime/System/Func.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace CollectionTestSupport;
using System::Collections::Generic::List;

class Holder : public System::Object {
    SCRIPT_OBJECT(Holder, System::Object)

public:
    List<Named*>* items = nullptr;
};

void RegisterHolder() {
    RegisterNamed();
    static bool done = [] {
        ScriptClassBuilder<Holder>(ScriptImage::Load("Assembly-Test"), "Game", "ListHolder")
            .Field("items", SCRIPT_FIELD(Holder, items));
        return true;
    }();
    (void)done;
}

[[gnu::noinline]] Holder* MakeHolder(int count) {
    auto* holder = new Holder();
    holder->items = new List<Named*>();
    for (int i = 0; i < count; ++i) {
        holder->items->Add(new Named(std::to_string(i).c_str()));
    }
    return holder;
}

TEST(List, ElementsHeldOnlyByAScriptObjectSurviveCollections) {
    RegisterHolder();
    Holder* holder = MakeHolder(100);
    for (int round = 0; round < 3; ++round) {
        ScriptRuntimeTestSupport::ClearStack();
        ScriptRuntime::Collect();
        for (int i = 0; i < 20000; ++i) {
            new Named("garbage");
        }
    }
    ASSERT_EQ(holder->items->get_Count(), 100);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(holder->items->get_Item(i)->Text(), std::to_string(i));
    }
    // The engine's walk follows the registered item array as well.
    int reported = 0;
    ScriptLiveness walk(
        Named::StaticClass(), 64,
        [](System::Object**, int32_t count, void* total) { *static_cast<int*>(total) += count; }, &reported);
    walk.FromRoot(holder);
    walk.End();
    EXPECT_EQ(reported, 100);
}

TEST(List, ItemArrayIsTheSecondDeclaredField) {
    ScriptClass* klass = List<Named*>::StaticClass();
    ASSERT_GE(klass->GetFields().size(), 2u);
    EXPECT_EQ(klass->GetFields()[1]->GetName(), "_items");
    EXPECT_EQ(klass->GetName(), "List`1");
    EXPECT_EQ(klass->GetImage(), ScriptImage::GetCorlib());
    EXPECT_EQ(List<int32_t>::StaticClass()->GetFullName(), "System.Collections.Generic.List`1<System.Int32>");
    EXPECT_EQ(ScriptImage::GetCorlib()->FindClass("System.Collections.Generic", "List`1")->IsGeneric(), true);
}

TEST(List, ChangeDuringEnumerationRaisesOnTheNextMoveNext) {
    RegisterHolder();
    Holder* holder = MakeHolder(3);
    auto* enumerator = holder->items->GetEnumerator();
    ASSERT_TRUE(enumerator->MoveNext());
    holder->items->Remove(holder->items->get_Item(2));
    EXPECT_EQ(RaisedBy([&] { enumerator->MoveNext(); }), "System.InvalidOperationException");
    EXPECT_EQ(MessageOf([&] { enumerator->MoveNext(); }),
              "Collection was modified; enumeration operation may not execute.");
    EXPECT_EQ(RaisedBy([&] {
                  for (Named* item : *holder->items) {
                      holder->items->Add(item);
                  }
              }),
              "System.InvalidOperationException");
}

TEST(List, EditingOperationsKeepOrder) {
    auto* list = new List<int32_t>();
    for (int32_t value : {5, 1, 4, 1, 3}) {
        list->Add(value);
    }
    list->Insert(0, 9);
    list->Insert(list->get_Count(), 8);
    EXPECT_EQ(list->IndexOf(1), 2);
    EXPECT_EQ(list->LastIndexOf(1), 4);
    EXPECT_TRUE(list->Remove(1));
    EXPECT_FALSE(list->Remove(7));
    list->RemoveAt(0);
    EXPECT_EQ(list->RemoveAll([](int32_t value) { return value > 4; }), 2); // 5 and 8
    auto text = [](List<int32_t>* values) {
        std::string out;
        for (int32_t value : *values) {
            out += std::to_string(value);
        }
        return out;
    };
    EXPECT_EQ(text(list), "413");
    list->AddRange(list);
    EXPECT_EQ(text(list), "413413");
    list->RemoveRange(1, 3);
    EXPECT_EQ(text(list), "413");
    EXPECT_EQ(text(list->GetRange(1, 2)), "13");
    list->Reverse();
    EXPECT_EQ(text(list), "314");
    EXPECT_EQ(list->ToArray()->GetLength(), 3u);
    EXPECT_EQ(list->Find([](int32_t value) { return value == 3; }), 3);
    EXPECT_EQ(list->Find([](int32_t value) { return value == 99; }), 0);
    EXPECT_TRUE(list->Exists(System::Func<int32_t, bool>::New([](int32_t value) { return value == 4; })));
    EXPECT_TRUE(list->TrueForAll([](int32_t value) { return value > 0; }));
    int32_t sum = 0;
    list->ForEach(System::Action<int32_t>::New([&sum](int32_t value) { sum += value; }));
    EXPECT_EQ(sum, 8);
    list->Clear();
    EXPECT_EQ(list->get_Count(), 0);
}

TEST(List, BadIndicesAndArgumentsRaise) {
    auto* list = new List<int32_t>(2);
    list->Add(1);
    EXPECT_EQ(RaisedBy([&] { list->get_Item(1); }), "System.ArgumentOutOfRangeException");
    EXPECT_EQ(RaisedBy([&] { list->set_Item(-1, 0); }), "System.ArgumentOutOfRangeException");
    EXPECT_EQ(RaisedBy([&] { list->Insert(2, 0); }), "System.ArgumentOutOfRangeException");
    EXPECT_EQ(RaisedBy([&] { list->RemoveRange(0, 2); }), "System.ArgumentException");
    EXPECT_EQ(RaisedBy([&] { list->set_Capacity(0); }), "System.ArgumentOutOfRangeException");
    EXPECT_EQ(RaisedBy([] { new List<int32_t>(-1); }), "System.ArgumentOutOfRangeException");
    EXPECT_EQ(RaisedBy([&] { list->Exists(static_cast<System::Func<int32_t, bool>*>(nullptr)); }),
              "System.ArgumentNullException");
    EXPECT_EQ(RaisedBy([&] { list->AddRange(nullptr); }), "System.ArgumentNullException");
}

TEST(List, RemovedSlotsNoLongerHoldTheirObjects) {
    RegisterHolder();
    Holder* holder = MakeHolder(4);
    holder->items->RemoveAt(0);
    holder->items->Clear();
    for (System::Object* slot : *holder->items->m_Items) {
        EXPECT_EQ(slot, nullptr);
    }
}

} // namespace
