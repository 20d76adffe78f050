#include "Runtime/Serialize/BasicValueConverters.h"
#include "Runtime/Serialize/FieldRenameRegistry.h"
#include "Runtime/Serialize/SerializeTestTypes.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

using namespace SerializeTest;

namespace {

// What an older build of "Versioned" stored: no m_Added, m_Speed as "int", m_Label under its former
// name, and its fields in another order.
struct VersionedV1 {
    int32_t speed = 7;
    EngineString oldLabel = "old";
    int32_t count = 3;
    static const char* GetTypeString() { return "Versioned"; }
    template <class K>
    void Transfer(K& t) {
        t.Transfer(speed, "m_Speed");
        t.Transfer(oldLabel, "m_Caption");
        t.Transfer(count, "m_Count");
    }
};

struct Versioned {
    int32_t count = -1;
    float speed = -1;
    EngineString label = "default";
    int32_t added = 42;
    int storedVersionAtMost1 = -1;
    static const char* GetTypeString() { return "Versioned"; }
    template <class K>
    void Transfer(K& t) {
        t.SetVersion(2);
        t.Transfer(count, "m_Count");
        t.Transfer(speed, "m_Speed");
        t.Transfer(label, "m_Label");
        t.Transfer(added, "m_Added");
        storedVersionAtMost1 = t.IsVersionAtMost(1) ? 1 : 0;
    }
};

// One stored layout; swapping the element types makes a reader that has to convert each array.
template <typename First, typename Second>
struct ArraysOf {
    std::vector<First> ints;
    std::vector<Second> floats;
    std::vector<EngineString> names;
    static const char* GetTypeString() { return "Arrays"; }
    template <class K>
    void Transfer(K& t) {
        t.Transfer(ints, "values");
        t.Transfer(floats, "others");
        t.Transfer(names, "names");
    }
};
using Arrays = ArraysOf<int32_t, float>;
using ArraysRetyped = ArraysOf<float, int32_t>;

struct Camera {
    bool depthFirst = false;
    bool ortho = false;
    float depth = 0;
    static const char* GetTypeString() { return "Camera"; }
    template <class K>
    void Transfer(K& t) {
        if (depthFirst) {
            t.Transfer(depth, "m_Depth");
        }
        t.Transfer(ortho, "orthographic");
        t.Align();
        t.Transfer(depth, "m_Depth");
    }
};
struct OldCamera {
    bool former = true;
    bool current = false;
    bool storeCurrent = true;
    float depth = 5;
    static const char* GetTypeString() { return "Camera"; }
    template <class K>
    void Transfer(K& t) {
        t.Transfer(former, "is ortho graphic");
        if (storeCurrent) {
            t.Transfer(current, "orthographic");
        }
        t.Align();
        t.Transfer(depth, "m_Depth");
    }
};

struct Stored {
    TypeTree tree;
    dynamic_array<uint8_t> bytes;
};

template <typename T>
Stored Store(T& data, const char* type) {
    Stored s;
    BuildTypeTree(data, s.tree, type, 0);
    EXPECT_TRUE(WriteToMemory(data, s.bytes, 0));
    return s;
}

class TolerantReaderTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterBasicConverters(); }
    void TearDown() override { UnregisterBasicConverters(); }
};

} // namespace

TEST_F(TolerantReaderTest, ReadsItsOwnLayoutInBothByteOrders) {
    Everything source = MakeEverything();
    Stored s = Store(source, "Everything");
    Everything back;
    ASSERT_TRUE(ReadTolerantFromMemory(back, s.tree, s.bytes, 0, "Everything"));
    EXPECT_TRUE(back == source);

    size_t end = 0;
    SwapStored(s.tree.Root(), s.bytes.data(), end);
    Everything swapped;
    ASSERT_TRUE(ReadTolerantFromMemory(swapped, s.tree, s.bytes, TransferFlags::SwapByteOrder, "Everything"));
    EXPECT_TRUE(swapped == source);
}

