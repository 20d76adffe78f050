#include "Platform/ScriptRuntime/System/Collections/Generic/Dictionary.h"

#include "Platform/ScriptRuntime/ScriptRuntimeTestSupport.h"
#include "Platform/ScriptRuntime/System/Collections/Generic/CollectionTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace CollectionTestSupport;
using System::String;
using System::Collections::Generic::Dictionary;
using System::Collections::Generic::KeyValuePair;

TEST(Dictionary, MissingKeyDuplicateAddAndTryGetValue) {
    auto* table = new Dictionary<String*, int32_t>();
    table->Add(String::NewUtf8("one"), 1);
    // Keys are equal by value, not by reference.
    EXPECT_EQ(table->get_Item(String::NewUtf8("one")), 1);
    EXPECT_EQ(RaisedBy([&] { table->get_Item(String::NewUtf8("two")); }),
              "System.Collections.Generic.KeyNotFoundException");
    EXPECT_EQ(MessageOf([&] { table->get_Item(String::NewUtf8("two")); }),
              "The given key was not present in the dictionary.");
    EXPECT_EQ(RaisedBy([&] { table->Add(String::NewUtf8("one"), 5); }), "System.ArgumentException");
    EXPECT_EQ(table->get_Item(String::NewUtf8("one")), 1);
    EXPECT_EQ(RaisedBy([&] { table->Add(nullptr, 5); }), "System.ArgumentNullException");

    int32_t value = -1;
    EXPECT_TRUE(table->TryGetValue(String::NewUtf8("one"), value));
    EXPECT_EQ(value, 1);
    EXPECT_FALSE(table->TryGetValue(String::NewUtf8("two"), value));
    EXPECT_EQ(value, 0);
    table->set_Item(String::NewUtf8("one"), 11);
    EXPECT_EQ(table->get_Item(String::NewUtf8("one")), 11);
    EXPECT_EQ(table->get_Count(), 1);
}

std::string Order(Dictionary<int32_t, int32_t>* table) {
    std::string text;
    for (KeyValuePair<int32_t, int32_t> pair : *table) {
        text += std::to_string(pair.get_Key()) + ",";
    }
    return text;
}

TEST(Dictionary, EnumeratesInInsertionOrderUntilARemovalFreesASlot) {
    auto* table = new Dictionary<int32_t, int32_t>();
    std::string expected;
    // Enough keys to resize several times and to share buckets.
    for (int32_t key = 0; key < 200; ++key) {
        int32_t spread = (key * 7919) % 1000;
        table->Add(spread, key);
        expected += std::to_string(spread) + ",";
    }
    EXPECT_EQ(Order(table), expected);
    EXPECT_TRUE(table->Remove(7919 % 1000));
    EXPECT_FALSE(table->Remove(7919 % 1000));
    EXPECT_FALSE(table->ContainsKey(7919 % 1000));
    EXPECT_EQ(table->get_Count(), 199);
    // The freed slot is reused by the next addition.
    table->Add(5000, 0);
    EXPECT_EQ(Order(table).substr(0, 7), "0,5000,");
    for (int32_t key = 0; key < 200; ++key) {
        int32_t spread = (key * 7919) % 1000;
        if (key != 1) {
            EXPECT_EQ(table->get_Item(spread), key);
        }
    }
    EXPECT_TRUE(table->ContainsValue(199));
    EXPECT_EQ(table->get_Keys()->get_Count(), 200);
    table->Clear();
    EXPECT_EQ(Order(table), "");
}

TEST(Dictionary, ChangeDuringEnumerationRaises) {
    auto* table = new Dictionary<int32_t, int32_t>();
    table->Add(1, 1);
    table->Add(2, 2);
    auto* enumerator = table->GetEnumerator();
    ASSERT_TRUE(enumerator->MoveNext());
    table->Remove(2);
    EXPECT_EQ(RaisedBy([&] { enumerator->MoveNext(); }), "System.InvalidOperationException");
}

[[gnu::noinline]] Dictionary<Named*, Named*>* MakeTable() {
    auto* table = new Dictionary<Named*, Named*>();
    for (int i = 0; i < 50; ++i) {
        std::string key = "k" + std::to_string(i);
        table->Add(new Named(key.c_str()), new Named(std::to_string(i).c_str()));
    }
    return table;
}

TEST(Dictionary, KeysAndValuesSurviveCollections) {
    RegisterNamed();
    auto* table = MakeTable();
    for (int round = 0; round < 3; ++round) {
        ScriptRuntimeTestSupport::ClearStack();
        ScriptRuntime::Collect();
        for (int i = 0; i < 20000; ++i) {
            new Named("garbage");
        }
    }
    auto* probe = new Named("k42");
    EXPECT_EQ(table->get_Item(probe)->Text(), "42");
    EXPECT_EQ(table->get_Count(), 50);
}

} // namespace
