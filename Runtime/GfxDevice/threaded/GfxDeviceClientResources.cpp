// The client's resources (state records, buffers, pose buffers, declarations, surfaces, textures, compute
// cells), its shader and draw operations, and the operations that only a render thread carries.
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/threaded/ThreadedDynamicVBO.h"
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <cstring>

namespace {

const DeviceBlendState* RealCreate(GfxDevice& device, const GfxBlendState& desc) {
    return device.CreateBlendState(desc);
}
const DeviceDepthState* RealCreate(GfxDevice& device, const GfxDepthState& desc) {
    return device.CreateDepthState(desc);
}
const DeviceStencilState* RealCreate(GfxDevice& device, const GfxStencilState& desc) {
    return device.CreateStencilState(desc);
}
const DeviceRasterState* RealCreate(GfxDevice& device, const GfxRasterState& desc) {
    return device.CreateRasterState(desc);
}

template <class Desc>
Desc Zeroed(const Desc& desc) {
    Desc copy;
    std::memset(static_cast<void*>(&copy), 0, sizeof(copy));
    copy = desc;
    return copy;
}

} // namespace

// --- State objects ---

template <class Record, class Desc>
Record* GfxDeviceClient::FindOrCreateState(std::map<Desc, Record*, DescLess>& map, const Desc& desc,
                                           DeviceCommand command) {
    auto found = map.find(desc);
    if (found != map.end()) {
        return found->second;
    }
    auto* record = new Record();
    record->sourceState = desc;
    map.emplace(desc, record);
    if (m_Serializing) {
        CommandWriter writer = Writer();
        writer.Id(command);
        writer.Ptr(record);
        writer.Submit();
    } else if (m_RealDevice != nullptr) {
        record->real = RealCreate(*m_RealDevice, desc);
    }
    return record;
}

void GfxDeviceClient::FillPreCreatedStates() {
    if (m_RealDevice == nullptr) {
        return;
    }
    for (int32_t mask = 0; mask < 16; ++mask) {
        GfxBlendState desc = Zeroed(GfxBlendState());
        desc.renderTargetWriteMask = static_cast<uint8_t>(mask);
        m_PreBlend[mask].sourceState = desc;
        m_PreBlend[mask].real = m_RealDevice->CreateBlendState(desc);
    }
    for (int32_t write = 0; write < 2; ++write) {
        for (int32_t func = 0; func < 9; ++func) {
            GfxDepthState desc = Zeroed(GfxDepthState());
            desc.depthWrite = static_cast<uint8_t>(write);
            desc.depthFunc = static_cast<uint8_t>(func);
            m_PreDepth[write][func].sourceState = desc;
            m_PreDepth[write][func].real = m_RealDevice->CreateDepthState(desc);
        }
    }
    for (int32_t cull = 0; cull < 3; ++cull) {
        GfxRasterState desc = Zeroed(GfxRasterState());
        desc.cullMode = cull;
        desc.depthBias = 0;
        desc.slopeScaledDepthBias = 0.0f;
        m_PreRaster[cull].sourceState = desc;
        m_PreRaster[cull].real = m_RealDevice->CreateRasterState(desc);
    }
    m_HasPreCreatedStates = true;
}

DeviceBlendState* GfxDeviceClient::CreateBlendState(const GfxBlendState& state) {
    if (m_UsePreCreatedStates && m_HasPreCreatedStates && state.renderTargetWriteMask < 16) {
        GfxBlendState withDefaultMask = state;
        withDefaultMask.renderTargetWriteMask = GfxBlendState().renderTargetWriteMask;
        if (std::memcmp(&withDefaultMask, &m_PreBlend[15].sourceState, sizeof(GfxBlendState)) == 0) {
            return &m_PreBlend[state.renderTargetWriteMask];
        }
    }
    return FindOrCreateState<ClientBlendState>(m_BlendStates, state, kGfxCmd_CreateBlendState);
}

DeviceDepthState* GfxDeviceClient::CreateDepthState(const GfxDepthState& state) {
    if (m_UsePreCreatedStates && m_HasPreCreatedStates && state.depthWrite < 2 && state.depthFunc < 9) {
        return &m_PreDepth[state.depthWrite][state.depthFunc];
    }
    return FindOrCreateState<ClientDepthState>(m_DepthStates, state, kGfxCmd_CreateDepthState);
}

DeviceStencilState* GfxDeviceClient::CreateStencilState(const GfxStencilState& state) {
    return FindOrCreateState<ClientStencilState>(m_StencilStates, state, kGfxCmd_CreateStencilState);
}

DeviceRasterState* GfxDeviceClient::CreateRasterState(const GfxRasterState& state) {
    if (m_UsePreCreatedStates && m_HasPreCreatedStates && state.depthBias == 0 && state.slopeScaledDepthBias == 0.0f &&
        state.cullMode >= 0 && state.cullMode < 3) {
        return &m_PreRaster[state.cullMode];
    }
    return FindOrCreateState<ClientRasterState>(m_RasterStates, state, kGfxCmd_CreateRasterState);
}

void GfxDeviceClient::SetBlendState(const DeviceBlendState* state) {
    if (m_Serializing) {
        CommandWriter writer = Writer();
        writer.Id(kGfxCmd_SetBlendState);
        writer.Ptr(state);
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->SetBlendState(state != nullptr ? static_cast<const ClientBlendState*>(state)->real : nullptr);
    }
}

void GfxDeviceClient::SetDepthState(const DeviceDepthState* state) {
    if (m_Serializing) {
        CommandWriter writer = Writer();
        writer.Id(kGfxCmd_SetDepthState);
        writer.Ptr(state);
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->SetDepthState(state != nullptr ? static_cast<const ClientDepthState*>(state)->real : nullptr);
    }
}

void GfxDeviceClient::SetStencilState(const DeviceStencilState* state, int32_t stencilRef) {
    if (m_Serializing) {
        CommandWriter writer = Writer();
        writer.Id(kGfxCmd_SetStencilState);
        writer.Ptr(state);
        writer.I32(stencilRef);
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->SetStencilState(state != nullptr ? static_cast<const ClientStencilState*>(state)->real : nullptr,
                                      stencilRef);
    }
}

void GfxDeviceClient::SetRasterState(const DeviceRasterState* state) {
    if (m_Serializing) {
        CommandWriter writer = Writer();
        writer.Id(kGfxCmd_SetRasterState);
        writer.Ptr(state);
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->SetRasterState(state != nullptr ? static_cast<const ClientRasterState*>(state)->real : nullptr);
    }
}

void GfxDeviceClient::BlendBarrier() {
    if (m_Serializing) {
        CommandWriter writer = Writer();
        writer.Id(kGfxCmd_BlendBarrier);
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->BlendBarrier();
    }
}

// --- Textures ---

void GfxDeviceClient::SetTextures(int32_t stage, int32_t count, const GfxTextureBinding* textures) {
    if (m_Serializing) {
        CommandWriter writer = Writer();
        writer.Id(kGfxCmd_SetTextures);
        writer.Pair(static_cast<uint32_t>(stage), static_cast<uint32_t>(count));
        writer.Bytes(textures, sizeof(GfxTextureBinding) * size_t(count));
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->SetTextures(stage, count, textures);
    }
}

void GfxDeviceClient::SetTextureParams(int32_t textureID, int32_t dimension, int32_t filterMode, int32_t wrapMode,
                                       int32_t anisoLevel, float mipBias, bool hasMipMap, bool sRGB,
                                       int32_t depthCompareMode) {
    if (m_Serializing) {
        CommandWriter writer = Writer();
        writer.Id(kGfxCmd_SetTextureParams);
        struct {
            int32_t texture, dimension, filter, wrap, aniso;
            float mipBias;
            uint8_t hasMipMap, pad[3];
            uint32_t sRGB;
            int32_t depthCompareMode;
        } payload{textureID,
                  dimension,
                  filterMode,
                  wrapMode,
                  anisoLevel,
                  mipBias,
                  hasMipMap ? uint8_t(1) : uint8_t(0),
                  {},
                  sRGB ? 1u : 0u,
                  depthCompareMode};
        static_assert(sizeof(payload) == 36);
        writer.RecordOf(payload);
        writer.Submit();
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->SetTextureParams(textureID, dimension, filterMode, wrapMode, anisoLevel, mipBias, hasMipMap, sRGB,
                                       depthCompareMode);
    }
}

