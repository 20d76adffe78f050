#include "Runtime/Camera/HaloManager.h"

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Blit.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderRuntime/RuntimeShader.h"
#include "Runtime/Shaders/ShaderRuntime/Shader.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

HaloManager* gHaloManager = nullptr;
MeshVertexFormatRef gHaloFormat;

constexpr uint32_t kHaloChannels =
    (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
constexpr int32_t kStackBatches = 24;

// A run of the render's visible halos, one geometry job's work.
struct HaloBatch {
    const HaloManager::Halo* halos;
    int32_t count;
    bool linear;
};

struct HaloVertex {
    Vector3f position;
    ColorRGBA32 color;
    float u, v;
};
static_assert(sizeof(HaloVertex) == HaloManager::kVertexStride);

uint8_t ToLinearByte(uint8_t value) {
    const float linear = GammaToLinearSpace(float(value) / 255.0f);
    return uint8_t(std::clamp(linear, 0.0f, 1.0f) * 255.0f + 0.5f);
}

} // namespace

HaloManager::~HaloManager() {
    if (Object* material = m_Material != 0 ? FindObjectByInstanceID(m_Material) : nullptr) {
        DestroySingleObject(material);
    }
}

int32_t HaloManager::AddHalo() {
    Halo halo;
    halo.color = ColorRGBA32(0, 0, 0, 255);
    halo.handle = m_Halos.empty() ? 1 : m_Halos.back().handle + 1;
    m_Halos.push_back(halo);
    return halo.handle;
}

void HaloManager::UpdateHalo(int32_t handle, const Vector3f& position, ColorRGBA32 color, uint32_t layerMask,
                             float size) {
    for (Halo& halo : m_Halos) {
        if (halo.handle == handle) {
            halo.position = position;
            halo.color = color;
            halo.layerMask = layerMask;
            halo.size = size;
            return;
        }
    }
}

void HaloManager::DeleteHalo(int32_t handle) {
    for (size_t i = 0; i < m_Halos.size(); ++i) {
        if (m_Halos[i].handle == handle) {
            for (size_t j = i + 1; j < m_Halos.size(); ++j) {
                m_Halos[j - 1] = m_Halos[j];
            }
            m_Halos.pop_back();
            return;
        }
    }
}

void HaloManager::AddToRenderQueue(RenderNodeQueue& nodes, int32_t renderQueue) {
    const int32_t index = nodes.AppendNode();
    const uint32_t offset = nodes.ReserveData(sizeof(RenderableNodeData));
    *nodes.GetData<RenderableNodeData>(offset) = {renderQueue, 1, this};
    nodes.GetRenderNode(index).drawDataOffset = int32_t(offset);
}

void HaloManager::WriteHaloVertices(const Halo& halo, bool linear, uint8_t* out) {
    const Vector3f& p = halo.viewPosition;
    const float s = halo.size;
    ColorRGBA32 color = halo.color;
    if (p.z > -2.0f * s) {
        // Fades out over the last size in front of the camera.
        float t = 255.0f * (-p.z / s) - 255.0f + 0.5f;
        if (t < 0.0f) {
            t -= 0.99999994f;
        }
        const int32_t n = int32_t(t) + 1;
        color.r = uint8_t((int32_t(color.r) * n) >> 8);
        color.g = uint8_t((int32_t(color.g) * n) >> 8);
        color.b = uint8_t((int32_t(color.b) * n) >> 8);
        color.a = uint8_t((int32_t(color.a) * n) >> 8);
    }
    if (linear) {
        color.r = ToLinearByte(color.r);
        color.g = ToLinearByte(color.g);
        color.b = ToLinearByte(color.b);
    }
    const HaloVertex centre{Vector3f(p.x, p.y, p.z + 0.333f * s), color, 0.5f, 0.5f};
    const HaloVertex ring[8] = {
        {Vector3f(p.x - s, p.y, p.z), color, 0.0f, 0.5f}, {Vector3f(p.x - s, p.y - s, p.z), color, 0.0f, 0.0f},
        {Vector3f(p.x, p.y - s, p.z), color, 0.5f, 0.0f}, {Vector3f(p.x + s, p.y - s, p.z), color, 1.0f, 0.0f},
        {Vector3f(p.x + s, p.y, p.z), color, 1.0f, 0.5f}, {Vector3f(p.x + s, p.y + s, p.z), color, 1.0f, 1.0f},
        {Vector3f(p.x, p.y + s, p.z), color, 0.5f, 1.0f}, {Vector3f(p.x - s, p.y + s, p.z), color, 0.0f, 1.0f},
    };
    // A fan of eight triangles around the raised centre as one strip; the doubled centres at both ends
    // join consecutive halos with degenerate triangles.
    HaloVertex vertices[kVerticesPerHalo];
    int32_t written = 0;
    vertices[written++] = centre;
    for (int32_t i = 0; i <= 8; ++i) {
        vertices[written++] = centre;
        vertices[written++] = ring[i % 8];
    }
    vertices[written++] = centre;
    vertices[written++] = centre;
    std::memcpy(out, vertices, sizeof(vertices));
}

