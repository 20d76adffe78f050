#include "Runtime/Vela/ScriptFieldValues.h"

#include "Runtime/Managers/DelayedCallManager.h"
#include "Runtime/Managers/TimeManager.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/ConverterRegistry.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Vela/VelaBehaviour.h"
#include "Runtime/Vela/VelaScript.h"
#include "Tests/Support/GameObjectBuilder.h"
#include "Tests/Support/ScriptFieldFixture.h"
#include "Tests/Support/SerializedObject.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <random>
#include <string>

using namespace ScriptFieldTest;
using System::Collections::Generic::List;

namespace {

using ScriptFieldTransfersTest = ScriptFieldFixture;

// ---- binary layouts

TEST_F(ScriptFieldTransfersTest, BinaryLayoutsOfValuesArraysAndReferences) {
    auto* bools = New<TwoBools>();
    bools->first = true;
    EXPECT_EQ(Hex(Written(bools)), "0100000000000000");
    dynamic_array<uint8_t> odd = FromHex("0200000000000000");
    auto* readBools = New<TwoBools>();
    ASSERT_TRUE(ReadInto(readBools, odd));
    uint8_t stored = 0;
    std::memcpy(&stored, &readBools->first, 1);
    EXPECT_EQ(stored, 1) << "a stored byte other than 0 and 1 is read as true";

    auto* arrays = New<Arrays>();
    arrays->shorts = MakeArray<int16_t>({1, 2, 3});
    arrays->strings = MakeArray<System::String*>({System::String::NewUtf8("ab"), System::String::Empty()});
    EXPECT_EQ(Hex(Written(arrays)), "00000000"             // bools (null)
                                    "03000000010002000300" // shorts, then aligned
                                    "0000"                 //
                                    "00000000"             // ints
                                    "00000000"             // bytes
                                    "02000000"
                                    "020000006162"
                                    "0000"
                                    "00000000"                         // strings
                                    "00000000000000000000000000000000" // points, matrices, colors, list
                                    "00000000");                       // floats
    EXPECT_EQ(arrays->list, nullptr) << "a null list is written as empty and stays null";
    EXPECT_EQ(arrays->ints, nullptr);

    auto* outer = New<Outer>();
    auto* target = New<Target>();
    target->m_InstanceID = 0x1234;
    outer->target = target;
    EXPECT_EQ(Hex(Written(outer)), "00000000"
                                   "00000000" // inner: created, value and empty name
                                   "00000000"
                                   "00000000" // pair
                                   "00000000"
                                   "00000000" // inners, pairs
                                   "34120000"
                                   "0000000000000000"
                                   "00000000"); // targets
    ASSERT_NE(outer->inner, nullptr) << "a null nested object is created by writing";
    EXPECT_EQ(outer->inner->constructed, 1);

    // A stored (0, 0) file reference reads back as none.
    dynamic_array<uint8_t> bytes = Written(outer, TransferFlags::FileReferences);
    auto* copy = New<Outer>();
    copy->target = target;
    EXPECT_TRUE(ReadInto(copy, bytes, TransferFlags::FileReferences));
    EXPECT_EQ(copy->target, nullptr);
}

TEST_F(ScriptFieldTransfersTest, AMatrixIsStoredRowByRow) {
    auto* arrays = New<Arrays>();
    arrays->matrices = System::Array::New(ScriptClassOfValue<Matrix>(), 1);
    At<Matrix>(arrays->matrices, 0).m[1 * 4 + 0] = 5.0f; // row 0, column 1
    dynamic_array<uint8_t> bytes = Written(arrays);
    float e01 = 0;
    std::memcpy(&e01, bytes.data() + 7 * 4 + 4, 4);
    EXPECT_EQ(e01, 5.0f) << "\"e01\" is the matrix record's second float";

    auto* copy = New<Arrays>();
    ASSERT_TRUE(ReadInto(copy, bytes));
    EXPECT_EQ(At<Matrix>(copy->matrices, 0).m[4], 5.0f);
}

TEST_F(ScriptFieldTransfersTest, WritingThenReadingRestoresEveryField) {
    auto* source = New<Values>();
    source->b = true;
    source->c = u'Z';
    source->i8 = -5;
    source->u8 = 200;
    source->i16 = -300;
    source->u16 = 60000;
    source->i32 = -70000;
    source->u32 = 4000000000u;
    source->i64 = -1000000000000;
    source->u64 = 10000000000000000000u;
    source->f = 1.5f;
    source->d = 2.25;
    source->s = System::String::NewUtf8("h\xC3\xA9llo");
    source->v2 = {1, 2};
    source->v3 = {3, 4, 5};
    source->v4 = {6, 7, 8, 9};
    source->q = {0.5f, 0.5f, 0.5f, 0.5f};
    source->rect = {1, 2, 3, 4};
    for (int i = 0; i < 16; ++i) {
        source->matrix.m[i] = static_cast<float>(i);
    }
    source->bounds = {{1, 2, 3}, {4, 5, 6}};
    source->color = {0.1f, 0.2f, 0.3f, 0.4f};
    source->color32 = {1, 2, 3, 4};
    source->layers = {0x80000001u};
    source->intEnum = IntEnum::A;
    source->byteEnum = ByteEnum::A;
    dynamic_array<uint8_t> bytes = Written(source);
    auto* copy = New<Values>();
    ASSERT_TRUE(ReadInto(copy, bytes));
    EXPECT_EQ(Text(copy->s), "h\xC3\xA9llo");
    copy->s = source->s;
    size_t start = offsetof(Values, b);
    EXPECT_EQ(std::memcmp(reinterpret_cast<char*>(source) + start, reinterpret_cast<char*>(copy) + start,
                          sizeof(Values) - start),
              0);

    // Null strings, arrays and lists come back empty; nested objects come back as default objects.
    auto* arrays = New<Arrays>();
    dynamic_array<uint8_t> empty = Written(arrays);
    auto* arraysCopy = New<Arrays>();
    ASSERT_TRUE(ReadInto(arraysCopy, empty));
    ASSERT_NE(arraysCopy->strings, nullptr);
    EXPECT_EQ(arraysCopy->strings->GetLength(), 0u);
    ASSERT_NE(arraysCopy->list, nullptr);
    EXPECT_EQ(arraysCopy->list->get_Count(), 0);
    EXPECT_EQ(Text(New<Values>()->s), "<null>");
    auto* values = New<Values>();
    dynamic_array<uint8_t> nullString = Written(values);
    ASSERT_TRUE(ReadInto(values, nullString));
    EXPECT_EQ(Text(values->s), "");

    auto* outer = New<Outer>();
    outer->inners = System::Array::New(Inner::StaticClass(), 2);
    At<Inner*>(outer->inners, 1) = New<Inner>();
    At<Inner*>(outer->inners, 1)->value = 9;
    outer->pairs = MakeArray<Pair>({{1, 1.5f}, {2, 2.5f}});
    outer->pair = {3, 3.5f};
    dynamic_array<uint8_t> nested = Written(outer);
    ASSERT_NE(At<Inner*>(outer->inners, 0), nullptr) << "a null element is replaced before it is written";
    auto* outerCopy = New<Outer>();
    ASSERT_TRUE(ReadInto(outerCopy, nested));
    ASSERT_NE(outerCopy->inner, nullptr);
    EXPECT_EQ(outerCopy->inner->constructed, 1);
    EXPECT_EQ(outerCopy->pair.a, 3);
    ASSERT_EQ(outerCopy->inners->GetLength(), 2u);
    EXPECT_EQ(At<Inner*>(outerCopy->inners, 1)->value, 9);
    ASSERT_EQ(outerCopy->pairs->GetLength(), 2u);
    EXPECT_EQ(At<Pair>(outerCopy->pairs, 1).b, 2.5f);
}

TEST_F(ScriptFieldTransfersTest, AScriptComponentCarriesItsFieldsThroughItsOwnTransfer) {
    auto time = TestSupport::MakeManagerInSlot<TimeManager>(kTimeManager);
    auto delayed = TestSupport::MakeManagerInSlot<DelayedCallManager>(kDelayedCallManager);
    Transform& root = TestSupport::MakeGameObject("G");
    VelaScript* script = CreateVelaScriptForClass(Values::StaticClass());
    VelaBehaviour& source = VelaTest::AddScriptComponent(root, Values::StaticClass());
    auto* values = static_cast<Values*>(source.GetInstance());
    ASSERT_NE(values, nullptr);
    values->i32 = 77;
    values->s = System::String::NewUtf8("abc");
    VelaBehaviour& copy = VelaTest::AddScriptComponent(TestSupport::MakeGameObject("H", &root), nullptr);
    ASSERT_TRUE(TestSupport::CopyThroughStream(source, copy));
    auto* copied = static_cast<Values*>(copy.GetInstance());
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->i32, 77);
    EXPECT_EQ(Text(copied->s), "abc");
    ASSERT_NE(source.GetScriptCache(), nullptr);
    EXPECT_NE(source.GetScriptCache()->serializationCommands, nullptr) << "the class's table is cached";
    TestSupport::DestroyGameObjectTree(root);
    DestroySingleObject(script);
}

