#include "Runtime/Math/VectorKernels.h"

#include "Runtime/Math/SimdInternal.h"

#include <cstring>

// Every loop below handles all vertices but the last with full four-lane stores, whose fourth lane spills
// into the next channel or vertex and is overwritten by the next store; the last vertex is written with
// exact-size stores so that nothing lands past the output's end. All loads of a vertex happen before its
// stores.

void TransposeMatrix4x4(const Matrix4x4f* in, Matrix4x4f* out) {
    const Columns4 m = LoadColumns(in->m_Data);
    Columns4 t;
    for (int r = 0; r < 4; ++r) {
        t.c[r] = float4{m.c[0][r], m.c[1][r], m.c[2][r], m.c[3][r]};
    }
    StoreColumns(out->m_Data, t);
}

void MultiplyMatrixArrayWithBase4x4(const Matrix4x4f* base, const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out,
                                    int count) {
    const Columns4 m = LoadColumns(base->m_Data);
    for (int i = 0; i < count; ++i) {
        const Columns4 ca = LoadColumns(a[i].m_Data);
        const Columns4 cb = LoadColumns(b[i].m_Data);
        Columns4 t;
        for (int c = 0; c < 4; ++c) {
            t.c[c] = MultiplyColumn(m, ca.c[c]);
        }
        Columns4 result;
        for (int c = 0; c < 4; ++c) {
            result.c[c] = MultiplyColumn(t, cb.c[c]);
        }
        StoreColumns(out[i].m_Data, result);
    }
}

namespace {

// Runs body<Exact>(index) for every vertex from begin to end at the given stride, the last one exact.
template <typename Body>
inline void ForEachVertex(const void* begin, const void* end, size_t stride, Body&& body) {
    const auto* p = static_cast<const uint8_t*>(begin);
    const auto* last = static_cast<const uint8_t*>(end) - stride;
    size_t index = 0;
    for (; p < last; p += stride, ++index) {
        body.template operator()<false>(index);
    }
    if (p < static_cast<const uint8_t*>(end)) {
        body.template operator()<true>(index);
    }
}

inline float4 LoadBlended(const Matrix4x4f* bones, const BoneWeights1& r, int column) {
    return Load4(bones[r.boneIndex].m_Data + column * 4);
}

inline float4 LoadBlended(const Matrix4x4f* bones, const BoneWeights2& r, int column) {
    return Load4(bones[r.boneIndex[0]].m_Data + column * 4) * Splat(r.weight[0]) +
           Load4(bones[r.boneIndex[1]].m_Data + column * 4) * Splat(r.weight[1]);
}

inline float4 LoadBlended(const Matrix4x4f* bones, const BoneWeights4& r, int column) {
    return Load4(bones[r.boneIndex[0]].m_Data + column * 4) * Splat(r.weight[0]) +
           Load4(bones[r.boneIndex[1]].m_Data + column * 4) * Splat(r.weight[1]) +
           Load4(bones[r.boneIndex[2]].m_Data + column * 4) * Splat(r.weight[2]) +
           Load4(bones[r.boneIndex[3]].m_Data + column * 4) * Splat(r.weight[3]);
}

// Vertex bytes carry no float alignment, so they are read through memcpy.
inline float4 TransformStoredPoint(const Columns4& m, const uint8_t* source) {
    float p[3];
    std::memcpy(p, source, sizeof(p));
    return TransformPoint(m, p[0], p[1], p[2]);
}

inline float4 TransformStoredDirection(const Columns4& m, const uint8_t* source) {
    float d[3];
    std::memcpy(d, source, sizeof(d));
    return TransformDirection(m, d[0], d[1], d[2]);
}

// A tangent's w is its handedness sign: it passes through untransformed.
inline float4 TransformStoredTangent(const Columns4& m, const uint8_t* source) {
    float t[4];
    std::memcpy(t, source, sizeof(t));
    float4 tangent = TransformDirection(m, t[0], t[1], t[2]);
    tangent[3] = t[3];
    return tangent;
}

template <typename Record, bool Normal, bool Tangent>
void SkinVertices(const Matrix4x4f* bones, const void* input, const void* inputEnd, const void* skin, void* output) {
    constexpr size_t kStride = 12 + (Normal ? 12 : 0) + (Tangent ? 16 : 0);
    const auto* src = static_cast<const uint8_t*>(input);
    const auto* records = static_cast<const Record*>(skin);
    auto* dst = static_cast<uint8_t*>(output);
    ForEachVertex(input, inputEnd, kStride, [&]<bool Exact>(size_t i) {
        const uint8_t* v = src + i * kStride;
        uint8_t* o = dst + i * kStride;
        Columns4 b;
        for (int c = 0; c < 4; ++c) {
            b.c[c] = LoadBlended(bones, records[i], c);
        }
        const float4 position = TransformStoredPoint(b, v);
        if constexpr (!Normal) {
            StoreXYZ<Exact>(o, position);
        } else {
            const float4 normal = TransformStoredDirection(b, v + 12);
            if constexpr (!Tangent) {
                StoreXYZ<false>(o, position);
                StoreXYZ<Exact>(o + 12, normal);
            } else {
                const float4 tangent = TransformStoredTangent(b, v + 24);
                StoreXYZ<false>(o, position);
                StoreXYZ<false>(o + 12, normal);
                Store4(o + 24, tangent);
            }
        }
    });
}

template <bool Normal, bool Tangent>
void TransformSpriteVertices(const void* input, const void* inputEnd, const Matrix4x4f& matrix, void* output,
                             uint32_t color) {
    constexpr size_t kInStride = 20;
    constexpr size_t kOutStride = 24 + (Normal ? 12 : 0) + (Tangent ? 16 : 0);
    const Columns4 m = LoadColumns(matrix.m_Data);
    const float4 normal = -m.c[2];
    float4 tangent = m.c[0];
    tangent[3] = -1.0f;
    const auto* src = static_cast<const uint8_t*>(input);
    auto* dst = static_cast<uint8_t*>(output);
    ForEachVertex(input, inputEnd, kInStride, [&]<bool Exact>(size_t i) {
        const uint8_t* v = src + i * kInStride;
        uint8_t* o = dst + i * kOutStride;
        StoreXYZ<false>(o, TransformStoredPoint(m, v));
        o += 12;
        if constexpr (Normal) {
            StoreXYZ<false>(o, normal);
            o += 12;
        }
        std::memcpy(o, &color, 4);
        std::memcpy(o + 4, v + 12, 8);
        if constexpr (Tangent) {
            Store4(o + 12, tangent);
        }
    });
}

template <int Group, int Extra>
void StridedTransform(const void* position, const void* positionEnd, const void* extra, const Matrix4x4f& matrix,
                      void* output, size_t inputStride, const void* tangent) {
    constexpr size_t kOutStride = (Group == 0 ? 12 : Group == 1 ? 24 : 40) + Extra;
    const Columns4 m = LoadColumns(matrix.m_Data);
    const auto* src = static_cast<const uint8_t*>(position);
    const auto* extraSrc = static_cast<const uint8_t*>(extra);
    const auto* tangentSrc = static_cast<const uint8_t*>(tangent);
    auto* dst = static_cast<uint8_t*>(output);
    ForEachVertex(position, positionEnd, inputStride, [&]<bool Exact>(size_t i) {
        const uint8_t* v = src + i * inputStride;
        uint8_t* o = dst + i * kOutStride;
        const float4 point = TransformStoredPoint(m, v);
        if constexpr (Group == 0) {
            StoreXYZ<Exact && Extra == 0>(o, point);
            o += 12;
        } else {
            const float4 normal = TransformStoredDirection(m, v + 12);
            StoreXYZ<false>(o, point);
            StoreXYZ<Exact && Group == 1 && Extra == 0>(o + 12, normal);
            o += 24;
        }
        if constexpr (Extra > 0) {
            std::memcpy(o, extraSrc + i * inputStride, Extra);
            o += Extra;
        }
        if constexpr (Group == 2) {
            Store4(o, TransformStoredTangent(m, tangentSrc + i * inputStride));
        }
    });
}

} // namespace

