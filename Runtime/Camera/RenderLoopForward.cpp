// The forward path: each entry's sub-shader and lights, one pass record per usable pass, the records
// sorted on worker jobs while the main thread clears and runs the command buffers, then the records drawn
// in order with per-object state re-applied only where it changed, so that consecutive objects with equal
// state fall into one batch.

#include "Runtime/Camera/BatchRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/Camera/CameraSetup.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/LightingServices.h"
#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Managers/QualitySettings.h"
#include "Runtime/Shaders/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderRuntime/RuntimeShader.h"
#include "Runtime/Shaders/ShaderRuntime/Shader.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace {

bool gParallelSort = true;

int32_t InstanceID(const Object* object) {
    return object != nullptr ? object->GetInstanceID() : 0;
}

// --- Sorting.

struct SortData {
    ForwardPassRecord* records;
    size_t count;
    const RenderQueueEntry* entries;
    bool opaque;
    bool coarseDistance;
    bool parallel;
    size_t bounds[6];
    JobFence fence;
};

void SortRange(const SortData& data, size_t first, size_t last) {
    ForwardPassRecord* begin = data.records + first;
    ForwardPassRecord* end = data.records + last;
    const RenderQueueEntry* entries = data.entries;
    if (data.opaque) {
        const bool coarse = data.coarseDistance;
        std::sort(begin, end, [entries, coarse](const ForwardPassRecord& a, const ForwardPassRecord& b) {
            return ForwardOpaqueLess(entries, coarse, a, b);
        });
    } else {
        std::sort(begin, end, [entries](const ForwardPassRecord& a, const ForwardPassRecord& b) {
            return ForwardTransparentLess(entries, a, b);
        });
    }
}

void MergeRanges(const SortData& data, size_t first, size_t middle, size_t last) {
    ForwardPassRecord* records = data.records;
    const RenderQueueEntry* entries = data.entries;
    if (data.opaque) {
        const bool coarse = data.coarseDistance;
        std::inplace_merge(records + first, records + middle, records + last,
                           [entries, coarse](const ForwardPassRecord& a, const ForwardPassRecord& b) {
                               return ForwardOpaqueLess(entries, coarse, a, b);
                           });
    } else {
        std::inplace_merge(records + first, records + middle, records + last,
                           [entries](const ForwardPassRecord& a, const ForwardPassRecord& b) {
                               return ForwardTransparentLess(entries, a, b);
                           });
    }
}

void SortChunkJob(void* userData, uint32_t index) {
    auto& data = *static_cast<SortData*>(userData);
    SortRange(data, data.bounds[index + 1], data.bounds[index + 2]);
}

// Sorts the first chunk itself while further jobs sort the others, then merges them in order.
void SortJob(void* userData) {
    auto& data = *static_cast<SortData*>(userData);
    size_t extra = 0;
    if (data.parallel && data.count > 1) {
        const int32_t log = int32_t(std::bit_width(data.count)) - 1;
        extra = size_t(std::min(4, std::max(0, log - 5)));
    }
    const size_t chunks = extra + 1;
    for (size_t i = 0; i <= chunks; ++i) {
        data.bounds[i] = data.count * i / chunks;
    }
    JobFence fence;
    if (extra > 0) {
        ScheduleJobForEach(fence, &SortChunkJob, &data, uint32_t(extra), nullptr);
    }
    SortRange(data, data.bounds[0], data.bounds[1]);
    SyncFence(fence);
    for (size_t i = 1; i < chunks; ++i) {
        MergeRanges(data, 0, data.bounds[i], data.bounds[i + 1]);
    }
}

// --- Per-object state.

void ClearShadowKeywords(ShaderPassContext& context) {
    static const char* const kShadowKeywords[] = {"SHADOWS_DEPTH", "SHADOWS_SCREEN",        "SHADOWS_CUBE",
                                                  "SHADOWS_SOFT",  "SHADOWS_SPLIT_SPHERES", "SHADOWS_NATIVE"};
    for (const char* keyword : kShadowKeywords) {
        context.keywords.Disable(ShaderKeywordMap::GetIndex(keyword));
    }
    context.keywords.Enable(ShaderKeywordMap::GetIndex("SHADOWS_OFF"));
}

const ForwardLightBlock& BlockAt(const dynamic_array<uint8_t>& buffer, uint32_t offset) {
    return *reinterpret_cast<const ForwardLightBlock*>(buffer.data() + offset);
}