// ---- the readers

TEST_F(ScriptFieldTransfersTest, ReadersReuseArraysOfTheStoredLengthAndReplaceOthers) {
    auto* source = New<Arrays>();
    source->ints = MakeArray<int32_t>({1, 2, 3});
    source->list = MakeList<int32_t>({0, 10, 20, 30, 40});
    dynamic_array<uint8_t> bytes = Written(source);

    auto* copy = New<Arrays>();
    System::Array* same = System::Array::New(ScriptClassOfValue<int32_t>(), 3);
    copy->ints = same;
    copy->list = MakeList<int32_t>({0, 1, 2});
    copy->floats = MakeArray<float>({1, 2, 3, 4});
    ASSERT_TRUE(ReadInto(copy, bytes));
    EXPECT_EQ(copy->ints, same);
    EXPECT_EQ(At<int32_t>(same, 2), 3);
    EXPECT_EQ(copy->list->get_Count(), 5);
    EXPECT_EQ(ListItems(copy->list)->GetLength(), 5u) << "a new item array of exactly the stored count";
    EXPECT_EQ(At<int32_t>(ListItems(copy->list), 4), 40);
    ASSERT_NE(copy->floats, nullptr);
    EXPECT_EQ(copy->floats->GetLength(), 0u) << "a stored 0 leaves a new empty array";
}

