#include "Runtime/Math/VectorKernels.h"

#include "Runtime/Math/MathTestUtilities.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// The scalar reference, in the same operation order as the kernels so that results match bit for bit.
Vector3f RefPoint(const Matrix4x4f& m, const float* p) {
    Vector3f r;
    for (int i = 0; i < 3; ++i) {
        r[i] = m[12 + i] + m[i] * p[0] + m[4 + i] * p[1] + m[8 + i] * p[2];
    }
    return r;
}

Vector3f RefDirection(const Matrix4x4f& m, const float* d) {
    Vector3f r;
    for (int i = 0; i < 3; ++i) {
        r[i] = m[i] * d[0] + m[4 + i] * d[1] + m[8 + i] * d[2];
    }
    return r;
}

Matrix4x4f Blend(const Matrix4x4f* bones, const float* weights, const int32_t* indices, int count) {
    Matrix4x4f b;
    for (int e = 0; e < 16; ++e) {
        float sum = bones[indices[0]][e] * weights[0];
        for (int k = 1; k < count; ++k) {
            sum = sum + bones[indices[k]][e] * weights[k];
        }
        b[e] = sum;
    }
    return b;
}

Matrix4x4f Sample(float seed) {
    Matrix4x4f m;
    m.SetTRS({seed, -2 * seed, 0.5f}, AxisAngle({1, seed, 2}, seed), {1.5f, 0.5f + seed, 2});
    return m;
}

std::vector<float> SampleFloats(size_t count) {
    std::vector<float> v(count);
    for (size_t i = 0; i < count; ++i) {
        v[i] = float(i % 7) * 0.75f - 2.0f + float(i) * 0.01f;
    }
    return v;
}

constexpr int kVertices = 5;

struct SkinLayout {
    bool normal;
    bool tangent;
    int floats;
};
constexpr SkinLayout kSkinLayouts[] = {{false, false, 3}, {true, false, 6}, {true, true, 10}};

// Skins kVertices vertices with the member for the layout and returns the output, which carries one guard
// float past its end.
std::vector<float> Skin(int bones, const SkinLayout& layout, const Matrix4x4f* matrices, const void* records,
                        const std::vector<float>& in) {
    std::vector<float> out(in.size() + 1, -7.0f);
    const SkinVerticesKernel kernel = GetSkinVerticesKernel(bones, layout.normal, layout.tangent);
    EXPECT_NE(kernel, nullptr);
    kernel(matrices, in.data(), in.data() + in.size(), records, out.data());
    return out;
}

TEST(SkinVerticesKernel, IdentityBoneReturnsTheInputForEveryMember) {
    const Matrix4x4f identity[2] = {Matrix4x4f(), Matrix4x4f()};
    BoneWeights1 one[kVertices];
    BoneWeights2 two[kVertices];
    BoneWeights4 four[kVertices];
    for (int i = 0; i < kVertices; ++i) {
        one[i] = {1};
        two[i] = {{0.25f, 0.75f}, {0, 1}};
        four[i] = {{0.5f, 0.25f, 0.125f, 0.125f}, {1, 0, 1, 0}};
    }
    const void* records[] = {one, two, four};
    const int boneCounts[] = {1, 2, 4};
    for (const SkinLayout& layout : kSkinLayouts) {
        const std::vector<float> in = SampleFloats(size_t(kVertices * layout.floats));
        for (int b = 0; b < 3; ++b) {
            const std::vector<float> out = Skin(boneCounts[b], layout, identity, records[b], in);
            for (size_t i = 0; i < in.size(); ++i) {
                ASSERT_EQ(out[i], in[i]) << "bones " << boneCounts[b] << " floats " << layout.floats << " at " << i;
            }
            EXPECT_EQ(out.back(), -7.0f) << "written past the end";
        }
    }
}

