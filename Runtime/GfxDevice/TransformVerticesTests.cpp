#include "Runtime/GfxDevice/TransformVertices.h"

#include "Runtime/Math/Quaternion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Two source vertices of position (0), normal (12) and tangent (24), stride 40.
struct MeshSource {
    float data[20] = {1, 2, 3, 0, 0, 1, 1, 0, 0, -1, //
                      4, 5, 6, 0, 1, 0, 0, 1, 0, 1};
};

std::vector<float> Floats(const std::vector<uint8_t>& bytes) {
    std::vector<float> out(bytes.size() / 4);
    std::memcpy(out.data(), bytes.data(), out.size() * 4);
    return out;
}

struct MeshCase {
    const char* name;
    Matrix4x4f matrix;
    int32_t normalOffset, tangentOffset;
    uint32_t extraBytes;
    uint32_t flags;
    uint32_t outputStride;
    std::vector<float> firstVertex; // the first output vertex
};

Matrix4x4f Scale2() {
    Matrix4x4f m;
    m.SetScale(Vector3f(2, 2, 2));
    return m;
}

Matrix4x4f Translation() {
    Matrix4x4f m;
    m.SetTranslate(Vector3f(1, 2, 3));
    return m;
}

Matrix4x4f RotationY90() {
    Matrix4x4f m;
    m.SetTranslationRotation(Vector3f(0, 0, 0), EulerToQuaternion(Vector3f(0, 1.57079633f, 0), kOrderZXY));
    return m;
}

float Bits(uint32_t word) {
    float f;
    std::memcpy(&f, &word, 4);
    return f;
}

} // namespace

TEST(TransformVertices, MeshCasesGiveTheirLayoutAndTheSameBytesThroughBothRoutines) {
    const float extraWords[2] = {Bits(0x11223344u), Bits(0x55667788u)};
    const std::vector<MeshCase> cases = {
        {"identity with extras",
         Matrix4x4f(),
         12,
         24,
         8,
         0,
         48,
         {1, 2, 3, 0, 0, 1, extraWords[0], extraWords[1], 1, 0, 0, -1}},
        {"translation", Translation(), 12, 24, 0, 0, 40, {2, 4, 6, 0, 0, 1, 1, 0, 0, -1}},
        {"scale", Scale2(), 12, 24, 0, 0, 40, {2, 4, 6, 0, 0, 2, 2, 0, 0, -1}},
        {"scale, inverse transpose",
         Scale2(),
         12,
         24,
         0,
         kTransformInverseTransposeNormals,
         40,
         {2, 4, 6, 0, 0, 0.5f, 2, 0, 0, -1}},
        {"generated normal", RotationY90(), -1, -1, 0, kTransformGenerateNormal, 24, {3, 2, -1, 1, 0, 0}},
        {"generated colour and uv",
         Matrix4x4f(),
         12,
         -1,
         0,
         kTransformGenerateColor | kTransformGenerateTexCoord,
         36,
         {1, 2, 3, 0, 0, 1, Bits(0xFFFFFFFFu), 0, 0}},
        {"generated tangent", Scale2(), 12, -1, 0, kTransformGenerateTangent, 40, {2, 4, 6, 0, 0, 2, 2, 0, 0, 1}},
    };
    MeshSource source;
    // The extras come from records of their own with the source's stride.
    std::vector<uint8_t> extras(80, 0);
    std::memcpy(extras.data(), extraWords, 8);
    std::memcpy(extras.data() + 40, extraWords, 8);
    for (const MeshCase& c : cases) {
        SCOPED_TRACE(c.name);
        const void* extraPointer = c.extraBytes != 0 ? extras.data() : nullptr;
        const uint64_t description = MakeExtrasDescription(c.extraBytes, 40);
        std::vector<uint8_t> strided(2 * c.outputStride, 0xAB), generic(2 * c.outputStride, 0xAB);
        TransformVerticesStrided(strided.data(), c.matrix, 2, source.data, c.normalOffset, c.tangentOffset, 40,
                                 extraPointer, description, c.flags);
        const uint8_t* end = TransformVerticesGeneric(generic.data(), c.matrix, 2, source.data, c.normalOffset,
                                                      c.tangentOffset, 40, extraPointer, description, c.flags);
        EXPECT_EQ(end, generic.data() + generic.size());
        EXPECT_EQ(strided, generic);
        std::vector<float> first = Floats(generic);
        first.resize(c.firstVertex.size());
        for (size_t i = 0; i < first.size(); ++i) {
            if (std::isnan(c.firstVertex[i])) { // a colour word
                EXPECT_EQ(std::memcmp(&first[i], &c.firstVertex[i], 4), 0) << "word " << i;
            } else {
                EXPECT_NEAR(first[i], c.firstVertex[i], 1e-6f) << "float " << i;
            }
        }
    }
}

