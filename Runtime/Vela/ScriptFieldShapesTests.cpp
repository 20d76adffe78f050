// Type trees, tolerant reading and byte-swapped reading of nested classes, arrays of them and engine-object
// references in script fields.

#include "Runtime/Vela/ScriptFieldValues.h"

#include "Runtime/Objects/ScriptingObjectBridge.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Vela/VelaBehaviour.h"
#include "Tests/Support/ScriptFieldFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

using namespace ScriptFieldTest;
using System::Collections::Generic::List;

namespace {

using Names = std::vector<std::string>;

class ScriptFieldShapesTest : public ScriptFieldSceneFixture {
protected:
    // The script object of a live component of the class, to be referred to.
    template <class T = Target, class Script = Empty>
    T* MakeTarget() {
        return static_cast<T*>(AddTargetComponent(Script::StaticClass()).GetInstance());
    }
    TransformScript* MakeTransformTarget() { return MakeTarget<TransformScript, TransformScript>(); }
    Entry* MakeEntry(int32_t value, TransformScript* target = nullptr) {
        auto* entry = New<Entry>();
        entry->value = value;
        entry->target = target;
        return entry;
    }
    // The stored form of an object: its tree and its bytes.
    struct Stored {
        TypeTree tree;
        dynamic_array<uint8_t> bytes;
    };
    template <class T>
    Stored Store(T* object) {
        Stored stored{TreeOf(object), Written(object)};
        return stored;
    }
};

TEST_F(ScriptFieldShapesTest, TypeTreesOfNestedClassesTheirArraysAndReferences) {
    auto* shapes = New<Shapes>();
    TypeTree tree = TreeOf(shapes);
    TypeTreeIterator root = tree.Root();
    EXPECT_EQ(ChildNames(root),
              (Names{"items:Entry", "entry:Entry", "transform:PPtr<$Transform>", "transforms:vector"}));

    TypeTreeIterator items = FindChild(root, "items");
    EXPECT_EQ(items.Node().metaFlags & kScriptFieldMetaFlags, kScriptFieldMetaFlags);
    EXPECT_EQ(ChildNames(items), (Names{"Array:Array"}));
    TypeTreeIterator array = FindChild(items, "Array");
    EXPECT_EQ(ChildNames(array), (Names{"size:int", "data:Generic Vela"}));
    TypeTreeIterator data = FindChild(array, "data");
    EXPECT_EQ(ChildNames(data), (Names{"value:int", "target:PPtr<$Transform>"}));
    EXPECT_EQ(data.Node().byteSize, 16);
    EXPECT_EQ(items.Node().metaFlags & MetaFlags::AlignAfter, 0u) << "no alignment mark on a nested array";

    EXPECT_EQ(ChildNames(FindChild(root, "entry")), (Names{"value:int", "target:PPtr<$Transform>"}));
    TypeTreeIterator reference = FindChild(root, "transform");
    EXPECT_EQ(ChildNames(reference), (Names{"m_FileID:int", "m_PathID:SInt64"}));
    EXPECT_EQ(FindChild(reference, "m_FileID").Node().byteSize, 4);
    EXPECT_EQ(FindChild(reference, "m_PathID").Node().byteSize, 8);
    for (const char* name : {"m_FileID", "m_PathID"}) {
        EXPECT_EQ(FindChild(reference, name).Node().metaFlags & 1u, 1u) << name;
    }
    TypeTreeIterator vector = FindChild(root, "transforms");
    EXPECT_EQ(ChildNames(FindChild(vector, "Array")), (Names{"size:int", "data:PPtr<$Transform>"}));
    EXPECT_NE(shapes->entry, nullptr) << "a null nested field gets a default object, as in every kind";
}

// The tree and the writer agree node for node: data written now reads back through the tolerant reader
// with the tree built now.
TEST_F(ScriptFieldShapesTest, TheTolerantReaderReadsWhatTheWriterWroteWithTheTreeOfTheClass) {
    TransformScript* target = MakeTransformTarget();
    auto* shapes = New<Shapes>();
    shapes->items = MakeList<Entry*>({MakeEntry(1, target), MakeEntry(2), MakeEntry(3), MakeEntry(4, target)});
    shapes->entry = MakeEntry(5, target);
    shapes->transform = target;
    shapes->transforms = MakeArray<TransformScript*>({target, nullptr, target});
    Stored stored = Store(shapes);

    auto* copy = New<Shapes>();
    ASSERT_TRUE(ReadTolerantInto(copy, stored.tree, stored.bytes));
    ASSERT_NE(copy->items, nullptr);
    ASSERT_EQ(copy->items->m_Size, 4);
    System::Array* items = ListItems(copy->items);
    for (int32_t i = 0; i < 4; ++i) {
        Entry* entry = At<Entry*>(items, static_cast<size_t>(i));
        EXPECT_EQ(entry->value, i + 1) << "element " << i;
        EXPECT_EQ(entry->constructed, 1) << "each element is constructed before its fields are read";
    }
    EXPECT_EQ(At<Entry*>(items, 0)->target, target);
    EXPECT_EQ(At<Entry*>(items, 1)->target, nullptr);
    EXPECT_EQ(copy->entry->value, 5);
    EXPECT_EQ(copy->entry->target, target);
    EXPECT_EQ(copy->transform, target);
    ASSERT_EQ(System::Array::GetLength(copy->transforms), 3u);
    EXPECT_EQ(At<TransformScript*>(copy->transforms, 1), nullptr);
    EXPECT_EQ(At<TransformScript*>(copy->transforms, 2), target);

    // Elements of variable size (a string each) are looked up one by one.
    auto* outer = New<Outer>();
    outer->inners = MakeArray<Inner*>({New<Inner>(), New<Inner>()});
    At<Inner*>(outer->inners, 1)->value = 9;
    At<Inner*>(outer->inners, 1)->name = System::String::NewUtf8("nine");
    Stored inners = Store(outer);
    auto* outerCopy = New<Outer>();
    ASSERT_TRUE(ReadTolerantInto(outerCopy, inners.tree, inners.bytes));
    ASSERT_EQ(System::Array::GetLength(outerCopy->inners), 2u);
    EXPECT_EQ(At<Inner*>(outerCopy->inners, 1)->value, 9);
    EXPECT_EQ(Text(At<Inner*>(outerCopy->inners, 1)->name), "nine");
}

TEST_F(ScriptFieldShapesTest, StoredTypeNamesOfReferencesAndNestedClassesAreNotCompared) {
    TransformScript* target = MakeTransformTarget();
    auto* shapes = New<Shapes>();
    shapes->items = MakeList<Entry*>({MakeEntry(7)});
    shapes->entry = MakeEntry(8);
    shapes->transform = target;
    Stored stored = Store(shapes);
    // As written by a version whose classes had other names.
    TypeTreeIterator root = stored.tree.Root();
    stored.tree.SetTypeName(FindChild(root, "transform"), "PPtr<$OldTransform>");
    stored.tree.SetTypeName(FindChild(root, "entry"), "OldEntry");
    stored.tree.SetTypeName(FindChild(root, "items"), "OldEntry");
    stored.tree.SetTypeName(FindChild(FindChild(FindChild(root, "items"), "Array"), "data"), "OldEntry");

    auto* copy = New<Shapes>();
    ASSERT_TRUE(ReadTolerantInto(copy, stored.tree, stored.bytes));
    EXPECT_EQ(copy->transform, target);
    EXPECT_EQ(copy->entry->value, 8);
    ASSERT_NE(copy->items, nullptr);
    ASSERT_EQ(copy->items->m_Size, 1);
    EXPECT_EQ(At<Entry*>(ListItems(copy->items), 0)->value, 7);
}

TEST_F(ScriptFieldShapesTest, TolerantArraysKeepTheirObjectAtTheStoredLengthAndReplaceIt) {
    Target* target = MakeTarget();
    auto* outer = New<Outer>();
    outer->targets = MakeArray<Target*>({target, nullptr, target});
    outer->inners = MakeArray<Inner*>({New<Inner>(), New<Inner>()});
    Stored three = Store(outer);

    auto* same = New<Outer>();
    System::Array* targets = MakeArray<Target*>({nullptr, target, nullptr});
    same->targets = targets;
    ASSERT_TRUE(ReadTolerantInto(same, three.tree, three.bytes));
    EXPECT_EQ(same->targets, targets) << "a stored array of the array's length is read in place";
    EXPECT_EQ(At<Target*>(targets, 0), target);
    EXPECT_EQ(At<Target*>(targets, 1), nullptr);

    outer->targets = MakeArray<Target*>({target, target});
    Stored two = Store(outer);
    ASSERT_TRUE(ReadTolerantInto(same, two.tree, two.bytes));
    EXPECT_NE(same->targets, targets);
    ASSERT_EQ(System::Array::GetLength(same->targets), 2u);
    EXPECT_EQ(At<Target*>(same->targets, 1), target);

    // A nested-class array of another length loses its old elements; one of the same length keeps them.
    auto* kept = New<Outer>();
    Inner* first = New<Inner>();
    kept->inners = MakeArray<Inner*>({first, New<Inner>()});
    ASSERT_TRUE(ReadTolerantInto(kept, three.tree, three.bytes));
    EXPECT_EQ(At<Inner*>(kept->inners, 0), first);
    kept->inners = MakeArray<Inner*>({first});
    ASSERT_TRUE(ReadTolerantInto(kept, three.tree, three.bytes));
    ASSERT_EQ(System::Array::GetLength(kept->inners), 2u);
    EXPECT_NE(At<Inner*>(kept->inners, 0), first);
    EXPECT_EQ(At<Inner*>(kept->inners, 0)->constructed, 1);
}

TEST_F(ScriptFieldShapesTest, MissingNestedFieldsLeaveTheObjectAndOnlyStoredOnesGetTheirCallback) {
    // Data of a class without fields lacks "value" and "nested".
    auto* empty = New<Empty>();
    Stored nothing = Store(empty);
    auto* receiver = New<Receiver>();
    receiver->value = 3;
    ASSERT_TRUE(ReadTolerantInto(receiver, nothing.tree, nothing.bytes));
    EXPECT_EQ(receiver->value, 3);
    ASSERT_NE(receiver->nested, nullptr) << "a null nested field gets its default object";
    EXPECT_EQ(receiver->after, 1);
    EXPECT_EQ(receiver->nested->after, 0) << "the nested field was not stored";
    EXPECT_EQ(receiver->before + receiver->nested->before, 0);

    auto* source = New<Receiver>();
    source->value = 4;
    source->nested = New<NestedReceiver>();
    source->nested->value = 6;
    Stored stored = Store(source);
    NestedReceiver* nested = receiver->nested;
    ASSERT_TRUE(ReadTolerantInto(receiver, stored.tree, stored.bytes));
    EXPECT_EQ(receiver->nested, nested);
    EXPECT_EQ(nested->value, 6);
    EXPECT_EQ(receiver->after, 2);
    EXPECT_EQ(nested->after, 1);
    EXPECT_EQ(receiver->before + nested->before, 0) << "tolerant reading never runs OnBeforeSerialize";
}

TEST_F(ScriptFieldShapesTest, TheSwappedReaderReadsReferencesAndTheirArrays) {
    Target* target = MakeTarget();
    char id[9];
    std::snprintf(id, sizeof(id), "%08x", static_cast<uint32_t>(ScriptingObjectGetInstanceID(target)));
    // Outer: inner, pair, inners, pairs, then the reference and an array of two.
    dynamic_array<uint8_t> bytes =
        FromHex(std::string("0000000000000000"
                            "0000000000000000"
                            "00000000"
                            "00000000") +
                id + "0000000000000000" + "00000002" + "000000000000000000000000" + id + "0000000000000000");
    auto* outer = New<Outer>();
    ASSERT_TRUE(ReadSwappedInto(outer, bytes));
    EXPECT_EQ(outer->target, target);
    ASSERT_EQ(System::Array::GetLength(outer->targets), 2u);
    EXPECT_EQ(At<Target*>(outer->targets, 0), nullptr);
    EXPECT_EQ(At<Target*>(outer->targets, 1), target);
}

} // namespace