TEST(SkinVerticesKernel, BlendsWeightedBonesLikeTheScalarReference) {
    const Matrix4x4f bones[4] = {Sample(0.3f), Sample(-0.7f), Sample(1.1f), Sample(0.05f)};
    BoneWeights2 two[kVertices];
    BoneWeights4 four[kVertices];
    for (int i = 0; i < kVertices; ++i) {
        two[i] = {{0.6f, 0.4f}, {i % 4, (i + 1) % 4}};
        four[i] = {{0.1f, 0.2f, 0.3f, 0.4f}, {i % 4, (i + 3) % 4, 2, (i + 1) % 4}};
    }
    for (const SkinLayout& layout : kSkinLayouts) {
        const std::vector<float> in = SampleFloats(size_t(kVertices * layout.floats));
        for (int bonesPerVertex : {2, 4}) {
            const void* records = bonesPerVertex == 2 ? static_cast<const void*>(two) : four;
            const std::vector<float> out = Skin(bonesPerVertex, layout, bones, records, in);
            for (int v = 0; v < kVertices; ++v) {
                const Matrix4x4f b = bonesPerVertex == 2 ? Blend(bones, two[v].weight, two[v].boneIndex, 2)
                                                         : Blend(bones, four[v].weight, four[v].boneIndex, 4);
                const float* src = in.data() + v * layout.floats;
                const float* dst = out.data() + v * layout.floats;
                EXPECT_EQ(Vector3f(dst[0], dst[1], dst[2]), RefPoint(b, src));
                if (layout.normal) {
                    EXPECT_EQ(Vector3f(dst[3], dst[4], dst[5]), RefDirection(b, src + 3));
                }
                if (layout.tangent) {
                    EXPECT_EQ(Vector3f(dst[6], dst[7], dst[8]), RefDirection(b, src + 6));
                    EXPECT_EQ(dst[9], src[9]);
                }
            }
            EXPECT_EQ(out.back(), -7.0f);
        }
    }
}

TEST(SkinVerticesKernel, EvenSplitOfOneBoneEqualsOneBoneSkinning) {
    const Matrix4x4f bones[2] = {Sample(0.4f), Sample(0.9f)};
    BoneWeights1 one[kVertices];
    BoneWeights2 two[kVertices];
    for (int i = 0; i < kVertices; ++i) {
        one[i] = {1};
        two[i] = {{0.5f, 0.5f}, {1, 1}};
    }
    const std::vector<float> in = SampleFloats(kVertices * 10);
    const SkinLayout& layout = kSkinLayouts[2];
    const std::vector<float> a = Skin(1, layout, bones, one, in);
    const std::vector<float> b = Skin(2, layout, bones, two, in);
    for (size_t i = 0; i < in.size(); ++i) {
        EXPECT_NEAR(a[i], b[i], 1e-5f) << i;
    }
}

TEST(SkinVerticesKernel, UnsupportedLayoutsHaveNoMember) {
    EXPECT_EQ(GetSkinVerticesKernel(1, false, true), nullptr);
    EXPECT_EQ(GetSkinVerticesKernel(3, true, false), nullptr);
    EXPECT_EQ(GetSkinVerticesKernel(0, false, false), nullptr);
}

TEST(TransformSpriteVertices, RotatedQuadGetsNormalTangentColourAndUv) {
    const float angle = 0.6f;
    Matrix4x4f m;
    m.SetTRS({1, 2, 3}, AxisAngle({0, 0, 1}, angle), {1, 1, 1});
    const float quad[4][5] = {{0, 0, 0, 0, 0}, {1, 0, 0, 1, 0}, {1, 1, 0, 1, 1}, {0, 1, 0, 0, 1}};
    const uint32_t colour = 0x80FF2010;

    struct Layout {
        bool normal, tangent;
        size_t stride;
    } layouts[] = {{false, false, 24}, {true, false, 36}, {true, true, 52}};
    for (const Layout& layout : layouts) {
        std::vector<uint8_t> out(4 * layout.stride + 4, 0xEE);
        GetTransformSpriteVerticesKernel(layout.normal, layout.tangent)(quad, quad + 4, m, out.data(), colour);
        for (int v = 0; v < 4; ++v) {
            float f[13];
            std::memcpy(f, out.data() + v * layout.stride, layout.stride);
            EXPECT_EQ(Vector3f(f[0], f[1], f[2]), RefPoint(m, quad[v]));
            int at = 3;
            if (layout.normal) {
                EXPECT_TRUE(NearVector({f[3], f[4], f[5]}, {0, 0, -1}));
                at = 6;
            }
            uint32_t c;
            std::memcpy(&c, &f[at], 4);
            EXPECT_EQ(c, colour);
            EXPECT_EQ(f[at + 1], quad[v][3]);
            EXPECT_EQ(f[at + 2], quad[v][4]);
            if (layout.tangent) {
                EXPECT_TRUE(NearVector({f[9], f[10], f[11]}, {std::cos(angle), std::sin(angle), 0}));
                EXPECT_EQ(f[12], -1.0f);
            }
        }
        for (size_t i = 4 * layout.stride; i < out.size(); ++i) {
            EXPECT_EQ(out[i], 0xEE) << "written past the end";
        }
    }
    // Only a tangent wanted: the plain member.
    EXPECT_EQ(GetTransformSpriteVerticesKernel(false, true), GetTransformSpriteVerticesKernel(false, false));
}