void GfxDeviceClient::UploadTexture2D(uint32_t textureID, int32_t dimension, const uint8_t* pixels, size_t size,
                                      int32_t format, int32_t width, int32_t height, int32_t mipCount,
                                      uint32_t uploadFlags, int32_t usageMode, int32_t colorSpace) {
    if (!m_Serializing) {
        if (m_RealDevice != nullptr) {
            m_RealDevice->UploadTexture2D(textureID, dimension, pixels, size, format, width, height, mipCount,
                                          uploadFlags, usageMode, colorSpace);
        }
        return;
    }
    MarkDoNotKeep();
    CommandWriter writer = Writer();
    writer.Id(kGfxCmd_UploadTexture2D);
    const uint32_t payload[10] = {textureID,           uint32_t(dimension), uint32_t(size),     uint32_t(width),
                                  uint32_t(height),    uint32_t(format),    uint32_t(mipCount), uploadFlags,
                                  uint32_t(usageMode), uint32_t(colorSpace)};
    writer.Bytes(payload, sizeof(payload));
    writer.DataBlock(pixels, size, (uploadFlags & 1u) != 0);
}

void GfxDeviceClient::UploadTextureSubData2D(uint32_t textureID, const uint8_t* pixels, size_t size, int32_t mip,
                                             int32_t x, int32_t y, int32_t width, int32_t height, int32_t format) {
    if (!m_Serializing) {
        if (m_RealDevice != nullptr) {
            m_RealDevice->UploadTextureSubData2D(textureID, pixels, size, mip, x, y, width, height, format);
        }
        return;
    }
    MarkDoNotKeep();
    CommandWriter writer = Writer();
    writer.Id(kGfxCmd_UploadTextureSubData2D);
    const uint32_t payload[9] = {textureID,        uint32_t(size),   uint32_t(mip),
                                 uint32_t(x),      uint32_t(y),      uint32_t(width),
                                 uint32_t(height), uint32_t(format), 0};
    writer.Bytes(payload, sizeof(payload));
    writer.DataBlock(pixels, size, false);
}

void GfxDeviceClient::UploadTextureCube(uint32_t textureID, const uint8_t* pixels, size_t faceSize, size_t size,
                                        int32_t edge, int32_t format, int32_t mipCount, uint32_t uploadFlags,
                                        int32_t colorSpace) {
    if (!m_Serializing) {
        if (m_RealDevice != nullptr) {
            m_RealDevice->UploadTextureCube(textureID, pixels, faceSize, size, edge, format, mipCount, uploadFlags,
                                            colorSpace);
        }
        return;
    }
    MarkDoNotKeep();
    CommandWriter writer = Writer();
    writer.Id(kGfxCmd_UploadTextureCube);
    const uint32_t payload[8] = {textureID,        uint32_t(size),     uint32_t(faceSize), uint32_t(edge),
                                 uint32_t(format), uint32_t(mipCount), uploadFlags,        uint32_t(colorSpace)};
    writer.Bytes(payload, sizeof(payload));
    writer.DataBlock(pixels, size, (uploadFlags & 1u) != 0);
}

void GfxDeviceClient::UploadTexture3D(uint32_t textureID, const uint8_t* pixels, size_t size, int32_t width,
                                      int32_t height, int32_t depth, int32_t format, int32_t mipCount,
                                      uint32_t uploadFlags) {
    if (!m_Serializing) {
        if (m_RealDevice != nullptr) {
            m_RealDevice->UploadTexture3D(textureID, pixels, size, width, height, depth, format, mipCount, uploadFlags);
        }
        return;
    }
    MarkDoNotKeep();
    CommandWriter writer = Writer();
    writer.Id(kGfxCmd_UploadTexture3D);
    const uint32_t payload[8] = {textureID,       uint32_t(size),   uint32_t(width),    uint32_t(height),
                                 uint32_t(depth), uint32_t(format), uint32_t(mipCount), uploadFlags};
    writer.Bytes(payload, sizeof(payload));
    writer.DataBlock(pixels, size, (uploadFlags & 1u) != 0);
}

void GfxDeviceClient::DeleteTexture(uint32_t textureID) {
    if (m_Serializing) {
        CommandWriter writer = Writer();
        writer.Id(kGfxCmd_DeleteTexture);
        writer.U32(textureID);
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->DeleteTexture(textureID);
    }
}

GfxDevice::TileSize GfxDeviceClient::CreateSparseTexture(uint32_t textureID, int32_t width, int32_t height,
                                                         int32_t format, int32_t mipCount) {
    if (!m_Serializing) {
        return m_RealDevice != nullptr ? m_RealDevice->CreateSparseTexture(textureID, width, height, format, mipCount)
                                       : TileSize{1, 1};
    }
    MarkDoNotKeep();
    if (!CanWaitForReply()) {
        return {1, 1};
    }
    TileSize answer{1, 1};
    CommandWriter writer = Writer();
    writer.Id(kGfxCmd_CreateSparseTexture);
    struct {
        uint32_t arguments[6];
        TileSize* cell;
    } payload{{textureID, uint32_t(width), uint32_t(height), uint32_t(format), uint32_t(mipCount), 0}, &answer};
    static_assert(sizeof(payload) == 32);
    writer.RecordOf(payload, true);
    writer.Submit();
    WaitForReply();
    return answer;
}

void GfxDeviceClient::UploadSparseTextureTile(uint32_t textureID, int32_t tileX, int32_t tileY, int32_t mip,
                                              const uint8_t* data, size_t size) {
    if (!m_Serializing) {
        if (m_RealDevice != nullptr) {
            m_RealDevice->UploadSparseTextureTile(textureID, tileX, tileY, mip, data, size);
        }
        return;
    }
    CommandWriter writer = Writer();
    writer.Id(kGfxCmd_UploadSparseTextureTile);
    const uint32_t dataSize = data != nullptr ? uint32_t(size) : 0u;
    const uint32_t payload[6] = {textureID, uint32_t(tileX), uint32_t(tileY), uint32_t(mip), dataSize, 0};
    writer.Bytes(payload, sizeof(payload));
    if (dataSize != 0) {
        writer.DataBlock(data, dataSize, false);
    }
}

void GfxDeviceClient::RegisterNativeTexture(uint32_t textureID, intptr_t nativeTexture) {
    if (m_Serializing) {
        CommandWriter writer = Writer();
        writer.Id(kGfxCmd_RegisterNativeTexture);
        struct {
            uint32_t texture, pad;
            int64_t native;
            uint32_t dimension;
            uint8_t zero, pad2[3];
        } payload{textureID, 0, nativeTexture, 2, 0, {}};
        static_assert(sizeof(payload) == 24);
        writer.RecordOf(payload, true);
        writer.Submit();
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->RegisterNativeTexture(textureID, nativeTexture);
    }
}

void GfxDeviceClient::UnregisterNativeTexture(uint32_t textureID) {
    if (m_Serializing) {
        CommandWriter writer = Writer();
        writer.Id(kGfxCmd_UnregisterNativeTexture);
        writer.U32(textureID);
        writer.Submit();
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->UnregisterNativeTexture(textureID);
    }
}

// --- Shader properties and programs ---

void GfxDeviceClient::SetShaderPropertiesCopied(const ShaderPropertySheet& properties) {
    if (m_Serializing) {
        const size_t size = properties.GetSerializedSize();
        CommandWriter writer = Writer();
        writer.Id(kGfxCmd_ApplyShaderProperties);
        writer.U64(size);
        uint8_t* bytes = static_cast<uint8_t*>(writer.Record(ThreadedStream::Align4(size), false));
        properties.SerializeTo(bytes);
        std::memset(bytes + size, 0, ThreadedStream::Align4(size) - size);
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->SetShaderPropertiesCopied(properties);
    }
}

void GfxDeviceClient::SetShaderPropertiesShared(const ShaderPropertySheet& properties) {
    if (m_Serializing) {
        auto& shared = const_cast<ShaderPropertySheet&>(properties);
        shared.AddRef();
        if (m_CaptureDepth > 0) {
            m_CurrentQueue->held.push_back(&shared);
        }
        CommandWriter writer = Writer();
        writer.Id(kGfxCmd_ApplySharedShaderProperties);
        writer.Ptr(&shared);
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->SetShaderPropertiesShared(properties);
    }
}

