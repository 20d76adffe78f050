#include "Runtime/GfxDevice/ImmediateModeData.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Logging/LogReporter.h"

#include <cmath>
#include <cstring>

namespace {
constexpr uint32_t kStride = sizeof(ImmediateVertexData);
} // namespace

ImmediateModeData::ImmediateModeData(GfxDevice& device)
    : m_Device(device), m_UsesDynamicVBO(GetGraphicsCaps().immediateUsesDynamicVBO) {
    static const int32_t kTargets[] = {0, 2, 1, 4, 5, 6, 7};
    static const int32_t kFixedTargets[] = {12, 13, 14, 15, 16, 17, 18};
    const int32_t* targets = GetGraphicsCaps().immediateUsesFixedAttributes ? kFixedTargets : kTargets;
    for (int32_t channel = kShaderChannelVertex; channel <= kShaderChannelTexCoord3; ++channel) {
        m_DefaultChannels.Bind(channel, targets[channel]);
    }
    m_Channels = m_DefaultChannels;
    ResetCurrentVertex();
    m_Saved = current;
}

ImmediateModeData::~ImmediateModeData() {
    if (m_VertexBuffer != nullptr) {
        m_Device.DeleteBuffer(m_VertexBuffer);
    }
    if (m_QuadIndexBuffer != nullptr) {
        m_Device.DeleteBuffer(m_QuadIndexBuffer);
    }
}

void ImmediateModeData::ResetCurrentVertex() {
    std::memset(&current, 0, sizeof(current));
    for (float& c : current.color) {
        c = 1.0f;
    }
}

VertexChannelsLayout ImmediateModeData::GetLayout(uint32_t sourceMask) {
    static const uint8_t kOffsets[] = {0, 12, 24, 40, 52, 64, 76};
    static const uint8_t kDimensions[] = {3, 3, 4, 3, 3, 3, 3};
    VertexChannelsLayout layout;
    for (int32_t channel = 0; channel <= kShaderChannelTexCoord3; ++channel) {
        if ((sourceMask & (1u << channel)) != 0) {
            layout.channels[channel] = {0, kOffsets[channel], 0, kDimensions[channel]};
        }
    }
    return layout;
}

bool ImmediateModeData::OpenWriting() {
    if (m_UsesDynamicVBO) {
        if (m_Device.GetDynamicVBO().GetChunk(kStride, kMaxVertices, 0, m_Topology, &m_Chunk)) {
            m_Write = static_cast<uint8_t*>(m_Chunk.vertexData);
        } else {
            m_Write = nullptr;
        }
    } else {
        m_Write = m_VertexBuffer != nullptr ? static_cast<uint8_t*>(m_Device.BeginBufferWrite(m_VertexBuffer, 0, 0))
                                            : nullptr;
    }
    return m_Write != nullptr;
}

void ImmediateModeData::Begin(int32_t topology, const ChannelAssigns* channels) {
    if (m_Write != nullptr) {
        return;
    }
    if (!m_UsesDynamicVBO && m_VertexBuffer == nullptr) {
        m_VertexBuffer = m_Device.CreateVertexBuffer();
        if (m_VertexBuffer != nullptr) {
            m_Device.UpdateBuffer(m_VertexBuffer, 1, 1, kMaxVertices * kStride, nullptr, 0);
        }
    }
    m_Channels = channels != nullptr ? *channels : m_DefaultChannels;
    m_Topology = topology;
    OpenWriting();
    ResetCurrentVertex();
}

void ImmediateModeData::Vertex(float x, float y, float z) {
    if (m_Write == nullptr) {
        return;
    }
    current.position[0] = x;
    current.position[1] = y;
    current.position[2] = z;
    std::memcpy(m_Write, &current, kStride);
    m_Write += kStride;
    ++m_Count;
    if (m_Count == kMaxVertices - 1 && m_Topology == kPrimitiveTriangleStrip) {
        m_Saved = current;
    }
    if (m_Count == kMaxVertices) {
        Flush();
        if (OpenWriting() && m_Topology == kPrimitiveTriangleStrip) {
            // The strip goes on from its last two vertices.
            std::memcpy(m_Write, &m_Saved, kStride);
            std::memcpy(m_Write + kStride, &current, kStride);
            m_Write += 2 * kStride;
            m_Count = 2;
        }
    }
}

