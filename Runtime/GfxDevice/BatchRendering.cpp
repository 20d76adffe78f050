#include "Runtime/GfxDevice/BatchRendering.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/TransformVertices.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/VirtualFileSystem/ThreadSharedObject.h"

#include <cstring>

bool BatchMeshBuffers::SameBuffers(const BatchMeshBuffers& other) const {
    if (indexBuffer != other.indexBuffer || streamCount != other.streamCount) {
        return false;
    }
    for (int32_t i = 0; i < streamCount; ++i) {
        if (streams[i].buffer != other.streams[i].buffer || streams[i].stride != other.streams[i].stride) {
            return false;
        }
    }
    return true;
}

uint32_t WidenBatchChannels(uint32_t passChannels) {
    constexpr uint32_t kWidened = 0x7Cu; // bits 2-6
    const uint32_t inside = passChannels & kWidened;
    if (inside == 0) {
        return passChannels;
    }
    const int lowest = __builtin_ctz(inside);
    const int highest = 31 - __builtin_clz(inside);
    const uint32_t span = ((2u << highest) - 1u) & ~((1u << lowest) - 1u);
    return passChannels | span;
}

bool CanDynamicBatch(const BatchMesh& mesh, uint32_t channels, uint32_t vertexCount) {
    return vertexCount <= kDynamicBatchMaxMeshVertices && mesh.HasVertexData() &&
           vertexCount * static_cast<uint32_t>(__builtin_popcount(channels)) <= kDynamicBatchMaxVertexChannelProduct;
}

