// The worker's reader of every command: the payload with the writer's reservations, client references
// turned into the real objects, the device call, then the release (R) and the reply (Y) where the
// command has them.
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"
#include "Runtime/GfxDevice/threaded/ThreadedResources.h"
#include "Runtime/GfxDevice/threaded/ThreadedStream.h"
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <cstring>
#include <tuple>
#include <vector>

namespace {

template <class T>
T ReadField(CommandReader& reader);
template <>
int32_t ReadField<int32_t>(CommandReader& reader) {
    return reader.I32();
}
template <>
uint32_t ReadField<uint32_t>(CommandReader& reader) {
    return reader.U32();
}
template <>
float ReadField<float>(CommandReader& reader) {
    return reader.F32();
}
template <>
bool ReadField<bool>(CommandReader& reader) {
    return reader.B32();
}

// Commands whose payload is a few 4-byte fields: read them in order, then call.
template <class... Fields, class Call>
void WithFields(CommandReader& reader, Call&& call) {
    std::tuple<Fields...> fields{ReadField<Fields>(reader)...};
    std::apply(call, fields);
}

template <class Record>
const Record& InPlace(CommandReader& reader, bool align8 = false) {
    return *static_cast<const Record*>(reader.Record(sizeof(Record), align8));
}

// A sheet of the values a packed parameter stream holds, for a device that takes its values as a sheet.
void BuildSheetFromPackedValues(const GpuProgramParameters& parameters, const uint8_t* values, size_t size,
                                ShaderPropertySheet& sheet) {
    const uint8_t* position = values;
    const uint8_t* end = values + size;
    auto readInt = [&](int32_t& value) {
        if (end - position < 4) {
            return false;
        }
        std::memcpy(&value, position, 4);
        position += 4;
        return true;
    };
    auto readList = [&](const GpuProgramParameters::ValueParameterArray& list) {
        int32_t index = 0;
        while (readInt(index) && index >= 0) {
            if (size_t(index) >= list.size()) {
                return false;
            }
            const GpuProgramParameters::ValueParameter& p = list[size_t(index)];
            const bool matrix = p.isMatrix != 0 || p.arraySize > 1;
            const size_t bytes = matrix ? 64 : 16;
            if (size_t(end - position) < bytes) {
                return false;
            }
            const FastPropertyName name(p.name);
            if (!name.IsBuiltin()) {
                if (matrix) {
                    float m[16];
                    std::memcpy(m, position, 64);
                    sheet.SetMatrix(name, m);
                } else if (p.columnCount == 1) {
                    float f = 0.0f;
                    std::memcpy(&f, position, 4);
                    sheet.SetFloat(name, 0, f);
                } else {
                    Vector4f v;
                    std::memcpy(&v, position, 16);
                    sheet.SetVector(name, v, 0);
                }
            }
            position += bytes;
        }
        return true;
    };
    if (!readList(parameters.GetValueParams())) {
        return;
    }
    for (const GpuProgramParameters::ConstantBuffer& buffer : parameters.GetConstantBuffers()) {
        if (!readList(buffer.values)) {
            return;
        }
    }
    int32_t textureCount = 0;
    if (!readInt(textureCount)) {
        return;
    }
    const auto& textures = parameters.GetTextureParams();
    for (int32_t i = 0; i < textureCount && size_t(i) < textures.size(); ++i) {
        if (size_t(end - position) < sizeof(GfxTextureBinding)) {
            return;
        }
        GfxTextureBinding binding;
        std::memcpy(&binding, position, sizeof(binding));
        position += sizeof(binding);
        const FastPropertyName name(textures[size_t(i)].name);
        if (!name.IsBuiltin()) {
            const int32_t dimension = textures[size_t(i)].dimension;
            sheet.SetTextureID(name, static_cast<int32_t>(binding.textureID), dimension == 5 ? 2 : dimension);
        }
    }
    // Then (buffer parameter index, handle) pairs up to -1.
    const auto& buffers = parameters.GetBufferParams();
    int32_t index = 0;
    while (readInt(index) && index >= 0 && size_t(index) < buffers.size()) {
        int32_t handle = 0;
        if (!readInt(handle)) {
            return;
        }
        const FastPropertyName name(buffers[size_t(index)].name);
        if (!name.IsBuiltin()) {
            sheet.SetBuffer(name, handle);
        }
    }
}

RenderSurfaceBase* Real(RenderSurfaceBase* record) {
    return ClientRenderSurface::RealOf(record);
}

constexpr uint32_t kInstructionBytes = (sizeof(GeometryJobInstruction) + 7u) & ~7u;

} // namespace