TEST_F(TolerantReaderTest, ReadsAnOlderLayoutAndKeepsDefaultsForTheRest) {
    FieldRenameRegistry renames(true);
    renames.Add("Versioned", "m_Caption", "m_Label");
    VersionedV1 old;
    Stored s = Store(old, "Versioned");

    MemoryCacheReader cacher(s.bytes);
    TolerantReader reader;
    reader.SetRenameMap(&renames);
    reader.Begin(s.tree.Root(), 0, s.bytes.size(), 0, kMemDefault).Begin(&cacher, 0, s.bytes.size());
    Versioned now;
    reader.TransferRoot(now, "Versioned");
    EXPECT_FALSE(reader.GetCachedReader().HasError());
    EXPECT_EQ(now.count, 3);
    EXPECT_EQ(now.speed, 7.0f);
    EXPECT_EQ(now.label, "old");
    EXPECT_EQ(now.added, 42);
    EXPECT_EQ(now.storedVersionAtMost1, 1);
}

TEST_F(TolerantReaderTest, ConvertsArrayElementsOnlyWhereAConverterExists) {
    Arrays source;
    source.ints = {1, -2, 3};
    source.floats = {1.5f, 2.5f};
    source.names = {"first", "", "a longer third name", "x"};
    Stored s = Store(source, "Arrays");
    ArraysRetyped back;
    back.floats = {9};
    ASSERT_TRUE(ReadTolerantFromMemory(back, s.tree, s.bytes, 0, "Arrays"));
    EXPECT_EQ(back.ints, (std::vector<float>{1, -2, 3}));
    EXPECT_EQ(back.floats, (std::vector<int32_t>{9, 0})); // float to int: resized, left as they were
    ASSERT_EQ(back.names.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(back.names[i], source.names[i].view());
    }
}

TEST_F(TolerantReaderTest, FindsFormerNamesAndTakesTheFirstStored) {
    RegisterEngineFieldRenames();
    struct Case {
        bool storeCurrent, depthFirst, expected;
    };
    // Only the former name stored; both stored and found in order (the current one); both stored and
    // found by the scan after the cursor passed them (the first stored, the former one).
    for (Case c : {Case{false, false, true}, Case{true, false, false}, Case{true, true, true}}) {
        OldCamera old;
        old.storeCurrent = c.storeCurrent;
        Stored s = Store(old, "Camera");
        Camera now;
        now.depthFirst = c.depthFirst;
        ASSERT_TRUE(ReadTolerantFromMemory(now, s.tree, s.bytes, 0, "Camera"));
        EXPECT_EQ(now.ortho, c.expected) << c.storeCurrent << c.depthFirst;
        EXPECT_EQ(now.depth, 5.0f);
    }
}

TEST_F(TolerantReaderTest, ReportsVersionsFieldPresenceAndRootMismatch) {
    Rect r{1, 2, 3, 4};
    Stored s = Store(r, "Rectf");
    s.tree.NodeAt(0).version = 1;

    TestSupport::LogCapture log;
    MemoryCacheReader cacher(s.bytes);
    TolerantReader reader;
    reader.Begin(s.tree.Root(), 0, s.bytes.size(), 0, kMemDefault).Begin(&cacher, 0, s.bytes.size());
    ASSERT_EQ(reader.BeginField("Root", "Rectf", nullptr, true), 1);
    EXPECT_TRUE(log.Has("name != m_OldBaseType.Name ()"));
    reader.SetVersion(2);
    EXPECT_TRUE(reader.IsVersion(1));
    EXPECT_TRUE(reader.IsVersionAtMost(1));
    EXPECT_FALSE(reader.IsCurrentVersion());

    float value = 0;
    EXPECT_EQ(reader.BeginField("missing", "float", nullptr, false), 0);
    EXPECT_FALSE(reader.DidReadLastField());
    ASSERT_EQ(reader.BeginField("height", "float", nullptr, false), 2);
    reader.ReadValueAt(value, reader.CurrentPosition());
    reader.EndField();
    EXPECT_TRUE(reader.DidReadLastField());
    EXPECT_EQ(value, 4.0f);
    // Out of order: found by the scan from the first child.
    ASSERT_EQ(reader.BeginField("x", "float", nullptr, false), 2);
    reader.ReadValueAt(value, reader.CurrentPosition());
    reader.EndField();
    EXPECT_EQ(value, 1.0f);
    BasicValueConverter converter = nullptr;
    EXPECT_EQ(reader.BeginField("y", "int", &converter, false), -1);
    EXPECT_EQ(converter, nullptr);
    reader.EndField();
    reader.EndField();
}