GpuProgram* GfxDeviceClient::CreateGpuProgram(int32_t type, const char* source, CreateGpuProgramOutput& output) {
    if (!m_Threaded || m_OwnershipDepth > 0 || m_Worker == nullptr) {
        return m_RealDevice != nullptr ? m_RealDevice->CreateGpuProgram(type, source, output) : nullptr;
    }
    GpuProgram* program = nullptr;
    CommandWriter writer(m_Queues[0].ring, false);
    writer.Id(kGfxCmd_CreateGpuProgram);
    struct {
        int32_t type, pad;
        const char* source;
        uint32_t sourceSize, pad2;
        CreateGpuProgramOutput* output;
        GpuProgram** cell;
    } payload{type, 0, source, source != nullptr ? uint32_t(std::strlen(source) + 1) : 0u, 0, &output, &program};
    static_assert(sizeof(payload) == 40);
    writer.RecordOf(payload, true);
    writer.Submit();
    WaitForReply();
    return program;
}

void GfxDeviceClient::WriteShaderStage(GpuProgramParameters& parameters, const ShaderPropertySheet* properties,
                                       const ShaderPropertySheet* globals, bool capturing) {
    m_PackScratch.clear();
    GpuProgramParameters::Dependencies dependencies;
    bool usesDefaultTexture = false;
    // Values of the second sheet are the ones noted as patches.
    if (capturing) {
        parameters.PrepareValues(nullptr, properties, m_PackScratch, 0, &dependencies, &usesDefaultTexture);
    } else {
        parameters.PrepareValues(properties, globals, m_PackScratch, 0, nullptr, &usesDefaultTexture);
    }
    CommandWriter writer = Writer();
    writer.U32(static_cast<uint32_t>(m_PackScratch.size()));
    const uint32_t padded = ThreadedStream::Align4(m_PackScratch.size());
    if (padded == 0) {
        return;
    }
    uint8_t* target = static_cast<uint8_t*>(writer.Record(padded, false));
    std::memcpy(target, m_PackScratch.data(), m_PackScratch.size());
    std::memset(target + m_PackScratch.size(), 0, padded - m_PackScratch.size());
    if (!capturing) {
        return;
    }
    const int64_t base = target - m_CurrentRing->Data();
    auto note = [&](DisplayListPatchKind kind, const dynamic_array<GpuProgramParameters::Dependency>& list) {
        for (const GpuProgramParameters::Dependency& d : list) {
            m_CurrentQueue->patches[kind].push_back(
                {d.sourceIndex, d.property, base + int64_t(d.offset), d.textureIndex, d.samplerIndex});
        }
    };
    note(kPatchFloat, dependencies.floats);
    note(kPatchVector, dependencies.vectors);
    note(kPatchMatrix, dependencies.matrices);
    // A texture binding's value is its id, the last word of the 12-byte binding; the patch writes the
    // whole binding.
    note(kPatchTexture, dependencies.textures);
    note(kPatchInteger, dependencies.buffers);
}

void GfxDeviceClient::SetShadersMainThread(GpuProgram* const programs[kShaderStageCount],
                                           const GpuProgramParameters* const parameters[kShaderStageCount],
                                           const ShaderPropertySheet* properties, const ShaderPropertySheet* globals) {
    ClientQueue& queue = *m_CurrentQueue;
    for (int32_t stage = 0; stage < kShaderStageCount; ++stage) {
        queue.stageActive[stage] = 0;
    }
    for (int32_t stage = 0; stage < kShaderStageCount; ++stage) {
        const GpuProgram* program = programs != nullptr ? programs[stage] : nullptr;
        if (program == nullptr) {
            continue;
        }
        const int32_t code = program->GetStageCode();
        if (code == stage + 1) {
            queue.stageActive[stage] = 1;
        }
        if (code == 6) {
            queue.stageActive[kShaderStageVertex] = 1;
            queue.stageActive[kShaderStageFragment] = 1;
        }
    }
    queue.stageInfoValid = true;
    if (!m_Serializing) {
        if (m_RealDevice == nullptr) {
            return;
        }
        if (auto* threadable = dynamic_cast<GfxThreadableDevice*>(m_RealDevice)) {
            threadable->SetShadersThreadable(programs, parameters, properties, globals);
        } else {
            m_RealDevice->SetShadersMainThread(programs, parameters, properties, globals);
        }
        return;
    }
    {
        CommandWriter writer = Writer();
        writer.Id(kGfxCmd_SetShadersMainThread);
        const void* slots[12] = {};
        for (int32_t stage = 0; stage < kShaderStageCount; ++stage) {
            slots[stage] = programs != nullptr ? programs[stage] : nullptr;
            slots[6 + stage] = slots[stage] != nullptr && parameters != nullptr ? parameters[stage] : nullptr;
        }
        writer.Bytes(slots, sizeof(slots), true);
    }
    for (int32_t stage = 0; stage < kShaderStageCount; ++stage) {
        if (programs == nullptr || programs[stage] == nullptr) {
            continue;
        }
        auto* stageParameters = const_cast<GpuProgramParameters*>(parameters != nullptr ? parameters[stage] : nullptr);
        if (stageParameters == nullptr) {
            CommandWriter writer = Writer();
            writer.U32(0);
            continue;
        }
        WriteShaderStage(*stageParameters, properties, globals, m_CaptureDepth > 0);
    }
}

void GfxDeviceClient::DestroySubProgram(SubProgramRecord* subProgram) {
    if (m_Serializing) {
        MarkDoNotKeep();
        CommandWriter writer = Writer();
        writer.Id(kGfxCmd_DestroySubProgram);
        writer.Ptr(subProgram);
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->DestroySubProgram(subProgram);
    }
}

void GfxDeviceClient::DestroyGpuProgram(GpuProgram* program) {
    if (m_RealDevice == nullptr) {
        GfxDevice::DestroyGpuProgram(program);
        return;
    }
    if (!m_Threaded || IsRealGfxDeviceThread()) {
        m_RealDevice->DestroyGpuProgram(program);
        return;
    }
    CommandWriter writer = Writer();
    writer.Id(kGfxCmd_DestroyGpuProgram);
    writer.Ptr(program);
}

void GfxDeviceClient::BufferHint(int32_t constantBufferName, int32_t size) {
    if (m_Serializing) {
        CommandWriter writer = Writer();
        writer.Id(kGfxCmd_RegisterConstantBuffer);
        writer.I32(constantBufferName);
        writer.I32(size);
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->BufferHint(constantBufferName, size);
    }
}

// --- Buffers ---

IndexBuffer* GfxDeviceClient::CreateIndexBuffer() {
    auto* proxy = new ThreadedIndexBuffer();
    RegisterBuffer(proxy);
    if (m_Serializing) {
        CommandWriter writer = Writer();
        writer.Id(kGfxCmd_CreateIndexBuffer);
        writer.Ptr(static_cast<GfxBuffer*>(proxy));
        writer.Submit();
    } else if (m_RealDevice != nullptr) {
        proxy->real = m_RealDevice->CreateIndexBuffer();
    }
    return proxy;
}

VertexBuffer* GfxDeviceClient::CreateVertexBuffer() {
    auto* proxy = new ThreadedVertexBuffer();
    RegisterBuffer(proxy);
    if (m_Serializing) {
        CommandWriter writer = Writer();
        writer.Id(kGfxCmd_CreateVertexBuffer);
        writer.Ptr(static_cast<GfxBuffer*>(proxy));
        writer.Submit();
    } else if (m_RealDevice != nullptr) {
        proxy->real = m_RealDevice->CreateVertexBuffer();
    }
    return proxy;
}

void GfxDeviceClient::UpdateBuffer(GfxBuffer* buffer, int32_t mode, int32_t usage, size_t size, const void* data,
                                   uint32_t flags) {
    if (buffer == nullptr) {
        return;
    }
    ThreadedBuffer& proxy = *ThreadedBuffer::Of(buffer);
    proxy.mode = mode;
    proxy.label = usage;
    buffer->SetBufferSize(size);
    if (!m_Serializing) {
        if (m_RealDevice != nullptr && proxy.real != nullptr) {
            m_RealDevice->UpdateBuffer(proxy.real, mode, usage, size, data, flags);
        }
        return;
    }
    CommandWriter writer = Writer();
    writer.Id(kGfxCmd_UpdateBuffer);
    struct {
        GfxBuffer* buffer;
        int32_t mode, label;
        uint64_t size;
        uint32_t flags, hasData;
    } payload{buffer, mode, usage, size, flags, data != nullptr ? 1u : 0u};
    static_assert(sizeof(payload) == 32);
    writer.RecordOf(payload, true);
    if (data != nullptr) {
        writer.DataBlock(data, size, (flags & 1u) != 0);
    }
}