TEST_F(ScriptFieldTransfersTest, TheSwappedReaderReversesWordsButNotColoursAndAlignsAfterSmallElements) {
    dynamic_array<uint8_t> bytes = FromHex("00000000"                         // bools
                                           "00000000"                         // shorts
                                           "00000003000000010000000200000003" // ints: no alignment after
                                           "000000030a0b0c00"                 // bytes, aligned
                                           "00000001"
                                           "00000002"
                                           "6869"
                                           "0000" // strings
                                           "00000000"
                                           "00000000" // points, matrices
                                           "00000001"
                                           "01020304" // colors
                                           "00000000"
                                           "00000000"); // list, floats
    auto* arrays = New<Arrays>();
    ScriptInstance holder = Instance(arrays);
    ASSERT_TRUE(ReadFromMemorySwapped(holder, bytes, 0));
    ASSERT_EQ(arrays->ints->GetLength(), 3u);
    EXPECT_EQ(At<int32_t>(arrays->ints, 2), 3);
    ASSERT_EQ(arrays->bytes->GetLength(), 3u);
    EXPECT_EQ(At<uint8_t>(arrays->bytes, 2), 0x0c);
    EXPECT_EQ(Text(At<System::String*>(arrays->strings, 0)), "hi");
    ASSERT_EQ(arrays->colors->GetLength(), 1u);
    EXPECT_EQ(At<Color32>(arrays->colors, 0).r, 1);
    EXPECT_EQ(At<Color32>(arrays->colors, 0).a, 4);
    ASSERT_NE(arrays->list, nullptr);
    EXPECT_EQ(arrays->list->get_Count(), 0);

    dynamic_array<uint8_t> masks = FromHex("80000001"
                                           "01020304");
    auto* mask = New<Masks>();
    ScriptInstance maskHolder = Instance(mask);
    ASSERT_TRUE(ReadFromMemorySwapped(maskHolder, masks, 0));
    EXPECT_EQ(mask->layers.mask, 0x80000001u);
    EXPECT_EQ(mask->color.r, 1);
    EXPECT_EQ(mask->color.g, 2);

    // Nested classes, structs and arrays of them, a null reference and an empty reference array.
    dynamic_array<uint8_t> nested = FromHex("00000005"
                                            "00000000" // inner: value, empty name
                                            "00000003"
                                            "3fc00000" // pair
                                            "00000001"
                                            "00000007"
                                            "00000000" // inners: one element
                                            "00000000" // pairs
                                            "000000000000000000000000"
                                            "00000000"); // target, targets
    auto* outer = New<Outer>();
    ScriptInstance outerHolder = Instance(outer);
    ASSERT_TRUE(ReadFromMemorySwapped(outerHolder, nested, 0));
    ASSERT_NE(outer->inner, nullptr);
    EXPECT_EQ(outer->inner->value, 5);
    EXPECT_EQ(outer->pair.a, 3);
    EXPECT_EQ(outer->pair.b, 1.5f);
    ASSERT_EQ(System::Array::GetLength(outer->inners), 1u);
    EXPECT_EQ(At<Inner*>(outer->inners, 0)->value, 7);
    EXPECT_EQ(At<Inner*>(outer->inners, 0)->constructed, 1);
}