TEST(BasicValueConverters, ConvertStoredBasicValues) {
    RegisterBasicConverters();
    EXPECT_EQ(GetConverterRegistry().Size(), 75u);
    EXPECT_EQ(GetConverterRegistry().Find("SInt64", "int"), nullptr);

    struct Case {
        const char* stored;
        std::vector<uint8_t> bytes;
        const char* expected;
        bool swap;
        int64_t integer; // the converted value, read back at the expected type's width
        double real;
    };
    const Case cases[] = {
        {"SInt8", {0xFF}, "UInt16", false, 65535, 0},
        {"UInt8", {0xFF}, "SInt16", false, 255, 0},
        {"unsigned int", {0, 1, 0, 0}, "bool", false, 1, 0},
        {"unsigned int", {0, 1, 0, 0}, "UInt8", false, 0, 0},
        {"bool", {2}, "int", false, 2, 0},
        {"bool", {2}, "bool", false, 1, 0},
        {"UInt16", {0x01, 0x02}, "int", true, 258, 0},
        {"int", {0xFE, 0xFF, 0xFF, 0xFF}, "SInt64", false, -2, 0},
        {"int", {0xFE, 0xFF, 0xFF, 0xFF}, "UInt64", false, -2, 0},
        {"UInt64", {1, 2, 3, 4, 5, 6, 7, 8}, "UInt16", false, 0x0201, 0},
        {"int", {16, 0, 0, 0}, "float", false, 0, 16.0},
        {"double", {0x9A, 0x99, 0x99, 0x99, 0x99, 0x99, 0xB9, 0x3F}, "float", false, 0, double(0.1f)},
        {"float", {0, 0, 0xC0, 0x3F}, "double", false, 0, 1.5},
    };
    for (const Case& c : cases) {
        TypeTree tree;
        TypeTreeIterator field = tree.AddChild(tree.Root());
        tree.SetFieldName(tree.Root(), "Base");
        tree.SetFieldName(field, "v");
        tree.SetTypeName(field, c.stored);
        tree.NodeAt(1).byteSize = static_cast<int32_t>(c.bytes.size());
        dynamic_array<uint8_t> bytes;
        bytes.assign(c.bytes.data(), c.bytes.data() + c.bytes.size());
        MemoryCacheReader cacher(bytes);
        TolerantReader reader;
        reader.Begin(tree.Root(), 0, bytes.size(), c.swap ? uint32_t(TransferFlags::SwapByteOrder) : 0u, kMemDefault)
            .Begin(&cacher, 0, bytes.size());
        reader.BeginField("Base", "Base", nullptr, true);
        ASSERT_NE(reader.BeginField("v", c.expected, nullptr, true), 0);
        BasicValueConverter converter = GetConverterRegistry().Find(c.stored, c.expected);
        ASSERT_NE(converter, nullptr) << c.stored << " to " << c.expected;
        alignas(8) uint8_t out[8] = {};
        converter(out, reader);
        std::string expected = c.expected;
        if (expected == "float") {
            float f;
            std::memcpy(&f, out, 4);
            EXPECT_EQ(f, static_cast<float>(c.real)) << c.stored;
        } else if (expected == "double") {
            double d;
            std::memcpy(&d, out, 8);
            EXPECT_EQ(d, c.real) << c.stored;
        } else {
            int64_t value = 0;
            size_t width = expected == "bool" || expected == "UInt8"      ? 1
                           : expected == "UInt16" || expected == "SInt16" ? 2
                           : expected == "int"                            ? 4
                                                                          : 8;
            std::memcpy(&value, out, width);
            if (expected == "SInt64" || expected == "UInt64") {
                EXPECT_EQ(value, c.integer) << c.stored << " to " << c.expected;
            } else {
                EXPECT_EQ(value, c.integer & ((int64_t(1) << (8 * width)) - 1)) << c.stored << " to " << c.expected;
            }
        }
        reader.EndField();
        reader.EndField();
    }
    UnregisterBasicConverters();
    EXPECT_EQ(GetConverterRegistry().Size(), 0u);
}