bool SameLights(const ForwardLightBlock& a, const ForwardLightBlock& b) {
    if (a.mainLight != b.mainLight || a.pixelLightCount != b.pixelLightCount ||
        a.vertexLightCount != b.vertexLightCount || std::fabs(a.lastPixelLightFade - b.lastPixelLightFade) > 1e-6f ||
        std::fabs(a.vertexLightFade - b.vertexLightFade) > 1e-6f) {
        return false;
    }
    const int32_t lights = a.pixelLightCount + a.vertexLightCount;
    return std::memcmp(a.GetLights(), b.GetLights(), size_t(lights) * sizeof(void*)) == 0;
}

// The custom render objects of the camera registry, each rendered at most once per list.
class RenderObjectCursor {
public:
    RenderObjectCursor(Camera& camera, int32_t begin, const CullResults* results)
        : m_Camera(camera), m_Results(results) {
        CameraRegistry* registry = GetCameraRegistryPtr();
        if (registry != nullptr) {
            m_Objects = &registry->GetRenderObjects();
            m_Next = m_Objects->lower_bound(begin);
        }
    }
    // Renders the objects up to and including `queue` (upTo) or below it.
    void RenderUpTo(int32_t queue, bool inclusive) {
        if (m_Objects == nullptr) {
            return;
        }
        while (m_Next != m_Objects->end() && (inclusive ? m_Next->first <= queue : m_Next->first < queue)) {
            auto current = m_Next++;
            current->second->RenderWithResults(m_Camera, current->first, m_Results);
        }
    }

private:
    Camera& m_Camera;
    const CullResults* m_Results;
    const std::multimap<int32_t, CustomRenderObject*>* m_Objects = nullptr;
    std::multimap<int32_t, CustomRenderObject*>::const_iterator m_Next;
};

// Everything one call keeps, freed on every way out.
struct ForwardScratch {
    dynamic_array<ForwardPassRecord> records{kMemTempAlloc};
    dynamic_array<uint8_t> lightBuffer{kMemTempAlloc};
    dynamic_array<uint32_t> lightOffsets{kMemTempAlloc};
    dynamic_array<uint8_t> usablePasses{kMemTempAlloc}; // per entry
    SortData sort{};
    ~ForwardScratch() { SyncFence(sort.fence); }
};

bool IsPassUsable(const RuntimePass& pass, bool onFallback, bool lightmapped, bool preferRGBM, bool softVegetation,
                  int32_t pixelLights) {
    if (pass.softVegetation && !softVegetation) {
        return false;
    }
    const int32_t mode = pass.lightMode;
    if (onFallback) {
        return mode == kLightModeAlways || (mode == kLightModeVertex && !lightmapped) ||
               (mode == kLightModeVertexLM && lightmapped && !preferRGBM) ||
               (mode == kLightModeVertexLMRGBM && lightmapped && preferRGBM);
    }
    return mode == kLightModeAlways || mode == kLightModeForwardBase ||
           (mode == kLightModeForwardAdd && pixelLights > 0);
}

// The keys both orders share, in this order: lightmaps ascending, static batch descending, shader,
// material and pass ascending; -1 when a comes first, 1 when b does, 0 when all are equal.
int32_t CompareStateKeys(const RenderQueueEntry& A, const RenderQueueEntry& B, const ForwardPassRecord& a,
                         const ForwardPassRecord& b) {
    if (A.lightmapIndices != B.lightmapIndices) {
        return A.lightmapIndices < B.lightmapIndices ? -1 : 1;
    }
    if (A.staticBatchIndex != B.staticBatchIndex) {
        return A.staticBatchIndex > B.staticBatchIndex ? -1 : 1;
    }
    const int32_t shaderA = InstanceID(A.shader);
    const int32_t shaderB = InstanceID(B.shader);
    if (shaderA != shaderB) {
        return shaderA < shaderB ? -1 : 1;
    }
    const int32_t materialA = InstanceID(A.material);
    const int32_t materialB = InstanceID(B.material);
    if (materialA != materialB) {
        return materialA < materialB ? -1 : 1;
    }
    if (a.GetPassIndex() != b.GetPassIndex()) {
        return a.GetPassIndex() < b.GetPassIndex() ? -1 : 1;
    }
    return 0;
}

} // namespace

void RenderLoop::SetParallelSortForTests(bool parallel) {
    gParallelSort = parallel;
}

void AssignForwardLights(const ForwardLightSettings& settings, dynamic_array<uint8_t>& buffer,
                         dynamic_array<uint32_t>& offsets) {
    const uint32_t offset = uint32_t(buffer.size());
    buffer.resize_uninitialized(offset + sizeof(ForwardLightBlock));
    ForwardLightBlock block;
    std::memcpy(block.sh, settings.ambientProbe, sizeof(block.sh));
    block.mainLight = nullptr;
    block.pixelLightCount = 0;
    block.vertexLightCount = 0;
    block.lastPixelLightFade = 1.0f;
    block.vertexLightFade = 1.0f;
    std::memcpy(buffer.data() + offset, &block, sizeof(block));
    offsets.push_back(offset);
}

