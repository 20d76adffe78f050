#include "Platform/ScriptRuntime/System/Collections/ArrayList.h"

#include "Platform/ScriptRuntime/System/Collections/Generic/CollectionTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace CollectionTestSupport;
using System::Box;
using System::Object;
using System::String;
using System::Collections::ArrayList;

std::string Text(ArrayList* list) {
    std::string text;
    System::Collections::IEnumerator* items = list->GetEnumerator();
    while (items->MoveNext()) {
        text += String::ToUtf8(static_cast<String*>(items->get_Current())) + ",";
    }
    return text;
}

TEST(ArrayList, IndexedChangesAndEqualityLookups) {
    auto* list = new ArrayList();
    EXPECT_EQ(list->Add(String::NewUtf8("a")), 0);
    EXPECT_EQ(list->Add(String::NewUtf8("c")), 1);
    list->Insert(1, String::NewUtf8("b"));
    EXPECT_EQ(Text(list), "a,b,c,");
    // Lookups compare with Equals, not by reference.
    EXPECT_EQ(list->IndexOf(String::NewUtf8("c")), 2);
    EXPECT_TRUE(list->Contains(String::NewUtf8("b")));
    list->Remove(String::NewUtf8("b"));
    list->Remove(String::NewUtf8("absent"));
    list->set_Item(0, String::NewUtf8("z"));
    EXPECT_EQ(Text(list), "z,c,");
    EXPECT_EQ(RaisedBy([&] { list->get_Item(2); }), "System.ArgumentOutOfRangeException");
    EXPECT_EQ(RaisedBy([&] { list->RemoveAt(-1); }), "System.ArgumentOutOfRangeException");
    EXPECT_EQ(RaisedBy([&] { new ArrayList(-1); }), "System.ArgumentOutOfRangeException");

    System::Collections::IEnumerator* items = list->GetEnumerator();
    ASSERT_TRUE(items->MoveNext());
    list->RemoveAt(0);
    EXPECT_EQ(RaisedBy([&] { items->MoveNext(); }), "System.InvalidOperationException");
    list->Clear();
    EXPECT_EQ(list->get_Count(), 0);
}

TEST(ArrayList, CopiesBoxedValuesIntoValueArrays) {
    auto* list = new ArrayList();
    list->Add(Box<uint8_t>::New(7));
    list->Add(Box<uint8_t>::New(9));
    auto* bytes = System::ArrayOf<uint8_t>::New(2);
    list->CopyTo(bytes, 0);
    EXPECT_EQ((*bytes)[0], 7);
    EXPECT_EQ((*bytes)[1], 9);
    auto* objects = System::ArrayOf<Object*>::New(2);
    list->CopyTo(objects, 0);
    EXPECT_EQ((*objects)[1], list->get_Item(1));
    list->Add(nullptr);
    EXPECT_EQ(RaisedBy([&] { list->CopyTo(System::ArrayOf<uint8_t>::New(3), 0); }), "System.InvalidCastException");
}

} // namespace