void GfxDeviceWorker::Execute(int32_t id, CommandReader& reader) {
    GfxDevice& device = *m_RealDevice;
    switch (id) {
        case kGfxCmd_ForgetCachedState:
            device.ForgetCachedState();
            break;
        case kGfxCmd_SetAuxiliaryValue:
            WithFields<int32_t>(reader, [&](int32_t value) { device.SetDeviceValue(value); });
            break;
        case kGfxCmd_Clear: {
            const uint8_t* payload = static_cast<const uint8_t*>(reader.Record(28, false));
            uint32_t flags;
            float depth;
            int32_t stencil;
            std::memcpy(&flags, payload, 4);
            std::memcpy(&depth, payload + 20, 4);
            std::memcpy(&stencil, payload + 24, 4);
            device.Clear(flags, reinterpret_cast<const float*>(payload + 4), depth, stencil);
            reader.Release();
            break;
        }
        case kGfxCmd_SetUserBackfaceMode:
            WithFields<bool>(reader, [&](bool invert) { device.SetUserBackfaceMode(invert); });
            break;
        case kGfxCmd_SetForceCullMode:
            WithFields<int32_t>(reader, [&](int32_t mode) { device.SetForceCullMode(mode); });
            break;
        case kGfxCmd_SetProjectionFlipY:
            WithFields<bool>(reader, [&](bool flip) { device.SetProjectionFlipY(flip); });
            break;
        case kGfxCmd_BlendBarrier:
            device.BlendBarrier();
            break;
        case kGfxCmd_CreateBlendState: {
            auto* record = reader.Ptr<ClientBlendState>();
            record->real = device.CreateBlendState(record->sourceState);
            reader.Release();
            break;
        }
        case kGfxCmd_CreateDepthState: {
            auto* record = reader.Ptr<ClientDepthState>();
            record->real = device.CreateDepthState(record->sourceState);
            reader.Release();
            break;
        }
        case kGfxCmd_CreateStencilState: {
            auto* record = reader.Ptr<ClientStencilState>();
            record->real = device.CreateStencilState(record->sourceState);
            reader.Release();
            break;
        }
        case kGfxCmd_CreateRasterState: {
            auto* record = reader.Ptr<ClientRasterState>();
            record->real = device.CreateRasterState(record->sourceState);
            reader.Release();
            break;
        }
        case kGfxCmd_SetBlendState: {
            auto* record = reader.Ptr<ClientBlendState>();
            device.SetBlendState(record != nullptr ? record->real : nullptr);
            break;
        }
        case kGfxCmd_SetDepthState: {
            auto* record = reader.Ptr<ClientDepthState>();
            device.SetDepthState(record != nullptr ? record->real : nullptr);
            break;
        }
        case kGfxCmd_SetStencilState: {
            auto* record = reader.Ptr<ClientStencilState>();
            const int32_t reference = reader.I32();
            device.SetStencilState(record != nullptr ? record->real : nullptr, reference);
            break;
        }
        case kGfxCmd_SetRasterState: {
            auto* record = reader.Ptr<ClientRasterState>();
            device.SetRasterState(record != nullptr ? record->real : nullptr);
            break;
        }
        case kGfxCmd_SetSRGBWrite:
            WithFields<bool>(reader, [&](bool enable) { device.SetSRGBWrite(enable); });
            break;
        case kGfxCmd_SetWorldMatrix:
            device.SetWorldMatrix(InPlace<Matrix4x4f>(reader));
            break;
        case kGfxCmd_SetViewMatrix:
            device.SetViewMatrix(InPlace<Matrix4x4f>(reader));
            break;
        case kGfxCmd_SetProjectionMatrix:
            device.SetProjectionMatrix(InPlace<Matrix4x4f>(reader));
            break;
        case kGfxCmd_SetLODFade:
            WithFields<float>(reader, [&](float fade) { device.SetLODFade(fade); });
            break;
        case kGfxCmd_SetBackfaceMode:
            device.SetWorldNegativeScale(reader.B8());
            break;
        case kGfxCmd_SetViewport:
            device.SetViewport(InPlace<RectInt>(reader));
            break;
        case kGfxCmd_SetScissorRect:
            device.SetScissorRect(InPlace<RectInt>(reader));
            break;
        case kGfxCmd_DisableScissor:
            device.DisableScissor();
            break;
        case kGfxCmd_SetTextures: {
            uint32_t stage = 0, count = 0;
            reader.Pair(stage, count);
            const void* bindings = reader.Bytes(sizeof(GfxTextureBinding) * count);
            device.SetTextures(static_cast<int32_t>(stage), static_cast<int32_t>(count),
                               static_cast<const GfxTextureBinding*>(bindings));
            break;
        }
        case kGfxCmd_SetTextureParams: {
            const uint8_t* p = static_cast<const uint8_t*>(reader.Record(36, false));
            int32_t words[9];
            std::memcpy(words, p, 36);
            float mipBias;
            std::memcpy(&mipBias, p + 20, 4);
            device.SetTextureParams(words[0], words[1], words[2], words[3], words[4], mipBias, p[24] != 0,
                                    words[7] != 0, words[8]);
            reader.Release();
            break;
        }
        case kGfxCmd_ApplyShaderProperties: {
            const uint64_t size = reader.U64();
            const void* bytes = reader.PaddedBytes(size);
            ShaderPropertySheet sheet(kMemGfxThread);
            sheet.DeserializeView(bytes, size);
            device.SetShaderPropertiesCopied(sheet);
            break;
        }
        case kGfxCmd_ApplySharedShaderProperties: {
            auto* sheet = reader.Ptr<ShaderPropertySheet>();
            if (sheet != nullptr) {
                device.SetShaderPropertiesShared(*sheet);
                // Inside a list the sheet's reference belongs to the list.
                if (!reader.IsListStream()) {
                    ThreadSharedObject::Release(sheet);
                }
            }
            break;
        }
        case kGfxCmd_CreateGpuProgram: {
            struct Payload {
                int32_t type, pad;
                const char* source;
                uint32_t sourceSize, pad2;
                CreateGpuProgramOutput* output;
                GpuProgram** cell;
            };
            const Payload payload = reader.RecordOf<Payload>(true);
            // The source lives in the client's memory; the program keeps its own copy.
            std::vector<char> source(payload.source != nullptr ? payload.source : "",
                                     payload.source != nullptr ? payload.source + payload.sourceSize : nullptr);
            source.push_back('\0');
            *payload.cell = device.CreateGpuProgram(payload.type, source.data(), *payload.output);
            reader.Release();
            std::atomic_thread_fence(std::memory_order_seq_cst);
            m_ReplySemaphore.Signal();
            break;
        }
        case kGfxCmd_SetShadersMainThread: {
            const void* const* slots = static_cast<const void* const*>(reader.Record(96, true));
            GpuProgram* programs[kShaderStageCount];
            const GpuProgramParameters* parameters[kShaderStageCount];
            for (int32_t stage = 0; stage < kShaderStageCount; ++stage) {
                programs[stage] = static_cast<GpuProgram*>(const_cast<void*>(slots[stage]));
                parameters[stage] = static_cast<const GpuProgramParameters*>(slots[6 + stage]);
            }
            ShaderPropertySheet sheet(kMemGfxThread);
            for (int32_t stage = 0; stage < kShaderStageCount; ++stage) {
                if (programs[stage] == nullptr) {
                    continue;
                }
                const uint32_t size = reader.U32();
                const uint8_t* values = static_cast<const uint8_t*>(reader.PaddedBytes(size));
                if (parameters[stage] != nullptr && values != nullptr) {
                    BuildSheetFromPackedValues(*parameters[stage], values, size, sheet);
                }
            }
            if (m_Threadable != nullptr) {
                // The client packed every value the programs read, globals included.
                m_Threadable->SetShadersThreadable(programs, parameters, &sheet, nullptr);
            }
            break;
        }
        case kGfxCmd_DestroySubProgram:
            device.DestroySubProgram(reader.Ptr<SubProgramRecord>());
            break;
        case kGfxCmd_RegisterConstantBuffer:
            WithFields<int32_t, int32_t>(reader, [&](int32_t name, int32_t size) { device.BufferHint(name, size); });
            break;
        case kGfxCmd_EndGeometryJobs:
            device.EndGeometryJobFrame();
            for (uint8_t* block : m_JobRecordBlocks) {
                EngineFree(block, kMemGfxThread);
            }
            m_JobRecordBlocks.clear();
            m_JobFences.clear();
            reader.Release();
            break;
        case kGfxCmd_EndGeometryJobFrame: {
            const uint32_t index = reader.U32();
            for (size_t i = 0; i < m_JobFences.size(); ++i) {
                if (m_JobFences[i].clientIndex == index) {
                    device.PutGeometryJobFence(m_JobFences[i].realFence);
                    m_JobFences[i] = m_JobFences.back();
                    m_JobFences.pop_back();
                    break;
                }
            }
            break;
        }
        case kGfxCmd_ScheduleGeometryJobs:
        case kGfxCmd_ScheduleDynamicVBOGeometryJobs: {
            auto function = reinterpret_cast<JobFunc>(reader.Ptr());
            const uint32_t count = reader.U32();
            const uint8_t* source = static_cast<const uint8_t*>(reader.Record(kInstructionBytes * size_t(count), true));
            // The jobs read their records after the ring bytes are given back.
            auto* records = static_cast<GeometryJobInstruction*>(EngineAllocate(
                sizeof(GeometryJobInstruction) * (count != 0 ? count : 1), kMemGfxThread, 16, "", __LINE__));
            m_JobRecordBlocks.push_back(reinterpret_cast<uint8_t*>(records));
            for (uint32_t i = 0; i < count; ++i) {
                std::memcpy(static_cast<void*>(&records[i]), source + kInstructionBytes * i,
                            sizeof(GeometryJobInstruction));
                GeometryJobInstruction& record = records[i];
                record.vertexBuffer = static_cast<VertexBuffer*>(ThreadedBuffer::RealOf(record.vertexBuffer));
                record.indexBuffer = static_cast<IndexBuffer*>(ThreadedBuffer::RealOf(record.indexBuffer));
                const uint32_t realFence = device.CreateGeometryJobFence();
                m_JobFences.push_back({GeometryJobFencePool::Index(record.fence), realFence});
                record.fence = realFence;
            }
            if (id == kGfxCmd_ScheduleGeometryJobs) {
                device.ScheduleGeometryJobs(function, records, static_cast<int32_t>(count), false);
            } else {
                const int32_t topology = reader.I32();
                const DynamicVBOChunk handle = reader.RecordOf<DynamicVBOChunk>(true);
                DynamicVBOChunk real;
                device.ScheduleDynamicGeometryJobs(function, records, static_cast<int32_t>(count), topology, &real);
                m_Chunks.push_back({handle.id, handle.frame, real});
            }
            reader.Release();
            break;
        }
        case kGfxCmd_BeginDynamicBatching: {
            struct Payload {
                ChannelAssigns channels;
                uint32_t sourceChannels, stride, pad;
                VertexDeclaration* declaration;
                uint64_t maxVertices, maxIndices;
                int32_t topology, pad2;
            };
            const Payload& p = InPlace<Payload>(reader, true);
            device.BeginDynamicBatching(
                p.channels, p.sourceChannels, p.stride, ThreadedVertexDeclaration::RealOf(p.declaration),
                static_cast<uint32_t>(p.maxVertices), static_cast<uint32_t>(p.maxIndices), p.topology);
            break;
        }
        case kGfxCmd_AddBatchStats:
            WithFields<int32_t, int32_t, int32_t>(
                reader, [&](int32_t a, int32_t b, int32_t c) { device.AddBatchStats(a, b, c); });
            reader.Release();
            break;
        case kGfxCmd_DynamicBatchMesh: {
            const auto& p = InPlace<ThreadedStream::DynamicBatchMeshPayload>(reader, true);
            device.DynamicBatchMesh(p.matrix, p.source, p.firstVertex, p.vertexCount, p.indices, p.indexCount,
                                    p.transformFlags);
            reader.Release();
            break;
        }
        case kGfxCmd_EndDynamicBatching:
            WithFields<int32_t>(reader, [&](int32_t type) { device.EndDynamicBatching(type); });
            reader.Release();
            break;
        case kGfxCmd_AddDrawCallStats:
            WithFields<int32_t, int32_t, int32_t>(
                reader, [&](int32_t a, int32_t b, int32_t c) { device.AddDrawCallStats(a, b, c); });
            reader.Release();
            break;
        case kGfxCmd_AddSetPassCallStat:
            device.AddPassStats();
            break;
        case kGfxCmd_ReleaseSharedMeshData:
            device.ReleaseSharedMeshData(reader.Ptr<ThreadSharedObject>());
            break;
        case kGfxCmd_ReleaseSharedTextureData:
            device.ReleaseSharedTextureData(reader.Ptr<ThreadSharedObject>());
            break;
        case kGfxCmd_ReleaseThreadSharedObject:
            device.ReleaseSharedJobData(reader.Ptr<ThreadSharedObject>());
            break;
        case kGfxCmd_CreateGPUSkinPoseBuffer: {
            auto* proxy = reader.Ptr<ThreadedGPUSkinPoseBuffer>();
            proxy->real = device.CreateGPUSkinningPoseBuffer();
            break;
        }
        case kGfxCmd_DeleteGPUSkinPoseBuffer: {
            auto* proxy = reader.Ptr<ThreadedGPUSkinPoseBuffer>();
            if (proxy->real != nullptr) {
                device.DeleteGPUSkinningPoseBuffer(proxy->real);
            }
            delete proxy;
            break;
        }
        case kGfxCmd_UpdateSkinPoseBuffer: {
            auto* proxy = reader.Ptr<ThreadedGPUSkinPoseBuffer>();
            const uint32_t boneCount = reader.U32();
            const void* bones = reader.DataBlock(size_t(boneCount) * 64, false);
            if (proxy->real != nullptr) {
                device.UpdateGPUSkinningPoseBuffer(proxy->real, static_cast<const Matrix4x4f*>(bones),
                                                   static_cast<int32_t>(boneCount));
            }
            break;
        }
        case kGfxCmd_SkinOnGPU: {
            struct Payload {
                VertexStreamSource source;
                VertexBuffer* destination;
                ThreadedGPUSkinPoseBuffer* pose;
                VertexBuffer* influences;
                int32_t vertexCount, bonesPerVertex;
                uint32_t channelMask;
                uint8_t flush, pad[3];
            };
            const Payload& p = InPlace<Payload>(reader, true);
            VertexStreamSource source = p.source;
            source.buffer = static_cast<VertexBuffer*>(ThreadedBuffer::RealOf(source.buffer));
            device.SkinOnGPU(source, p.vertexCount, static_cast<VertexBuffer*>(ThreadedBuffer::RealOf(p.influences)),
                             p.pose != nullptr ? p.pose->real : nullptr,
                             static_cast<VertexBuffer*>(ThreadedBuffer::RealOf(p.destination)), p.bonesPerVertex,
                             p.channelMask, p.flush != 0);
            reader.Release();
            break;
        }
        case kGfxCmd_UploadTexture2D:
        case kGfxCmd_UploadTextureSubData2D:
        case kGfxCmd_UploadTextureCube:
        case kGfxCmd_UploadTexture3D:
        case kGfxCmd_UploadSparseTextureTile:
        case kGfxCmd_SetRenderTargets:
        case kGfxCmd_CreateColorSurfaceObjects:
        case kGfxCmd_CreateDepthSurfaceObjects:
        case kGfxCmd_DestroySurfaceObjects:
        case kGfxCmd_DiscardContents:
        case kGfxCmd_ResolveColorSurface:
        case kGfxCmd_ResolveDepthIntoTexture:
        case kGfxCmd_SetSurfaceFlags:
        case kGfxCmd_RegisterNativeTexture:
        case kGfxCmd_UnregisterNativeTexture:
        case kGfxCmd_DeleteTexture:
        case kGfxCmd_CreateSparseTexture:
        case kGfxCmd_GrabIntoRenderTexture:
        case kGfxCmd_AllocateRenderSurfaceRecord:
        case kGfxCmd_CopyRenderSurfaceRecord:
        case kGfxCmd_FreeRenderSurfaceRecord:
        case kGfxCmd_SetBackBufferSurfaces:
        case kGfxCmd_CreateIndexBuffer:
        case kGfxCmd_CreateVertexBuffer:
        case kGfxCmd_DeleteBuffer:
        case kGfxCmd_UpdateBuffer:
        case kGfxCmd_StagedBufferWrite:
        case kGfxCmd_GetVertexDeclaration:
        case kGfxCmd_DrawBuffers:
        case kGfxCmd_DynamicVBOChunk:
        case kGfxCmd_DynamicVBODraw:
        case kGfxCmd_SetDynamicVBOFrame:
            ExecuteResources(id, reader);
            break;
        case kGfxCmd_BeginFrame:
            device.BeginFrame();
            break;
        case kGfxCmd_EndFrame:
            device.EndFrame();
            break;
        case kGfxCmd_PresentFrame: {
            uint32_t flags = 0, presentCount = 0;
            reader.Pair(flags, presentCount);
            const bool signal = (flags & 0xFFu) != 0;
            if (((flags >> 8) & 0xFFu) != 0) {
                const uint8_t* record = static_cast<const uint8_t*>(reader.Record(36, false));
                RenderSurfaceBase* surface = nullptr;
                std::memcpy(&surface, record, sizeof(surface));
                device.PresentFrameToSurface(Real(surface));
            } else {
                device.PresentFrame();
            }
            if (signal) {
                m_PresentSemaphore.Signal();
            }
            reader.Release();
            break;
        }
        case kGfxCmd_HandleInvalidState: {
            auto* cell = reader.Ptr<uint8_t>();
            *cell = device.HandleInvalidState() ? 1 : 0;
            std::atomic_thread_fence(std::memory_order_seq_cst);
            m_ReplySemaphore.Signal();
            break;
        }
        case kGfxCmd_FinishRendering:
            device.FinishRendering();
            std::atomic_thread_fence(std::memory_order_seq_cst);
            m_ReplySemaphore.Signal();
            break;
        case kGfxCmd_InsertCpuFence:
            reader.Release();
            m_CompletedFences.fetch_add(1, std::memory_order_acq_rel);
            m_FenceSemaphore.Signal();
            break;
        case kGfxCmd_ImmediateVertex:
            WithFields<float, float, float>(reader,
                                            [&](float x, float y, float z) { device.ImmediateVertex(x, y, z); });
            reader.Release();
            break;
        case kGfxCmd_ImmediateNormal:
            WithFields<float, float, float>(reader,
                                            [&](float x, float y, float z) { device.ImmediateNormal(x, y, z); });
            reader.Release();
            break;
        case kGfxCmd_ImmediateColor:
            WithFields<float, float, float, float>(
                reader, [&](float r, float g, float b, float a) { device.ImmediateColor(r, g, b, a); });
            reader.Release();
            break;
        case kGfxCmd_ImmediateTexCoordAll:
            WithFields<float, float, float>(reader,
                                            [&](float x, float y, float z) { device.ImmediateTexCoordAll(x, y, z); });
            reader.Release();
            break;
        case kGfxCmd_ImmediateTexCoord:
            WithFields<int32_t, float, float, float>(
                reader, [&](int32_t unit, float x, float y, float z) { device.ImmediateTexCoord(unit, x, y, z); });
            reader.Release();
            break;
        case kGfxCmd_ImmediateBegin: {
            uint32_t topology = 0, hasRecord = 0;
            reader.Pair(topology, hasRecord);
            const ChannelAssigns* channels = hasRecord != 0 ? &InPlace<ChannelAssigns>(reader) : nullptr;
            device.ImmediateBegin(static_cast<int32_t>(topology), channels);
            break;
        }
        case kGfxCmd_ImmediateEnd:
            device.ImmediateEnd();
            reader.Release();
            break;
        case kGfxCmd_ReadPixelsRGBA32: {
            struct Payload {
                int32_t x, y, width, height;
                uint8_t* destination;
                uint8_t* cell;
            };
            const Payload p = reader.RecordOf<Payload>(true);
            *p.cell = device.CaptureScreenshot(p.x, p.y, p.width, p.height, p.destination) ? 1 : 0;
            reader.Release();
            std::atomic_thread_fence(std::memory_order_seq_cst);
            m_ReplySemaphore.Signal();
            break;
        }
        case kGfxCmd_ReadbackImage: {
            struct Payload {
                void* image;
                int32_t arguments[6];
                uint8_t* cell;
            };
            const Payload p = reader.RecordOf<Payload>(true);
            *p.cell = device.ReadbackImage(p.image, p.arguments[0], p.arguments[1], p.arguments[2], p.arguments[3],
                                           p.arguments[4], p.arguments[5])
                          ? 1
                          : 0;
            std::atomic_thread_fence(std::memory_order_seq_cst);
            m_ReplySemaphore.Signal();
            break;
        }
        case kGfxCmd_OnContextCreatedOrMadeCurrent:
            device.ResetDefaultState(reader.U64() != 0);
            std::atomic_thread_fence(std::memory_order_seq_cst);
            m_ReplySemaphore.Signal();
            break;
        case kGfxCmd_ResetFrameStats:
            device.ResetFrameStats();
            break;
        case kGfxCmd_BeginFrameStats:
            device.BeginFrameStats();
            if (m_MainRing != nullptr) {
                m_MainRing->ResetReaderBlockedSeconds();
            }
            break;
        case kGfxCmd_EndFrameStats:
            device.EndFrameStats();
            if (m_MainRing != nullptr) {
                device.GetFrameStats().frameTimeTotal -= static_cast<float>(m_MainRing->GetReaderBlockedSeconds());
            }
            break;
        case kGfxCmd_SaveFrameStats:
            device.SaveStats();
            break;
        case kGfxCmd_RestoreFrameStats:
            device.RestoreStats();
            break;
        case kGfxCmd_SynchronizeStats: {
            Mutex::AutoLock lock(m_StatsLock);
            device.SynchronizeStats();
            m_StatsSnapshot.CopyAllDrawStats(device.GetFrameStats());
            break;
        }
        case kGfxCmd_SetGlobalDepthBias:
            WithFields<float, float>(reader, [&](float bias, float slope) { device.SetGlobalDepthBias(bias, slope); });
            break;
        case kGfxCmd_SetWireframe:
            WithFields<bool>(reader, [&](bool wire) { device.SetWireframe(wire); });
            break;
        case kGfxCmd_Quit:
            m_Quit.store(true, std::memory_order_release);
            std::atomic_thread_fence(std::memory_order_seq_cst);
            m_ReplySemaphore.Signal();
            break;
        case kGfxCmd_DisplayList:
            ExecuteDisplayList(reader);
            break;
        case kGfxCmd_DisplayListEnd:
            EndDisplayList();
            break;
        case kGfxCmd_AcquireThreadOwnership:
            device.AcquireThreadOwnership();
            SetRealGfxDeviceThreadOwnership();
            std::atomic_thread_fence(std::memory_order_seq_cst);
            m_ReplySemaphore.Signal();
            break;
        case kGfxCmd_ReleaseThreadOwnership:
            device.ReleaseThreadOwnership();
            reader.Release();
            std::atomic_thread_fence(std::memory_order_seq_cst);
            m_ReplySemaphore.Signal();
            // The calling thread now uses the device and this worker's replay state (in-place lists):
            // nothing here runs until it hands the device back.
            if (m_Thread != nullptr) {
                m_OwnershipSemaphore.WaitForSignal();
            }
            break;
        case kGfxCmd_IssuePluginEvent:
            WithFields<int32_t>(reader, [&](int32_t event) { device.InvokeDeviceEventForAllPlugins(event); });
            break;
        case kGfxCmd_IssuePluginCallback: {
            auto callback = reinterpret_cast<void (*)(int32_t)>(reader.Ptr());
            device.InvokePluginCallback(callback, reader.I32());
            break;
        }
        case kGfxCmd_DrawNullGeometry:
            WithFields<int32_t, int32_t, int32_t>(reader, [&](int32_t topology, int32_t vertices, int32_t instances) {
                device.DrawNullGeometry(topology, vertices, instances);
            });
            break;
        case kGfxCmd_DrawNullGeometryIndirect:
            WithFields<int32_t, uint32_t, uint32_t>(reader, [&](int32_t topology, uint32_t buffer, uint32_t offset) {
                device.DrawNullGeometryIndirect(topology, buffer, offset);
            });
            break;
        case kGfxCmd_DestroyGpuProgram:
            device.DestroyGpuProgram(reader.Ptr<GpuProgram>());
            break;
        case kGfxCmd_SetStereoTarget:
            WithFields<bool>(reader, [&](bool right) { device.SetColorWriteSwitch(right); });
            break;
        case kGfxCmd_BeginProfileEvent:
            WithFields<uint32_t>(reader, [&](uint32_t value) { device.NotifyStereoDevice1(intptr_t(value)); });
            break;
        case kGfxCmd_EndProfileEvent:
            WithFields<uint32_t>(reader, [&](uint32_t value) { device.NotifyStereoDevice2(intptr_t(value)); });
            break;
        case kGfxCmd_ProfileControl:
            WithFields<uint32_t>(reader, [&](uint32_t value) { device.NotifyStereoDevice3(intptr_t(value)); });
            break;
        case kGfxCmd_SwitchInput: {
            auto* ring = reader.Ptr<StreamRing>();
            if (ring != nullptr) {
                m_CurrentRing = ring;
            }
            break;
        }
        case kGfxCmd_EndSwitchedInput:
            // Nothing in this system switches input, so there is no pending token to take off.
            reader.Ptr();
            m_CurrentRing = m_MainRing;
            break;
        case kGfxCmd_SetTextureName: {
            uint32_t texture = 0, lengthPlusOne = 0;
            reader.Pair(texture, lengthPlusOne);
            device.SetTextureName(texture, reader.StringBytes(lengthPlusOne));
            break;
        }
        case kGfxCmd_SetRenderSurfaceName:
        case kGfxCmd_SetBufferName:
        case kGfxCmd_SetGpuProgramName: {
            struct Payload {
                void* object;
                uint32_t lengthPlusOne, pad;
            };
            const Payload p = reader.RecordOf<Payload>(true);
            const char* name = reader.StringBytes(p.lengthPlusOne);
            if (id == kGfxCmd_SetRenderSurfaceName) {
                device.SetRenderSurfaceName(Real(static_cast<RenderSurfaceBase*>(p.object)), name);
            } else if (id == kGfxCmd_SetBufferName) {
                device.SetBufferName(ThreadedBuffer::RealOf(static_cast<GfxBuffer*>(p.object)), name);
            } else {
                device.SetGpuProgramName(static_cast<GpuProgram*>(p.object), name);
            }
            break;
        }
        case kGfxCmd_SelectDisplay:
            WithFields<int32_t>(reader, [&](int32_t display) { device.NotifyDisplayRendering(display); });
            break;
        case kGfxCmd_AsyncResourceUpload:
            WithFields<int32_t, int32_t>(
                reader, [&](int32_t slice, int32_t size) { device.AsyncUploadTimeSlice(slice, size); });
            break;
        case kGfxCmd_SyncAsyncResourceUpload: {
            reader.U32();
            struct Payload {
                void* uploadManager;
                void* request;
            };
            const Payload p = reader.RecordOf<Payload>(true);
            const uint32_t fence = reader.U32();
            device.SyncAsyncUpload(p.uploadManager, p.request, fence);
            std::atomic_thread_fence(std::memory_order_seq_cst);
            m_ReplySemaphore.Signal();
            break;
        }
        default:
            ExecuteCompute(id, reader);
            break;
    }
}