namespace {

const BatchSubMesh& SubMeshOf(const BatchMeshRenderer& renderer) {
    const BatchMesh& mesh = *renderer.mesh;
    int32_t index = renderer.subMeshIndex;
    const int32_t count = mesh.GetSubMeshCount();
    index = index < 0 ? 0 : (index >= count ? count - 1 : index);
    return mesh.GetSubMesh(index);
}

void SetCustomProperties(GfxDevice& device, const BatchMeshRenderer& renderer, bool shared) {
    if (renderer.customProperties == nullptr) {
        return;
    }
    if (shared) {
        device.SetShaderPropertiesShared(*renderer.customProperties);
    } else {
        device.SetShaderPropertiesCopied(*renderer.customProperties);
    }
}

DrawBuffersRange RangeOf(const BatchSubMesh& sub) {
    DrawBuffersRange range;
    range.topology = sub.topology;
    range.firstIndexByte = sub.firstIndexByte;
    range.indexCount = sub.indexCount;
    range.baseVertex = sub.baseVertex;
    range.firstVertex = sub.firstVertex;
    range.vertexCount = sub.vertexCount;
    return range;
}

void DrawSingle(GfxDevice& device, const BatchMeshRenderer& renderer, const BatchMeshBuffers& buffers,
                const ChannelAssigns& channels, bool sharedProperties) {
    SetCustomProperties(device, renderer, sharedProperties);
    device.SetWorldMatrixAndType(renderer.worldMatrix, renderer.transformType);
    const BatchSubMesh& sub = SubMeshOf(renderer);
    const DrawBuffersRange range = RangeOf(sub);
    device.DrawBuffers(buffers.indexBuffer, buffers.streams, buffers.streamCount, &range, 1, buffers.declaration,
                       channels);
    device.AddDrawCallStats(static_cast<int32_t>(GetPrimitiveCount(sub.indexCount, sub.topology)),
                            static_cast<int32_t>(sub.vertexCount), 1);
}

uint32_t IndexCountOf(const BatchSubMesh& sub) {
    return sub.indexCount + (sub.topology == kPrimitiveTriangleStrip ? 1u : 0u);
}

// Whether every channel of `widened` among bits 2-6 has the same format and dimension in both meshes.
bool SameChannelFormats(const BatchMesh& a, const BatchMesh& b, uint32_t widened) {
    for (int32_t channel = kShaderChannelColor; channel <= kShaderChannelTexCoord3; ++channel) {
        if ((widened & (1u << channel)) == 0) {
            continue;
        }
        const VertexChannelsLayout::Channel fa = a.GetChannelFormat(channel), fb = b.GetChannelFormat(channel);
        if (fa.format != fb.format || fa.dimension != fb.dimension) {
            return false;
        }
    }
    return true;
}

// The grouping walk shared by renderer runs and render-node runs; `at(i)` gives the i-th renderer.
template <class At>
void BatchRun(At at, int32_t count, const ChannelAssigns& channels, bool dynamicBatching, bool sharedProperties,
              bool addStaticStats) {
    if (count <= 0) {
        return;
    }
    GfxDevice& device = GetGfxDevice();
    const uint32_t passChannels = channels.sourceMap;
    const uint32_t widened = WidenBatchChannels(passChannels);
    SetCustomProperties(device, at(0), sharedProperties);

    int32_t i = 0;
    while (i < count) {
        const BatchMeshRenderer& first = at(i);
        BatchMeshBuffers buffers;
        if (first.mesh == nullptr || !first.mesh->PrepareVertexBuffers(passChannels, buffers)) {
            ++i;
            continue;
        }
        const BatchSubMesh& firstSub = SubMeshOf(first);
        const uint32_t firstIndices = IndexCountOf(firstSub);

        if (first.staticBatchKey != 0) {
            // Static batch: the following renderers of the same combined mesh and buffers.
            const BatchMeshRenderer* group[kBatchStackRanges];
            dynamic_array<const BatchMeshRenderer*> more(kMemTempAlloc);
            auto add = [&](const BatchMeshRenderer* r, int32_t n) {
                if (n < static_cast<int32_t>(kBatchStackRanges)) {
                    group[n] = r;
                } else {
                    if (more.empty()) {
                        more.assign(group, group + kBatchStackRanges);
                    }
                    more.push_back(r);
                }
            };
            auto stripExtra = [](const BatchSubMesh& sub) { return sub.topology == kPrimitiveTriangleStrip ? 3u : 0u; };
            uint32_t running = firstSub.indexCount + stripExtra(firstSub);
            int32_t n = 0;
            add(&first, n++);
            int32_t next = i + 1;
            while (next < count) {
                const BatchMeshRenderer& r = at(next);
                if (r.staticBatchKey != first.staticBatchKey || r.mesh == nullptr) {
                    break;
                }
                const BatchSubMesh& sub = SubMeshOf(r);
                BatchMeshBuffers other;
                if (sub.topology != firstSub.topology || !r.mesh->PrepareVertexBuffers(passChannels, other) ||
                    !other.SameBuffers(buffers) || other.channelMask != buffers.channelMask) {
                    break;
                }
                const uint32_t added = sub.indexCount + stripExtra(sub);
                if (running + added > kStaticBatchMaxIndices) {
                    break;
                }
                running += added;
                add(&r, n++);
                ++next;
            }
            if (buffers.streamCount > 0 || buffers.indexBuffer != nullptr) {
                DrawStaticBatch(*first.mesh, buffers, more.empty() ? group : more.data(), n, channels, addStaticStats);
                i = next;
                continue;
            }
        } else if (dynamicBatching && CanDynamicBatch(*first.mesh, widened, firstSub.vertexCount) &&
                   first.extraVertexStream == nullptr && firstSub.topology != kPrimitiveLineStrip &&
                   firstIndices <= kDynamicBatchMaxFirstMeshIndices &&
                   (first.transformType & kBatchTransformMirrored) == 0) {
            const uint32_t firstChannels = first.mesh->GetChannelMask();
            uint32_t totalVertices = firstSub.vertexCount, totalIndices = firstIndices;
            int32_t next = i + 1;
            while (next < count) {
                const BatchMeshRenderer& r = at(next);
                if (r.mesh == nullptr || (r.transformType & kBatchTransformMirrored) != 0 || r.staticBatchKey != 0 ||
                    r.extraVertexStream != nullptr) {
                    break;
                }
                const BatchSubMesh& sub = SubMeshOf(r);
                const uint32_t indices = IndexCountOf(sub);
                BatchMeshBuffers other;
                if (sub.topology != firstSub.topology || !CanDynamicBatch(*r.mesh, widened, sub.vertexCount) ||
                    totalVertices + sub.vertexCount > kDynamicBatchMaxVertices ||
                    totalIndices + indices > kDynamicBatchMaxIndices ||
                    !r.mesh->PrepareVertexBuffers(passChannels, other) ||
                    !SameChannelFormats(*first.mesh, *r.mesh, widened) ||
                    (r.mesh->GetChannelMask() & widened) != (firstChannels & widened)) {
                    break;
                }
                totalVertices += sub.vertexCount;
                totalIndices += indices;
                ++next;
            }
            if (next - i >= 2 && totalVertices != 0 && totalIndices != 0) {
                const uint32_t meshChannels = widened & firstChannels;
                const uint32_t defaulted = passChannels & ~firstChannels & widened & kBatchAlwaysAvailableChannels;
                uint32_t stride = 0;
                VertexDeclaration* declaration = first.mesh->GetBatchVertexLayout(meshChannels | defaulted, stride);
                device.BeginDynamicBatching(channels, meshChannels, stride, declaration, totalVertices, totalIndices,
                                            firstSub.topology);
                int32_t flags = 0;
                flags |= (defaulted & (1u << kShaderChannelNormal)) != 0 ? kBatchDefaultNormals : 0;
                flags |= (defaulted & (1u << kShaderChannelColor)) != 0 ? kBatchDefaultColors : 0;
                flags |= (defaulted & (1u << kShaderChannelTangent)) != 0 ? kBatchDefaultTangents : 0;
                const bool passUsesNormals = (passChannels & (1u << kShaderChannelNormal)) != 0;
                for (int32_t k = i; k < next; ++k) {
                    const BatchMeshRenderer& r = at(k);
                    const BatchSubMesh& sub = SubMeshOf(r);
                    int32_t meshFlags = flags;
                    if ((r.transformType & kBatchTransformScaled) != 0 && passUsesNormals) {
                        meshFlags |= kBatchScaledNormals;
                    }
                    const uint16_t* indices = r.mesh->GetIndexData();
                    device.DynamicBatchMesh(
                        r.worldMatrix, r.mesh->GetBatchVertexSource(meshChannels), sub.firstVertex, sub.vertexCount,
                        indices != nullptr ? indices + sub.firstIndexByte / 2 : nullptr, sub.indexCount, meshFlags);
                    if (ThreadSharedObject* shared = r.mesh->GetSharedData()) {
                        shared->AddRef();
                        device.ReleaseSharedMeshData(shared);
                    }
                }
                device.EndDynamicBatching(0);
                i = next;
                continue;
            }
        }
        // Anything not merged is drawn on its own.
        DrawSingle(device, first, buffers, channels, sharedProperties);
        ++i;
    }
}

} // namespace

