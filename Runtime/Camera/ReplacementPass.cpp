#include "Runtime/Camera/ReplacementPass.h"

#include "Runtime/Camera/BatchRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/Camera/CameraSetup.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderRuntime/RuntimeShader.h"
#include "Runtime/Shaders/ShaderRuntime/Shader.h"

#include <algorithm>
#include <bit>

namespace {

// Sorts the first chunk itself while further jobs sort the others, then merges them in order.
template <typename Item>
struct ParallelSort {
    Item* items;
    size_t count;
    bool (*less)(const Item&, const Item&);
    size_t bounds[6];

    static void Chunk(void* userData, uint32_t index) {
        auto& sort = *static_cast<ParallelSort*>(userData);
        std::sort(sort.items + sort.bounds[index + 1], sort.items + sort.bounds[index + 2], sort.less);
    }
    void Run() {
        size_t extra = 0;
        if (count > 1) {
            const int32_t log = int32_t(std::bit_width(count)) - 1;
            extra = size_t(std::min(4, std::max(0, log - 5)));
        }
        const size_t chunks = extra + 1;
        for (size_t i = 0; i <= chunks; ++i) {
            bounds[i] = count * i / chunks;
        }
        JobFence fence;
        if (extra > 0) {
            ScheduleJobForEach(fence, &Chunk, this, uint32_t(extra), nullptr);
        }
        std::sort(items + bounds[0], items + bounds[1], less);
        SyncFence(fence);
        for (size_t i = 1; i < chunks; ++i) {
            std::inplace_merge(items, items + bounds[i], items + bounds[i + 1], less);
        }
    }
};

Direv::Material* FindMaterial(int32_t instanceID) {
    return instanceID != 0 ? dynamic_cast<Direv::Material*>(FindObjectByInstanceID(instanceID)) : nullptr;
}

ShaderTagID TagFromName(const char* tag) {
    return tag != nullptr && tag[0] != '\0' ? GetShaderTagID(tag) : -1;
}

// The material's keywords join the pass context for this one application.
const ChannelAssigns* ApplyPassWithMaterial(RuntimePass& pass, int32_t passIndex, SharedMaterialData& material,
                                            ShaderPassContext& context, Shader* shader) {
    const ShaderKeywordSet remembered = context.keywords;
    context.keywords.words[0] |= material.keywords.words[0];
    context.keywords.words[1] |= material.keywords.words[1];
    GfxDevice& device = GetGfxDevice();
    device.AddPassStats();
    const ChannelAssigns* channels =
        ApplyPass(pass, material.stateHash, &material.properties, context, shader, passIndex);
    context.keywords = remembered;
    return channels;
}

void SetDirectionalShadowCasterKeywords(ShaderKeywordSet& keywords) {
    static const char* const kOff[] = {"SHADOWS_OFF",  "SHADOWS_SCREEN",        "SHADOWS_CUBE",
                                       "SHADOWS_SOFT", "SHADOWS_SPLIT_SPHERES", "SHADOWS_NATIVE"};
    for (const char* keyword : kOff) {
        keywords.Disable(ShaderKeywordMap::GetIndex(keyword));
    }
    keywords.Enable(ShaderKeywordMap::GetIndex("SHADOWS_DEPTH"));
}

} // namespace

uint32_t MakeReplacementSortKey(int32_t subShader, int32_t staticBatchKey, float depth, int32_t materialInstanceID) {
    return (uint32_t(subShader) << 27) | ((uint32_t(staticBatchKey) & 0xFFu) << 19) |
           ((std::bit_cast<uint32_t>(depth) >> 13) & 0x7FE00u) | (((uint32_t(materialInstanceID) >> 1) & 0x1Fu) << 4);
}

bool ReplacementSortLess(const ReplacementSortItem& a, const ReplacementSortItem& b) {
    if (a.sortingValue != b.sortingValue) {
        return a.sortingValue < b.sortingValue;
    }
    if (a.key != b.key) {
        return a.key < b.key;
    }
    return a.batchOrder > b.batchOrder;
}

bool DepthSortLess(const DepthSortItem& a, const DepthSortItem& b) {
    return a.key < b.key;
}

void SortReplacementItems(ReplacementSortItem* items, size_t count) {
    ParallelSort<ReplacementSortItem>{items, count, &ReplacementSortLess, {}}.Run();
}

void SortDepthItems(DepthSortItem* items, size_t count) {
    ParallelSort<DepthSortItem>{items, count, &DepthSortLess, {}}.Run();
}

// --- RenderPassArgBase ---