void* GfxDeviceClient::BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) {
    if (buffer == nullptr) {
        return nullptr;
    }
    ThreadedBuffer& proxy = *ThreadedBuffer::Of(buffer);
    if (!m_Serializing) {
        return m_RealDevice != nullptr && proxy.real != nullptr
                   ? m_RealDevice->BeginBufferWrite(proxy.real, offset, size)
                   : nullptr;
    }
    const size_t bytes = offset == 0 && size == 0 ? buffer->GetBufferSize() : size;
    EngineFree(proxy.staging, kMemGfxThread);
    proxy.staging = static_cast<uint8_t*>(EngineAllocate(bytes != 0 ? bytes : 1, kMemGfxThread, 32, "", __LINE__));
    proxy.stagingOffset = offset;
    proxy.stagingSize = bytes;
    return proxy.staging;
}

void GfxDeviceClient::EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten) {
    if (buffer == nullptr) {
        return;
    }
    ThreadedBuffer& proxy = *ThreadedBuffer::Of(buffer);
    if (!m_Serializing && proxy.staging == nullptr) {
        if (m_RealDevice != nullptr && proxy.real != nullptr) {
            m_RealDevice->EndBufferWrite(proxy.real, bytesWritten);
        }
        return;
    }
    if (bytesWritten != 0 && proxy.staging != nullptr) {
        CommandWriter writer = Writer();
        writer.Id(kGfxCmd_StagedBufferWrite);
        struct {
            GfxBuffer* buffer;
            uint64_t offset, count;
        } payload{buffer, proxy.stagingOffset, bytesWritten};
        writer.RecordOf(payload, true);
        writer.DataBlock(proxy.staging, bytesWritten, false);
    }
    EngineFree(proxy.staging, kMemGfxThread);
    proxy.staging = nullptr;
    proxy.stagingOffset = proxy.stagingSize = 0;
}

void GfxDeviceClient::DeleteBuffer(GfxBuffer* buffer) {
    if (buffer == nullptr) {
        return;
    }
    UnregisterBuffer(buffer);
    ThreadedBuffer& proxy = *ThreadedBuffer::Of(buffer);
    EngineFree(proxy.staging, kMemGfxThread);
    proxy.staging = nullptr;
    if (m_Serializing) {
        CommandWriter writer = Writer();
        writer.Id(kGfxCmd_DeleteBuffer);
        writer.Ptr(buffer);
        writer.Submit();
        return;
    }
    if (m_RealDevice != nullptr && proxy.real != nullptr) {
        m_RealDevice->DeleteBuffer(proxy.real);
    }
    ThreadedBuffer::Destroy(buffer);
}

void ThreadedBuffer::Destroy(GfxBuffer* buffer) {
    delete buffer;
}

VertexDeclaration* GfxDeviceClient::GetVertexDeclaration(const VertexChannelsLayout& layout) {
    auto* declaration = static_cast<ThreadedVertexDeclaration*>(m_Declarations.GetVertexDeclaration(layout));
    if (declaration == nullptr || declaration->initialized) {
        return declaration;
    }
    if (WritesThreadedOnly() && (m_OwnershipDepth == 0 || m_CaptureDepth > 0)) {
        CommandWriter writer = Writer();
        writer.Id(kGfxCmd_GetVertexDeclaration);
        writer.Ptr(declaration);
        writer.RecordOf(layout);
        writer.Submit();
    } else if (m_RealDevice != nullptr) {
        declaration->real = m_RealDevice->GetVertexDeclaration(layout);
    }
    declaration->initialized = true;
    return declaration;
}

VertexDeclaration* ThreadedVertexDeclarationCache::CreateVertexDeclaration(const VertexChannelsLayout& layout) {
    return new ThreadedVertexDeclaration(layout);
}

void ThreadedVertexDeclarationCache::DestroyVertexDeclaration(VertexDeclaration* declaration) {
    delete declaration;
}

void GfxDeviceClient::DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int32_t streamCount,
                                  const DrawBuffersRange* ranges, int32_t rangeCount, VertexDeclaration* declaration,
                                  const ChannelAssigns& channels) {
    if (WritesThreadedOnly() && (m_OwnershipDepth == 0 || m_CaptureDepth > 0)) {
        CommandWriter writer = Writer();
        writer.Id(kGfxCmd_DrawBuffers);
        struct {
            GfxBuffer* indexBuffer;
            uint32_t streamCount, rangeCount;
            VertexDeclaration* declaration;
            ChannelAssigns channels;
            uint32_t pad;
        } head{indexBuffer, uint32_t(streamCount), uint32_t(rangeCount), declaration, channels, 0};
        static_assert(sizeof(head) == 64);
        writer.RecordOf(head, true);
        writer.Bytes(streams, sizeof(VertexStreamSource) * size_t(streamCount), true);
        writer.Bytes(ranges, sizeof(DrawBuffersRange) * size_t(rangeCount));
        writer.Submit();
        return;
    }
    if (m_RealDevice == nullptr) {
        return;
    }
    VertexStreamSource real[8];
    const int32_t count = streamCount < 8 ? streamCount : 8;
    for (int32_t i = 0; i < count; ++i) {
        real[i] = streams[i];
        real[i].buffer = static_cast<VertexBuffer*>(ThreadedBuffer::RealOf(streams[i].buffer));
    }
    m_RealDevice->DrawBuffers(ThreadedBuffer::RealOf(indexBuffer), real, count, ranges, rangeCount,
                              ThreadedVertexDeclaration::RealOf(declaration), channels);
}

// --- GPU skinning ---

GPUSkinPoseBuffer* GfxDeviceClient::CreateGPUSkinningPoseBuffer() {
    auto* proxy = new ThreadedGPUSkinPoseBuffer();
    if (WritesThreadedOnly() && (m_OwnershipDepth == 0 || m_CaptureDepth > 0)) {
        CommandWriter writer = Writer();
        writer.Id(kGfxCmd_CreateGPUSkinPoseBuffer);
        writer.Ptr(proxy);
        writer.Submit();
    } else if (m_RealDevice != nullptr) {
        proxy->real = m_RealDevice->CreateGPUSkinningPoseBuffer();
    }
    return proxy;
}

void GfxDeviceClient::DeleteGPUSkinningPoseBuffer(GPUSkinPoseBuffer* buffer) {
    if (buffer == nullptr) {
        return;
    }
    auto* proxy = static_cast<ThreadedGPUSkinPoseBuffer*>(buffer);
    if (WritesThreadedOnly() && (m_OwnershipDepth == 0 || m_CaptureDepth > 0)) {
        CommandWriter writer = Writer();
        writer.Id(kGfxCmd_DeleteGPUSkinPoseBuffer);
        writer.Ptr(proxy);
        writer.Submit();
        return;
    }
    if (m_RealDevice != nullptr && proxy->real != nullptr) {
        m_RealDevice->DeleteGPUSkinningPoseBuffer(proxy->real);
    }
    delete proxy;
}

void GfxDeviceClient::UpdateGPUSkinningPoseBuffer(GPUSkinPoseBuffer* buffer, const Matrix4x4f* bones,
                                                  int32_t boneCount) {
    if (buffer == nullptr) {
        return;
    }
    auto* proxy = static_cast<ThreadedGPUSkinPoseBuffer*>(buffer);
    proxy->boneCount = boneCount;
    if (WritesThreadedOnly() && (m_OwnershipDepth == 0 || m_CaptureDepth > 0)) {
        CommandWriter writer = Writer();
        writer.Id(kGfxCmd_UpdateSkinPoseBuffer);
        writer.Ptr(proxy);
        writer.U32(static_cast<uint32_t>(boneCount));
        writer.DataBlock(bones, sizeof(Matrix4x4f) * size_t(boneCount), false);
    } else if (m_RealDevice != nullptr && proxy->real != nullptr) {
        m_RealDevice->UpdateGPUSkinningPoseBuffer(proxy->real, bones, boneCount);
    }
}

