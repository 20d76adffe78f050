#include "Runtime/Camera/FlareManager.h"

#include "Runtime/Camera/Blit.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/Camera/LightingServices.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Managers/TimeManager.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Player/ModuleInterfaces.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderRuntime/RuntimeShader.h"
#include "Runtime/Shaders/ShaderRuntime/Shader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace {

FlareManager* gFlareManager = nullptr;
MeshVertexFormatRef gFlareFormat;

constexpr uint32_t kFlareChannels =
    (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);

struct FlareVertex {
    Vector3f position;
    ColorRGBA32 color;
    float u, v;
};
static_assert(sizeof(FlareVertex) == FlareManager::kVertexStride);

// Up to ten flares of one camera whose visibility one job updates.
struct VisibilityBatch {
    struct Item {
        const FlareManager::Entry* entry;
        float* visibility;
        Vector3f viewport;
        float step; // fade speed x delta time
    };
    Item items[FlareManager::kFlaresPerVisibilityBatch];
    int32_t count = 0;
    float farClip = 0.0f;
    Vector3f cameraPosition{0.0f, 0.0f, 0.0f};
};

void VisibilityJob(void* data) {
    auto& batch = *static_cast<VisibilityBatch*>(data);
    const IRaycast* raycast = GetRaycastInterface();
    for (int32_t i = 0; i < batch.count; ++i) {
        const VisibilityBatch::Item& item = batch.items[i];
        const FlareManager::Entry& entry = *item.entry;
        const Vector3f& v = item.viewport;
        float target = 0.0f;
        if ((entry.directional || v.z < batch.farClip) && v.x > 0.0f && v.x < 1.0f && v.y > 0.0f && v.y < 1.0f) {
            target = 1.0f;
            if (raycast != nullptr) {
                Vector3f direction = -entry.position;
                float distance = 10000.0f;
                if (!entry.directional) {
                    const Vector3f toFlare = entry.position - batch.cameraPosition;
                    distance = Magnitude(toFlare);
                    direction = distance > 0.0f ? toFlare / distance : Vector3f(0.0f, 0.0f, 1.0f);
                }
                if (raycast->Raycast(batch.cameraPosition, direction, distance, ~entry.ignoreLayers)) {
                    target = 0.0f;
                }
            }
        }
        float& value = *item.visibility;
        if (value < target) {
            value = std::min(value + item.step, 1.0f);
        } else if (value > target) {
            value = std::max(value - item.step * 0.5f, 0.0f);
        }
    }
}

// Up to 64 elements of whole flares, one geometry job's work.
struct ElementBatch {
    struct Item {
        const Flare::Element* element;
        float brightness;
        int32_t layout;
        Vector3f viewPosition;
        float halfTexelX, halfTexelY;
        ColorRGBAf slotColor;
    };
    Item items[FlareManager::kMaxElementsPerBatch];
    int32_t count = 0;
    bool linear = false;
};

uint8_t ToByte(float value) {
    return uint8_t(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f);
}

uint8_t ToLinearByte(uint8_t value) {
    return ToByte(GammaToLinearSpace(float(value) / 255.0f));
}

void WriteElement(const ElementBatch::Item& item, bool linear, FlareVertex* out) {
    const Flare::Element& element = *item.element;
    const Vector3f& p = item.viewPosition;
    const float l = std::sqrt(p.x * p.x + p.y * p.y);
    const float dx = l > 1e-5f ? p.x / l : 1.0f;
    const float dy = l > 1e-5f ? p.y / l : 0.0f;
    const float cx = (1.0f - element.position) * p.x;
    const float cy = (1.0f - element.position) * p.y;
    float size = element.size * p.z * 0.01f;
    if (element.zoom) {
        size *= item.brightness;
    }
    const float a = element.rotate ? 1.4f * size * dx : size;
    const float b = element.rotate ? 1.4f * size * dy : size;

    float rect[4];
    FlareManager::GetImageRect(item.layout, element.imageIndex, item.halfTexelX, item.halfTexelY, rect);
    const float u0 = rect[0], u1 = rect[1], v0 = rect[2], v1 = rect[3];

    const float h = FlareManager::EncodeBrightness(item.brightness);
    ColorRGBAf c = element.color;
    const float scale = element.useLightColor ? (element.fade ? h : 1.0f) : h;
    if (element.useLightColor) {
        c = ColorRGBAf(c.r * item.slotColor.r, c.g * item.slotColor.g, c.b * item.slotColor.b, c.a * item.slotColor.a);
    }
    ColorRGBA32 color(ToByte(c.r * scale), ToByte(c.g * scale), ToByte(c.b * scale), ToByte(c.a * scale));
    if (linear) {
        color = ColorRGBA32(ToLinearByte(color.r), ToLinearByte(color.g), ToLinearByte(color.b), color.a);
    }
    out[0] = {Vector3f(cx - a, cy - b, p.z), color, u1, 1.0f - v0};
    out[1] = {Vector3f(cx + b, cy - a, p.z), color, u0, 1.0f - v0};
    out[2] = {Vector3f(cx + a, cy + b, p.z), color, u0, 1.0f - v1};
    out[3] = {Vector3f(cx - b, cy + a, p.z), color, u1, 1.0f - v1};
}