RenderPassArgBase::RenderPassArgBase(MemoryLabel label) : GfxDeviceAsyncCommand::Arg(label), m_Nodes(label) {
    Camera* camera = GetCameraRegistry().GetCurrentCamera();
    if (camera != nullptr) {
        m_WorldToCamera = camera->GetWorldToCameraMatrix();
    } else {
        m_WorldToCamera.SetIdentity();
    }
}

RenderPassArgBase::~RenderPassArgBase() {
    SyncFence(m_SortFence);
}

int32_t RenderPassArgBase::NodeFor(const VisibleNode& node, ShaderTagID tag) {
    auto found = m_NodeIndices.find(node.renderer);
    if (found != m_NodeIndices.end()) {
        return found->second;
    }
    const int32_t index = node.renderer->AppendRenderNode(m_Nodes, -1, -1, tag);
    m_NodeIndices.emplace(node.renderer, index);
    if (index >= 0) {
        RenderNode& added = m_Nodes.GetRenderNode(index);
        added.worldMatrix = node.worldMatrix;
        added.transformType = node.transformType;
    }
    return index;
}

float RenderPassArgBase::ViewDepth(const VisibleNode& node) const {
    const Vector3f& c = node.worldBounds.m_Center;
    const Matrix4x4f& m = m_WorldToCamera;
    return m.Get(2, 0) * c.x + m.Get(2, 1) * c.y + m.Get(2, 2) * c.z + m.Get(2, 3);
}

PassObject RenderPassArgBase::NodeObject(const VisibleNode& node, int32_t slot) const {
    BaseRenderer& renderer = *node.renderer;
    return {&node,
            slot,
            FindMaterial(renderer.GetMaterialID(slot)),
            ViewDepth(node),
            renderer.GetSortingValue(),
            uint16_t(renderer.GetDrawSequenceIndex())};
}

PassObject RenderPassArgBase::EntryObject(const RenderQueueEntry& entry) {
    const int32_t slot = entry.materialIndex;
    return {entry.visibleNode,
            slot,
            FindMaterial(entry.visibleNode->renderer->GetMaterialID(slot)),
            entry.sortDistance,
            entry.sortingValue,
            entry.batchOrder};
}

template <typename Add>
void RenderPassArgBase::ForEachNodeObject(const dynamic_array<VisibleNode>& nodes, bool skipShadowOnly, Add add) const {
    for (const VisibleNode& node : nodes) {
        if (skipShadowOnly && node.renderer->GetCastShadows() == 3) {
            continue;
        }
        const int32_t count = node.renderer->GetMaterialCount();
        for (int32_t slot = 0; slot < count; ++slot) {
            add(NodeObject(node, slot));
        }
    }
}

template <typename Add>
void RenderPassArgBase::ForEachEntryObject(const dynamic_array<RenderQueueEntry>& entries, Add add) {
    for (const RenderQueueEntry& entry : entries) {
        add(EntryObject(entry));
    }
}

void RenderPassArgBase::SubmitSorted(const ShaderPassContext& context, bool sort, JobFunc sortJob,
                                     intptr_t (*draw)(void* userData)) {
    m_Context = context;
    if (sort) {
        ScheduleJobAlone(m_SortFence, sortJob, this);
    }
    // The device runs the draw once the sort is done; both device back ends do it at once, here.
    GfxDevice& device = GetGfxDevice();
    device.ExecuteAfterJob(draw, this, &m_SortFence);
    device.ReleaseSharedJobData(this);
}

// --- ReplacementPass ---

ReplacementPass* ReplacementPass::CreateFromNodes(const dynamic_array<VisibleNode>& nodes, Shader* shader,
                                                  const char* tag) {
    auto* pass = NewShared<ReplacementPass>(kMemTempJobAlloc);
    pass->m_Items.reserve(nodes.size() / 4);
    const ShaderTagID tagID = TagFromName(tag);
    if (shader != nullptr) {
        pass->ForEachNodeObject(nodes, false, [&](const PassObject& object) { pass->Add(object, shader, tagID); });
    }
    return pass;
}

ReplacementPass* ReplacementPass::CreateFromEntries(const dynamic_array<RenderQueueEntry>& entries, Shader* shader,
                                                    const char* tag) {
    auto* pass = NewShared<ReplacementPass>(kMemTempJobAlloc);
    pass->m_Items.reserve(entries.size() / 4);
    const ShaderTagID tagID = TagFromName(tag);
    if (shader != nullptr) {
        ForEachEntryObject(entries, [&](const PassObject& object) { pass->Add(object, shader, tagID); });
    }
    return pass;
}