bool ForwardOpaqueLess(const RenderQueueEntry* entries, bool coarseDistance, const ForwardPassRecord& a,
                       const ForwardPassRecord& b) {
    const RenderQueueEntry& A = entries[a.entryIndex];
    const RenderQueueEntry& B = entries[b.entryIndex];
    if (A.sortingValue != B.sortingValue) {
        return A.sortingValue < B.sortingValue;
    }
    if (A.queue != B.queue) {
        return A.queue < B.queue;
    }
    if (a.IsFirstPass() != b.IsFirstPass()) {
        return a.IsFirstPass();
    }
    if (coarseDistance) {
        const uint32_t ka = std::bit_cast<uint32_t>(A.sortDistance) >> 24;
        const uint32_t kb = std::bit_cast<uint32_t>(B.sortDistance) >> 24;
        if (ka != kb) {
            return ka < kb;
        }
    }
    if (const int32_t order = CompareStateKeys(A, B, a, b)) {
        return order < 0;
    }
    if (A.sortDistance != B.sortDistance) {
        return A.sortDistance > B.sortDistance;
    }
    if (A.batchOrder != B.batchOrder) {
        return A.batchOrder > B.batchOrder;
    }
    return a.entryIndex < b.entryIndex;
}

bool ForwardTransparentLess(const RenderQueueEntry* entries, const ForwardPassRecord& a, const ForwardPassRecord& b) {
    const RenderQueueEntry& A = entries[a.entryIndex];
    const RenderQueueEntry& B = entries[b.entryIndex];
    if (A.sortingValue != B.sortingValue) {
        return A.sortingValue < B.sortingValue;
    }
    if (A.queue != B.queue) {
        return A.queue < B.queue;
    }
    if (A.sortDistance != B.sortDistance) {
        return A.sortDistance < B.sortDistance;
    }
    if (A.batchOrder != B.batchOrder) {
        return A.batchOrder < B.batchOrder;
    }
    if (A.materialIndex != B.materialIndex) {
        return A.materialIndex < B.materialIndex;
    }
    if (a.IsFirstPass() != b.IsFirstPass()) {
        return a.IsFirstPass();
    }
    if (const int32_t order = CompareStateKeys(A, B, a, b)) {
        return order < 0;
    }
    return a.entryIndex < b.entryIndex;
}

void SortForwardPassRecords(ForwardPassRecord* records, size_t count, const RenderQueueEntry* entries, bool opaque,
                            bool coarseDistance, bool parallel) {
    SortData data{records, count, entries, opaque, coarseDistance, parallel, {}, JobFence()};
    SortJob(&data);
}

