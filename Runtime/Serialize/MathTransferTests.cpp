// Stored forms of the math library's curves and gradients through every stream kind.
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Serialize/TransferUtility.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// WrapMode values of the script-facing API.
enum { kWrapLoop = 2, kWrapPingPong = 4 };

AnimationCurve LinearCurve() {
    AnimationCurve curve;
    curve.AddKey(Keyframe(0, 0, 1, 1));
    curve.AddKey(Keyframe(1, 1, 1, 1));
    return curve;
}

} // namespace

namespace {

AnimationCurve StoredCurve() {
    AnimationCurve curve;
    curve.AddKey(Keyframe(0, 1, 0, 2));
    curve.AddKey(Keyframe(0.5f, 3, -1, -1));
    curve.AddKey(Keyframe(2, -4, 0.25f, kInf));
    curve.SetPreInfinity(kWrapLoop);
    curve.SetPostInfinity(kWrapPingPong);
    curve.SetRotationOrder(2);
    return curve;
}

void ExpectSameCurve(const AnimationCurve& a, const AnimationCurve& b) {
    ASSERT_EQ(a.GetKeyCount(), b.GetKeyCount());
    for (int i = 0; i < a.GetKeyCount(); ++i) {
        EXPECT_EQ(a.GetKey(i).time, b.GetKey(i).time) << i;
        EXPECT_EQ(a.GetKey(i).value, b.GetKey(i).value) << i;
        EXPECT_EQ(a.GetKey(i).inSlope, b.GetKey(i).inSlope) << i;
        EXPECT_EQ(a.GetKey(i).outSlope, b.GetKey(i).outSlope) << i;
    }
    EXPECT_EQ(a.GetPreInfinityInternal(), b.GetPreInfinityInternal());
    EXPECT_EQ(a.GetPostInfinityInternal(), b.GetPostInfinityInternal());
    EXPECT_EQ(a.GetRotationOrder(), b.GetRotationOrder());
}

TEST(AnimationCurve, RoundTripsThroughEveryReaderAndDropsStaleCaches) {
    AnimationCurve source = StoredCurve();
    dynamic_array<uint8_t> bytes;
    ASSERT_TRUE(WriteToMemory(source, bytes, 0));
    // Key count, four keys of 16 bytes, three ints.
    EXPECT_EQ(bytes.size(), 4u + 3 * 16 + 12);

    AnimationCurve back = LinearCurve();
    back.Evaluate(0.75f); // fills the cache with the old segment
    back.EvaluateClamp(0.75f);
    ASSERT_TRUE(ReadFromMemory(back, bytes, 0));
    ExpectSameCurve(source, back);
    EXPECT_FLOAT_EQ(back.Evaluate(0.75f), source.EvaluateWithoutCache(0.75f));
    EXPECT_FLOAT_EQ(back.EvaluateClamp(0.75f), source.EvaluateWithoutCache(0.75f));

    TypeTree tree;
    BuildTypeTree(source, tree, "AnimationCurve", 0);
    AnimationCurve tolerant;
    ASSERT_TRUE(ReadTolerantFromMemory(tolerant, tree, bytes, 0, "AnimationCurve"));
    ExpectSameCurve(source, tolerant);

    // Every value of this form is 4 bytes wide: the big-endian copy reverses each word.
    dynamic_array<uint8_t> bigEndian = bytes;
    for (size_t i = 0; i < bigEndian.size(); i += 4) {
        std::swap(bigEndian[i], bigEndian[i + 3]);
        std::swap(bigEndian[i + 1], bigEndian[i + 2]);
    }
    AnimationCurve swapped;
    ASSERT_TRUE(ReadFromMemorySwapped(swapped, bigEndian, TransferFlags::SwapByteOrder));
    ExpectSameCurve(source, swapped);
}

TEST(AnimationCurve, TypeTreeHasTheStoredLayout) {
    AnimationCurve curve = StoredCurve();
    TypeTree tree;
    BuildTypeTree(curve, tree, "AnimationCurve", 0);
    EXPECT_EQ(tree.Root().Node().version, 2);
    struct Expected {
        const char* path;
        const char* type;
        int32_t size;
        uint32_t meta;
    };
    const Expected nodes[] = {
        {"m_Curve", "vector", -1, 1},
        {"m_Curve.Array.data", "Keyframe", 16, 1},
        {"m_Curve.Array.data.time", "float", 4, 1}, // key fields inherit the array's flags
        {"m_Curve.Array.data.outSlope", "float", 4, 1},
        {"m_PreInfinity", "int", 4, 1},
        {"m_PostInfinity", "int", 4, 1},
        {"m_RotationOrder", "int", 4, 1},
    };
    for (const Expected& x : nodes) {
        TypeTreeIterator node = FindTypeTreeNode(tree.Root(), x.path);
        ASSERT_TRUE(node) << x.path;
        EXPECT_STREQ(node.TypeName(), x.type) << x.path;
        EXPECT_EQ(node.Node().byteSize, x.size) << x.path;
        EXPECT_EQ(node.Node().metaFlags, x.meta) << x.path;
    }
    EXPECT_STREQ(tree.Root().FirstChild().NextSibling().FieldName(), "m_PreInfinity");
    EXPECT_STREQ(tree.Root().FirstChild().LastSibling().FieldName(), "m_RotationOrder");
}

} // namespace

