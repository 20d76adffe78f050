#include "Runtime/GfxDevice/GfxDeviceNull.h"

#include "Runtime/GfxDevice/GenericDynamicVBO.h"

#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/ImmediateModeData.h"

#include <cstdio>
#include <cstring>

namespace {

// The null device's dynamic vertex buffer: chunks in buffers of their own in memory; its draws are
// recorded as dynamic.
class NullDynamicVBO final : public GenericDynamicVBO {
public:
    explicit NullDynamicVBO(GfxDeviceNull& device)
        : GenericDynamicVBO(device, kModeBufferPerChunk, 0, 0), m_Device(device) {}

    void DrawRanges(const DynamicVBOChunk& handle, const ChannelAssigns& channels, uint32_t channelMask,
                    VertexDeclaration* declaration, DynamicVBODrawRange* ranges, int32_t count,
                    uint32_t stride) override {
        m_Device.SetDrawingDynamicChunk(true, channelMask);
        GenericDynamicVBO::DrawRanges(handle, channels, channelMask, declaration, ranges, count, stride);
        m_Device.SetDrawingDynamicChunk(false, 0);
    }

private:
    GfxDeviceNull& m_Device;
};

} // namespace

GfxDeviceNull::GfxDeviceNull() {
    SetRenderer(kGfxRendererNull);
}

GfxDeviceNull::~GfxDeviceNull() {
    EndGeometryJobFrame();
    DestroyImmediateResources();
    ReleaseDynamicVBO();
    FreeRenderSurface(m_BackBufferColor);
    FreeRenderSurface(m_BackBufferDepth);
    m_BackBufferColor = m_BackBufferDepth = nullptr;
    // Buffers their owners did not delete go with the device.
    for (auto& entry : m_BufferData) {
        GfxBuffer* buffer = const_cast<GfxBuffer*>(entry.first);
        UnregisterBuffer(buffer);
        delete buffer;
    }
    m_BufferData.clear();
}

void GfxDeviceNull::Clear(uint32_t clearFlags, const float[4], float, int32_t) {
    char line[32];
    std::snprintf(line, sizeof(line), "Clear %u", clearFlags);
    log.push_back(line);
}

DeviceBlendState* GfxDeviceNull::CreateBlendState(const GfxBlendState& state) {
    return m_BlendStates.Get(state);
}

DeviceDepthState* GfxDeviceNull::CreateDepthState(const GfxDepthState& state) {
    return m_DepthStates.Get(state);
}

DeviceStencilState* GfxDeviceNull::CreateStencilState(const GfxStencilState& state) {
    return m_StencilStates.Get(state);
}

DeviceRasterState* GfxDeviceNull::CreateRasterState(const GfxRasterState& state) {
    return m_RasterStates.Get(state);
}

void GfxDeviceNull::SetViewMatrix(const Matrix4x4f& matrix) {
    m_BuiltinParams.matrices[kBuiltinMatrixView] = matrix;
    MultiplyMatrices4x4(m_BuiltinParams.matrices[kBuiltinMatrixProjection], matrix,
                        m_BuiltinParams.matrices[kBuiltinMatrixViewProjection]);
}

void GfxDeviceNull::SetProjectionMatrix(const Matrix4x4f& matrix) {
    m_BuiltinParams.matrices[kBuiltinMatrixProjection] = matrix;
    MultiplyMatrices4x4(matrix, m_BuiltinParams.matrices[kBuiltinMatrixView],
                        m_BuiltinParams.matrices[kBuiltinMatrixViewProjection]);
}

const Matrix4x4f& GfxDeviceNull::GetWorldViewMatrix() {
    MultiplyMatrices4x4(m_BuiltinParams.matrices[kBuiltinMatrixView], m_World, m_WorldView);
    return m_WorldView;
}

void GfxDeviceNull::SetTextures(int32_t stage, int32_t count, const GfxTextureBinding* textures) {
    char part[32];
    std::snprintf(part, sizeof(part), "SetTextures %d", int(stage));
    std::string line = part;
    for (int32_t i = 0; i < count; ++i) {
        std::snprintf(part, sizeof(part), " %d:%u", int(textures[i].unit), textures[i].textureID);
        line += part;
    }
    log.push_back(line);
}

void GfxDeviceNull::SetShaderPropertiesCopied(const ShaderPropertySheet& properties) {
    m_ParamsScratch.clear();
    for (GpuProgramParameters* parameters : m_Parameters) {
        if (parameters != nullptr) {
            parameters->PrepareOverridingValues(properties, m_ParamsScratch);
        }
    }
    log.push_back("SetShaderPropertiesCopied");
}

void GfxDeviceNull::SetShadersThreadable(GpuProgram* const programs[kShaderStageCount],
                                         const GpuProgramParameters* const parameters[kShaderStageCount],
                                         const ShaderPropertySheet*, const ShaderPropertySheet*) {
    for (int32_t stage = 0; stage < kShaderStageCount; ++stage) {
        m_Programs[stage] = programs != nullptr ? programs[stage] : nullptr;
        m_Parameters[stage] = parameters != nullptr ? const_cast<GpuProgramParameters*>(parameters[stage]) : nullptr;
    }
}

bool GfxDeviceNull::IsShaderActive(int32_t stage) const {
    return stage >= 0 && stage < kShaderStageCount && m_Programs[stage] != nullptr;
}

IndexBuffer* GfxDeviceNull::CreateIndexBuffer() {
    auto* buffer = new IndexBuffer();
    RegisterBuffer(buffer);
    m_BufferData[buffer];
    return buffer;
}

VertexBuffer* GfxDeviceNull::CreateVertexBuffer() {
    auto* buffer = new VertexBuffer();
    RegisterBuffer(buffer);
    m_BufferData[buffer];
    return buffer;
}