TEST(StridedTransformKernels, EveryEntryPacksItsChannels) {
    const Matrix4x4f m = Sample(0.8f);
    constexpr size_t kStride = 48; // position, normal, 20 bytes of extra data, 4 spare bytes
    constexpr size_t kTangentStride = kStride;
    std::vector<uint8_t> vertices(kVertices * kStride);
    for (size_t i = 0; i < vertices.size(); ++i) {
        vertices[i] = uint8_t(i * 37 + 11);
    }
    for (int v = 0; v < kVertices; ++v) {
        const std::vector<float> f = SampleFloats(6 + size_t(v));
        std::memcpy(vertices.data() + v * kStride, f.data() + v, 24);
    }
    const std::vector<float> tangents = SampleFloats(kVertices * kTangentStride / 4);

    for (int group = 0; group < kStridedTransformGroupCount; ++group) {
        for (int extra = 0; extra <= 20; extra += 4) {
            const size_t outStride = size_t(group == 0 ? 12 : group == 1 ? 24 : 40) + size_t(extra);
            std::vector<uint8_t> out(kVertices * outStride + 4, 0xEE);
            const uint8_t* extraData = vertices.data() + 24;
            kStridedTransformKernels[6 * group + extra / 4](vertices.data(), vertices.data() + kVertices * kStride,
                                                            extraData, m, out.data(), kStride, tangents.data());
            for (int v = 0; v < kVertices; ++v) {
                const auto* src = reinterpret_cast<const float*>(vertices.data() + v * kStride);
                const uint8_t* dst = out.data() + v * outStride;
                float f[4];
                std::memcpy(f, dst, 12);
                EXPECT_EQ(Vector3f(f[0], f[1], f[2]), RefPoint(m, src));
                size_t at = 12;
                if (group > 0) {
                    std::memcpy(f, dst + 12, 12);
                    EXPECT_EQ(Vector3f(f[0], f[1], f[2]), RefDirection(m, src + 3));
                    at = 24;
                }
                EXPECT_EQ(std::memcmp(dst + at, extraData + v * kStride, size_t(extra)), 0);
                if (group == 2) {
                    const float* t = tangents.data() + v * kTangentStride / 4;
                    std::memcpy(f, dst + at + size_t(extra), 16);
                    EXPECT_EQ(Vector3f(f[0], f[1], f[2]), RefDirection(m, t));
                    EXPECT_EQ(f[3], t[3]);
                }
            }
            for (size_t i = kVertices * outStride; i < out.size(); ++i) {
                EXPECT_EQ(out[i], 0xEE) << "group " << group << " extra " << extra << ": written past the end";
            }
        }
    }
}

TEST(MatrixArrays, ProductWithBaseAndTranspose) {
    const Matrix4x4f base = Sample(0.2f);
    const Matrix4x4f a[3] = {Sample(0.5f), Sample(-1.0f), Matrix4x4f()};
    const Matrix4x4f b[3] = {Sample(1.5f), Matrix4x4f(), Sample(0.7f)};
    Matrix4x4f out[3];
    MultiplyMatrixArrayWithBase4x4(&base, a, b, out, 3);
    Matrix4x4f inPlace[3] = {a[0], a[1], a[2]};
    MultiplyMatrixArrayWithBase4x4(&base, inPlace, b, inPlace, 3);
    for (int i = 0; i < 3; ++i) {
        Matrix4x4f expected;
        MultiplyMatrices4x4(base, a[i], expected);
        expected.MultiplyInPlace(b[i]);
        EXPECT_TRUE(NearMatrix(out[i], expected, 0.0f));
        EXPECT_TRUE(NearMatrix(inPlace[i], expected, 0.0f));
    }

    Matrix4x4f t = base;
    TransposeMatrix4x4(&t, &t);
    Matrix4x4f expected = base;
    expected.Transpose();
    EXPECT_TRUE(NearMatrix(t, expected, 0.0f));
}

} // namespace