void ElementGeometryJob(void* instruction) {
    auto& record = *static_cast<GeometryJobInstruction*>(instruction);
    auto& batch = *static_cast<const ElementBatch*>(record.userData);
    auto* out = static_cast<FlareVertex*>(record.mappedVertexData);
    if (out == nullptr) {
        return;
    }
    for (int32_t i = 0; i < batch.count; ++i) {
        WriteElement(batch.items[i], batch.linear, out + size_t(i) * 4);
    }
}

Camera* CurrentCamera() {
    CameraRegistry* registry = GetCameraRegistryPtr();
    return registry != nullptr ? registry->GetCurrentCamera() : nullptr;
}

Camera* CameraOf(FlareLayer& layer) {
    if (layer.GetGameObjectPtr() == nullptr) {
        return nullptr;
    }
    return dynamic_cast<Camera*>(layer.GetGameObject().QueryComponentByClassID(kCameraClassID));
}

} // namespace

void FlareLayer::AddToManager() {
    if (Camera* camera = CameraOf(*this)) {
        GetFlareManager().AddCamera(*camera);
    }
}

void FlareLayer::RemoveFromManager() {
    if (Camera* camera = CameraOf(*this)) {
        GetFlareManager().RemoveCamera(*camera);
    }
}

void FlareLayer::CleanupClass() {
    DestroyFlareManager();
}

FlareManager::FlareManager() {
    if (Shader* shader = FindEngineShader("Hidden/Internal-Flare", "Internal-Flare.shader")) {
        if (Direv::Material* material = Direv::Material::CreateForShader(shader, 61)) {
            m_Material = material->GetInstanceID();
        }
    }
}

FlareManager::~FlareManager() {
    if (Object* material = m_Material != 0 ? FindObjectByInstanceID(m_Material) : nullptr) {
        DestroySingleObject(material);
    }
}

int32_t FlareManager::AddFlare() {
    for (size_t i = 0; i < m_Entries.size(); ++i) {
        if (!m_Entries[i].used) {
            m_Entries[i].used = true;
            for (auto& [camera, visibility] : m_Visibility) {
                visibility[i] = 0.0f;
            }
            return int32_t(i);
        }
    }
    m_Entries.push_back(Entry());
    for (auto& [camera, visibility] : m_Visibility) {
        visibility.push_back(0.0f);
    }
    return int32_t(m_Entries.size() - 1);
}

void FlareManager::UpdateFlare(int32_t handle, const Flare* flare, const Vector3f& position, bool directional,
                               const ColorRGBAf& color, int32_t layerBit, uint32_t ignoreLayers, float brightness,
                               float fadeSpeed) {
    if (handle < 0 || size_t(handle) >= m_Entries.size()) {
        return;
    }
    Entry& entry = m_Entries[size_t(handle)];
    entry.flare = flare;
    entry.position = position;
    entry.directional = directional;
    entry.color = color;
    entry.layerBit = layerBit;
    entry.ignoreLayers = ignoreLayers;
    entry.brightness = brightness;
    entry.fadeSpeed = fadeSpeed;
}

void FlareManager::DeleteFlare(int32_t handle) {
    if (handle >= 0 && size_t(handle) < m_Entries.size()) {
        m_Entries[size_t(handle)].used = false;
    }
}

void FlareManager::AddCamera(Camera& camera) {
    dynamic_array<float>& visibility = m_Visibility[camera.GetInstanceID()];
    visibility.clear();
    visibility.resize_initialized(m_Entries.size(), 0.0f);
}

void FlareManager::RemoveCamera(Camera& camera) {
    m_Visibility.erase(camera.GetInstanceID());
}

const dynamic_array<float>* FlareManager::GetVisibilities(const Camera& camera) const {
    auto found = m_Visibility.find(camera.GetInstanceID());
    return found != m_Visibility.end() ? &found->second : nullptr;
}

