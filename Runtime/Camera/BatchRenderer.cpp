#include "Runtime/Camera/BatchRenderer.h"

#include "Runtime/Camera/CameraSetup.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderQueueEntry.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Managers/BuildSettings.h"
#include "Runtime/Shaders/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/ShaderKeywords.h"

#include <bit>
#include <cmath>

namespace {

bool DynamicBatchingAllowed() {
    const BuildSettings* settings = GetBuildSettings();
    return settings == nullptr || settings->enableDynamicBatching;
}

// -1, 0 or +1; either zero counts as zero.
int32_t SignClass(float value) {
    return value < 0.0f ? -1 : (value > 0.0f ? 1 : 0);
}

} // namespace

BatchRenderer::BatchRenderer()
    : m_Properties(kMemTempAlloc), m_Builtins(&GetGfxDevice().GetBuiltinParamValues()), m_Device(&GetGfxDevice()) {
    m_Entries.reserve(128);
}

void BatchRenderer::ApplyProperties() {
    m_Device->SetShaderPropertiesCopied(m_Properties);
    m_Properties.Clear(true);
}

void BatchRenderer::SetChannelsAndType(const ChannelAssigns* channels, int32_t rendererType, bool canBatch) {
    if (channels != m_CurrentChannels || rendererType != m_CurrentRendererType || !canBatch) {
        Flush();
        m_CurrentChannels = channels;
        m_CurrentRendererType = rendererType;
    }
}

// The pass's channel set carries no batching flag here; a run is formed whenever the renderer can draw one.
void BatchRenderer::Add(BaseRenderer& renderer, const VisibleNode& node, int32_t subMeshIndex,
                        const ChannelAssigns& channels) {
    if (m_Properties.GetPropertyCount() > 0) {
        ApplyProperties();
    }
    const bool canBatch = renderer.SupportsBatchDraw();
    SetChannelsAndType(&channels, renderer.GetRendererType(), canBatch);
    if (canBatch) {
        m_Entries.push_back({node.worldMatrix, &renderer, -1, subMeshIndex, node.transformType});
        return;
    }
    SetDeviceWorldMatrix(*m_Device, node.worldMatrix, node.transformType);
    renderer.DrawSubset(subMeshIndex, channels);
}

void BatchRenderer::AddNode(int32_t nodeIndex, int32_t subMeshIndex, const ChannelAssigns& channels) {
    if (m_Nodes == nullptr) {
        return;
    }
    if (m_Properties.GetPropertyCount() > 0) {
        ApplyProperties();
    }
    const RenderNode& node = m_Nodes->GetRenderNode(nodeIndex);
    const bool canBatch = (node.flags & kRenderNodeSupportsBatch) != 0;
    SetChannelsAndType(&channels, node.rendererType, canBatch);
    if (canBatch) {
        m_Entries.push_back({node.worldMatrix, node.renderer, nodeIndex, subMeshIndex, node.transformType});
        return;
    }
    SetDeviceWorldMatrix(*m_Device, node.worldMatrix, node.transformType);
    if (node.drawCallback != nullptr) {
        node.drawCallback(*m_Nodes, nodeIndex, channels, subMeshIndex);
    } else if (node.renderer != nullptr) {
        node.renderer->DrawSubset(subMeshIndex, channels);
    }
}

void BatchRenderer::DrawEntryAlone(const BatchEntry& entry, const ChannelAssigns& channels) {
    SetDeviceWorldMatrix(*m_Device, entry.worldMatrix, entry.transformType);
    if (entry.nodeIndex >= 0 && m_Nodes != nullptr) {
        const RenderNode& node = m_Nodes->GetRenderNode(entry.nodeIndex);
        if (node.drawCallback != nullptr) {
            node.drawCallback(*m_Nodes, entry.nodeIndex, channels, entry.subMeshIndex);
            return;
        }
    }
    entry.renderer->DrawSubset(entry.subMeshIndex, channels);
}

void BatchRenderer::Flush() {
    if (m_Entries.empty()) {
        return;
    }
    const ChannelAssigns& channels = *m_CurrentChannels;
    if (m_Entries.size() == 1) {
        DrawEntryAlone(m_Entries[0], channels);
    } else {
        RenderNodeBatch batch;
        batch.entries = m_Entries.data();
        batch.count = int32_t(m_Entries.size());
        batch.dynamicBatching = m_DynamicBatching != 0 && DynamicBatchingAllowed() ? 1 : 0;
        const BatchEntry& first = m_Entries[0];
        const RenderNode* node =
            first.nodeIndex >= 0 && m_Nodes != nullptr ? &m_Nodes->GetRenderNode(first.nodeIndex) : nullptr;
        if (node != nullptr && node->batchDrawCallback != nullptr) {
            node->batchDrawCallback(*m_Nodes, batch, channels, 1);
        } else {
            first.renderer->DrawBatch(batch, channels);
        }
    }
    m_Entries.clear();
}

