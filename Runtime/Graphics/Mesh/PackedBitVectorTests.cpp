#include "Runtime/Graphics/Mesh/PackedBitVector.h"

#include "Runtime/Serialize/TransferUtility.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

TEST(PackedFloatVector, PacksBetweenStartAndRangeWithRounding) {
    const float values[3] = {0.0f, 0.5f, 1.0f};
    PackedFloatVector vector;
    vector.PackFloats(values, 1, 4, 3, 8, false);
    EXPECT_EQ(vector.m_NumItems, 3u);
    EXPECT_EQ(vector.m_Range, 1.0f);
    EXPECT_EQ(vector.m_Start, 0.0f);
    EXPECT_EQ(vector.m_BitSize, 8);
    ASSERT_EQ(vector.m_Data.size(), 3u);
    EXPECT_EQ(vector.m_Data[0], 0);
    EXPECT_EQ(vector.m_Data[1], 128);
    EXPECT_EQ(vector.m_Data[2], 255);
    float back[3];
    vector.UnpackFloats(back, 1, 4);
    EXPECT_EQ(back[0], 0.0f);
    EXPECT_FLOAT_EQ(back[1], 0.50196081f);
    EXPECT_EQ(back[2], 1.0f);

    // Identical values need no bits at all.
    const float same[4] = {2.5f, 2.5f, 2.5f, 2.5f};
    vector.PackFloats(same, 2, 8, 2, 12, false);
    EXPECT_EQ(vector.m_BitSize, 0);
    EXPECT_TRUE(vector.m_Data.empty());
    float four[4] = {};
    vector.UnpackFloats(four, 2, 8);
    for (float v : four) {
        EXPECT_EQ(v, 2.5f);
    }
}

TEST(PackedFloatVector, WideningByRangeIsClampedToThirtyTwoBits) {
    struct Case {
        float range;
        int32_t bits;
        int32_t expected;
    };
    for (const Case& c : {Case{5.0f, 8, 11}, Case{0.25f, 8, 6}, Case{0.001f, 4, 0}, Case{1e12f, 8, 32}}) {
        const float values[2] = {0.0f, c.range};
        PackedFloatVector vector;
        vector.PackFloats(values, 1, 4, 2, c.bits, true);
        EXPECT_EQ(vector.m_BitSize, c.expected) << c.range;
        EXPECT_EQ(vector.m_Data.size(), size_t(PackedBitVectorBytes(2, uint32_t(c.expected)))) << c.range;
    }
}

TEST(PackedFloatVector, StridedChunksStraddleBytesAndOutOfRangeValuesClamp) {
    // Two items per chunk out of three floats a chunk, 5 bits an item.
    const float source[9] = {0.0f, 1.0f, 99.0f, 0.25f, NAN, 99.0f, 0.75f, 0.5f, 99.0f};
    PackedFloatVector vector;
    vector.PackFloats(source, 2, 12, 3, 5, false);
    EXPECT_EQ(vector.m_NumItems, 6u);
    EXPECT_EQ(vector.m_Data.size(), 4u);
    float out[6] = {};
    vector.UnpackFloats(out, 1, 4);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[1], 1.0f);
    EXPECT_NEAR(out[2], 0.25f, 1.0f / 62);
    EXPECT_EQ(out[3], 0.0f); // NaN
    EXPECT_NEAR(out[4], 0.75f, 1.0f / 62);
    // From an item on, with a chunk count.
    float tail[2] = {};
    vector.UnpackFloats(tail, 2, 8, 4, 1);
    EXPECT_EQ(tail[0], out[4]);
    EXPECT_EQ(tail[1], out[5]);
}