void GfxDeviceNull::UpdateBuffer(GfxBuffer* buffer, int32_t, int32_t, size_t size, const void* data, uint32_t) {
    auto found = m_BufferData.find(buffer);
    if (found == m_BufferData.end()) {
        return;
    }
    found->second.bytes.assign(size, 0);
    if (data != nullptr && size != 0) {
        std::memcpy(found->second.bytes.data(), data, size);
    }
    buffer->SetBufferSize(size);
}

void* GfxDeviceNull::BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) {
    auto found = m_BufferData.find(buffer);
    if (found == m_BufferData.end() || found->second.mapped) {
        return nullptr;
    }
    std::vector<uint8_t>& bytes = found->second.bytes;
    // Size 0 maps the rest of the buffer.
    if (offset > bytes.size() || (size != 0 && size > bytes.size() - offset) || bytes.empty()) {
        return nullptr;
    }
    found->second.mapped = true;
    return bytes.data() + offset;
}

void GfxDeviceNull::EndBufferWrite(GfxBuffer* buffer, size_t) {
    auto found = m_BufferData.find(buffer);
    if (found != m_BufferData.end()) {
        found->second.mapped = false;
    }
}

void GfxDeviceNull::DeleteBuffer(GfxBuffer* buffer) {
    if (buffer == nullptr) {
        return;
    }
    m_BufferData.erase(buffer);
    UnregisterBuffer(buffer);
    delete buffer;
}

VertexDeclaration* GfxDeviceNull::GetVertexDeclaration(const VertexChannelsLayout& layout) {
    return m_Declarations.GetVertexDeclaration(layout);
}

void GfxDeviceNull::DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int32_t streamCount,
                                const DrawBuffersRange* ranges, int32_t rangeCount, VertexDeclaration*,
                                const ChannelAssigns& channels) {
    for (int32_t r = 0; r < rangeCount; ++r) {
        DrawRecord record;
        record.dynamic = m_DrawingDynamicChunk;
        record.topology = ranges[r].topology;
        record.vertexCount = ranges[r].vertexCount;
        record.indexCount = ranges[r].indexCount;
        record.channelMask = m_DrawingDynamicChunk ? m_DynamicChannelMask : channels.sourceMap;
        if (streamCount > 0 && streams[0].buffer != nullptr) {
            record.vertexStride = streams[0].stride;
            auto found = m_BufferData.find(streams[0].buffer);
            if (found != m_BufferData.end()) {
                const size_t begin = size_t(ranges[r].firstVertex) * streams[0].stride;
                const size_t end = begin + size_t(ranges[r].vertexCount) * streams[0].stride;
                if (end <= found->second.bytes.size()) {
                    record.vertices.assign(found->second.bytes.begin() + ptrdiff_t(begin),
                                           found->second.bytes.begin() + ptrdiff_t(end));
                }
            }
        }
        if (indexBuffer != nullptr) {
            auto found = m_BufferData.find(indexBuffer);
            const size_t begin = ranges[r].firstIndexByte;
            const size_t bytes = size_t(ranges[r].indexCount) * 2;
            if (found != m_BufferData.end() && begin + bytes <= found->second.bytes.size()) {
                record.indices.resize(ranges[r].indexCount);
                std::memcpy(record.indices.data(), found->second.bytes.data() + begin, bytes);
            }
        }
        draws.push_back(std::move(record));
    }
}

void GfxDeviceNull::SetRenderTargets(const RenderTargetSetup& setup) {
    if (std::memcmp(&setup, &m_ActiveTargets, sizeof(setup)) != 0) {
        m_Stats.frame.renderTargetChanges += 1;
    }
    m_ActiveTargets = setup;
}

RenderSurfaceBase* GfxDeviceNull::GetActiveRenderColorSurface(int32_t index) const {
    if (index < 0 || index >= kMaxSupportedRenderTargets) {
        return nullptr;
    }
    return m_ActiveTargets.color[index];
}

void GfxDeviceNull::UploadTexture2D(uint32_t textureID, int32_t dimension, const uint8_t*, size_t, int32_t, int32_t,
                                    int32_t, int32_t, uint32_t, int32_t, int32_t) {
    if (TextureIdMap::Query(textureID) == nullptr) {
        TextureIdMap::Update(textureID, NativeTextureRecord{intptr_t(textureID), uint32_t(dimension)});
    }
}

void GfxDeviceNull::UploadTextureCube(uint32_t textureID, const uint8_t*, size_t, size_t, int32_t, int32_t, int32_t,
                                      uint32_t, int32_t) {
    if (TextureIdMap::Query(textureID) == nullptr) {
        TextureIdMap::Update(textureID, NativeTextureRecord{intptr_t(textureID), 4});
    }
}

void GfxDeviceNull::UploadTexture3D(uint32_t textureID, const uint8_t*, size_t, int32_t, int32_t, int32_t, int32_t,
                                    int32_t, uint32_t) {
    if (TextureIdMap::Query(textureID) == nullptr) {
        TextureIdMap::Update(textureID, NativeTextureRecord{intptr_t(textureID), 3});
    }
}

bool GfxDeviceNull::CaptureScreenshot(int32_t, int32_t, int32_t width, int32_t height, uint8_t* rgba) {
    if (rgba == nullptr || width <= 0 || height <= 0) {
        return false;
    }
    std::memset(rgba, 0, size_t(width) * size_t(height) * 4);
    return true;
}

void GfxDeviceNull::ReloadResources() {
    // Nothing lives on a GPU, so nothing is lost.
}

DynamicVBO* GfxDeviceNull::CreateDynamicVBO() {
    return new NullDynamicVBO(*this);
}