void BatchRenderer::RenderSingle(BaseRenderer& renderer, const VisibleNode& node, int32_t subMeshIndex,
                                 const ChannelAssigns& channels) {
    if (m_Properties.GetPropertyCount() > 0) {
        ApplyProperties();
    }
    SetDeviceWorldMatrix(*m_Device, node.worldMatrix, node.transformType);
    renderer.DrawSubset(subMeshIndex, channels);
}

void BatchRenderer::RenderNodeSingle(int32_t nodeIndex, int32_t subMeshIndex, const ChannelAssigns& channels) {
    if (m_Nodes == nullptr) {
        return;
    }
    if (m_Properties.GetPropertyCount() > 0) {
        ApplyProperties();
    }
    const RenderNode& node = m_Nodes->GetRenderNode(nodeIndex);
    DrawEntryAlone({node.worldMatrix, node.renderer, nodeIndex, subMeshIndex, node.transformType}, channels);
}

void ApplyLODFade(GfxDevice& device, ShaderPassContext& context, float fade) {
    device.SetLODFade(std::fabs(fade));
    const int32_t percentage = ShaderKeywordMap::GetIndex("LOD_FADE_PERCENTAGE");
    const int32_t crossFade = ShaderKeywordMap::GetIndex("LOD_FADE_CROSSFADE");
    context.keywords.Disable(percentage);
    context.keywords.Disable(crossFade);
    if (fade > 0.0f) {
        context.keywords.Enable(crossFade);
    } else if (fade < 0.0f) {
        context.keywords.Enable(percentage);
    }
}

void SetOddNegativeScale(GfxDevice& device, bool mirrored) {
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    const int32_t index = BuiltinShaderParamNames::FindVector("direv_WorldTransformParams");
    if (index >= 0) {
        values.vectors[index].w = mirrored ? -1.0f : 1.0f;
    }
}

void DrawBatchKey::Set(DrawBatchKey& key, const RenderQueueEntry& entry) {
    key.material = entry.material;
    key.shader = entry.shader;
    const ShaderPropertySheet* sheet =
        entry.visibleNode != nullptr ? entry.visibleNode->renderer->GetCustomProperties() : nullptr;
    key.propertyHash = sheet != nullptr ? uint32_t(sheet->GetHash()) : 0u;
    key.subShaderWord = entry.subShaderWord;
    key.lightmapIndices = entry.lightmapIndices;
    key.lodFade = entry.visibleNode != nullptr ? entry.visibleNode->lodFade : 0.0f;
}

bool DrawBatchKey::Differs(const DrawBatchKey& a, const DrawBatchKey& b) {
    if (a.material != b.material || a.shader != b.shader || a.subShaderWord != b.subShaderWord ||
        a.propertyHash != b.propertyHash || a.lightmapIndices != b.lightmapIndices) {
        return true;
    }
    if (SignClass(a.lodFade) != SignClass(b.lodFade)) {
        return true;
    }
    if (a.lodFade < 0.0f) {
        return std::fabs(a.lodFade - b.lodFade) > 1e-6f;
    }
    return std::floor(16.0f * a.lodFade) != std::floor(16.0f * b.lodFade);
}

void ReflectionProbeState::Init(ReflectionProbeState& state, BatchRenderer& batcher) {
    state = ReflectionProbeState();
    Apply(batcher, state);
}

void ReflectionProbeState::Apply(BatchRenderer& batcher, const ReflectionProbeState& state) {
    batcher.Flush();
    BuiltinShaderParamValues& values = batcher.GetBuiltins();
    ShaderPropertySheet& sheet = batcher.GetProperties();
    constexpr int32_t kCubeDimension = 4;
    const char* names[2][5] = {
        {"direv_SpecCube0", "direv_SpecCube0_HDR", "direv_SpecCube0_BoxMin", "direv_SpecCube0_BoxMax",
         "direv_SpecCube0_ProbePosition"},
        {"direv_SpecCube1", "direv_SpecCube1_HDR", "direv_SpecCube1_BoxMin", "direv_SpecCube1_BoxMax",
         "direv_SpecCube1_ProbePosition"},
    };
    for (int32_t p = 0; p < 2; ++p) {
        const Probe& probe = state.probes[p];
        sheet.SetTextureID(FastPropertyName(names[p][0]), probe.textureID, kCubeDimension);
        const Vector3f min = probe.center - probe.extents;
        const Vector3f max = probe.center + probe.extents;
        SetBuiltinShaderVector(values, names[p][1], probe.hdrDecode);
        SetBuiltinShaderVector(values, names[p][2], Vector4f(min.x, min.y, min.z, p == 0 ? state.blend : 1.0f));
        SetBuiltinShaderVector(values, names[p][3], Vector4f(max.x, max.y, max.z, 1.0f));
        SetBuiltinShaderVector(values, names[p][4], probe.probePosition);
    }
}
