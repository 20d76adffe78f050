#pragma once

#include <cstdint>

// Source vertex channels of a mesh, as shaders name them.
enum ShaderChannel : int32_t {
    kShaderChannelNone = -1,
    kShaderChannelVertex = 0,
    kShaderChannelNormal = 1,
    kShaderChannelColor = 2,
    kShaderChannelTexCoord0 = 3,
    kShaderChannelTexCoord1 = 4,
    kShaderChannelTexCoord2 = 5,
    kShaderChannelTexCoord3 = 6,
    kShaderChannelTangent = 7,
    kShaderChannelCount = 8,
};

// Vertex-input slots a program reads: vertex 0, color 1, normal 2, texcoord 3, texcoord0-7 4-11,
// attr0-15 12-27.
constexpr int32_t kVertexCompCount = 28;

// Which source channel feeds each vertex input of a program.
struct ChannelAssigns {
    uint32_t targetMap = 0; // bit t: target t is bound
    uint32_t sourceMap = 0; // bit c: channel c is used
    int8_t channels[kVertexCompCount];

    ChannelAssigns() {
        for (int8_t& channel : channels) {
            channel = -1;
        }
    }

    // Records channel at target (target -1: only marks the channel as used). A channel outside
    // 0-31 marks no source bit.
    void Bind(int32_t channel, int32_t target) {
        if (target >= 0 && target < kVertexCompCount) {
            channels[target] = static_cast<int8_t>(channel);
            targetMap |= uint32_t(1) << target;
        }
        if (channel >= 0 && channel < 32) {
            sourceMap |= uint32_t(1) << channel;
        }
    }
    int32_t GetSourceForTarget(int32_t target) const {
        return target >= 0 && target < kVertexCompCount ? channels[target] : -1;
    }
    bool IsEmpty() const { return targetMap == 0 && sourceMap == 0; }

    friend bool operator==(const ChannelAssigns& a, const ChannelAssigns& b) {
        if (a.targetMap != b.targetMap || a.sourceMap != b.sourceMap) {
            return false;
        }
        for (int32_t t = 0; t < kVertexCompCount; ++t) {
            if (a.channels[t] != b.channels[t]) {
                return false;
            }
        }
        return true;
    }
};

// Upper-cases the name and compares it with "VERTEX", "NORMAL", "COLOR", "TEXCOORD", "TEXCOORD1",
// "TEXCOORD2", "TEXCOORD3" and "TANGENT"; -1 for any other name.
ShaderChannel GetShaderChannelFromName(const char* name);
