#include "Platform/ScriptRuntime/System/Collections/Generic/SortedDictionary.h"

#include "Platform/ScriptRuntime/System/Collections/Generic/CollectionTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace CollectionTestSupport;
using System::String;
using System::Collections::Generic::IComparer;
using System::Collections::Generic::KeyValuePair;
using System::Collections::Generic::SortedDictionary;

class Descending final : public System::Object, public IComparer<int32_t> {
public:
    int32_t Compare(int32_t a, int32_t b) override { return b - a; }
};

template <class V>
std::string Keys(SortedDictionary<int32_t, V>* table) {
    std::string text;
    for (KeyValuePair<int32_t, V> pair : *table) {
        text += std::to_string(pair.key) + ",";
    }
    return text;
}

TEST(SortedDictionary, EnumeratesInKeyOrderOfTheComparer) {
    auto* ascending = new SortedDictionary<int32_t, int32_t>();
    auto* descending = new SortedDictionary<int32_t, int32_t>(new Descending());
    for (int32_t key : {5, 1, 9, 3, 7, 2}) {
        ascending->Add(key, key * 10);
        descending->set_Item(key, key * 10);
    }
    EXPECT_EQ(Keys(ascending), "1,2,3,5,7,9,");
    EXPECT_EQ(Keys(descending), "9,7,5,3,2,1,");
    EXPECT_TRUE(ascending->Remove(1));
    EXPECT_TRUE(ascending->Remove(9));
    EXPECT_FALSE(ascending->Remove(4));
    EXPECT_EQ(Keys(ascending), "2,3,5,7,");
    EXPECT_EQ(ascending->get_Values()->get_Item(0), 20);
}

TEST(SortedDictionary, MissingKeyDuplicateAddAndTryGetValue) {
    auto* table = new SortedDictionary<String*, int32_t>();
    table->Add(String::NewUtf8("b"), 2);
    table->Add(String::NewUtf8("a"), 1);
    EXPECT_EQ(table->get_Item(String::NewUtf8("a")), 1);
    EXPECT_EQ(RaisedBy([&] { table->get_Item(String::NewUtf8("c")); }),
              "System.Collections.Generic.KeyNotFoundException");
    EXPECT_EQ(RaisedBy([&] { table->Add(String::NewUtf8("b"), 3); }), "System.ArgumentException");
    EXPECT_EQ(RaisedBy([&] { table->Add(nullptr, 3); }), "System.ArgumentNullException");
    int32_t value = -1;
    EXPECT_FALSE(table->TryGetValue(String::NewUtf8("c"), value));
    EXPECT_EQ(value, 0);
    table->set_Item(String::NewUtf8("b"), 22);
    EXPECT_TRUE(table->TryGetValue(String::NewUtf8("b"), value));
    EXPECT_EQ(value, 22);
    EXPECT_EQ(table->get_Count(), 2);
    EXPECT_EQ(String::ToUtf8(table->get_Keys()->get_Item(0)), "a");
}

TEST(SortedDictionary, ChangeDuringEnumerationRaises) {
    auto* table = new SortedDictionary<int32_t, int32_t>();
    table->Add(1, 1);
    table->Add(2, 2);
    auto* entries = table->GetEnumerator();
    ASSERT_TRUE(entries->MoveNext());
    table->set_Item(1, 5);
    EXPECT_EQ(RaisedBy([&] { entries->MoveNext(); }), "System.InvalidOperationException");
}

} // namespace