// ---- type trees

TEST_F(ScriptFieldTransfersTest, TypeTreesDescribeEachValueRecord) {
    TypeTree tree = TreeOf(New<Values>());
    TypeTreeIterator root = tree.Root();
    TypeTreeIterator b = FindChild(root, "b");
    ASSERT_TRUE(b);
    EXPECT_STREQ(b.TypeName(), "UInt8");
    EXPECT_EQ(b.Node().metaFlags, 0x900u | MetaFlags::AlignAfter);
    TypeTreeIterator c = FindChild(root, "c");
    EXPECT_STREQ(c.TypeName(), "UInt16");
    EXPECT_EQ(c.Node().metaFlags, 0x2000800u | MetaFlags::AlignAfter);
    EXPECT_EQ(FindChild(root, "i32").Node().metaFlags, 0x800u);
    EXPECT_EQ(FindChild(root, "byteEnum").Node().metaFlags & MetaFlags::AlignAfter, MetaFlags::AlignAfter);

    TypeTreeIterator color = FindChild(root, "color");
    EXPECT_STREQ(color.TypeName(), "ColorRGBA");
    EXPECT_EQ(ChildNames(color), (std::vector<std::string>{"r:float", "g:float", "b:float", "a:float"}));
    EXPECT_EQ(color.Node().metaFlags & 0x200000u, 0x200000u);
    TypeTreeIterator color32 = FindChild(root, "color32");
    EXPECT_STREQ(color32.TypeName(), "ColorRGBA");
    EXPECT_EQ(color32.Node().version, 2);
    EXPECT_EQ(ChildNames(color32), (std::vector<std::string>{"rgba:unsigned int"}));
    TypeTreeIterator bounds = FindChild(root, "bounds");
    EXPECT_STREQ(bounds.TypeName(), "AABB");
    EXPECT_EQ(ChildNames(bounds), (std::vector<std::string>{"m_Center:Vector3f", "m_Extent:Vector3f"}));
    TypeTreeIterator matrix = FindChild(root, "matrix");
    EXPECT_STREQ(matrix.TypeName(), "Matrix4x4f");
    EXPECT_STREQ(matrix.FirstChild().NextSibling().FieldName(), "e01");
    EXPECT_EQ(FindChild(root, "rect").Node().version, 2);
    TypeTreeIterator layers = FindChild(root, "layers");
    EXPECT_STREQ(layers.TypeName(), "BitField");
    EXPECT_EQ(layers.Node().version, 2);
    TypeTreeIterator s = FindChild(root, "s");
    EXPECT_STREQ(s.TypeName(), "string");
    EXPECT_EQ(s.FirstChild().Node().metaFlags & MetaFlags::AlignAfter, MetaFlags::AlignAfter);

    TypeTree arrays = TreeOf(New<Arrays>());
    TypeTreeIterator bools = FindChild(arrays.Root(), "bools");
    EXPECT_STREQ(bools.TypeName(), "vector");
    EXPECT_EQ(bools.Node().metaFlags & ~MetaFlags::ChildAligned, 0x900u | MetaFlags::AlignAfter);
    TypeTreeIterator array = bools.FirstChild();
    EXPECT_STREQ(array.TypeName(), "Array");
    EXPECT_EQ(array.Node().metaFlags & MetaFlags::AlignAfter, MetaFlags::AlignAfter);
    EXPECT_EQ(ChildNames(array), (std::vector<std::string>{"size:int", "data:UInt8"}));
    TypeTreeIterator shorts = FindChild(arrays.Root(), "shorts");
    EXPECT_EQ(shorts.Node().metaFlags & MetaFlags::AlignAfter, MetaFlags::AlignAfter);
    EXPECT_EQ(shorts.FirstChild().Node().metaFlags & MetaFlags::AlignAfter, 0u) << "only the field node";
    EXPECT_EQ(FindChild(arrays.Root(), "ints").Node().metaFlags & MetaFlags::AlignAfter, 0u);
}

