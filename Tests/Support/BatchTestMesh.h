#pragma once

#include "Runtime/GfxDevice/BatchRendering.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/VirtualFileSystem/ThreadSharedObject.h"

#include <cstdint>
#include <vector>

namespace TestSupport {

// A mesh for batching made of device buffers: packed float channels (position 3, normal 3, colour 1,
// texture coordinates 2 each, tangent 4) of the channels it is given, with one sub-mesh per entry of
// `subMeshIndexCounts` over all its vertices (indices 0, 1, 2, ... wrapping at the vertex count).
class BatchTestMesh final : public BatchMesh {
public:
    BatchTestMesh(GfxDevice& device, uint32_t vertexCount, uint32_t channels, int32_t topology,
                  std::vector<uint32_t> subMeshIndexCounts)
        : m_Device(device), m_VertexCount(vertexCount), m_Channels(channels) {
        m_Stride = StrideOf(channels);
        m_Vertices.assign(size_t(m_Stride) * vertexCount, 0);
        for (uint32_t v = 0; v < vertexCount; ++v) {
            auto* position = reinterpret_cast<float*>(m_Vertices.data() + size_t(v) * m_Stride);
            position[0] = float(v);
        }
        uint32_t first = 0;
        for (uint32_t count : subMeshIndexCounts) {
            BatchSubMesh sub;
            sub.topology = topology;
            sub.firstIndexByte = first * 2;
            sub.indexCount = count;
            sub.vertexCount = vertexCount;
            sub.triangleListFirstIndexByte = first * 2;
            sub.triangleListIndexCount = count / 4 * 6;
            for (uint32_t k = 0; k < count; ++k) {
                m_Indices.push_back(static_cast<uint16_t>(vertexCount != 0 ? k % vertexCount : 0));
            }
            first += count;
            m_SubMeshes.push_back(sub);
        }
        m_VertexBuffer = device.CreateVertexBuffer();
        m_IndexBuffer = device.CreateIndexBuffer();
        if (m_VertexBuffer != nullptr && !m_Vertices.empty()) {
            device.UpdateBuffer(m_VertexBuffer, 0, 0, m_Vertices.size(), m_Vertices.data(), 0);
        }
        if (m_IndexBuffer != nullptr && !m_Indices.empty()) {
            device.UpdateBuffer(m_IndexBuffer, 0, 0, m_Indices.size() * 2, m_Indices.data(), 0);
        }
        m_Shared = NewShared<ThreadSharedObject>(kMemGfxDevice);
    }
    ~BatchTestMesh() override {
        m_Device.DeleteBuffer(m_VertexBuffer);
        m_Device.DeleteBuffer(m_IndexBuffer);
        ThreadSharedObject::Release(m_Shared);
    }

    static uint32_t StrideOf(uint32_t channels) {
        static const uint32_t kSizes[kShaderChannelCount] = {12, 12, 4, 8, 8, 8, 8, 16};
        uint32_t stride = 0;
        for (int32_t c = 0; c < kShaderChannelCount; ++c) {
            stride += (channels & (1u << c)) != 0 ? kSizes[c] : 0;
        }
        return stride;
    }

    bool PrepareVertexBuffers(uint32_t, BatchMeshBuffers& out) override {
        ++prepareCalls;
        if (failPrepare) {
            return false;
        }
        out.indexBuffer = m_IndexBuffer;
        out.streams[0].buffer = m_VertexBuffer;
        out.streams[0].stride = m_Stride;
        out.streamCount = 1;
        out.channelMask = m_Channels;
        return true;
    }
    int32_t GetSubMeshCount() const override { return static_cast<int32_t>(m_SubMeshes.size()); }
    const BatchSubMesh& GetSubMesh(int32_t index) const override { return m_SubMeshes[size_t(index)]; }
    ThreadSharedObject* GetSharedData() override { return m_Shared; }
    bool HasVertexData() const override { return m_VertexCount != 0; }
    uint32_t GetChannelMask() const override { return m_Channels; }
    VertexChannelsLayout::Channel GetChannelFormat(int32_t channel) const override {
        VertexChannelsLayout::Channel format;
        format.dimension = (m_Channels & (1u << channel)) != 0 ? 2 : 0;
        format.format = channelFormat;
        return format;
    }
    BatchVertexSource GetBatchVertexSource(uint32_t channels) const override {
        BatchVertexSource source;
        source.data = m_Vertices.data();
        source.stride = m_Stride;
        const bool normals = (channels & m_Channels & (1u << kShaderChannelNormal)) != 0;
        source.normalOffset = normals ? 12 : -1;
        const uint32_t front = 12 + (normals ? 12 : 0);
        const bool tangents = (channels & m_Channels & (1u << kShaderChannelTangent)) != 0;
        source.tangentOffset = tangents ? static_cast<int32_t>(m_Stride - 16) : -1;
        source.extraOffset = static_cast<int32_t>(front);
        source.extraBytes = m_Stride - front - (tangents ? 16 : 0);
        return source;
    }
    const uint16_t* GetIndexData() const override { return m_Indices.data(); }
    VertexDeclaration* GetBatchVertexLayout(uint32_t channels, uint32_t& stride) override {
        stride = StrideOf(channels);
        VertexChannelsLayout layout;
        uint8_t offset = 0;
        for (int32_t c = 0; c < kShaderChannelCount; ++c) {
            if ((channels & (1u << c)) != 0) {
                layout.channels[c].offset = offset;
                layout.channels[c].dimension = 1;
                offset = static_cast<uint8_t>(offset + StrideOf(1u << c));
            }
        }
        return m_Device.GetVertexDeclaration(layout);
    }

    ThreadSharedObject* SharedData() const { return m_Shared; }
    bool failPrepare = false;
    uint8_t channelFormat = 0;
    int32_t prepareCalls = 0;

private:
    GfxDevice& m_Device;
    uint32_t m_VertexCount;
    uint32_t m_Channels;
    uint32_t m_Stride = 0;
    std::vector<uint8_t> m_Vertices;
    std::vector<uint16_t> m_Indices;
    std::vector<BatchSubMesh> m_SubMeshes;
    VertexBuffer* m_VertexBuffer = nullptr;
    IndexBuffer* m_IndexBuffer = nullptr;
    ThreadSharedObject* m_Shared = nullptr;
};

} // namespace TestSupport