void FlareManager::UpdateVisibility() {
    Camera* camera = CurrentCamera();
    auto found = camera != nullptr ? m_Visibility.find(camera->GetInstanceID()) : m_Visibility.end();
    if (found == m_Visibility.end()) {
        return;
    }
    dynamic_array<float>& visibility = found->second;
    TimeManager* time = GetTimeManagerPtr();
    const float delta = time != nullptr ? time->GetDeltaTime() : 0.0f;
    const Vector3f cameraPosition = camera->GetPosition();
    std::vector<VisibilityBatch> batches;
    for (size_t i = 0; i < m_Entries.size(); ++i) {
        const Entry& entry = m_Entries[i];
        if (!entry.used) {
            continue;
        }
        if (batches.empty() || batches.back().count == kFlaresPerVisibilityBatch) {
            batches.emplace_back();
            batches.back().farClip = camera->GetFar();
            batches.back().cameraPosition = cameraPosition;
        }
        VisibilityBatch& batch = batches.back();
        VisibilityBatch::Item& item = batch.items[batch.count++];
        item.step = entry.fadeSpeed * delta;
        item.entry = &entry;
        item.visibility = &visibility[i];
        item.viewport =
            camera->WorldToViewportPoint(entry.directional ? cameraPosition + entry.position : entry.position);
    }
    std::vector<std::pair<JobFunc, void*>> jobs;
    for (VisibilityBatch& batch : batches) {
        jobs.emplace_back(&VisibilityJob, &batch);
    }
    if (jobs.empty()) {
        return;
    }
    JobFence fence;
    ScheduleJobList(fence, jobs.data(), uint32_t(jobs.size()), JobFence());
    SyncFence(fence);
}

void FlareManager::GetImageRect(int32_t layout, int32_t image, float hx, float hy, float rect[4]) {
    const int32_t g = image;
    float u0 = 0.0f, u1 = 1.0f, v0 = 0.0f, v1 = 1.0f;
    if (layout == 0) {
        if (g <= 0) {
            u0 = hx, u1 = 1.0f - hx, v0 = hy, v1 = 0.5f - hy;
        } else {
            const int32_t k = g - 1;
            u0 = 0.5f * float(k % 2) + hx, u1 = 0.5f * float(k % 2 + 1) - hx;
            v0 = 0.5f + 0.25f * float(k / 2) + hy, v1 = 0.5f + 0.25f * float(k / 2 + 1) - hy;
        }
    } else if (layout == 1) {
        if (g <= 0) {
            u0 = 0.0f, u1 = 1.0f - hx, v0 = 0.0f, v1 = 0.5f - hy;
        } else if (g == 1) {
            u0 = 0.0f, u1 = 0.5f - hx, v0 = 0.5f, v1 = 0.75f - hy;
        } else if (g == 2) {
            u0 = 0.0f, u1 = 0.5f - hx, v0 = 0.75f, v1 = 1.0f - hy;
        } else {
            const int32_t k = g - 3;
            u0 = 0.5f + 0.25f * float(k % 2) + hx, u1 = 0.5f + 0.25f * float(k % 2 + 1) - hx;
            v0 = 0.5f + 0.125f * float(k / 2) + hy, v1 = 0.5f + 0.125f * float(k / 2 + 1) - hy;
        }
    } else {
        const int32_t m = std::max(layout - 1, 1);
        const float size = float(m);
        u0 = float(g % m) / size + hx, u1 = float(g % m + 1) / size - hx;
        v0 = float(g / m) / size + hy, v1 = float(g / m + 1) / size - hy;
    }
    rect[0] = u0, rect[1] = u1, rect[2] = v0, rect[3] = v1;
}

float FlareManager::EncodeBrightness(float c) {
    if (c <= 0.0f) {
        return 0.0f;
    }
    if (c <= 0.0031308f) {
        return 12.92f * c;
    }
    if (c < 1.0f) {
        return 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
    }
    if (c == 1.0f) {
        return 1.0f;
    }
    return std::pow(c, 1.0f / 2.2f);
}