TEST(PackedIntVector, TakesTheBitsOfTheLargestValue) {
    const uint32_t values[3] = {1, 2, 3};
    PackedIntVector vector;
    vector.PackInts(values, 3);
    EXPECT_EQ(vector.m_BitSize, 2);
    ASSERT_EQ(vector.m_Data.size(), 1u);
    EXPECT_EQ(vector.m_Data[0], 0x39);

    const uint32_t zeros[3] = {0, 0, 0};
    vector.PackInts(zeros, 3);
    EXPECT_EQ(vector.m_BitSize, 0);
    EXPECT_TRUE(vector.m_Data.empty());
    uint32_t back[3] = {9, 9, 9};
    vector.UnpackInts(back);
    EXPECT_EQ(back[2], 0u);

    const uint32_t wide[4] = {0x80000000u, 31, 0xFFFFFFFFu, 7};
    vector.PackInts(wide, 4);
    EXPECT_EQ(vector.m_BitSize, 32);
    uint32_t wideBack[4];
    vector.UnpackInts(wideBack);
    EXPECT_EQ(wideBack[0], 0x80000000u);
    EXPECT_EQ(wideBack[2], 0xFFFFFFFFu);
    uint16_t narrow[4];
    vector.UnpackInts(narrow);
    EXPECT_EQ(narrow[2], 0xFFFF); // the low 16 bits

    const uint16_t indices[5] = {0, 65535, 17, 31, 4};
    vector.PackInts(indices, 5);
    EXPECT_EQ(vector.m_BitSize, 16);
    uint16_t indicesBack[5];
    vector.UnpackInts(indicesBack);
    EXPECT_EQ(std::vector<uint16_t>(indicesBack, indicesBack + 5), std::vector<uint16_t>(indices, indices + 5));
}

TEST(PackedIntVector, AShortDataArrayReadsZerosPastItsEnd) {
    PackedIntVector vector;
    vector.m_NumItems = 4;
    vector.m_BitSize = 8;
    vector.m_Data.push_back(0x12);
    uint32_t out[4] = {7, 7, 7, 7};
    vector.UnpackInts(out);
    EXPECT_EQ(out[0], 0x12u);
    EXPECT_EQ(out[3], 0u);
}

TEST(PackedQuatVector, StoresTheLargestComponentImplicitly) {
    const Quaternionf quaternions[4] = {{0, 0, 0, 1}, {0, 0, 0, -1}, {0.5f, -0.5f, 0.5f, 0.5f}, {0.6f, 0, -0.8f, 0}};
    PackedQuatVector vector;
    vector.PackQuats(quaternions, 4);
    ASSERT_EQ(vector.m_Data.size(), 16u);
    uint32_t first;
    std::memcpy(&first, vector.m_Data.data(), 4);
    EXPECT_EQ(first & 7, 3u);
    EXPECT_EQ((first >> 3) & 511, 255u);
    EXPECT_EQ((first >> 12) & 1023, 511u);
    EXPECT_EQ((first >> 22) & 1023, 511u);
    uint32_t second;
    std::memcpy(&second, vector.m_Data.data() + 4, 4);
    EXPECT_EQ(second & 7, 7u);
    uint32_t third;
    std::memcpy(&third, vector.m_Data.data() + 8, 4);
    EXPECT_EQ(third & 7, 0u); // a tie keeps x

    Quaternionf back[4];
    vector.UnpackQuats(back);
    EXPECT_NEAR(back[0].x, -0.0019569f, 1e-7f);
    EXPECT_NEAR(back[0].y, -0.0009775f, 1e-7f);
    EXPECT_NEAR(back[0].z, -0.0009775f, 1e-7f);
    EXPECT_NEAR(back[0].w, 0.9999971f, 1e-7f);
    EXPECT_LT(back[1].w, 0.0f);
    EXPECT_NEAR(back[3].z, -0.8f, 0.005f);
    EXPECT_NEAR(back[3].x, 0.6f, 0.005f);
}

TEST(PackedBitVector, StoredFormsAlignTheirBytes) {
    const float values[3] = {0.0f, 0.5f, 1.0f};
    PackedFloatVector floats;
    floats.PackFloats(values, 1, 4, 3, 8, false);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    ASSERT_TRUE(WriteToMemory(floats, bytes, 0));
    // count, range, start, byte count, 3 bytes + 1 padding, bit size + 3 padding
    ASSERT_EQ(bytes.size(), 4u + 4 + 4 + 4 + 4 + 4);
    EXPECT_EQ(bytes[20], 8);

    PackedFloatVector back;
    ASSERT_TRUE(ReadFromMemory(back, bytes, 0));
    EXPECT_EQ(back.m_BitSize, 8);
    EXPECT_EQ(back.m_Range, 1.0f);
    ASSERT_EQ(back.m_Data.size(), 3u);
    EXPECT_EQ(back.m_Data[1], 128);

    TypeTree tree;
    BuildTypeTree(floats, tree, "PackedBitVector", 0);
    PackedFloatVector tolerant;
    ASSERT_TRUE(ReadTolerantFromMemory(tolerant, tree, bytes, 0, "PackedBitVector"));
    EXPECT_EQ(tolerant.m_BitSize, 8);
    EXPECT_EQ(tolerant.m_Data.size(), 3u);

    PackedQuatVector quats;
    const Quaternionf identity;
    quats.PackQuats(&identity, 1);
    ASSERT_TRUE(WriteToMemory(quats, bytes, 0));
    EXPECT_EQ(bytes.size(), 4u + 4 + 4);
}