TEST(TransformVertices, FastRoutinesMatchTheGenericLoopsForEveryLayoutTheyTake) {
    Matrix4x4f m;
    m.SetTRS(Vector3f(0.3f, -1.7f, 2.9f), EulerToQuaternion(Vector3f(0.3f, 1.1f, -0.7f), kOrderZXY),
             Vector3f(1.3f, 0.7f, 2.1f));
    constexpr uint32_t kStride = 60;
    constexpr uint32_t kCount = 7;
    std::vector<float> source(kStride / 4 * kCount);
    for (size_t i = 0; i < source.size(); ++i) {
        source[i] = float(i % 13) * 0.37f - 1.9f;
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(source.data());
    for (int group = 0; group < 3; ++group) {
        for (uint32_t extra = 0; extra <= 20; extra += 4) {
            SCOPED_TRACE(testing::Message() << "group " << group << ", extra bytes " << extra);
            const int32_t normal = group >= 1 ? 12 : -1;
            const int32_t tangent = group == 2 ? 40 : -1;
            const uint32_t out = 12 + (group >= 1 ? 12 : 0) + extra + (group == 2 ? 16 : 0);
            std::vector<uint8_t> fast(out * kCount), generic(out * kCount);
            const void* extras = extra != 0 ? bytes + 24 : nullptr;
            TransformVerticesStrided(fast.data(), m, kCount, bytes, normal, tangent, kStride, extras,
                                     MakeExtrasDescription(extra, kStride), 0);
            TransformVerticesGeneric(generic.data(), m, kCount, bytes, normal, tangent, kStride, extras,
                                     MakeExtrasDescription(extra, kStride), 0);
            EXPECT_EQ(fast, generic);
        }
    }
}

TEST(TransformVertices, SpriteVerticesGetTheNegatedZAxisAsNormalAndTheXAxisAsTangent) {
    const float sprite[10] = {1, 2, 0, 0.25f, 0.75f, -1, 0, 0, 1, 1};
    std::vector<uint8_t> out(2 * 52);
    TransformSpriteVertices(out.data(), sprite, sizeof(sprite), Matrix4x4f(), 0x80402010u, true, true);
    const std::vector<float> v = Floats(out);
    EXPECT_EQ(std::vector<float>(v.begin(), v.begin() + 6), (std::vector<float>{1, 2, 0, 0, 0, -1}));
    uint32_t color;
    std::memcpy(&color, out.data() + 24, 4);
    EXPECT_EQ(color, 0x80402010u);
    EXPECT_EQ(std::vector<float>(v.begin() + 7, v.begin() + 13), (std::vector<float>{0.25f, 0.75f, 1, 0, 0, -1}));
    EXPECT_EQ(v[13], -1.0f); // the second vertex starts at 52 bytes

    // Without normals the tangent is not written either: 24 bytes a vertex.
    std::vector<uint8_t> plain(2 * 24 + 4, 0xAB);
    TransformSpriteVertices(plain.data(), sprite, sizeof(sprite), Translation(), 7, false, true);
    const std::vector<float> p = Floats(plain);
    EXPECT_EQ(std::vector<float>(p.begin() + 6, p.begin() + 9), (std::vector<float>{0, 2, 3}));
    EXPECT_EQ(plain[48], 0xAB);
}