SkinVerticesKernel GetSkinVerticesKernel(int bonesPerVertex, bool hasNormal, bool hasTangent) {
    if (hasTangent && !hasNormal) {
        return nullptr;
    }
    const int channels = hasTangent ? 2 : hasNormal ? 1 : 0;
    static const SkinVerticesKernel kKernels[3][3] = {
        {&SkinVertices<BoneWeights1, false, false>, &SkinVertices<BoneWeights1, true, false>,
         &SkinVertices<BoneWeights1, true, true>},
        {&SkinVertices<BoneWeights2, false, false>, &SkinVertices<BoneWeights2, true, false>,
         &SkinVertices<BoneWeights2, true, true>},
        {&SkinVertices<BoneWeights4, false, false>, &SkinVertices<BoneWeights4, true, false>,
         &SkinVertices<BoneWeights4, true, true>},
    };
    switch (bonesPerVertex) {
        case 1:
            return kKernels[0][channels];
        case 2:
            return kKernels[1][channels];
        case 4:
            return kKernels[2][channels];
        default:
            return nullptr;
    }
}

TransformSpriteVerticesKernel GetTransformSpriteVerticesKernel(bool wantNormal, bool wantTangent) {
    if (wantNormal && wantTangent) {
        return &TransformSpriteVertices<true, true>;
    }
    if (wantNormal) {
        return &TransformSpriteVertices<true, false>;
    }
    return &TransformSpriteVertices<false, false>;
}

const StridedTransformKernel kStridedTransformKernels[kStridedTransformKernelCount] = {
    &StridedTransform<0, 0>,  &StridedTransform<0, 4>,  &StridedTransform<0, 8>,  &StridedTransform<0, 12>,
    &StridedTransform<0, 16>, &StridedTransform<0, 20>, &StridedTransform<1, 0>,  &StridedTransform<1, 4>,
    &StridedTransform<1, 8>,  &StridedTransform<1, 12>, &StridedTransform<1, 16>, &StridedTransform<1, 20>,
    &StridedTransform<2, 0>,  &StridedTransform<2, 4>,  &StridedTransform<2, 8>,  &StridedTransform<2, 12>,
    &StridedTransform<2, 16>, &StridedTransform<2, 20>,
};