void HaloManager::HaloGeometryJob(void* instruction) {
    auto& record = *static_cast<GeometryJobInstruction*>(instruction);
    auto& batch = *static_cast<const HaloBatch*>(record.userData);
    auto* out = static_cast<uint8_t*>(record.mappedVertexData);
    if (out == nullptr) {
        return;
    }
    for (int32_t i = 0; i < batch.count; ++i) {
        WriteHaloVertices(batch.halos[i], batch.linear, out + size_t(i) * kVerticesPerHalo * kVertexStride);
    }
}

void HaloManager::Render(const CullResults* results) {
    if (m_Halos.empty() || (results != nullptr && results->replacementShader != nullptr)) {
        return;
    }
    CameraRegistry* registry = GetCameraRegistryPtr();
    Camera* camera = registry != nullptr ? registry->GetCurrentCamera() : nullptr;
    if (camera == nullptr) {
        return;
    }
    auto* material = m_Material != 0 ? dynamic_cast<Direv::Material*>(FindObjectByInstanceID(m_Material)) : nullptr;
    if (material == nullptr) {
        Shader* shader = FindEngineShader("Hidden/Internal-Halo", "Internal-Halo.shader");
        material = shader != nullptr ? Direv::Material::CreateForShader(shader, 61) : nullptr;
        m_Material = material != nullptr ? material->GetInstanceID() : 0;
        if (material == nullptr) {
            return;
        }
    }

    const Matrix4x4f& worldToCamera = camera->GetWorldToCameraMatrix();
    const uint32_t cullingMask = camera->GetCullingMask();
    dynamic_array<Halo> visible(kMemTempAlloc);
    visible.reserve(m_Halos.size());
    for (Halo& halo : m_Halos) {
        halo.viewPosition = worldToCamera.MultiplyPoint3(halo.position);
        if (halo.viewPosition.z <= -halo.size && (cullingMask & halo.layerMask) != 0) {
            visible.push_back(halo);
        }
    }
    if (visible.empty()) {
        return;
    }

    const int32_t batchCount = int32_t((visible.size() + kHalosPerBatch - 1) / kHalosPerBatch);
    GeometryJobInstruction stackRecords[kStackBatches];
    HaloBatch stackBatches[kStackBatches];
    GeometryJobInstruction* records = stackRecords;
    HaloBatch* batches = stackBatches;
    if (batchCount > kStackBatches) {
        records = static_cast<GeometryJobInstruction*>(
            ENGINE_MALLOC(kMemTempAlloc, sizeof(GeometryJobInstruction) * size_t(batchCount)));
        batches = static_cast<HaloBatch*>(ENGINE_MALLOC(kMemTempAlloc, sizeof(HaloBatch) * size_t(batchCount)));
    }
    GfxDevice& device = GetGfxDevice();
    const uint32_t fence = device.CreateGeometryJobFence();
    const bool linear = GetActiveColorSpace() == 1;
    for (int32_t b = 0; b < batchCount; ++b) {
        const size_t first = size_t(b) * kHalosPerBatch;
        batches[b] = {visible.data() + first, int32_t(std::min<size_t>(kHalosPerBatch, visible.size() - first)),
                      linear};
        records[b] = GeometryJobInstruction();
        records[b].fence = fence;
        records[b].vertexStride = kVertexStride;
        records[b].vertexCount = uint32_t(batches[b].count * kVerticesPerHalo);
        records[b].userData = &batches[b];
    }
    DynamicVBOChunk chunk;
    device.ScheduleDynamicGeometryJobs(&HaloManager::HaloGeometryJob, records, batchCount, kPrimitiveTriangleStrip,
                                       &chunk);
    device.PutGeometryJobFence(fence);
    if (records != stackRecords) {
        ENGINE_FREE(kMemTempAlloc, records);
        ENGINE_FREE(kMemTempAlloc, batches);
    }

    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    device.SetViewMatrix(Matrix4x4f());
    Shader* shader = material->GetShader();
    RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    const int32_t subShader = runtime != nullptr ? runtime->activeSubShader : 0;
    if (const ChannelAssigns* channels = material->SetPass(0, GetSharedPassContext(), subShader)) {
        MeshVertexFormat* format = gHaloFormat.Get(kHaloChannels);
        DynamicVBOSubMesh range;
        range.stride = int32_t(kVertexStride);
        range.vertexCount = uint32_t(visible.size()) * kVerticesPerHalo;
        device.GetDynamicVBO().DrawChunk(chunk, *channels, format->GetChannelMask(),
                                         format->GetVertexDeclaration(channels->sourceMap, nullptr), &range, 1);
    }
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
}

HaloManager* GetHaloManagerPtr() {
    return gHaloManager;
}

void CreateHaloManager() {
    if (gHaloManager == nullptr) {
        gHaloManager = new HaloManager();
        GetCameraRegistry().RegisterRenderObject(gHaloManager, HaloManager::kRenderQueue);
    }
}

void DestroyHaloManager() {
    if (gHaloManager != nullptr) {
        if (CameraRegistry* registry = GetCameraRegistryPtr()) {
            registry->UnregisterRenderObject(gHaloManager);
        }
        delete gHaloManager;
        gHaloManager = nullptr;
    }
}
