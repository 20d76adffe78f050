#pragma once

// Helpers the skinned mesh renderer's two files share.

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Memory/MemoryManager.h"

#include <cstdint>
#include <new>

namespace SkinnedMeshDetail {

// A bone-matrix array: on the stack up to 31 bones, otherwise in temporary memory; 16-byte aligned.
class BoneMatrixScratch {
public:
    static constexpr int32_t kStackBones = 31;

    explicit BoneMatrixScratch(int32_t count) {
        if (count > kStackBones) {
            void* block = ENGINE_MALLOC_ALIGNED(kMemTempAlloc, sizeof(Matrix4x4f) * size_t(count), 16);
            m_Heap = new (block) Matrix4x4f[size_t(count)];
            m_Matrices = m_Heap;
        }
    }
    ~BoneMatrixScratch() {
        if (m_Heap != nullptr) {
            ENGINE_FREE(kMemTempAlloc, m_Heap);
        }
    }
    BoneMatrixScratch(const BoneMatrixScratch&) = delete;
    BoneMatrixScratch& operator=(const BoneMatrixScratch&) = delete;

    Matrix4x4f* Get() { return m_Matrices; }

private:
    alignas(16) Matrix4x4f m_Stack[kStackBones];
    Matrix4x4f* m_Heap = nullptr;
    Matrix4x4f* m_Matrices = m_Stack;
};

// Centre and extent of a corner box; a box never widened is all zero.
inline AABB ToAABB(const MinMaxBox& box) {
    if (!(box.m_Min.x <= box.m_Max.x && box.m_Min.y <= box.m_Max.y && box.m_Min.z <= box.m_Max.z)) {
        return AABB::zero;
    }
    return AABB((box.m_Max + box.m_Min) * 0.5f, (box.m_Max - box.m_Min) * 0.5f);
}

} // namespace SkinnedMeshDetail
