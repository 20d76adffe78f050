#pragma once

#include <cstdint>

namespace Direv {
class Material;
}
class Shader;
struct VisibleNode;

// One (visible renderer, material slot) pair of a render loop's lists.
struct RenderQueueEntry {
    Direv::Material* material;
    int16_t queue;
    int16_t subMeshIndex;
    // Bits 0-14 the replacement sub-shader (0x7FFF: the shader's own active one), bit 15 mirrored.
    uint16_t subShaderWord;
    uint16_t materialIndex;
    uint32_t lightmapIndices; // static index low, real-time index high
    int32_t staticBatchIndex;
    float sortDistance;
    float viewDepth; // positive in front of the camera
    VisibleNode* visibleNode;
    Shader* shader;
    uint16_t batchOrder;
    uint32_t sortingValue;

    static constexpr uint16_t kOwnSubShader = 0x7FFF;
    static constexpr uint16_t kMirroredBit = 0x8000;
    int32_t GetSubShaderIndex() const {
        const int32_t index = subShaderWord & kOwnSubShader;
        return index == kOwnSubShader ? -1 : index;
    }
    void SetSubShaderIndex(int32_t index) {
        subShaderWord =
            uint16_t((subShaderWord & kMirroredBit) | (index < 0 ? kOwnSubShader : (index & kOwnSubShader)));
    }
    bool IsMirrored() const { return (subShaderWord & kMirroredBit) != 0; }
};