void GfxDeviceClient::SkinOnGPU(const VertexStreamSource& source, int32_t vertexCount, VertexBuffer* boneInfluences,
                                GPUSkinPoseBuffer* poseBuffer, VertexBuffer* destination, int32_t bonesPerVertex,
                                uint32_t channelMask, bool flush) {
    if (WritesThreadedOnly() && (m_OwnershipDepth == 0 || m_CaptureDepth > 0)) {
        CommandWriter writer = Writer();
        writer.Id(kGfxCmd_SkinOnGPU);
        struct {
            VertexStreamSource source;
            VertexBuffer* destination;
            GPUSkinPoseBuffer* pose;
            VertexBuffer* influences;
            int32_t vertexCount, bonesPerVertex;
            uint32_t channelMask;
            uint8_t flush, pad[3];
        } payload{source,      destination,    poseBuffer,  boneInfluences,
                  vertexCount, bonesPerVertex, channelMask, uint8_t(flush ? 1 : 0),
                  {}};
        static_assert(sizeof(payload) == 56);
        writer.RecordOf(payload, true);
        writer.Submit();
        return;
    }
    if (m_RealDevice == nullptr) {
        return;
    }
    VertexStreamSource real = source;
    real.buffer = static_cast<VertexBuffer*>(ThreadedBuffer::RealOf(source.buffer));
    m_RealDevice->SkinOnGPU(real, vertexCount, static_cast<VertexBuffer*>(ThreadedBuffer::RealOf(boneInfluences)),
                            poseBuffer != nullptr ? static_cast<ThreadedGPUSkinPoseBuffer*>(poseBuffer)->real : nullptr,
                            static_cast<VertexBuffer*>(ThreadedBuffer::RealOf(destination)), bonesPerVertex,
                            channelMask, flush);
}

// --- Geometry jobs, batching and statistics: carried only by a render thread ---

namespace {
// Instruction records carry client buffers; the worker substitutes its own.
constexpr uint32_t kInstructionBytes = (sizeof(GeometryJobInstruction) + 7u) & ~7u;
} // namespace

void GfxDeviceClient::ScheduleGeometryJobs(JobFunc function, GeometryJobInstruction* records, int32_t count,
                                           bool useSecondInstance) {
    if (!(WritesThreadedOnly() && (m_OwnershipDepth == 0 || m_CaptureDepth > 0))) {
        if (m_RealDevice == nullptr) {
            return;
        }
        for (int32_t i = 0; i < count; ++i) {
            records[i].vertexBuffer = static_cast<VertexBuffer*>(ThreadedBuffer::RealOf(records[i].vertexBuffer));
            records[i].indexBuffer = static_cast<IndexBuffer*>(ThreadedBuffer::RealOf(records[i].indexBuffer));
        }
        m_RealDevice->ScheduleGeometryJobs(function, records, count, useSecondInstance);
        return;
    }
    CommandWriter writer = Writer();
    writer.Id(kGfxCmd_ScheduleGeometryJobs);
    writer.Ptr(reinterpret_cast<const void*>(function));
    writer.U32(static_cast<uint32_t>(count));
    uint8_t* target = static_cast<uint8_t*>(writer.Record(kInstructionBytes * size_t(count), true));
    for (int32_t i = 0; i < count; ++i) {
        GeometryJobInstruction record = records[i];
        if (useSecondInstance) {
            if (record.vertexBuffer != nullptr && record.vertexBuffer->secondInstance != nullptr) {
                record.vertexBuffer = static_cast<VertexBuffer*>(record.vertexBuffer->secondInstance);
            }
            if (record.indexBuffer != nullptr && record.indexBuffer->secondInstance != nullptr) {
                record.indexBuffer = static_cast<IndexBuffer*>(record.indexBuffer->secondInstance);
            }
        }
        std::memset(target + kInstructionBytes * size_t(i), 0, kInstructionBytes);
        std::memcpy(target + kInstructionBytes * size_t(i), &record, sizeof(record));
    }
    writer.Submit();
}

void GfxDeviceClient::ScheduleDynamicGeometryJobs(JobFunc function, GeometryJobInstruction* records, int32_t count,
                                                  int32_t topology, DynamicVBOChunk* chunk) {
    if (!(WritesThreadedOnly() && (m_OwnershipDepth == 0 || m_CaptureDepth > 0))) {
        if (m_RealDevice != nullptr) {
            m_RealDevice->ScheduleDynamicGeometryJobs(function, records, count, topology, chunk);
        }
        return;
    }
    // The worker's device fills the real chunk; the client's record says what a draw of it covers.
    auto& vbo = static_cast<ThreadedDynamicVBO&>(GetDynamicVBO());
    const DynamicVBOChunk handle = vbo.NewChunkHandle();
    if (DynamicVBOChunkInfo* info = vbo.GetChunkInfo(handle, true)) {
        info->topology = topology;
        for (int32_t i = 0; i < count; ++i) {
            info->stride = records[i].vertexStride;
            info->vertexCount += records[i].vertexCount;
            info->indexCount += records[i].indexCount;
        }
        info->indexed = info->indexCount != 0 ? 1 : 0;
    }
    if (chunk != nullptr) {
        *chunk = handle;
    }
    CommandWriter writer = Writer();
    writer.Id(kGfxCmd_ScheduleDynamicVBOGeometryJobs);
    writer.Ptr(reinterpret_cast<const void*>(function));
    writer.U32(static_cast<uint32_t>(count));
    uint8_t* target = static_cast<uint8_t*>(writer.Record(kInstructionBytes * size_t(count), true));
    std::memset(target, 0, kInstructionBytes * size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        std::memcpy(target + kInstructionBytes * size_t(i), &records[i], sizeof(GeometryJobInstruction));
    }
    writer.I32(topology);
    writer.RecordOf(handle, true);
    writer.Submit();
}

void GfxDeviceClient::EndGeometryJobFrame() {
    if (!(WritesThreadedOnly() && (m_OwnershipDepth == 0 || m_CaptureDepth > 0))) {
        if (m_RealDevice != nullptr) {
            m_RealDevice->EndGeometryJobFrame();
        }
        return;
    }
    m_JobFences.Reset();
    CommandWriter writer = Writer();
    writer.Id(kGfxCmd_EndGeometryJobs);
    writer.Submit();
}

void GfxDeviceClient::PutGeometryJobFence(uint32_t fence) {
    if (!(WritesThreadedOnly() && (m_OwnershipDepth == 0 || m_CaptureDepth > 0))) {
        if (m_RealDevice != nullptr) {
            m_RealDevice->PutGeometryJobFence(fence);
        }
        return;
    }
    if (!m_JobFences.Release(fence)) {
        return;
    }
    CommandWriter writer = Writer();
    writer.Id(kGfxCmd_EndGeometryJobFrame);
    writer.U32(GeometryJobFencePool::Index(fence));
}

namespace {
// Class 3's statistics commands: three counters, released by the worker.
void WriteThreeCounters(CommandWriter& writer, DeviceCommand id, int32_t a, int32_t b, int32_t c) {
    writer.Id(id);
    writer.I32(a);
    writer.I32(b);
    writer.I32(c);
}
} // namespace

void GfxDeviceClient::AddBatchStats(int32_t primitives, int32_t vertices, int32_t objects) {
    if (WritesThreadedOnly() && (m_OwnershipDepth == 0 || m_CaptureDepth > 0)) {
        CommandWriter writer = Writer();
        WriteThreeCounters(writer, kGfxCmd_AddBatchStats, primitives, vertices, objects);
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->AddBatchStats(primitives, vertices, objects);
    }
}

void GfxDeviceClient::AddDrawCallStats(int32_t primitives, int32_t vertices, int32_t objects) {
    if (WritesThreadedOnly() && (m_OwnershipDepth == 0 || m_CaptureDepth > 0)) {
        CommandWriter writer = Writer();
        WriteThreeCounters(writer, kGfxCmd_AddDrawCallStats, primitives, vertices, objects);
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->AddDrawCallStats(primitives, vertices, objects);
    }
}

void GfxDeviceClient::AddPassStats() {
    if (WritesThreadedOnly() && (m_OwnershipDepth == 0 || m_CaptureDepth > 0)) {
        CommandWriter writer = Writer();
        writer.Id(kGfxCmd_AddSetPassCallStat);
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->AddPassStats();
    }
}