void ReplacementPass::RenderNodes(const dynamic_array<VisibleNode>& nodes, Shader* shader, const char* tag,
                                  const ShaderPassContext& context) {
    CreateFromNodes(nodes, shader, tag)->Submit(context);
}

void ReplacementPass::RenderEntries(const dynamic_array<RenderQueueEntry>& entries, Shader* shader, const char* tag,
                                    const ShaderPassContext& context) {
    CreateFromEntries(entries, shader, tag)->Submit(context);
}

void ReplacementPass::Add(const PassObject& object, Shader* shader, ShaderTagID tag) {
    Direv::Material* material = object.material != nullptr ? object.material : Direv::Material::GetDefaultMaterial();
    Shader* own = material != nullptr ? material->GetShader() : nullptr;
    if (own == nullptr) {
        return;
    }
    const int32_t subShader = FindReplacementSubShader(*own, shader, tag, tag >= 0 ? material->GetTag(tag) : -1);
    if (subShader < 0) {
        return;
    }
    const int32_t nodeIndex = NodeFor(*object.node, tag);
    if (nodeIndex < 0) {
        return;
    }
    const int32_t staticBatch = object.node->renderer->GetStaticBatchKey();
    m_Items.push_back({MakeReplacementSortKey(subShader, staticBatch, object.depth, material->GetInstanceID()),
                       nodeIndex, subShader, shader, object.slot, object.node->lodFade, object.sortingValue,
                       object.batchOrder});
}

void ReplacementPass::Submit(const ShaderPassContext& context) {
    SubmitSorted(
        context, !m_Items.empty(),
        [](void* userData) {
            auto& items = static_cast<ReplacementPass*>(userData)->m_Items;
            SortReplacementItems(items.data(), items.size());
        },
        &Draw);
}

intptr_t ReplacementPass::Draw(void* userData) {
    auto& pass = *static_cast<ReplacementPass*>(userData);
    GfxDevice& device = GetGfxDevice();
    BatchRenderer batcher;
    batcher.SetNodes(&pass.m_Nodes);
    device.SetViewMatrix(pass.m_WorldToCamera);
    for (const ReplacementSortItem& item : pass.m_Items) {
        const RenderNode& node = pass.m_Nodes.GetRenderNode(item.nodeIndex);
        ApplyLODFade(device, pass.m_Context, item.lodFade);
        SetOddNegativeScale(device, (node.transformType & kTransformTypeOddNegativeScale) != 0);
        const RenderNodeMaterial& material = pass.m_Nodes.GetMaterials(item.nodeIndex)[item.materialIndex];
        const RuntimeShader* runtime = item.shader->GetRuntimeShader();
        if (material.sharedData == nullptr || runtime == nullptr ||
            size_t(item.subShaderIndex) >= runtime->subShaders.size()) {
            continue;
        }
        const uint32_t subset = pass.m_Nodes.GetSubsetIndices(item.nodeIndex)[item.materialIndex];
        const RuntimeSubShader& sub = *runtime->subShaders[size_t(item.subShaderIndex)];
        for (int32_t p = 0; p < sub.GetPassCount(); ++p) {
            if (const ChannelAssigns* channels = ApplyPassWithMaterial(*sub.passes[size_t(p)], p, *material.sharedData,
                                                                       pass.m_Context, item.shader)) {
                batcher.RenderNodeSingle(item.nodeIndex, int32_t(subset), *channels);
            }
        }
    }
    pass.m_Nodes.Release();
    return 0;
}

// --- DepthPass ---

DepthPass* DepthPass::CreateFromNodes(const dynamic_array<VisibleNode>& nodes, Shader* replacement,
                                      ShaderTagID replacementTag, bool drawAlone) {
    auto* pass = NewShared<DepthPass>(kMemTempJobAlloc);
    pass->m_DrawAlone = drawAlone ? 1 : 0;
    pass->m_Items.reserve(nodes.size() / 2);
    pass->ForEachNodeObject(nodes, true,
                            [&](const PassObject& object) { pass->Add(object, replacement, replacementTag); });
    return pass;
}

DepthPass* DepthPass::CreateFromEntries(const dynamic_array<RenderQueueEntry>& entries, Shader* replacement,
                                        ShaderTagID replacementTag, bool drawAlone) {
    auto* pass = NewShared<DepthPass>(kMemTempJobAlloc);
    pass->m_DrawAlone = drawAlone ? 1 : 0;
    pass->m_Items.reserve(entries.size() / 2);
    ForEachEntryObject(entries, [&](const PassObject& object) { pass->Add(object, replacement, replacementTag); });
    return pass;
}