// ---- tolerant reading

// Stored layouts written by native structures.
struct OldBitField {
    uint32_t bits = 0x20;
    static const char* GetTypeString() { return "BitField"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) {
        transfer.Transfer(bits, "m_Bits");
    }
};
struct OldMasks {
    OldBitField layers;
    static const char* GetTypeString() { return "Script"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) {
        transfer.Transfer(layers, "layers");
    }
};
struct OldValues {
    Vector3f s{1, 2, 3};
    int32_t i32 = 5;
    static const char* GetTypeString() { return "Script"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) {
        transfer.Transfer(s, "s");
        transfer.Transfer(i32, "i32");
    }
};
struct OldArrays {
    dynamic_array<float> ints;
    static const char* GetTypeString() { return "Script"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) {
        transfer.Transfer(ints, "ints");
    }
};

bool FloatToInt(void* dest, TolerantReader& reader) {
    float stored = 0;
    reader.ReadValueAt(stored, reader.CurrentPosition());
    *static_cast<int32_t*>(dest) = static_cast<int32_t>(stored);
    return true;
}

TEST_F(ScriptFieldTransfersTest, TolerantReadingMatchesFieldsByNameAndConverts) {
    OldMasks oldMasks;
    TestSupport::StoredData stored = TestSupport::StoreStructure(oldMasks, "Script");
    auto* masks = New<Masks>();
    masks->color = {9, 9, 9, 9};
    ScriptInstance maskHolder = Instance(masks);
    ASSERT_TRUE(ReadTolerantFromMemory(maskHolder, stored.tree, stored.bytes, 0, "Script"));
    EXPECT_EQ(masks->layers.mask, 0xFFFF0020u) << "a version-1 bit 5 stands for layers 16 and up";
    EXPECT_EQ(masks->color.r, 9) << "a missing field keeps its value";

    OldValues oldValues;
    stored = TestSupport::StoreStructure(oldValues, "Script");
    auto* values = New<Values>();
    values->s = System::String::NewUtf8("kept?");
    values->f = 4.5f;
    ScriptInstance valueHolder = Instance(values);
    ASSERT_TRUE(ReadTolerantFromMemory(valueHolder, stored.tree, stored.bytes, 0, "Script"));
    EXPECT_EQ(Text(values->s), "") << "a string stored as another type becomes empty";
    EXPECT_EQ(values->i32, 5);
    EXPECT_EQ(values->f, 4.5f);

    GetConverterRegistry().Register("float", "int", &FloatToInt);
    OldArrays oldArrays;
    oldArrays.ints.push_back(1.75f);
    oldArrays.ints.push_back(-3.0f);
    stored = TestSupport::StoreStructure(oldArrays, "Script");
    auto* arrays = New<Arrays>();
    ScriptInstance arrayHolder = Instance(arrays);
    ASSERT_TRUE(ReadTolerantFromMemory(arrayHolder, stored.tree, stored.bytes, 0, "Script"));
    ASSERT_NE(arrays->ints, nullptr);
    ASSERT_EQ(arrays->ints->GetLength(), 2u);
    EXPECT_EQ(At<int32_t>(arrays->ints, 0), 1);
    EXPECT_EQ(At<int32_t>(arrays->ints, 1), -3);
    EXPECT_EQ(arrays->floats, nullptr) << "an array field missing from the data stays null";
    ASSERT_NE(arrays->list, nullptr) << "a list field missing from the data is an empty list";
    EXPECT_EQ(arrays->list->get_Count(), 0);
}

// ---- damaged data