void GfxDeviceClient::BeginDynamicBatching(const ChannelAssigns& channels, uint32_t sourceChannels, uint32_t stride,
                                           VertexDeclaration* declaration, uint32_t maxVertices, uint32_t maxIndices,
                                           int32_t topology) {
    if (WritesThreadedOnly() && (m_OwnershipDepth == 0 || m_CaptureDepth > 0)) {
        CommandWriter writer = Writer();
        writer.Id(kGfxCmd_BeginDynamicBatching);
        struct {
            ChannelAssigns channels;
            uint32_t sourceChannels, stride, pad;
            VertexDeclaration* declaration;
            uint64_t maxVertices, maxIndices;
            int32_t topology, pad2;
        } payload{channels, sourceChannels, stride, 0, declaration, maxVertices, maxIndices, topology, 0};
        static_assert(sizeof(payload) == 80);
        writer.RecordOf(payload, true);
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->BeginDynamicBatching(channels, sourceChannels, stride,
                                           ThreadedVertexDeclaration::RealOf(declaration), maxVertices, maxIndices,
                                           topology);
    }
}

void GfxDeviceClient::DynamicBatchMesh(const Matrix4x4f& matrix, const BatchVertexSource& source, uint32_t firstVertex,
                                       uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount,
                                       int32_t transformFlags) {
    if (WritesThreadedOnly() && (m_OwnershipDepth == 0 || m_CaptureDepth > 0)) {
        CommandWriter writer = Writer();
        writer.Id(kGfxCmd_DynamicBatchMesh);
        const ThreadedStream::DynamicBatchMeshPayload payload{matrix,  source,     firstVertex,   vertexCount,
                                                              indices, indexCount, transformFlags};
        writer.RecordOf(payload, true);
        writer.Submit();
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->DynamicBatchMesh(matrix, source, firstVertex, vertexCount, indices, indexCount, transformFlags);
    }
}

void GfxDeviceClient::EndDynamicBatching(int32_t transformType) {
    if (WritesThreadedOnly() && (m_OwnershipDepth == 0 || m_CaptureDepth > 0)) {
        CommandWriter writer = Writer();
        writer.Id(kGfxCmd_EndDynamicBatching);
        writer.I32(transformType);
        writer.Submit();
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->EndDynamicBatching(transformType);
    }
}

namespace {
void WriteRelease(CommandWriter& writer, DeviceCommand id, ThreadSharedObject* data) {
    writer.Id(id);
    writer.Ptr(data);
}
} // namespace

void GfxDeviceClient::ReleaseSharedMeshData(ThreadSharedObject* data) {
    if (WritesThreadedOnly() && (m_OwnershipDepth == 0 || m_CaptureDepth > 0)) {
        if (m_CaptureDepth > 0) {
            // A release happens once; a list replayed again would release again.
            MarkDoNotKeep();
        }
        CommandWriter writer = Writer();
        WriteRelease(writer, kGfxCmd_ReleaseSharedMeshData, data);
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->ReleaseSharedMeshData(data);
    } else {
        GfxDevice::ReleaseSharedMeshData(data);
    }
}

void GfxDeviceClient::ReleaseSharedTextureData(ThreadSharedObject* data) {
    if (WritesThreadedOnly() && (m_OwnershipDepth == 0 || m_CaptureDepth > 0)) {
        if (m_CaptureDepth > 0) {
            // A release happens once; a list replayed again would release again.
            MarkDoNotKeep();
        }
        CommandWriter writer = Writer();
        WriteRelease(writer, kGfxCmd_ReleaseSharedTextureData, data);
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->ReleaseSharedTextureData(data);
    } else {
        GfxDevice::ReleaseSharedTextureData(data);
    }
}

void GfxDeviceClient::ReleaseSharedJobData(ThreadSharedObject* data) {
    if (WritesThreadedOnly() && (m_OwnershipDepth == 0 || m_CaptureDepth > 0)) {
        if (m_CaptureDepth > 0) {
            // A release happens once; a list replayed again would release again.
            MarkDoNotKeep();
        }
        CommandWriter writer = Writer();
        WriteRelease(writer, kGfxCmd_ReleaseThreadSharedObject, data);
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->ReleaseSharedJobData(data);
    } else {
        GfxDevice::ReleaseSharedJobData(data);
    }
}

// --- Render surfaces ---

RenderSurfaceBase* GfxDeviceClient::AllocRenderSurface(bool color) {
    RenderSurfaceBase* surface = GfxDevice::AllocRenderSurface(color);
    if (m_Serializing) {
        CommandWriter writer = Writer();
        writer.Id(kGfxCmd_AllocateRenderSurfaceRecord);
        writer.Ptr(surface);
        writer.B8(color);
    } else if (m_RealDevice != nullptr) {
        static_cast<ClientRenderSurface*>(surface)->real = m_RealDevice->AllocRenderSurface(color);
    }
    return surface;
}

void GfxDeviceClient::FreeRenderSurface(RenderSurfaceBase* surface) {
    if (surface == nullptr) {
        return;
    }
    if (m_Serializing) {
        CommandWriter writer = Writer();
        writer.Id(kGfxCmd_FreeRenderSurfaceRecord);
        writer.Ptr(surface);
        return;
    }
    if (m_RealDevice != nullptr && ClientRenderSurface::RealOf(surface) != nullptr) {
        m_RealDevice->FreeRenderSurface(ClientRenderSurface::RealOf(surface));
    }
    GfxDevice::FreeRenderSurface(surface);
}

namespace {
// The description part of a client record: everything of the device-independent head.
void CopyDescription(RenderSurfaceBase& real, const RenderSurfaceBase& record) {
    real = record;
}
} // namespace

bool GfxDeviceClient::CreateColorSurfacePlatform(RenderSurfaceBase* surface, int32_t format) {
    if (m_Serializing) {
        CommandWriter writer = Writer();
        writer.Id(kGfxCmd_CreateColorSurfaceObjects);
        writer.Ptr(surface);
        writer.I32(format);
        return true;
    }
    RenderSurfaceBase* real = ClientRenderSurface::RealOf(surface);
    if (m_RealDevice == nullptr || real == nullptr) {
        return false;
    }
    CopyDescription(*real, *surface);
    const bool created = m_RealDevice->CreateColorSurfacePlatform(real, format);
    if (!created) {
        real->flags |= kSurfaceCreateFailed;
    }
    return created;
}

bool GfxDeviceClient::CreateDepthSurfacePlatform(RenderSurfaceBase* surface, int32_t depthFormat) {
    if (m_Serializing) {
        CommandWriter writer = Writer();
        writer.Id(kGfxCmd_CreateDepthSurfaceObjects);
        writer.Ptr(surface);
        writer.I32(depthFormat);
        return true;
    }
    RenderSurfaceBase* real = ClientRenderSurface::RealOf(surface);
    if (m_RealDevice == nullptr || real == nullptr) {
        return false;
    }
    CopyDescription(*real, *surface);
    const bool created = m_RealDevice->CreateDepthSurfacePlatform(real, depthFormat);
    if (!created) {
        real->flags |= kSurfaceCreateFailed;
    }
    return created;
}

void GfxDeviceClient::DestroyRenderSurfacePlatform(RenderSurfaceBase* surface) {
    if (m_Serializing) {
        CommandWriter writer = Writer();
        writer.Id(kGfxCmd_DestroySurfaceObjects);
        writer.Ptr(surface);
    } else if (m_RealDevice != nullptr && ClientRenderSurface::RealOf(surface) != nullptr) {
        m_RealDevice->DestroyRenderSurfacePlatform(ClientRenderSurface::RealOf(surface));
    }
}

void GfxDeviceClient::CopyRenderSurfaceDesc(RenderSurfaceBase* destination, const RenderSurfaceBase* source) {
    RenderSurfaceBase* keptReal = ClientRenderSurface::RealOf(destination);
    std::memcpy(static_cast<void*>(destination), source, sizeof(ClientRenderSurface));
    static_cast<ClientRenderSurface*>(destination)->real = keptReal;
    if (m_Serializing) {
        CommandWriter writer = Writer();
        writer.Id(kGfxCmd_CopyRenderSurfaceRecord);
        writer.Ptr(destination);
        writer.Ptr(source);
    } else if (m_RealDevice != nullptr && keptReal != nullptr) {
        const RenderSurfaceBase* sourceReal = static_cast<const ClientRenderSurface*>(source)->real;
        if (sourceReal != nullptr) {
            m_RealDevice->CopyRenderSurfaceDesc(keptReal, sourceReal);
        }
    }
}