void ImmediateModeData::End() {
    if (m_Write != nullptr) {
        Flush();
    }
}

void ImmediateModeData::Flush() {
    const uint32_t n = m_Count;
    const uint32_t primitives = GetPrimitiveCount(n, m_Topology);
    VertexDeclaration* declaration = m_Device.GetVertexDeclaration(GetLayout(m_Channels.sourceMap));
    if (m_UsesDynamicVBO) {
        DynamicVBO& vbo = m_Device.GetDynamicVBO();
        vbo.ReleaseChunk(m_Chunk, n, 0);
        if (primitives > 0) {
            vbo.DrawChunk(m_Chunk, m_Channels, m_Channels.sourceMap, declaration, nullptr, 0);
        }
        m_Chunk = DynamicVBOChunk();
    } else {
        m_Device.EndBufferWrite(m_VertexBuffer, n * kStride);
        if (primitives > 0) {
            VertexStreamSource stream{m_VertexBuffer, kStride};
            DrawBuffersRange range;
            GfxBuffer* indexBuffer = nullptr;
            if (m_Topology == kPrimitiveQuads && !GetGraphicsCaps().hasNativeQuads) {
                if (m_QuadIndexBuffer == nullptr) {
                    m_QuadIndexBuffer = m_Device.CreateIndexBuffer();
                    if (m_QuadIndexBuffer != nullptr) {
                        uint16_t indices[kQuadIndexCount];
                        for (uint32_t q = 0; q < kQuadIndexCount / 6; ++q) {
                            const uint16_t b = static_cast<uint16_t>(q * 4);
                            const uint16_t quad[6] = {uint16_t(b + 1), uint16_t(b + 2), b,
                                                      uint16_t(b + 2), uint16_t(b + 3), b};
                            std::memcpy(indices + q * 6, quad, sizeof(quad));
                        }
                        m_Device.UpdateBuffer(m_QuadIndexBuffer, 0, 1, sizeof(indices), indices, 0);
                    }
                }
                indexBuffer = m_QuadIndexBuffer;
                range.topology = kPrimitiveTriangles;
                range.indexCount = n / 4 * 6;
            } else {
                range.topology = m_Topology;
            }
            range.vertexCount = n;
            m_Device.DrawBuffers(indexBuffer, &stream, 1, &range, 1, declaration, m_Channels);
        }
    }
    m_Write = nullptr;
    m_Count = 0;
}

// --- The device's immediate operations ---

void GfxDevice::ImmediateVertex(float x, float y, float z) {
    if (m_Immediate != nullptr) {
        m_Immediate->Vertex(x, y, z);
    }
}

void GfxDevice::ImmediateNormal(float x, float y, float z) {
    if (m_Immediate != nullptr) {
        float* n = m_Immediate->current.normal;
        n[0] = x, n[1] = y, n[2] = z;
    }
}

void GfxDevice::ImmediateColor(float r, float g, float b, float a) {
    if (m_Immediate != nullptr) {
        float* c = m_Immediate->current.color;
        c[0] = r, c[1] = g, c[2] = b, c[3] = a;
    }
}

void GfxDevice::ImmediateTexCoordAll(float x, float y, float z) {
    if (m_Immediate != nullptr) {
        for (float* uv : m_Immediate->current.texCoords) {
            uv[0] = x, uv[1] = y, uv[2] = z;
        }
    }
}

void GfxDevice::ImmediateTexCoord(int32_t unit, float x, float y, float z) {
    if (m_Immediate != nullptr && unit >= 0 && unit < 4) {
        float* uv = m_Immediate->current.texCoords[unit];
        uv[0] = x, uv[1] = y, uv[2] = z;
    }
}

