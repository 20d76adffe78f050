#pragma once

// Four-lane float vectors for the math kernels, written with the compiler's vector extensions so that
// one source serves SSE and NEON. Products and sums stay separate operations (the build does not
// contract them), so every kernel gives the same bits as the scalar formula on every machine.

#include <cstring>

typedef float float4 __attribute__((vector_size(16)));

inline float4 Load4(const void* p) {
    float4 v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

// Lane 3 is 0.
inline float4 Load3(const void* p) {
    float4 v = {0.0f, 0.0f, 0.0f, 0.0f};
    std::memcpy(&v, p, 12);
    return v;
}

inline void Store4(void* p, float4 v) {
    std::memcpy(p, &v, sizeof(v));
}

inline void Store3(void* p, float4 v) {
    std::memcpy(p, &v, 12);
}

// Stores xyz; the fast form also writes lane 3 over the next 4 bytes, which the caller overwrites later.
template <bool Exact>
inline void StoreXYZ(void* p, float4 v) {
    if constexpr (Exact) {
        Store3(p, v);
    } else {
        Store4(p, v);
    }
}

inline float4 Splat(float s) {
    return float4{s, s, s, s};
}

// A 4x4 matrix held as four column registers.
struct Columns4 {
    float4 c[4];
};

inline Columns4 LoadColumns(const float* m) {
    return {{Load4(m), Load4(m + 4), Load4(m + 8), Load4(m + 12)}};
}

inline void StoreColumns(float* m, const Columns4& cols) {
    for (int i = 0; i < 4; ++i) {
        Store4(m + i * 4, cols.c[i]);
    }
}

// column 3 + x * column 0 + y * column 1 + z * column 2.
inline float4 TransformPoint(const Columns4& m, float x, float y, float z) {
    return m.c[3] + m.c[0] * Splat(x) + m.c[1] * Splat(y) + m.c[2] * Splat(z);
}

// x * column 0 + y * column 1 + z * column 2 (lane 3 meaningless for a projective matrix).
inline float4 TransformDirection(const Columns4& m, float x, float y, float z) {
    return m.c[0] * Splat(x) + m.c[1] * Splat(y) + m.c[2] * Splat(z);
}

// M * v for a full 4-vector: sum of column k times v[k], in the order k = 0..3.
inline float4 MultiplyColumn(const Columns4& m, float4 v) {
    return m.c[0] * Splat(v[0]) + m.c[1] * Splat(v[1]) + m.c[2] * Splat(v[2]) + m.c[3] * Splat(v[3]);
}