void GfxDeviceClient::SetBackBufferSurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth) {
    if (m_Serializing) {
        CommandWriter writer = Writer();
        writer.Id(kGfxCmd_SetBackBufferSurfaces);
        writer.Ptr(color);
        writer.Ptr(depth);
        writer.Submit();
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->SetBackBufferSurfaces(ClientRenderSurface::RealOf(color), ClientRenderSurface::RealOf(depth));
    }
    GfxDevice::SetBackBufferSurfaces(color, depth);
}

void GfxDeviceClient::SetSurfaceFlags(RenderSurfaceBase* surface, int32_t flags, int32_t keepFlags) {
    if (m_Serializing) {
        CommandWriter writer = Writer();
        writer.Id(kGfxCmd_SetSurfaceFlags);
        struct {
            RenderSurfaceBase* surface;
            int32_t flags, keep;
        } payload{surface, flags, keepFlags};
        writer.RecordOf(payload, true);
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->SetSurfaceFlags(ClientRenderSurface::RealOf(surface), flags, keepFlags);
    }
}

void GfxDeviceClient::DiscardContents(RenderSurfaceBase*& surface) {
    SetContentState(surface, 0);
    if (m_Serializing) {
        CommandWriter writer = Writer();
        writer.Id(kGfxCmd_DiscardContents);
        writer.Ptr(surface);
    } else if (m_RealDevice != nullptr) {
        RenderSurfaceBase* real = ClientRenderSurface::RealOf(surface);
        if (real != nullptr) {
            m_RealDevice->DiscardContents(real);
        }
    }
}

void GfxDeviceClient::ResolveColorSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination) {
    if (m_Serializing) {
        CommandWriter writer = Writer();
        writer.Id(kGfxCmd_ResolveColorSurface);
        writer.Ptr(source);
        writer.Ptr(destination);
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->ResolveColorSurface(ClientRenderSurface::RealOf(source),
                                          ClientRenderSurface::RealOf(destination));
    }
}

void GfxDeviceClient::ResolveDepthIntoTexture(RenderSurfaceBase* color, RenderSurfaceBase* depth) {
    if (m_Serializing) {
        CommandWriter writer = Writer();
        writer.Id(kGfxCmd_ResolveDepthIntoTexture);
        const RenderSurfaceBase* pair[2] = {color, depth};
        writer.Bytes(pair, sizeof(pair), true);
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->ResolveDepthIntoTexture(ClientRenderSurface::RealOf(color), ClientRenderSurface::RealOf(depth));
    }
}

void GfxDeviceClient::SetRenderTargets(const RenderTargetSetup& setup) {
    const int32_t count = setup.colorCount < 0                            ? 0
                          : setup.colorCount > kMaxSupportedRenderTargets ? kMaxSupportedRenderTargets
                                                                          : setup.colorCount;
    if (m_TrackSurfaceContents) {
        auto boundAgain = [&](RenderSurfaceBase* surface) {
            for (int32_t i = 0; i < count; ++i) {
                if (setup.color[i] == surface) {
                    return true;
                }
            }
            return setup.depth == surface;
        };
        auto keep = [&](RenderSurfaceBase* surface) {
            if (surface != nullptr && !boundAgain(surface) &&
                static_cast<ClientRenderSurface*>(surface)->contentState != 0) {
                SetContentState(surface, 3);
            }
        };
        for (int32_t i = 0; i < m_ActiveColorCount; ++i) {
            keep(m_ActiveColor[i]);
        }
        keep(m_ActiveDepth);
    }
    for (int32_t i = 0; i < kMaxSupportedRenderTargets; ++i) {
        m_ActiveColor[i] = i < count ? setup.color[i] : nullptr;
    }
    m_ActiveDepth = setup.depth;
    m_ActiveColorCount = count;
    m_ActiveSetupFlags = setup.mipLevel;
    const RenderSurfaceBase* color = m_ActiveColor[0];
    if (color != nullptr && color->backBuffer == 0 && setup.depth != nullptr &&
        (color->width != setup.depth->width || color->height != setup.depth->height)) {
        ReportError("Dimensions of color surface does not match dimensions of depth surface");
    }
    if (m_Serializing) {
        CommandWriter writer = Writer();
        writer.Id(kGfxCmd_SetRenderTargets);
        writer.RecordOf(setup, true);
        writer.Submit();
        return;
    }
    if (m_RealDevice == nullptr) {
        return;
    }
    RenderTargetSetup real = setup;
    for (int32_t i = 0; i < count; ++i) {
        RenderSurfaceBase* surface = ClientRenderSurface::RealOf(setup.color[i]);
        real.color[i] = surface != nullptr ? surface : m_RealDevice->GetBackBufferColorSurface();
    }
    RenderSurfaceBase* depth = ClientRenderSurface::RealOf(setup.depth);
    real.depth = depth != nullptr ? depth : m_RealDevice->GetBackBufferDepthSurface();
    m_RealDevice->SetRenderTargets(real);
}

// --- Compute ---

void GfxDeviceClient::SetComputeBufferData(ComputeBufferID id, const void* data, size_t size) {
    if (!m_Serializing) {
        if (m_RealDevice != nullptr) {
            m_RealDevice->SetComputeBufferData(id, data, size);
        }
        return;
    }
    MarkDoNotKeep();
    CommandWriter writer = Writer();
    writer.Id(kGfxCmd_SetComputeBufferData);
    writer.U32(id);
    writer.U64(size);
    writer.Streamed(data, size);
}

void GfxDeviceClient::GetComputeBufferData(ComputeBufferID id, void* destination, size_t size) {
    if (!m_Serializing) {
        if (m_RealDevice != nullptr) {
            m_RealDevice->GetComputeBufferData(id, destination, size);
        }
        return;
    }
    if (!CanWaitForReply()) {
        return;
    }
    CommandWriter writer = Writer();
    writer.Id(kGfxCmd_GetComputeBufferData);
    writer.U32(id);
    writer.U64(size);
    writer.Ptr(destination);
    writer.Submit();
    WaitForReply();
}

void GfxDeviceClient::CopyComputeBufferCount(ComputeBufferID source, ComputeBufferID destination, uint32_t offset) {
    if (m_Serializing) {
        CommandWriter writer = Writer();
        writer.Id(kGfxCmd_CopyComputeBufferCount);
        writer.U32(source);
        writer.U32(destination);
        writer.U32(offset);
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->CopyComputeBufferCount(source, destination, offset);
    }
}

void GfxDeviceClient::SetRandomWriteTargetTexture(int32_t index, uint32_t textureID) {
    m_RandomWriteActive = true;
    if (m_Serializing) {
        CommandWriter writer = Writer();
        writer.Id(kGfxCmd_SetRandomWriteTargetTexture);
        writer.I32(index);
        writer.U32(textureID);
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->SetRandomWriteTargetTexture(index, textureID);
    }
}

void GfxDeviceClient::SetRandomWriteTargetBuffer(int32_t index, ComputeBufferID id) {
    m_RandomWriteActive = true;
    if (m_Serializing) {
        CommandWriter writer = Writer();
        writer.Id(kGfxCmd_SetRandomWriteTargetBuffer);
        writer.I32(index);
        writer.U32(id);
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->SetRandomWriteTargetBuffer(index, id);
    }
}

void GfxDeviceClient::ClearRandomWriteTargets() {
    m_RandomWriteActive = false;
    if (m_Serializing) {
        CommandWriter writer = Writer();
        writer.Id(kGfxCmd_ClearRandomWriteTargets);
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->ClearRandomWriteTargets();
    }
}

ComputeProgramHandle GfxDeviceClient::CreateComputeProgram(const uint8_t* code, size_t size) {
    auto* cell = new ComputeProgramCell();
    if (!m_Serializing) {
        cell->handle = m_RealDevice != nullptr ? m_RealDevice->CreateComputeProgram(code, size) : nullptr;
        return cell;
    }
    MarkDoNotKeep();
    CommandWriter writer = Writer();
    writer.Id(kGfxCmd_CreateComputeProgram);
    writer.Ptr(cell);
    writer.U64(size);
    writer.Streamed(code, size);
    return cell;
}

