// The worker's readers of the resource commands: textures, surfaces and targets, buffers, declarations,
// draws and dynamic geometry.
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

#include "Runtime/GfxDevice/threaded/ThreadedDynamicVBO.h"
#include "Runtime/GfxDevice/threaded/ThreadedResources.h"
#include "Runtime/GfxDevice/threaded/ThreadedStream.h"
#include "Runtime/Logging/LogReporter.h"

#include <cstring>

namespace {

RenderSurfaceBase* Real(RenderSurfaceBase* record) {
    return ClientRenderSurface::RealOf(record);
}

// Upload commands free the scratch array after the call, so one large streamed upload does not keep
// its memory.
void FreeScratch(dynamic_array<uint8_t>& scratch) {
    if (scratch.owns_data()) {
        scratch.clear();
        scratch.shrink_to_fit();
    }
}

} // namespace

void GfxDeviceWorker::ExecuteResources(int32_t id, CommandReader& reader) {
    GfxDevice& device = *m_RealDevice;
    switch (id) {
        case kGfxCmd_UploadTexture2D: {
            uint32_t w[10];
            std::memcpy(w, reader.Record(sizeof(w), false), sizeof(w));
            const void* pixels = reader.DataBlock(w[2], (w[7] & 1u) != 0);
            device.UploadTexture2D(w[0], int32_t(w[1]), static_cast<const uint8_t*>(pixels), w[2], int32_t(w[5]),
                                   int32_t(w[3]), int32_t(w[4]), int32_t(w[6]), w[7], int32_t(w[8]), int32_t(w[9]));
            reader.Release();
            FreeScratch(m_Scratch);
            break;
        }
        case kGfxCmd_UploadTextureSubData2D: {
            uint32_t w[9];
            std::memcpy(w, reader.Record(sizeof(w), false), sizeof(w));
            const void* pixels = reader.DataBlock(w[1], false);
            device.UploadTextureSubData2D(w[0], static_cast<const uint8_t*>(pixels), w[1], int32_t(w[2]), int32_t(w[3]),
                                          int32_t(w[4]), int32_t(w[5]), int32_t(w[6]), int32_t(w[7]));
            reader.Release();
            FreeScratch(m_Scratch);
            break;
        }
        case kGfxCmd_UploadTextureCube: {
            uint32_t w[8];
            std::memcpy(w, reader.Record(sizeof(w), false), sizeof(w));
            const void* pixels = reader.DataBlock(w[1], (w[6] & 1u) != 0);
            device.UploadTextureCube(w[0], static_cast<const uint8_t*>(pixels), w[2], w[1], int32_t(w[3]),
                                     int32_t(w[4]), int32_t(w[5]), w[6], int32_t(w[7]));
            reader.Release();
            FreeScratch(m_Scratch);
            break;
        }
        case kGfxCmd_UploadTexture3D: {
            uint32_t w[8];
            std::memcpy(w, reader.Record(sizeof(w), false), sizeof(w));
            const void* pixels = reader.DataBlock(w[1], (w[7] & 1u) != 0);
            device.UploadTexture3D(w[0], static_cast<const uint8_t*>(pixels), w[1], int32_t(w[2]), int32_t(w[3]),
                                   int32_t(w[4]), int32_t(w[5]), int32_t(w[6]), w[7]);
            reader.Release();
            FreeScratch(m_Scratch);
            break;
        }
        case kGfxCmd_UploadSparseTextureTile: {
            uint32_t w[6];
            std::memcpy(w, reader.Record(sizeof(w), false), sizeof(w));
            const void* data = w[4] != 0 ? reader.DataBlock(w[4], false) : nullptr;
            device.UploadSparseTextureTile(w[0], int32_t(w[1]), int32_t(w[2]), int32_t(w[3]),
                                           static_cast<const uint8_t*>(data), w[4]);
            reader.Release();
            FreeScratch(m_Scratch);
            break;
        }
        case kGfxCmd_DeleteTexture:
            device.DeleteTexture(reader.U32());
            reader.Release();
            break;
        case kGfxCmd_CreateSparseTexture: {
            struct Payload {
                uint32_t arguments[6];
                GfxDevice::TileSize* cell;
            };
            const Payload p = reader.RecordOf<Payload>(true);
            *p.cell = device.CreateSparseTexture(p.arguments[0], int32_t(p.arguments[1]), int32_t(p.arguments[2]),
                                                 int32_t(p.arguments[3]), int32_t(p.arguments[4]));
            reader.Release();
            std::atomic_thread_fence(std::memory_order_seq_cst);
            m_ReplySemaphore.Signal();
            break;
        }
        case kGfxCmd_RegisterNativeTexture: {
            struct Payload {
                uint32_t texture, pad;
                int64_t native;
                uint32_t dimension;
                uint8_t zero, pad2[3];
            };
            const Payload& p = *static_cast<const Payload*>(reader.Record(sizeof(Payload), true));
            device.RegisterNativeTexture(p.texture, static_cast<intptr_t>(p.native));
            break;
        }
        case kGfxCmd_UnregisterNativeTexture:
            device.UnregisterNativeTexture(reader.U32());
            break;

        // --- Surfaces and targets ---
        case kGfxCmd_AllocateRenderSurfaceRecord: {
            auto* record = reader.Ptr<ClientRenderSurface>();
            const bool color = reader.B8();
            record->real = device.AllocRenderSurface(color);
            reader.Release();
            break;
        }
        case kGfxCmd_CreateColorSurfaceObjects:
        case kGfxCmd_CreateDepthSurfaceObjects: {
            auto* record = reader.Ptr<ClientRenderSurface>();
            const int32_t format = reader.I32();
            RenderSurfaceBase* real = record->real;
            if (real != nullptr) {
                *real = static_cast<const RenderSurfaceBase&>(*record);
                const bool created = id == kGfxCmd_CreateColorSurfaceObjects
                                         ? device.CreateColorSurfacePlatform(real, format)
                                         : device.CreateDepthSurfacePlatform(real, format);
                if (!created) {
                    real->flags |= kSurfaceCreateFailed;
                    __atomic_fetch_or(&record->flags, kSurfaceCreateFailed, __ATOMIC_RELEASE);
                }
            }
            reader.Release();
            break;
        }
        case kGfxCmd_DestroySurfaceObjects: {
            RenderSurfaceBase* real = Real(reader.Ptr<RenderSurfaceBase>());
            if (real != nullptr) {
                device.DestroyRenderSurfacePlatform(real);
            }
            reader.Release();
            break;
        }
        case kGfxCmd_DiscardContents: {
            RenderSurfaceBase* local = Real(reader.Ptr<RenderSurfaceBase>());
            if (local != nullptr) {
                device.DiscardContents(local);
            }
            reader.Release();
            break;
        }
        case kGfxCmd_CopyRenderSurfaceRecord: {
            auto* destination = reader.Ptr<RenderSurfaceBase>();
            auto* source = reader.Ptr<RenderSurfaceBase>();
            if (Real(destination) != nullptr && Real(source) != nullptr) {
                device.CopyRenderSurfaceDesc(Real(destination), Real(source));
            }
            reader.Release();
            break;
        }
        case kGfxCmd_FreeRenderSurfaceRecord: {
            auto* record = reader.Ptr<RenderSurfaceBase>();
            if (Real(record) != nullptr) {
                device.FreeRenderSurface(Real(record));
            }
            // The client's record came from the base allocation of surface records.
            EngineFree(record, kMemGfxDevice);
            reader.Release();
            break;
        }
        case kGfxCmd_SetRenderTargets: {
            RenderTargetSetup setup = reader.RecordOf<RenderTargetSetup>(true);
            const int32_t count = setup.colorCount < 0                            ? 0
                                  : setup.colorCount > kMaxSupportedRenderTargets ? kMaxSupportedRenderTargets
                                                                                  : setup.colorCount;
            for (int32_t i = 0; i < count; ++i) {
                RenderSurfaceBase* real = Real(setup.color[i]);
                setup.color[i] = real != nullptr ? real : device.GetBackBufferColorSurface();
            }
            RenderSurfaceBase* depth = Real(setup.depth);
            setup.depth = depth != nullptr ? depth : device.GetBackBufferDepthSurface();
            device.SetRenderTargets(setup);
            reader.Release();
            break;
        }
        case kGfxCmd_ResolveColorSurface: {
            auto* source = reader.Ptr<RenderSurfaceBase>();
            auto* destination = reader.Ptr<RenderSurfaceBase>();
            device.ResolveColorSurface(Real(source), Real(destination));
            reader.Release();
            break;
        }
        case kGfxCmd_ResolveDepthIntoTexture: {
            RenderSurfaceBase* const* pair = static_cast<RenderSurfaceBase* const*>(reader.Record(16, true));
            device.ResolveDepthIntoTexture(Real(pair[0]), Real(pair[1]));
            reader.Release();
            break;
        }
        case kGfxCmd_SetSurfaceFlags: {
            struct Payload {
                RenderSurfaceBase* surface;
                int32_t flags, keep;
            };
            const Payload& p = *static_cast<const Payload*>(reader.Record(sizeof(Payload), true));
            device.SetSurfaceFlags(Real(p.surface), p.flags, p.keep);
            reader.Release();
            break;
        }
        case kGfxCmd_GrabIntoRenderTexture: {
            struct Payload {
                RenderSurfaceBase* color;
                RenderSurfaceBase* depth;
                int32_t x, y, width, height;
            };
            const Payload& p = *static_cast<const Payload*>(reader.Record(sizeof(Payload), true));
            device.GrabIntoRenderTexture(Real(p.color), Real(p.depth), p.x, p.y, p.width, p.height);
            reader.Release();
            break;
        }
        case kGfxCmd_SetBackBufferSurfaces: {
            auto* color = reader.Ptr<RenderSurfaceBase>();
            auto* depth = reader.Ptr<RenderSurfaceBase>();
            device.SetBackBufferSurfaces(Real(color), Real(depth));
            break;
        }

        // --- Buffers and draws ---
        case kGfxCmd_CreateIndexBuffer: {
            auto* proxy = reader.Ptr<GfxBuffer>();
            ThreadedBuffer::Of(proxy)->real = device.CreateIndexBuffer();
            break;
        }
        case kGfxCmd_CreateVertexBuffer: {
            auto* proxy = reader.Ptr<GfxBuffer>();
            ThreadedBuffer::Of(proxy)->real = device.CreateVertexBuffer();
            break;
        }
        case kGfxCmd_DeleteBuffer: {
            auto* proxy = reader.Ptr<GfxBuffer>();
            if (GfxBuffer* real = ThreadedBuffer::RealOf(proxy)) {
                device.DeleteBuffer(real);
            }
            ThreadedBuffer::Destroy(proxy);
            break;
        }
        case kGfxCmd_UpdateBuffer: {
            struct Payload {
                GfxBuffer* buffer;
                int32_t mode, label;
                uint64_t size;
                uint32_t flags, hasData;
            };
            const Payload p = reader.RecordOf<Payload>(true);
            const void* data = p.hasData != 0 ? reader.DataBlock(p.size, (p.flags & 1u) != 0) : nullptr;
            if (GfxBuffer* real = ThreadedBuffer::RealOf(p.buffer)) {
                device.UpdateBuffer(real, p.mode, p.label, p.size, data, p.flags);
            }
            break;
        }
        case kGfxCmd_StagedBufferWrite: {
            struct Payload {
                GfxBuffer* buffer;
                uint64_t offset, count;
            };
            const Payload p = reader.RecordOf<Payload>(true);
            const void* data = reader.DataBlock(p.count, false);
            GfxBuffer* real = ThreadedBuffer::RealOf(p.buffer);
            const uint64_t size = real != nullptr ? real->GetBufferSize() : 0;
            if (real == nullptr || size < p.offset + p.count || size < p.offset || size < p.count) {
                ReportError("Illegal offset/size in BeginBufferWrite()");
                break;
            }
            if (void* target = device.BeginBufferWrite(real, p.offset, p.count)) {
                std::memcpy(target, data, p.count);
            }
            device.EndBufferWrite(real, p.count);
            break;
        }
        case kGfxCmd_GetVertexDeclaration: {
            auto* proxy = reader.Ptr<ThreadedVertexDeclaration>();
            const VertexChannelsLayout layout = reader.RecordOf<VertexChannelsLayout>();
            proxy->real = device.GetVertexDeclaration(layout);
            break;
        }
        case kGfxCmd_DrawBuffers: {
            struct Head {
                GfxBuffer* indexBuffer;
                uint32_t streamCount, rangeCount;
                VertexDeclaration* declaration;
                ChannelAssigns channels;
                uint32_t pad;
            };
            const Head& head = *static_cast<const Head*>(reader.Record(sizeof(Head), true));
            const auto* streams = static_cast<const VertexStreamSource*>(
                reader.Bytes(sizeof(VertexStreamSource) * head.streamCount, true));
            const auto* ranges =
                static_cast<const DrawBuffersRange*>(reader.Bytes(sizeof(DrawBuffersRange) * head.rangeCount));
            VertexStreamSource real[8];
            const uint32_t count = head.streamCount < 8 ? head.streamCount : 8;
            for (uint32_t i = 0; i < count; ++i) {
                real[i] = streams[i];
                real[i].buffer = static_cast<VertexBuffer*>(ThreadedBuffer::RealOf(streams[i].buffer));
            }
            device.DrawBuffers(ThreadedBuffer::RealOf(head.indexBuffer), real, int32_t(count), ranges,
                               int32_t(head.rangeCount), ThreadedVertexDeclaration::RealOf(head.declaration),
                               head.channels);
            reader.Release();
            break;
        }
        case kGfxCmd_DynamicVBOChunk: {
            const auto p = reader.RecordOf<ThreadedChunkPayload>(true);
            const size_t vertexBytes = size_t(p.vertexCount) * p.stride;
            const size_t indexBytes = size_t(p.indexCount) * 2;
            DynamicVBOChunk real;
            const bool began = device.IsValidState() && device.GetDynamicVBO().GetChunk(
                                                            p.stride, p.vertexCount, p.indexCount, p.topology, &real);
            // Without a chunk the geometry is read and dropped, so the stream stays aligned.
            if (p.vertexCount != 0) {
                reader.Ring().ReadStreamed(began ? real.vertexData : nullptr, uint32_t(vertexBytes), 4,
                                           ThreadedStream::kStreamChunkSize);
            }
            if (p.indexCount != 0) {
                reader.Ring().ReadStreamed(began ? real.indexData : nullptr, uint32_t(indexBytes), 4,
                                           ThreadedStream::kStreamChunkSize);
            }
            if (began) {
                device.GetDynamicVBO().ReleaseChunk(real, p.vertexCount, p.indexCount);
                m_Chunks.push_back({p.handle.id, p.handle.frame, real});
            }
            reader.Release();
            break;
        }
        case kGfxCmd_DynamicVBODraw: {
            const auto& p =
                *static_cast<const ThreadedChunkDrawPayload*>(reader.Record(sizeof(ThreadedChunkDrawPayload), true));
            const auto* ranges =
                static_cast<const DynamicVBODrawRange*>(reader.Bytes(sizeof(DynamicVBODrawRange) * p.rangeCount));
            if (device.IsValidState() && p.rangeCount != 0) {
                for (size_t i = m_Chunks.size(); i-- > 0;) {
                    if (m_Chunks[i].clientId == p.handle.id && m_Chunks[i].clientFrame == p.handle.frame) {
                        // The ranges are this draw's own; the real buffer may rewrite them.
                        m_DrawRanges.assign(ranges, ranges + p.rangeCount);
                        device.GetDynamicVBO().DrawRanges(m_Chunks[i].real, p.channels, p.channelMask,
                                                          ThreadedVertexDeclaration::RealOf(p.declaration),
                                                          m_DrawRanges.data(), int32_t(p.rangeCount), p.stride);
                        break;
                    }
                }
            }
            reader.Release();
            break;
        }
        case kGfxCmd_SetDynamicVBOFrame:
            device.NotifyDynamicVBOFrame(static_cast<uint16_t>(reader.U32()));
            m_Chunks.clear();
            reader.Release();
            break;
        default:
            break;
    }
}