TEST_F(ScriptFieldTransfersTest, ARefusedCountKeepsTheArrayAndTheRestReadsAsDefaults) {
    auto* source = New<Arrays>();
    source->ints = MakeArray<int32_t>({1, 2});
    source->strings = MakeArray<System::String*>({System::String::NewUtf8("x")});
    dynamic_array<uint8_t> bytes = Written(source);
    const uint32_t huge = 0x10000000;
    std::memcpy(bytes.data() + 8, &huge, 4); // the count of "ints"

    auto* copy = New<Arrays>();
    System::Array* kept = MakeArray<int32_t>({7});
    copy->ints = kept;
    copy->strings = MakeArray<System::String*>({System::String::NewUtf8("old")});
    ScriptInstance holder = Instance(copy);
    EXPECT_FALSE(ReadFromMemory(holder, bytes, 0));
    EXPECT_EQ(m_Log.Count("is corrupted!"), 1u);
    EXPECT_EQ(copy->ints, kept);
    EXPECT_EQ(At<int32_t>(kept, 0), 7);
    ASSERT_NE(copy->strings, nullptr);
    EXPECT_EQ(copy->strings->GetLength(), 0u) << "past the damage every field reads as empty";
    ASSERT_NE(copy->list, nullptr);
    EXPECT_EQ(copy->list->get_Count(), 0);
}

TEST_F(ScriptFieldTransfersTest, DamagedStreamsGiveErrorsAndDefaultsWithinTheirSize) {
    auto* arrays = New<Arrays>();
    arrays->shorts = MakeArray<int16_t>({1, 2, 3});
    arrays->strings = MakeArray<System::String*>({System::String::NewUtf8("abc"), nullptr});
    arrays->points = System::Array::New(ScriptClassOfValue<Vec3>(), 2);
    arrays->list = MakeList<int32_t>({4});
    auto* outer = New<Outer>();
    outer->inners = System::Array::New(Inner::StaticClass(), 3);
    outer->pairs = System::Array::New(ScriptClassOfValue<Pair>(), 2);
    outer->targets = System::Array::New(Target::StaticClass(), 2);
    const dynamic_array<uint8_t> arrayBytes = Written(arrays);
    const dynamic_array<uint8_t> outerBytes = Written(outer);
    const TypeTree arrayTree = TreeOf(arrays);

    std::mt19937 random(1234);
    for (int round = 0; round < 10000; ++round) {
        bool useArrays = (round & 1) == 0;
        dynamic_array<uint8_t> bytes = useArrays ? arrayBytes : outerBytes;
        switch (random() % 3) {
            case 0: // a damaged count or length
                if (bytes.size() >= 4) {
                    size_t at = (random() % (bytes.size() / 4)) * 4;
                    uint32_t value = random() % 2 == 0 ? static_cast<uint32_t>(random()) : 0x7FFFFFF0u + random() % 32;
                    std::memcpy(bytes.data() + at, &value, 4);
                }
                break;
            case 1: // truncated
                bytes.resize_uninitialized(random() % (bytes.size() + 1));
                break;
            default: // any byte
                bytes[random() % bytes.size()] = static_cast<uint8_t>(random());
                break;
        }
        size_t bound = bytes.size();
        if (useArrays) {
            auto* copy = New<Arrays>();
            ScriptInstance holder = Instance(copy);
            if (round % 4 == 0) {
                ReadFromMemorySwapped(holder, bytes, 0);
            } else if (round % 4 == 2) {
                ReadTolerantFromMemory(holder, arrayTree, bytes, 0, "Script");
            } else {
                ReadFromMemory(holder, bytes, 0);
            }
            for (System::Array* array :
                 {static_cast<System::Array*>(copy->shorts), static_cast<System::Array*>(copy->strings),
                  static_cast<System::Array*>(copy->points)}) {
                EXPECT_LE(System::Array::GetLength(array), bound);
            }
            if (copy->list != nullptr) {
                EXPECT_LE(System::Array::GetLength(ListItems(copy->list)), bound);
            }
        } else {
            auto* copy = New<Outer>();
            ScriptInstance holder = Instance(copy);
            if (round % 4 == 1) {
                ReadFromMemorySwapped(holder, bytes, 0);
            } else {
                ReadFromMemory(holder, bytes, 0);
            }
            EXPECT_LE(System::Array::GetLength(copy->inners), bound);
            EXPECT_LE(System::Array::GetLength(copy->targets), bound);
        }
        if (HasFailure()) {
            FAIL() << "round " << round;
        }
    }
}

} // namespace