void GfxDeviceClient::DestroyComputeProgram(ComputeProgramHandle& handle) {
    auto* cell = static_cast<ComputeProgramCell*>(handle);
    handle = nullptr;
    if (cell == nullptr) {
        return;
    }
    if (m_Serializing) {
        CommandWriter writer = Writer();
        writer.Id(kGfxCmd_DestroyComputeProgram);
        writer.Ptr(cell);
        return;
    }
    if (m_RealDevice != nullptr) {
        m_RealDevice->DestroyComputeProgram(cell->handle);
    }
    delete cell;
}

void GfxDeviceClient::ResolveComputeProgramResources(ComputeProgramHandle handle, void* kernel,
                                                     void* constantBufferGroups, void* valueUniforms, bool resolved) {
    auto* cell = static_cast<ComputeProgramCell*>(handle);
    if (!m_Serializing) {
        if (m_RealDevice != nullptr && cell != nullptr) {
            m_RealDevice->ResolveComputeProgramResources(cell->handle, kernel, constantBufferGroups, valueUniforms,
                                                         resolved);
        }
        return;
    }
    if (!CanWaitForReply()) {
        return;
    }
    CommandWriter writer = Writer();
    writer.Id(kGfxCmd_ResolveComputeProgramResources);
    struct {
        ComputeProgramCell* cell;
        void* kernel;
        void* groups;
        void* uniforms;
        uint8_t resolved, pad[7];
    } payload{cell, kernel, constantBufferGroups, valueUniforms, uint8_t(resolved ? 1 : 0), {}};
    static_assert(sizeof(payload) == 40);
    writer.RecordOf(payload, true);
    writer.Submit();
    WaitForReply();
}

ComputeConstantBufferCell* GfxDeviceClient::GetConstantBufferCell(ComputeBufferID id) const {
    return id >= 1 && id <= m_ConstantBufferCells.size() ? m_ConstantBufferCells[id - 1] : nullptr;
}

void GfxDeviceClient::CreateComputeConstantBuffers(int32_t count, const uint32_t* sizes, ComputeBufferID* outIDs) {
    if (!m_Serializing) {
        if (m_RealDevice != nullptr) {
            m_RealDevice->CreateComputeConstantBuffers(count, sizes, outIDs);
        }
        return;
    }
    // The device face answers 32-bit ids, so the client numbers its cells (from 1) and sends their
    // addresses.
    CommandWriter writer = Writer();
    writer.Id(kGfxCmd_CreateComputeConstantBuffers);
    writer.U32(static_cast<uint32_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        auto* cell = new ComputeConstantBufferCell();
        cell->size = sizes[i];
        m_ConstantBufferCells.push_back(cell);
        outIDs[i] = static_cast<ComputeBufferID>(m_ConstantBufferCells.size());
        writer.Ptr(cell);
    }
}

void GfxDeviceClient::DestroyComputeConstantBuffers(int32_t count, ComputeBufferID* ids) {
    if (!m_Serializing) {
        if (m_RealDevice != nullptr) {
            m_RealDevice->DestroyComputeConstantBuffers(count, ids);
        }
        return;
    }
    CommandWriter writer = Writer();
    writer.Id(kGfxCmd_DestroyComputeConstantBuffers);
    writer.U32(static_cast<uint32_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        ComputeConstantBufferCell* cell = GetConstantBufferCell(ids[i]);
        writer.Ptr(cell);
        if (cell != nullptr) {
            m_ConstantBufferCells[ids[i] - 1] = nullptr;
        }
        ids[i] = 0;
    }
}

void GfxDeviceClient::CreateComputeBuffer(ComputeBufferID id, size_t count, size_t stride, uint32_t flags) {
    if (m_Serializing) {
        CommandWriter writer = Writer();
        writer.Id(kGfxCmd_CreateComputeBuffer);
        writer.U32(id);
        writer.U64(count);
        writer.U64(stride);
        writer.U32(flags);
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->CreateComputeBuffer(id, count, stride, flags);
    }
}

void GfxDeviceClient::DestroyComputeBuffer(ComputeBufferID id) {
    if (m_Serializing) {
        CommandWriter writer = Writer();
        writer.Id(kGfxCmd_DestroyComputeBuffer);
        writer.U32(id);
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->DestroyComputeBuffer(id);
    }
}

void GfxDeviceClient::SetComputeUniform(ComputeProgramHandle handle, const void* parameter, size_t byteSize,
                                        const void* data) {
    // No command carries a single uniform; it reaches the device only while the caller holds it.
    if (!m_Serializing && m_RealDevice != nullptr && handle != nullptr) {
        m_RealDevice->SetComputeUniform(static_cast<ComputeProgramCell*>(handle)->handle, parameter, byteSize, data);
    }
}

void GfxDeviceClient::UpdateComputeConstantBuffers(int32_t count, const ComputeBufferID* buffers, uint32_t dirtyMask,
                                                   const uint8_t* data, const uint32_t* sizes, const uint32_t* offsets,
                                                   const int32_t* bindPoints) {
    if (!m_Serializing) {
        if (m_RealDevice != nullptr) {
            m_RealDevice->UpdateComputeConstantBuffers(count, buffers, dirtyMask, data, sizes, offsets, bindPoints);
        }
        return;
    }
    uint64_t dataSize = 0;
    for (int32_t i = 0; i < count; ++i) {
        dataSize = std::max<uint64_t>(dataSize, uint64_t(offsets[i]) + sizes[i]);
    }
    CommandWriter writer = Writer();
    writer.Id(kGfxCmd_UpdateComputeConstantBuffers);
    writer.U32(static_cast<uint32_t>(count));
    writer.U32(dirtyMask);
    for (int32_t i = 0; i < count; ++i) {
        writer.Ptr(GetConstantBufferCell(buffers[i]));
        writer.U32(sizes[i]);
        writer.U32(offsets[i]);
        writer.I32(bindPoints[i]);
    }
    writer.U64(dataSize);
    writer.Streamed(data, dataSize);
    writer.Submit();
}

void GfxDeviceClient::UpdateComputeResources(const void* textures, const void* samplers, const void* buffers) {
    // The arguments are the back end's own records, which have no form at this layer to copy into the
    // stream; they reach the device only while the caller holds it.
    if (!m_Serializing && m_RealDevice != nullptr) {
        m_RealDevice->UpdateComputeResources(textures, samplers, buffers);
    }
}

void GfxDeviceClient::ComputeHint(ComputeProgramHandle handle) {
    auto* cell = static_cast<ComputeProgramCell*>(handle);
    if (m_Serializing) {
        CommandWriter writer = Writer();
        writer.Id(kGfxCmd_SetComputeShaderFlags);
        writer.Ptr(cell);
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->ComputeHint(cell != nullptr ? cell->handle : nullptr);
    }
}

void GfxDeviceClient::DispatchComputeProgram(ComputeProgramHandle handle, int32_t x, int32_t y, int32_t z) {
    auto* cell = static_cast<ComputeProgramCell*>(handle);
    if (m_Serializing) {
        CommandWriter writer = Writer();
        writer.Id(kGfxCmd_DispatchComputeProgram);
        writer.Ptr(cell);
        writer.I32(x);
        writer.I32(y);
        writer.I32(z);
    } else if (m_RealDevice != nullptr && cell != nullptr) {
        m_RealDevice->DispatchComputeProgram(cell->handle, x, y, z);
    }
}

void GfxDeviceClient::DrawNullGeometry(int32_t topology, int32_t vertexCount, int32_t instanceCount) {
    if (m_Serializing) {
        CommandWriter writer = Writer();
        writer.Id(kGfxCmd_DrawNullGeometry);
        writer.I32(topology);
        writer.I32(vertexCount);
        writer.I32(instanceCount);
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->DrawNullGeometry(topology, vertexCount, instanceCount);
    }
}

void GfxDeviceClient::DrawNullGeometryIndirect(int32_t topology, ComputeBufferID argumentBuffer, uint32_t offset) {
    if (m_Serializing) {
        CommandWriter writer = Writer();
        writer.Id(kGfxCmd_DrawNullGeometryIndirect);
        writer.I32(topology);
        writer.U32(argumentBuffer);
        writer.U32(offset);
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->DrawNullGeometryIndirect(topology, argumentBuffer, offset);
    }
}
