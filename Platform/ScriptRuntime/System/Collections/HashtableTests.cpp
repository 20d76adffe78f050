#include "Platform/ScriptRuntime/System/Collections/Hashtable.h"

#include "Platform/ScriptRuntime/ScriptImage.h"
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
using System::Collections::DictionaryEntry;
using System::Collections::Hashtable;
using System::Collections::IDictionary;
using System::Collections::IDictionaryEnumerator;

String* S(const char* text) {
    return String::NewUtf8(text);
}

std::string Text(Object* object) {
    return String::ToUtf8(static_cast<String*>(object));
}

TEST(Hashtable, MissingKeyGivesNullAndDuplicateAddRaises) {
    auto* table = new Hashtable();
    table->Add(S("one"), S("1"));
    EXPECT_EQ(Text(table->get_Item(S("one"))), "1");
    EXPECT_EQ(table->get_Item(S("two")), nullptr);
    EXPECT_EQ(RaisedBy([&] { table->Add(S("one"), S("x")); }), "System.ArgumentException");
    EXPECT_EQ(RaisedBy([&] { table->Add(nullptr, S("x")); }), "System.ArgumentNullException");
    EXPECT_EQ(RaisedBy([&] { table->get_Item(nullptr); }), "System.ArgumentNullException");
    table->set_Item(S("one"), S("11"));
    table->set_Item(S("two"), nullptr);
    EXPECT_EQ(Text(table->get_Item(S("one"))), "11");
    EXPECT_TRUE(table->Contains(S("two")));
    EXPECT_TRUE(table->ContainsValue(nullptr));
    EXPECT_EQ(table->get_Count(), 2);
    table->Remove(S("two"));
    table->Remove(S("absent"));
    EXPECT_FALSE(table->ContainsKey(S("two")));

    // Boxed keys are found by value.
    table->Add(Box<int32_t>::New(5), S("five"));
    EXPECT_EQ(Text(table->get_Item(Box<int32_t>::New(5))), "five");
    EXPECT_EQ(table->get_Item(Box<int64_t>::New(5)), nullptr);
}

TEST(Hashtable, CapacityAndLoadFactorAreChecked) {
    struct Case {
        int32_t capacity;
        float loadFactor;
        const char* raised;
    };
    for (Case c :
         {Case{0, 1.0f, "nothing"}, Case{100, 0.1f, "nothing"}, Case{-1, 1.0f, "System.ArgumentOutOfRangeException"},
          Case{10, 0.05f, "System.ArgumentOutOfRangeException"},
          Case{10, 1.5f, "System.ArgumentOutOfRangeException"}}) {
        EXPECT_EQ(RaisedBy([&] { new Hashtable(c.capacity, c.loadFactor); }), c.raised)
            << c.capacity << " " << c.loadFactor;
    }
}

TEST(Hashtable, EnumeratesEntriesInInsertionOrder) {
    auto* table = new Hashtable();
    for (const char* key : {"c", "a", "b"}) {
        table->Add(S(key), S((std::string(key) + key).c_str()));
    }
    IDictionaryEnumerator* entries = table->GetEnumerator();
    EXPECT_EQ(RaisedBy([&] { entries->get_Key(); }), "System.InvalidOperationException");
    std::string seen;
    while (entries->MoveNext()) {
        auto* entry = static_cast<DictionaryEntry*>(System::Unbox(entries->get_Current()));
        EXPECT_EQ(entry->_key, entries->get_Key());
        seen += Text(entries->get_Key()) + "=" + Text(entries->get_Value()) + ",";
    }
    EXPECT_EQ(seen, "c=cc,a=aa,b=bb,");
    EXPECT_EQ(RaisedBy([&] { entries->get_Entry(); }), "System.InvalidOperationException");
    entries->Reset();
    ASSERT_TRUE(entries->MoveNext());
    EXPECT_EQ(Text(entries->get_Key()), "c");

    table->set_Item(S("a"), nullptr);
    EXPECT_EQ(RaisedBy([&] { entries->MoveNext(); }), "System.InvalidOperationException");
}