void DrawStaticBatch(BatchMesh& mesh, const BatchMeshBuffers& buffers, const BatchMeshRenderer* const* renderers,
                     int32_t count, const ChannelAssigns& channels, bool addStats) {
    (void)mesh;
    if (count <= 0) {
        return;
    }
    GfxDevice& device = GetGfxDevice();
    device.SetWorldMatrixAndType(renderers[0]->worldMatrix, 0);
    const bool tessellation = device.IsShaderActive(kShaderStageHull) || device.IsShaderActive(kShaderStageDomain);
    DrawBuffersRange stackRanges[kBatchStackRanges];
    dynamic_array<DrawBuffersRange> heapRanges(kMemTempAlloc);
    DrawBuffersRange* ranges = stackRanges;
    if (count > static_cast<int32_t>(kBatchStackRanges)) {
        heapRanges.resize_uninitialized(static_cast<size_t>(count));
        ranges = heapRanges.data();
    }
    uint32_t primitives = 0, vertices = 0;
    for (int32_t k = 0; k < count; ++k) {
        const BatchSubMesh& sub = SubMeshOf(*renderers[k]);
        DrawBuffersRange range = RangeOf(sub);
        const bool toList = tessellation ? sub.topology == kPrimitiveTriangleStrip : sub.topology == kPrimitiveQuads;
        if (toList) {
            range.topology = kPrimitiveTriangles;
            range.firstIndexByte = sub.triangleListFirstIndexByte;
            range.indexCount = sub.triangleListIndexCount;
        }
        primitives += GetPrimitiveCount(range.indexCount, range.topology);
        vertices += range.vertexCount;
        ranges[k] = range;
    }
    device.DrawBuffers(buffers.indexBuffer, buffers.streams, buffers.streamCount, ranges, count, buffers.declaration,
                       channels);
    if (addStats) {
        device.AddBatchStats(static_cast<int32_t>(primitives), static_cast<int32_t>(vertices), count);
    }
}

void BatchRenderMeshes(const BatchMeshRenderer* renderers, int32_t count, const ChannelAssigns& channels,
                       bool dynamicBatching, bool sharedProperties) {
    BatchRun([renderers](int32_t i) -> const BatchMeshRenderer& { return renderers[i]; }, count, channels,
             dynamicBatching, sharedProperties, true);
}

void BatchRenderNodes(const BatchRenderNodeQueue& queue, const int32_t* nodeIndices, int32_t count,
                      const ChannelAssigns& channels, bool sharedProperties) {
    BatchRun([&queue, nodeIndices](int32_t i) -> const BatchMeshRenderer& { return queue.GetNode(nodeIndices[i]); },
             count, channels, true, sharedProperties, false);
}

uint32_t GetSpriteBatchVertexSize(uint32_t flags) {
    if ((flags & kSpriteBatchNormals) == 0) {
        return 24;
    }
    return (flags & kSpriteBatchTangents) != 0 ? 52 : 36;
}

void AppendSpriteBatch(const SpriteBatchGeometry& sprite, uint16_t*& indexOut, uint32_t flags, uint8_t*& vertexOut,
                       const Matrix4x4f& matrix, uint32_t color, uint16_t baseVertex) {
    const bool normals = (flags & kSpriteBatchNormals) != 0;
    const bool tangents = normals && (flags & kSpriteBatchTangents) != 0;
    constexpr size_t kSpriteInputStride = 20;
    TransformSpriteVertices(vertexOut, sprite.vertices, kSpriteInputStride * sprite.vertexCount, matrix, color, normals,
                            tangents);
    vertexOut += size_t(GetSpriteBatchVertexSize(flags)) * sprite.vertexCount;
    if (baseVertex == 0) {
        std::memcpy(indexOut, sprite.indices, sizeof(uint16_t) * sprite.indexCount);
    } else {
        for (uint32_t k = 0; k < sprite.indexCount; ++k) {
            indexOut[k] = static_cast<uint16_t>(sprite.indices[k] + baseVertex);
        }
    }
    indexOut += sprite.indexCount;
}