void GfxDevice::ImmediateBegin(int32_t topology, const ChannelAssigns* channels) {
    if (m_Immediate != nullptr) {
        m_Immediate->Begin(topology, channels);
    }
}

void GfxDevice::ImmediateEnd() {
    if (m_Immediate != nullptr) {
        m_Immediate->End();
    }
}

void GfxDevice::DrawImmediateShape(int32_t shape, float x, float y, float z, float s) {
    if (shape == kImmediateShapeCube) {
        const float a = x - s, A = x + s, b = y - s, B = y + s, c = z - s, C = z + s;
        const float corners[24][3] = {
            {A, b, c}, {a, b, c}, {a, B, c}, {A, B, c}, {a, b, C}, {A, b, C}, {A, B, C}, {a, B, C},
            {a, B, c}, {a, b, c}, {a, b, C}, {a, B, C}, {A, b, c}, {A, B, c}, {A, B, C}, {A, b, C},
            {a, b, c}, {A, b, c}, {A, b, C}, {a, b, C}, {A, B, c}, {a, B, c}, {a, B, C}, {A, B, C},
        };
        ImmediateBegin(kPrimitiveQuads, nullptr);
        ImmediateNormal(0.0f, 0.0f, 0.0f);
        for (const auto& corner : corners) {
            ImmediateVertex(corner[0], corner[1], corner[2]);
        }
        ImmediateEnd();
        return;
    }
    if (shape == kImmediateShapeSphere) {
        // A dodecahedron whose faces touch the sphere of radius s: rings at z 0.795, 0.188, -0.188, -0.795.
        static const float kVertices[20][3] = {
            {0.607f, 0.0f, 0.795f},      {0.188f, 0.577f, 0.795f},    {-0.491f, 0.357f, 0.795f},
            {-0.491f, -0.357f, 0.795f},  {0.188f, -0.577f, 0.795f},   {0.982f, 0.0f, 0.188f},
            {0.304f, 0.934f, 0.188f},    {-0.795f, 0.577f, 0.188f},   {-0.795f, -0.577f, 0.188f},
            {0.304f, -0.934f, 0.188f},   {0.795f, 0.577f, -0.188f},   {-0.304f, 0.934f, -0.188f},
            {-0.982f, 0.0f, -0.188f},    {-0.304f, -0.934f, -0.188f}, {0.795f, -0.577f, -0.188f},
            {0.491f, 0.357f, -0.795f},   {-0.188f, 0.577f, -0.795f},  {-0.607f, 0.0f, -0.795f},
            {-0.188f, -0.577f, -0.795f}, {0.491f, -0.357f, -0.795f},
        };
        // Corners of each face, counter-clockwise seen from outside, top face first.
        static const int kFaces[12][5] = {
            {0, 1, 2, 3, 4},     {0, 5, 10, 6, 1},    {1, 6, 11, 7, 2},    {2, 7, 12, 8, 3},
            {3, 8, 13, 9, 4},    {4, 9, 14, 5, 0},    {15, 10, 5, 14, 19}, {16, 11, 6, 10, 15},
            {17, 12, 7, 11, 16}, {18, 13, 8, 12, 17}, {19, 14, 9, 13, 18}, {19, 18, 17, 16, 15},
        };
        const float r = 1.258408f * s;
        ImmediateBegin(kPrimitiveTriangles, nullptr);
        ImmediateNormal(0.0f, 0.0f, 0.0f);
        for (const auto& face : kFaces) {
            for (int t = 1; t <= 3; ++t) {
                for (int corner : {face[0], face[t], face[t + 1]}) {
                    const float* v = kVertices[corner];
                    ImmediateVertex(x + v[0] * r, y + v[1] * r, z + v[2] * r);
                }
            }
        }
        ImmediateEnd();
        return;
    }
    ReportError("Unknown ImmediateShape");
}