TEST(Hashtable, CopiesKeysValuesAndEntriesIntoArrays) {
    auto* table = new Hashtable();
    table->Add(S("k1"), Box<int32_t>::New(1));
    table->Add(S("k2"), Box<int32_t>::New(2));

    auto* keys = System::ArrayOf<String*>::New(3);
    table->get_Keys()->CopyTo(keys, 1);
    EXPECT_EQ((*keys)[0], nullptr);
    EXPECT_EQ(String::ToUtf8((*keys)[1]) + String::ToUtf8((*keys)[2]), "k1k2");
    auto* values = System::ArrayOf<int32_t>::New(2);
    table->get_Values()->CopyTo(values, 0);
    EXPECT_EQ((*values)[0] * 10 + (*values)[1], 12);
    auto* entries = System::ArrayOf<DictionaryEntry>::New(2);
    table->CopyTo(entries, 0);
    EXPECT_EQ(Text((*entries)[1]._key), "k2");

    EXPECT_EQ(RaisedBy([&] { table->CopyTo(entries, 1); }), "System.ArgumentException");
    EXPECT_EQ(RaisedBy([&] { table->CopyTo(entries, -1); }), "System.ArgumentOutOfRangeException");
    EXPECT_EQ(RaisedBy([&] { table->CopyTo(nullptr, 0); }), "System.ArgumentNullException");
    EXPECT_EQ(RaisedBy([&] { table->get_Keys()->CopyTo(values, 0); }), "System.InvalidCastException");
    EXPECT_EQ(RaisedBy([&] { table->get_Values()->CopyTo(System::ArrayOf<int64_t>::New(2), 0); }),
              "System.InvalidCastException");
}

// The engine builds and reads these tables through the class table and method invocation only.
TEST(Hashtable, CreatedAndWalkedByName) {
    ScriptImage* corlib = ScriptImage::GetCorlib();
    ScriptClass* hashtableClass = corlib->FindClass("System.Collections", "Hashtable");
    ScriptClass* dictionaryClass = corlib->FindClass("System.Collections", "IDictionary");
    ScriptClass* arrayListClass = corlib->FindClass("System.Collections", "ArrayList");
    ScriptClass* listClass = corlib->FindClass("System.Collections", "IList");
    ASSERT_NE(hashtableClass, nullptr);
    ASSERT_NE(arrayListClass, nullptr);
    EXPECT_TRUE(hashtableClass->IsSubclassOf(dictionaryClass));
    EXPECT_TRUE(hashtableClass->IsSubclassOf(corlib->FindClass("System.Collections", "IEnumerable")));
    EXPECT_TRUE(arrayListClass->IsSubclassOf(listClass));
    EXPECT_FALSE(arrayListClass->IsSubclassOf(dictionaryClass));

    Object* list = arrayListClass->NewObject();
    arrayListClass->RunDefaultConstructor(list, nullptr);
    void* element[] = {S("x")};
    arrayListClass->FindMethod("Add", 1)->Invoke(list, element, nullptr);

    Object* table = hashtableClass->NewObject();
    System::Exception* error = nullptr;
    hashtableClass->RunDefaultConstructor(table, &error);
    EXPECT_EQ(error, nullptr);
    void* pair[] = {S("list"), list};
    hashtableClass->FindMethod("Add", 2)->Invoke(table, pair, &error);
    EXPECT_EQ(error, nullptr);

    ScriptMethod* getEnumerator = table->GetClass()->GetVirtualMethod(dictionaryClass->FindMethod("GetEnumerator", 0));
    Object* entries = getEnumerator->Invoke(table, nullptr, nullptr);
    ScriptClass* enumeratorClass = corlib->FindClass("System.Collections", "IDictionaryEnumerator");
    ASSERT_TRUE(entries->GetClass()->IsSubclassOf(enumeratorClass));
    // MoveNext is the plain enumerator's; the keys and values are the dictionary enumerator's own.
    auto call = [&](const char* name) {
        ScriptClass* declaring =
            std::string(name) == "MoveNext" ? corlib->FindClass("System.Collections", "IEnumerator") : enumeratorClass;
        return entries->GetClass()->GetVirtualMethod(declaring->FindMethod(name, 0))->Invoke(entries, nullptr, nullptr);
    };
    ASSERT_TRUE(*static_cast<bool*>(System::Unbox(call("MoveNext"))));
    EXPECT_EQ(Text(call("get_Key")), "list");
    Object* value = call("get_Value");
    ASSERT_TRUE(value->GetClass()->IsSubclassOf(listClass));
    Object* count =
        value->GetClass()
            ->GetVirtualMethod(corlib->FindClass("System.Collections", "ICollection")->FindMethod("get_Count", 0))
            ->Invoke(value, nullptr, nullptr);
    EXPECT_EQ(*static_cast<int32_t*>(System::Unbox(count)), 1);
    EXPECT_FALSE(*static_cast<bool*>(System::Unbox(call("MoveNext"))));
}

} // namespace