namespace {

QuaternionCurve CurveWithTimes(std::initializer_list<float> times, bool separateOut) {
    QuaternionCurve curve;
    curve.path = "Root/Arm";
    float f = 0.0f;
    for (float time : times) {
        KeyframeTpl<Quaternionf> key(time, Quaternionf(0, 0, 0, 1));
        key.inSlope = Quaternionf(f, -f, 0.5f, 0);
        key.outSlope = separateOut ? Quaternionf(-f, f, 0, 0.25f) : key.inSlope;
        curve.curve.GetKeys().push_back(key);
        f += 0.25f;
    }
    curve.curve.SetInfinityInternal(1, 0);
    return curve;
}

} // namespace

TEST(CompressedQuaternionCurve, TimesBecomeHundredthTicks) {
    QuaternionCurve curve = CurveWithTimes({0.0f, 0.015f, 0.5f}, false);
    CompressedAnimationCurve compressed;
    CompressQuaternionCurve(compressed, curve);
    uint32_t ticks[3];
    ASSERT_EQ(compressed.m_Times.m_NumItems, 3u);
    compressed.m_Times.UnpackInts(ticks);
    EXPECT_EQ(ticks[0], 0u);
    EXPECT_EQ(ticks[1], 1u);
    EXPECT_EQ(ticks[2], 49u);                       // differences of 0, 1, 50
    EXPECT_EQ(compressed.m_Slopes.m_NumItems, 12u); // equal slopes: in slopes only
    EXPECT_EQ(compressed.m_PreInfinity, 1);
    EXPECT_EQ(compressed.m_Path, "Root/Arm");

    QuaternionCurve back;
    DecompressQuaternionCurve(compressed, back);
    ASSERT_EQ(back.curve.GetKeyCount(), 3);
    EXPECT_EQ(back.curve.GetKey(0).time, 0.0f);
    EXPECT_EQ(back.curve.GetKey(1).time, 0.01f);
    EXPECT_EQ(back.curve.GetKey(2).time, 0.5f);
    EXPECT_NEAR(back.curve.GetKey(2).value.w, 1.0f, 1e-5f);
    EXPECT_EQ(back.curve.GetKey(1).outSlope, back.curve.GetKey(1).inSlope);
    EXPECT_NEAR(back.curve.GetKey(2).inSlope.x, 0.5f, 0.02f);
    EXPECT_EQ(back.curve.GetPreInfinityInternal(), 1);
    EXPECT_EQ(back.path, "Root/Arm");
    EXPECT_EQ(back.curve.GetEvaluationCache().index, 0);
    EXPECT_TRUE(std::isinf(back.curve.GetEvaluationCache().time));
}

TEST(CompressedQuaternionCurve, DifferentSlopesKeepBothAndNegativeTimesAreRefused) {
    QuaternionCurve curve = CurveWithTimes({0.0f, 1.0f}, true);
    CompressedAnimationCurve compressed;
    CompressQuaternionCurve(compressed, curve);
    EXPECT_EQ(compressed.m_Slopes.m_NumItems, 16u);
    QuaternionCurve back;
    DecompressQuaternionCurve(compressed, back);
    ASSERT_EQ(back.curve.GetKeyCount(), 2);
    EXPECT_NEAR(back.curve.GetKey(1).outSlope.w, 0.25f, 0.02f);
    EXPECT_NEAR(back.curve.GetKey(1).outSlope.x, -0.25f, 0.02f);

    QuaternionCurve early = CurveWithTimes({-0.5f, 1.0f}, false);
    TestSupport::LogCapture log;
    CompressQuaternionCurve(compressed, early);
    EXPECT_EQ(log.Count("key time below 0"), 1u);
    EXPECT_EQ(compressed.m_Times.m_NumItems, 0u);
    EXPECT_EQ(compressed.m_Values.m_NumItems, 0u);
    EXPECT_TRUE(compressed.m_Path.empty());
}