void GfxDeviceWorker::ExecuteCompute(int32_t id, CommandReader& reader) {
    GfxDevice& device = *m_RealDevice;
    switch (id) {
        case kGfxCmd_SetComputeBufferData: {
            const uint32_t buffer = reader.U32();
            const uint64_t size = reader.U64();
            const void* data = reader.Streamed(size);
            device.SetComputeBufferData(buffer, data, size);
            break;
        }
        case kGfxCmd_GetComputeBufferData: {
            const uint32_t buffer = reader.U32();
            const uint64_t size = reader.U64();
            void* destination = reader.Ptr();
            device.GetComputeBufferData(buffer, destination, size);
            reader.Release();
            std::atomic_thread_fence(std::memory_order_seq_cst);
            m_ReplySemaphore.Signal();
            break;
        }
        case kGfxCmd_CopyComputeBufferCount:
            WithFields<uint32_t, uint32_t, uint32_t>(reader,
                                                     [&](uint32_t source, uint32_t destination, uint32_t offset) {
                                                         device.CopyComputeBufferCount(source, destination, offset);
                                                     });
            break;
        case kGfxCmd_SetRandomWriteTargetTexture:
            WithFields<int32_t, uint32_t>(
                reader, [&](int32_t index, uint32_t texture) { device.SetRandomWriteTargetTexture(index, texture); });
            break;
        case kGfxCmd_SetRandomWriteTargetBuffer:
            WithFields<int32_t, uint32_t>(
                reader, [&](int32_t index, uint32_t buffer) { device.SetRandomWriteTargetBuffer(index, buffer); });
            break;
        case kGfxCmd_ClearRandomWriteTargets:
            device.ClearRandomWriteTargets();
            break;
        case kGfxCmd_CreateComputeProgram: {
            auto* cell = reader.Ptr<ComputeProgramCell>();
            const uint64_t size = reader.U64();
            const void* code = reader.Streamed(size);
            cell->handle = device.CreateComputeProgram(static_cast<const uint8_t*>(code), size);
            break;
        }
        case kGfxCmd_DestroyComputeProgram: {
            auto* cell = reader.Ptr<ComputeProgramCell>();
            if (cell != nullptr) {
                device.DestroyComputeProgram(cell->handle);
                delete cell;
            }
            break;
        }
        case kGfxCmd_ResolveComputeProgramResources: {
            struct Payload {
                ComputeProgramCell* cell;
                void* kernel;
                void* groups;
                void* uniforms;
                uint8_t resolved, pad[7];
            };
            const Payload p = reader.RecordOf<Payload>(true);
            device.ResolveComputeProgramResources(p.cell != nullptr ? p.cell->handle : nullptr, p.kernel, p.groups,
                                                  p.uniforms, p.resolved != 0);
            std::atomic_thread_fence(std::memory_order_seq_cst);
            m_ReplySemaphore.Signal();
            break;
        }
        case kGfxCmd_CreateComputeConstantBuffers:
        case kGfxCmd_DestroyComputeConstantBuffers: {
            const uint32_t count = reader.U32();
            dynamic_array<ComputeConstantBufferCell*> cells(kMemTempAlloc);
            dynamic_array<uint32_t> values(kMemTempAlloc);
            for (uint32_t i = 0; i < count; ++i) {
                auto* cell = reader.Ptr<ComputeConstantBufferCell>();
                cells.push_back(cell);
                values.push_back(cell == nullptr                              ? 0u
                                 : id == kGfxCmd_CreateComputeConstantBuffers ? cell->size
                                                                              : static_cast<uint32_t>(cell->handle));
            }
            if (id == kGfxCmd_CreateComputeConstantBuffers) {
                dynamic_array<ComputeBufferID> handles(count, 0, kMemTempAlloc);
                device.CreateComputeConstantBuffers(static_cast<int32_t>(count), values.data(), handles.data());
                for (uint32_t i = 0; i < count; ++i) {
                    if (cells[i] != nullptr) {
                        cells[i]->handle = handles[i];
                    }
                }
            } else {
                for (ComputeConstantBufferCell* cell : cells) {
                    delete cell;
                }
                device.DestroyComputeConstantBuffers(static_cast<int32_t>(count), values.data());
            }
            reader.Release();
            break;
        }
        case kGfxCmd_CreateComputeBuffer: {
            const uint32_t buffer = reader.U32();
            const uint64_t count = reader.U64();
            const uint64_t stride = reader.U64();
            device.CreateComputeBuffer(buffer, count, stride, reader.U32());
            break;
        }
        case kGfxCmd_DestroyComputeBuffer:
            device.DestroyComputeBuffer(reader.U32());
            break;
        case kGfxCmd_UpdateComputeConstantBuffers: {
            const uint32_t count = reader.U32();
            const uint32_t dirtyMask = reader.U32();
            dynamic_array<ComputeBufferID> buffers(kMemTempAlloc);
            dynamic_array<uint32_t> sizes(kMemTempAlloc), offsets(kMemTempAlloc);
            dynamic_array<int32_t> bindPoints(kMemTempAlloc);
            for (uint32_t i = 0; i < count; ++i) {
                auto* cell = reader.Ptr<ComputeConstantBufferCell>();
                buffers.push_back(cell != nullptr ? static_cast<ComputeBufferID>(cell->handle) : 0u);
                sizes.push_back(reader.U32());
                offsets.push_back(reader.U32());
                bindPoints.push_back(reader.I32());
            }
            const uint64_t dataSize = reader.U64();
            const void* data = reader.Streamed(dataSize);
            device.UpdateComputeConstantBuffers(static_cast<int32_t>(count), buffers.data(), dirtyMask,
                                                static_cast<const uint8_t*>(data), sizes.data(), offsets.data(),
                                                bindPoints.data());
            reader.Release();
            break;
        }
        case kGfxCmd_SetComputeShaderFlags: {
            auto* cell = reader.Ptr<ComputeProgramCell>();
            device.ComputeHint(cell != nullptr ? cell->handle : nullptr);
            break;
        }
        case kGfxCmd_DispatchComputeProgram: {
            auto* cell = reader.Ptr<ComputeProgramCell>();
            WithFields<int32_t, int32_t, int32_t>(reader, [&](int32_t x, int32_t y, int32_t z) {
                if (cell != nullptr) {
                    device.DispatchComputeProgram(cell->handle, x, y, z);
                }
            });
            break;
        }
        default:
            break;
    }
}