void DepthPass::RenderNodes(const dynamic_array<VisibleNode>& nodes, Shader* replacement, ShaderTagID replacementTag,
                            bool drawAlone, const ShaderPassContext& context) {
    CreateFromNodes(nodes, replacement, replacementTag, drawAlone)->Submit(context);
}

void DepthPass::RenderEntries(const dynamic_array<RenderQueueEntry>& entries, Shader* replacement,
                              ShaderTagID replacementTag, bool drawAlone, const ShaderPassContext& context) {
    CreateFromEntries(entries, replacement, replacementTag, drawAlone)->Submit(context);
}

void DepthPass::Add(const PassObject& object, Shader* replacement, ShaderTagID tag) {
    Direv::Material* material = object.material;
    Shader* own = material != nullptr ? material->GetShader() : nullptr;
    if (own == nullptr || material->GetActualRenderQueue() > 2500) {
        return;
    }
    int32_t subShader = own->GetActiveSubShaderIndex();
    Shader* shader = own;
    if (replacement != nullptr) {
        subShader = FindReplacementSubShader(*own, replacement, tag, tag >= 0 ? material->GetTag(tag) : -1);
        shader = replacement;
    }
    int32_t passIndex = 0;
    if (subShader < 0 || shader->GetShadowCasterPass(subShader, passIndex) == nullptr) {
        return;
    }
    const int32_t nodeIndex = NodeFor(*object.node, tag);
    if (nodeIndex < 0) {
        return;
    }
    const int32_t staticBatch = object.node->renderer->GetStaticBatchKey();
    m_Items.push_back({MakeReplacementSortKey(subShader, staticBatch, object.depth, material->GetInstanceID()),
                       nodeIndex, subShader, shader, object.slot, object.node->lodFade});
}

void DepthPass::Submit(const ShaderPassContext& context) {
    SubmitSorted(
        context, !m_Items.empty(),
        [](void* userData) {
            auto& items = static_cast<DepthPass*>(userData)->m_Items;
            SortDepthItems(items.data(), items.size());
        },
        &Draw);
}

intptr_t DepthPass::Draw(void* userData) {
    auto& pass = *static_cast<DepthPass*>(userData);
    GfxDevice& device = GetGfxDevice();
    BatchRenderer batcher;
    batcher.SetNodes(&pass.m_Nodes);
    device.SetViewMatrix(pass.m_WorldToCamera);
    SetBuiltinShaderVector(device.GetBuiltinParamValues(), "direv_LightShadowBias", Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
    SetDirectionalShadowCasterKeywords(pass.m_Context.keywords);
    bool haveState = false;
    DrawBatchKey state;
    const ChannelAssigns* channels = nullptr;
    for (const DepthSortItem& item : pass.m_Items) {
        const RenderNode& node = pass.m_Nodes.GetRenderNode(item.nodeIndex);
        const RenderNodeMaterial& material = pass.m_Nodes.GetMaterials(item.nodeIndex)[item.materialIndex];
        DrawBatchKey key;
        key.material = material.sharedData;
        key.shader = item.shader;
        key.subShaderWord = uint16_t(item.subShaderIndex);
        key.propertyHash = node.propertyHash;
        key.lodFade = item.lodFade;
        if (!haveState || DrawBatchKey::Differs(key, state)) {
            batcher.Flush();
            haveState = true;
            state = key;
            ApplyLODFade(device, pass.m_Context, item.lodFade);
            SetOddNegativeScale(device, (node.transformType & kTransformTypeOddNegativeScale) != 0);
            int32_t passIndex = 0;
            RuntimePass* caster = item.shader->GetShadowCasterPass(item.subShaderIndex, passIndex);
            channels =
                caster != nullptr && material.sharedData != nullptr
                    ? ApplyPassWithMaterial(*caster, passIndex, *material.sharedData, pass.m_Context, item.shader)
                    : nullptr;
        } else if (pass.m_DrawAlone != 0 && node.staticBatchKey == 0) {
            batcher.Flush();
        }
        if (channels != nullptr) {
            const uint32_t subset = pass.m_Nodes.GetSubsetIndices(item.nodeIndex)[item.materialIndex];
            batcher.AddNode(item.nodeIndex, int32_t(subset), *channels);
        }
    }
    batcher.Flush();
    pass.m_Nodes.Release();
    return 0;
}