void FlareManager::RenderFlares() {
    auto* material = m_Material != 0 ? dynamic_cast<Direv::Material*>(FindObjectByInstanceID(m_Material)) : nullptr;
    Shader* shader = material != nullptr ? material->GetShader() : nullptr;
    Camera* camera = CurrentCamera();
    if (shader == nullptr || camera == nullptr) {
        return;
    }
    UpdateVisibility();
    const dynamic_array<float>* visibility = GetVisibilities(*camera);
    if (visibility == nullptr) {
        return;
    }
    const Matrix4x4f worldToCamera = camera->GetWorldToCameraMatrix();
    const float nearClip = camera->GetNear();
    const LightingServices& lighting = GetLightingServices();
    const bool fog = lighting.fogEnabled();
    const float fogDensity = fog ? lighting.getFogDensity() : 0.0f;

    struct Drawn {
        Texture* texture;
        int32_t vertices;
    };
    std::vector<Drawn> drawn;
    std::vector<ElementBatch> batches;
    const bool linear = GetActiveColorSpace() == 1;
    for (size_t i = 0; i < m_Entries.size(); ++i) {
        const Entry& entry = m_Entries[i];
        const float seen = (*visibility)[i];
        if (!entry.used || seen <= 0.0f || entry.flare == nullptr) {
            continue;
        }
        auto* texture = dynamic_cast<Texture*>(FindObjectByInstanceID(entry.flare->texture));
        if (texture == nullptr) {
            continue;
        }
        Vector3f view;
        if (entry.directional) {
            view = worldToCamera.MultiplyVector3(entry.position * (-2.0f * nearClip));
        } else {
            view = worldToCamera.MultiplyPoint3(entry.position);
        }
        float brightness = seen * entry.brightness;
        if (entry.flare->useFog && fog) {
            const float f = fogDensity * view.z;
            brightness *= std::exp(-(f * f));
        }
        // A flare's elements never straddle two batches; more than a batch holds are left out.
        const int32_t count = std::min<int32_t>(int32_t(entry.flare->elements.size()), kMaxElementsPerBatch);
        if (batches.empty() || batches.back().count + count > kMaxElementsPerBatch) {
            batches.emplace_back();
            batches.back().linear = linear;
        }
        ElementBatch& batch = batches.back();
        for (int32_t e = 0; e < count; ++e) {
            batch.items[batch.count++] = {&entry.flare->elements[size_t(e)],
                                          brightness,
                                          entry.flare->textureLayout,
                                          view,
                                          texture->GetTexelSizeX() * 0.5f,
                                          texture->GetTexelSizeY() * 0.5f,
                                          entry.color};
        }
        drawn.push_back({texture, count * 4});
    }
    if (drawn.empty()) {
        return;
    }

    GfxDevice& device = GetGfxDevice();
    std::vector<GeometryJobInstruction> records(batches.size());
    const uint32_t fence = device.CreateGeometryJobFence();
    for (size_t b = 0; b < batches.size(); ++b) {
        records[b].fence = fence;
        records[b].vertexStride = kVertexStride;
        records[b].vertexCount = uint32_t(batches[b].count * 4);
        records[b].indexCount = uint32_t(batches[b].count * 6);
        records[b].userData = &batches[b];
    }
    DynamicVBOChunk chunk;
    device.ScheduleDynamicGeometryJobs(&ElementGeometryJob, records.data(), int32_t(records.size()), kPrimitiveQuads,
                                       &chunk);
    device.PutGeometryJobFence(fence);

    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    device.SetViewMatrix(Matrix4x4f());
    RuntimeShader* runtime = shader->GetRuntimeShader();
    const int32_t subShader = runtime != nullptr ? runtime->activeSubShader : 0;
    MeshVertexFormat* format = gFlareFormat.Get(kFlareChannels);
    const ChannelAssigns* channels = nullptr;
    uint32_t runStart = 0;
    uint32_t runVertices = 0;
    auto drawRun = [&] {
        if (channels != nullptr && runVertices != 0) {
            DynamicVBOSubMesh range;
            range.stride = int32_t(kVertexStride);
            range.firstVertexByte = runStart * kVertexStride;
            range.vertexCount = runVertices;
            range.firstIndexByte = runStart / 4 * 6 * uint32_t(sizeof(uint16_t));
            range.indexCount = runVertices / 4 * 6;
            device.GetDynamicVBO().DrawChunk(chunk, *channels, format->GetChannelMask(),
                                             format->GetVertexDeclaration(channels->sourceMap, nullptr), &range, 1);
        }
        runStart += runVertices;
        runVertices = 0;
    };
    Texture* current = nullptr;
    for (const Drawn& flare : drawn) {
        if (flare.texture != current) {
            drawRun();
            current = flare.texture;
            const ShaderTextureFacts facts = GetShaderTextureFacts(*current);
            GetSharedPassContext().properties.SetTexture(FastPropertyName("_FlareTexture"), &facts, true);
            channels = material->SetPass(0, GetSharedPassContext(), subShader);
        }
        runVertices += uint32_t(flare.vertices);
    }
    drawRun();
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
}

FlareManager& GetFlareManager() {
    if (gFlareManager == nullptr) {
        gFlareManager = new FlareManager();
    }
    return *gFlareManager;
}

void DestroyFlareManager() {
    delete gFlareManager;
    gFlareManager = nullptr;
}