void RenderLoop::RenderForward(RenderLoop& loop, dynamic_array<RenderQueueEntry>& entries, bool opaque, bool leftover,
                               const ActiveLights& /*lights*/, bool clearTarget, uint32_t /*targetStage*/) {
    Camera& camera = loop.GetCamera();
    CullResults& results = *loop.GetCullResults();
    GfxDevice& device = GetGfxDevice();
    ShaderPassContext& context = GetSharedPassContext();
    const LightingServices& lighting = GetLightingServices();
    const QualitySetting& quality = GetCurrentQualitySetting();
    const GraphicsCaps& caps = GetGraphicsCaps();
    const bool vertexLit = results.parameters.renderingPath == Camera::kPathVertexLit;
    const bool preferRGBM = caps.shaderLevel >= 30 && caps.hasRGBMLightmaps;
    SyncFence(results.lightFence);

    ForwardLightSettings settings;
    settings.pixelLightBudget = vertexLit ? 0 : quality.pixelLightCount;
    lighting.getAmbientProbe(settings.ambientProbe);

    ForwardScratch scratch;
    scratch.lightBuffer.reserve(entries.size() * 160);
    scratch.lightOffsets.reserve(entries.size());
    scratch.usablePasses.resize_initialized(entries.size(), 0);
    for (size_t i = 0; i < entries.size(); ++i) {
        RenderQueueEntry& entry = entries[i];
        const bool lightmapped = (entry.lightmapIndices & 0xFFFFu) < 0xFFFEu;
        const RuntimeShader* runtime = entry.shader != nullptr ? entry.shader->GetRuntimeShader() : nullptr;
        int32_t subShader = entry.GetSubShaderIndex();
        bool onFallback = false;
        if (subShader < 0) {
            if (vertexLit || runtime == nullptr || runtime->GetActiveSubShader() == nullptr) {
                subShader = runtime != nullptr ? runtime->perPathSubShader[lightmapped ? 1 : 0] : -1;
                onFallback = true;
            } else {
                subShader = runtime->activeSubShader;
            }
        }
        if (runtime == nullptr || subShader < 0 || size_t(subShader) >= runtime->subShaders.size()) {
            AssignForwardLights(settings, scratch.lightBuffer, scratch.lightOffsets);
            continue;
        }
        entry.SetSubShaderIndex(subShader);
        const RuntimeSubShader& sub = *runtime->subShaders[size_t(subShader)];
        settings.flags =
            uint8_t((lightmapped ? 1 : 0) | (onFallback ? 2 : 0) | (!onFallback && !sub.hasForwardAddPass ? 4 : 0));
        AssignForwardLights(settings, scratch.lightBuffer, scratch.lightOffsets);
        const int32_t pixelLights = BlockAt(scratch.lightBuffer, scratch.lightOffsets.back()).pixelLightCount;
        int32_t usable = 0;
        const size_t firstRecord = scratch.records.size();
        for (size_t p = 0; p < sub.passes.size(); ++p) {
            const RuntimePass& pass = *sub.passes[p];
            if (!IsPassUsable(pass, onFallback, lightmapped, preferRGBM, quality.softVegetation, pixelLights)) {
                continue;
            }
            const uint32_t info =
                uint32_t(p & 0xFFu) | (uint32_t(pass.lightMode & 0xFFFF) << 8) | (usable == 0 ? (1u << 24) : 0u);
            scratch.records.push_back({&pass, int32_t(i), info});
            usable = std::min(usable + 1, 2);
        }
        if (usable >= 2) {
            for (size_t r = firstRecord; r < scratch.records.size(); ++r) {
                scratch.records[r].passInfo |= 1u << 25;
            }
        }
        scratch.usablePasses[i] = uint8_t(usable);
    }

    const int32_t sortMode = camera.GetOpaqueSortMode();
    const bool coarse = sortMode == 1 || (sortMode == 0 && !caps.hasHiddenSurfaceRemovalGPU);
    scratch.sort = SortData{
        scratch.records.data(), scratch.records.size(), entries.data(), opaque, coarse, gParallelSort, {}, JobFence()};
    if (!scratch.records.empty()) {
        ScheduleJobAlone(scratch.sort.fence, &SortJob, &scratch.sort);
    }

    const bool scissor = device.IsScissorEnabled();
    const RectInt scissorRect = device.GetScissorRect();
    SetLightmapDecodeParameters(lighting.getLightmapSettings(), context);
    device.SetViewMatrix(loop.GetWorldToCamera());
    if (clearTarget) {
        camera.Clear();
    }
    SetBuiltinShaderVector(device.GetBuiltinParamValues(), "glstate_lightmodel_ambient", lighting.getAmbientColor());
    Camera::ExecuteCommandBuffers(camera, opaque ? 10 : 16);
    SyncFence(scratch.sort.fence);

    BatchRenderer batcher;
    BuiltinShaderParamValues& builtins = device.GetBuiltinParamValues();
    float savedSH[27] = {};
    float currentSH[27] = {};
    ApplySphericalHarmonics(builtins, currentSH);
    ReflectionProbeState probes;
    ReflectionProbeState::Init(probes, batcher);
    const Vector4f identityST(1.0f, 1.0f, 0.0f, 0.0f);
    SetBuiltinShaderVector(builtins, "direv_LightmapST", identityST);
    SetBuiltinShaderVector(builtins, "direv_DynamicLightmapST", identityST);
    bool identityLightmapST = true;

    RenderObjectCursor renderObjects(camera, loop.GetQueueRangeBegin(), loop.GetCullResults());
    int32_t lastQueue = loop.GetQueueRangeBegin();
    bool haveState = false;
    DrawBatchKey stateKey;
    const RuntimePass* statePass = nullptr;
    uint32_t stateLights = 0;
    const ChannelAssigns* stateChannels = nullptr;
    for (const ForwardPassRecord& record : scratch.records) {
        RenderQueueEntry& entry = entries[size_t(record.entryIndex)];
        VisibleNode& node = *entry.visibleNode;
        BaseRenderer& renderer = *node.renderer;
        if (entry.queue > lastQueue) {
            batcher.Flush();
            renderObjects.RenderUpTo(entry.queue, true);
            lastQueue = entry.queue;
        }
        DrawBatchKey key;
        DrawBatchKey::Set(key, entry);
        const uint32_t lightOffset = scratch.lightOffsets[size_t(record.entryIndex)];
        const ForwardLightBlock& block = BlockAt(scratch.lightBuffer, lightOffset);
        const int32_t mode = record.GetLightMode();
        const bool sameState = haveState && !DrawBatchKey::Differs(key, stateKey) && statePass == record.pass &&
                               SameLights(block, BlockAt(scratch.lightBuffer, stateLights));
        bool changed = false;
        if (mode != kLightModeForwardAdd && sameState) {
            const bool alone =
                leftover || (entry.staticBatchIndex == 0 && scratch.usablePasses[size_t(record.entryIndex)] >= 2);
            if (alone || (entry.shader != nullptr && entry.shader->IsBatchingDisabled(node.lodFade))) {
                batcher.Flush();
            }
        } else {
            batcher.Flush();
            haveState = true;
            stateKey = key;
            statePass = record.pass;
            stateLights = lightOffset;
            ApplyLODFade(device, context, node.lodFade);
            SetOddNegativeScale(device, entry.IsMirrored());
            changed = true;
        }
        const bool lightmapped = (renderer.GetLightmapIndex() < 0xFFFE || renderer.GetDynamicLightmapIndex() < 0xFFFE);
        if (entry.staticBatchIndex == 0 && lightmapped) {
            batcher.Flush();
            SetBuiltinShaderVector(builtins, "direv_LightmapST", renderer.GetLightmapST());
            SetBuiltinShaderVector(builtins, "direv_DynamicLightmapST", renderer.GetDynamicLightmapST());
            identityLightmapST = false;
        } else if (!identityLightmapST) {
            batcher.Flush();
            SetBuiltinShaderVector(builtins, "direv_LightmapST", identityST);
            SetBuiltinShaderVector(builtins, "direv_DynamicLightmapST", identityST);
            identityLightmapST = true;
        }
        const float* sh = mode == kLightModeForwardBase ? block.sh : savedSH;
        if (std::memcmp(sh, currentSH, sizeof(currentSH)) != 0) {
            batcher.Flush();
            std::memcpy(currentSH, sh, sizeof(currentSH));
            ApplySphericalHarmonics(builtins, currentSH);
        }
        // Probe evaluation belongs to the lighting system; without one every object keeps the default state.
        const ReflectionProbeState objectProbes;
        if (!objectProbes.SameValues(probes)) {
            probes = objectProbes;
            ReflectionProbeState::Apply(batcher, probes);
        }
        Direv::Material& material = *entry.material;
        auto* pass = const_cast<RuntimePass*>(record.pass);
        if (mode == kLightModeForwardAdd) {
            // Each additional per-pixel light draws the object once; the light set-up is the lighting
            // system's, which assigns no per-pixel lights while absent.
            for (int32_t light = 0; light < block.pixelLightCount; ++light) {
                if (const ChannelAssigns* channels =
                        material.SetPassWithShader(*pass, context, entry.shader, record.GetPassIndex())) {
                    batcher.RenderSingle(renderer, node, entry.subMeshIndex, *channels);
                }
            }
            continue;
        }
        if (changed) {
            if (mode == kLightModeVertex || mode == kLightModeVertexLM || mode == kLightModeVertexLMRGBM) {
                Matrix4x4f identity;
                identity.SetIdentity();
                device.SetWorldMatrix(identity);
            }
            LightmapIndices indices;
            indices.staticIndex = renderer.GetLightmapIndex();
            indices.dynamicIndex = renderer.GetDynamicLightmapIndex() == kNoLightmap
                                       ? int16_t(-1)
                                       : int16_t(renderer.GetDynamicLightmapIndex());
            BindLightmaps(lighting.getLightmapSettings(), indices, context);
            stateChannels = material.SetPassWithShader(*pass, context, entry.shader, record.GetPassIndex());
        }
        if (stateChannels != nullptr) {
            batcher.Add(renderer, node, entry.subMeshIndex, *stateChannels);
        }
        if (mode == kLightModeForwardBase) {
            ClearShadowKeywords(context);
        }
    }
    batcher.Flush();
    ClearShadowKeywords(context);
    if (scissor) {
        device.SetScissorRect(scissorRect);
    } else {
        device.DisableScissor();
    }
    renderObjects.RenderUpTo(loop.GetQueueRangeEnd(), false);
    device.SetViewMatrix(loop.GetWorldToCamera());
    Camera::ExecuteCommandBuffers(camera, opaque ? 11 : 17);
}