namespace {

Gradient StoredGradient() {
    Gradient g;
    for (int i = 0; i < Gradient::kMaxKeys; ++i) {
        g.m_Keys[i] = ColorRGBA32(uint8_t(10 + i), uint8_t(20 + i), uint8_t(30 + i), uint8_t(40 + i));
        g.m_ColorTimes[i] = uint16_t(0x0102 * (i + 1));
        g.m_AlphaTimes[i] = uint16_t(0x1020 * (i + 1));
    }
    g.m_NumColorKeys = 5;
    g.m_NumAlphaKeys = 3;
    return g;
}

void ExpectSameGradient(const Gradient& a, const Gradient& b) {
    for (int i = 0; i < Gradient::kMaxKeys; ++i) {
        EXPECT_EQ(a.m_Keys[i], b.m_Keys[i]) << i;
        EXPECT_EQ(a.m_ColorTimes[i], b.m_ColorTimes[i]) << i;
        EXPECT_EQ(a.m_AlphaTimes[i], b.m_AlphaTimes[i]) << i;
    }
    EXPECT_EQ(a.m_NumColorKeys, b.m_NumColorKeys);
    EXPECT_EQ(a.m_NumAlphaKeys, b.m_NumAlphaKeys);
}

TEST(Gradient, ColoursKeepTheirByteOrderInFilesOfEitherEndianness) {
    Gradient source = StoredGradient();
    dynamic_array<uint8_t> bytes;
    ASSERT_TRUE(WriteToMemory(source, bytes, 0));
    ASSERT_EQ(bytes.size(), 8u * 4 + 16 * 2 + 2 + 2); // padded after the two counts
    EXPECT_EQ(bytes[0], 10);                          // r, g, b, a of key 0 as they lie in memory
    EXPECT_EQ(bytes[3], 40);
    Gradient back;
    ASSERT_TRUE(ReadFromMemory(back, bytes, 0));
    ExpectSameGradient(source, back);

    // The big-endian copy: colours as they are, the 16-bit times reversed.
    dynamic_array<uint8_t> bigEndian = bytes;
    for (size_t i = 32; i < 64; i += 2) {
        std::swap(bigEndian[i], bigEndian[i + 1]);
    }
    Gradient swapped;
    ASSERT_TRUE(ReadFromMemorySwapped(swapped, bigEndian, TransferFlags::SwapByteOrder));
    ExpectSameGradient(source, swapped);

    TypeTree tree;
    BuildTypeTree(source, tree, "Gradient", 0);
    Gradient tolerant;
    ASSERT_TRUE(ReadTolerantFromMemory(tolerant, tree, bigEndian, TransferFlags::SwapByteOrder, "Gradient"));
    ExpectSameGradient(source, tolerant);
}

TEST(Gradient, ReadingRepairsTooFewKeys) {
    Gradient source = StoredGradient();
    source.m_NumColorKeys = 1;
    source.m_NumAlphaKeys = 0;
    dynamic_array<uint8_t> bytes;
    ASSERT_TRUE(WriteToMemory(source, bytes, 0));
    Gradient back;
    ASSERT_TRUE(ReadFromMemory(back, bytes, 0));
    EXPECT_EQ(back.m_NumColorKeys, 2);
    EXPECT_EQ(back.m_NumAlphaKeys, 2);
    EXPECT_EQ(back.m_ColorTimes[1], 65535);
    EXPECT_EQ(back.m_Keys[1].r, source.m_Keys[0].r);
    EXPECT_EQ(back.m_Keys[1].a, source.m_Keys[0].a);
}

TEST(Gradient, TypeTreeHasTheStoredLayout) {
    Gradient g;
    TypeTree tree;
    BuildTypeTree(g, tree, "Gradient", 0);
    struct Expected {
        const char* path;
        const char* type;
        int32_t size;
        uint32_t meta;
        int16_t version;
    };
    const Expected nodes[] = {
        {"key0", "ColorRGBA", 4, 1, 2},       {"key7.rgba", "unsigned int", 4, 1, 1},
        {"ctime0", "UInt16", 2, 1, 1},        {"atime7", "UInt16", 2, 1, 1},
        {"m_NumColorKeys", "UInt8", 1, 1, 1}, {"m_NumAlphaKeys", "UInt8", 1, 1 | MetaFlags::AlignAfter, 1},
    };
    for (const Expected& x : nodes) {
        TypeTreeIterator node = FindTypeTreeNode(tree.Root(), x.path);
        ASSERT_TRUE(node) << x.path;
        EXPECT_STREQ(node.TypeName(), x.type) << x.path;
        EXPECT_EQ(node.Node().byteSize, x.size) << x.path;
        EXPECT_EQ(node.Node().metaFlags, x.meta) << x.path;
        EXPECT_EQ(node.Node().version, x.version) << x.path;
    }
    EXPECT_EQ(FindTypeTreeNode(tree.Root(), "key3").ByteOffset(), 12);
    EXPECT_STREQ(tree.Root().FirstChild().NextSibling().FieldName(), "key1");
    EXPECT_STREQ(tree.Root().FirstChild().LastSibling().FieldName(), "m_NumAlphaKeys");
}

} // namespace
