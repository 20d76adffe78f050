#include "Runtime/GfxDevice/TransformVertices.h"

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/VectorKernels.h"

#include <cstring>

namespace {

constexpr uint32_t kGenerateFlags =
    kTransformGenerateNormal | kTransformGenerateColor | kTransformGenerateTexCoord | kTransformGenerateTangent;
constexpr size_t kSpriteSourceStride = 20;

// Sums in the order the vector routines use, so that both give the same bytes.
inline void WritePoint(uint8_t*& out, const float* m, const uint8_t* in) {
    float p[3];
    std::memcpy(p, in, sizeof(p));
    float r[3];
    for (int i = 0; i < 3; ++i) {
        r[i] = m[12 + i] + m[i] * p[0] + m[4 + i] * p[1] + m[8 + i] * p[2];
    }
    std::memcpy(out, r, sizeof(r));
    out += sizeof(r);
}

// Columns at 0, columnStep and 2 x columnStep of m.
inline void WriteDirection(uint8_t*& out, const float* m, int columnStep, const uint8_t* in) {
    float d[3];
    std::memcpy(d, in, sizeof(d));
    float r[3];
    for (int i = 0; i < 3; ++i) {
        r[i] = m[i] * d[0] + m[columnStep + i] * d[1] + m[2 * columnStep + i] * d[2];
    }
    std::memcpy(out, r, sizeof(r));
    out += sizeof(r);
}

inline void WriteTangent(uint8_t*& out, const float* m, const uint8_t* in) {
    WriteDirection(out, m, 4, in);
    std::memcpy(out, in + 12, 4);
    out += 4;
}

inline void WriteFloats(uint8_t*& out, const float* values, size_t count) {
    std::memcpy(out, values, count * sizeof(float));
    out += count * sizeof(float);
}

// One loop per (source normal, source tangent, any generate flag), as the generic path specifies.
template <bool kNormal, bool kTangent, bool kGenerate>
uint8_t* GenericLoop(uint8_t* out, const Matrix4x4f& matrix, const Matrix3x3f& normalMatrix, uint32_t count,
                     const uint8_t* in, int32_t normalOffset, int32_t tangentOffset, uint32_t stride,
                     const uint8_t* extras, uint32_t extraBytes, uint32_t extraStride, uint32_t flags) {
    const float* m = matrix.m_Data;
    const float* n = normalMatrix.m_Data;
    const float generatedNormal[3] = {n[6], n[7], n[8]};
    const float generatedTangent[4] = {m[0], m[1], m[2], 1.0f};
    const float zeroUV[2] = {0.0f, 0.0f};
    const uint32_t white = 0xFFFFFFFFu;
    for (uint32_t v = 0; v < count; ++v, in += stride, extras += extraStride) {
        WritePoint(out, m, in);
        if (kNormal) {
            WriteDirection(out, n, 3, in + normalOffset);
        } else if (kGenerate && (flags & kTransformGenerateNormal) != 0) {
            WriteFloats(out, generatedNormal, 3);
        }
        if (kGenerate && (flags & kTransformGenerateColor) != 0) {
            std::memcpy(out, &white, 4);
            out += 4;
        }
        if (kGenerate && (flags & kTransformGenerateTexCoord) != 0) {
            WriteFloats(out, zeroUV, 2);
        }
        if (extraBytes != 0) {
            std::memcpy(out, extras, extraBytes);
            out += extraBytes;
        }
        if (kTangent) {
            WriteTangent(out, m, in + tangentOffset);
        } else if (kGenerate && (flags & kTransformGenerateTangent) != 0) {
            WriteFloats(out, generatedTangent, 4);
        }
    }
    return out;
}

using GenericLoopFunction = uint8_t* (*)(uint8_t*, const Matrix4x4f&, const Matrix3x3f&, uint32_t, const uint8_t*,
                                         int32_t, int32_t, uint32_t, const uint8_t*, uint32_t, uint32_t, uint32_t);

} // namespace

uint8_t* TransformVerticesGeneric(void* destination, const Matrix4x4f& matrix, uint32_t count, const void* source,
                                  int32_t normalOffset, int32_t tangentOffset, uint32_t stride, const void* extras,
                                  uint64_t extrasDescription, uint32_t flags) {
    auto* out = static_cast<uint8_t*>(destination);
    if (count == 0) {
        return out;
    }
    Matrix3x3f normalMatrix = Matrix3x3f::FromMatrix4x4(matrix);
    if ((flags & kTransformInverseTransposeNormals) != 0) {
        normalMatrix.InvertTranspose();
    }
    const auto* extraSource = static_cast<const uint8_t*>(extras);
    const uint32_t extraBytes = extraSource != nullptr ? uint32_t(extrasDescription >> 32) : 0;
    const uint32_t extraStride = extraSource != nullptr ? uint32_t(extrasDescription) : 0;
    static const GenericLoopFunction kLoops[2][2][2] = {
        {{&GenericLoop<false, false, false>, &GenericLoop<false, false, true>},
         {&GenericLoop<false, true, false>, &GenericLoop<false, true, true>}},
        {{&GenericLoop<true, false, false>, &GenericLoop<true, false, true>},
         {&GenericLoop<true, true, false>, &GenericLoop<true, true, true>}},
    };
    const bool hasNormal = normalOffset >= 0;
    const bool hasTangent = tangentOffset >= 0;
    const bool generate = (flags & kGenerateFlags) != 0;
    return kLoops[hasNormal][hasTangent][generate](out, matrix, normalMatrix, count,
                                                   static_cast<const uint8_t*>(source), normalOffset, tangentOffset,
                                                   stride, extraSource, extraBytes, extraStride, flags);
}

void TransformVerticesStrided(void* destination, const Matrix4x4f& matrix, uint32_t count, const void* source,
                              int32_t normalOffset, int32_t tangentOffset, uint32_t stride, const void* extras,
                              uint64_t extrasDescription, uint32_t flags) {
    const uint32_t extraBytes = extras != nullptr ? uint32_t(extrasDescription >> 32) : 0;
    const bool sameStream = extras == nullptr || uint32_t(extrasDescription) == stride;
    const bool hasNormal = normalOffset >= 0;
    const bool hasTangent = tangentOffset >= 0;
    // The routines read the normal right after the position and take no tangent without a normal.
    const bool fast = count != 0 && flags == 0 && extraBytes <= 20 && extraBytes % 4 == 0 && sameStream &&
                      (!hasNormal || normalOffset == 12) && (!hasTangent || hasNormal);
    if (!fast) {
        TransformVerticesGeneric(destination, matrix, count, source, normalOffset, tangentOffset, stride, extras,
                                 extrasDescription, flags);
        return;
    }
    const int group = hasTangent ? 2 : (hasNormal ? 1 : 0);
    const auto* in = static_cast<const uint8_t*>(source);
    kStridedTransformKernels[kStridedTransformExtraSteps * group + extraBytes / 4](
        in, in + size_t(stride) * count, extraBytes != 0 ? extras : nullptr, matrix, destination, stride,
        hasTangent ? in + tangentOffset : nullptr);
}

void TransformSpriteVertices(void* destination, const void* source, size_t sourceBytes, const Matrix4x4f& matrix,
                             uint32_t color, bool withNormals, bool withTangents) {
    const size_t count = sourceBytes / kSpriteSourceStride;
    if (count == 0) {
        return;
    }
    const auto* in = static_cast<const uint8_t*>(source);
    GetTransformSpriteVerticesKernel(withNormals, withNormals && withTangents)(in, in + count * kSpriteSourceStride,
                                                                               matrix, destination, color);
}
