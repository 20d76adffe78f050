// The pieces both deferred paths light with: the light list and its shadow maps, the property names,
// the cached path materials, the light-volume meshes, the screen quad and the stencil marking of a closed
// volume. Marking draws the volume with colour writes off and inverts stencil bit 4 on every depth-test
// failure, so after front and back faces the bit is set exactly where the scene lies inside the volume;
// the light's own passes then test that bit and clear it as they shade.

#include "Runtime/Camera/DeferredLighting.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRenderHooks.h"
#include "Runtime/Camera/CameraSetup.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/DeferredLightingInternal.h"
#include "Runtime/Camera/DeferredReflections.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Managers/QualitySettings.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/SceneManager/BuiltinResources.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/ShaderPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderRuntime/RuntimeShader.h"
#include "Runtime/Shaders/ShaderRuntime/Shader.h"

#include <new>
#include <utility>

namespace {

DeferredPropertyNames gNames;
bool gNamesResolved = false;

PPtr<Direv::Material> gLightingMaterial;
PPtr<Direv::Material> gReflectionsMaterial;

constexpr const char* kLightMeshNames[DeferredShading::kLightMeshCount] = {"icosahedron.fbx", "icosphere.fbx",
                                                                           "pyramid.fbx", "Cube.fbx"};
PPtr<Mesh> gLightMeshes[DeferredShading::kLightMeshCount];

// The cookie identifier and the mesh references are there before any start-up step runs.
struct StaticNames {
    // Resolved in place: a temporary would be queued and the name written into a dead stack slot.
    StaticNames() { ShaderPropertyName::Resolve(gNames.cookieTexture, "_LightTexture0"); }
} gStaticNames;

// The settings' material of a kind when it uses the settings' current shader; null otherwise, so a shader
// refused for too few passes never leaves an older material drawing.
Direv::Material* PrepareSettingsMaterial(PPtr<Direv::Material>& slot, int32_t kind, int32_t requiredPasses) {
    GraphicsSettings* settings = GetGraphicsSettings();
    if (settings == nullptr) {
        return nullptr;
    }
    const BuiltinShaderSettings& shaderSettings = settings->GetBuiltinShaderSettings(kind);
    Shader* shader = PPtr<Shader>(shaderSettings.m_Shader.GetInstanceID()).Dereference();
    if (shader == nullptr) {
        return nullptr;
    }
    shaderSettings.PrepareMaterial(slot, requiredPasses);
    Direv::Material* material = slot.Dereference();
    return material != nullptr && material->GetShader() == shader ? material : nullptr;
}

void DestroyCached(PPtr<Direv::Material>& slot) {
    if (Direv::Material* material = slot.Dereference()) {
        DestroySingleObject(material);
    }
    slot = PPtr<Direv::Material>();
}

} // namespace

// --- Shared helpers of the lighting and reflection passes.

namespace DeferredLightingInternal {

Matrix4x4f Multiply(const Matrix4x4f& a, const Matrix4x4f& b) {
    Matrix4x4f result = a;
    result.MultiplyInPlace(b);
    return result;
}

int32_t ActiveSubShader(Direv::Material& material) {
    Shader* shader = material.GetShader();
    return shader != nullptr ? shader->GetActiveSubShaderIndex() : 0;
}

void SetDisabledStencil(GfxDevice& device, const DeviceStencilState*& state) {
    if (state == nullptr) {
        GfxStencilState disabled;
        disabled.stencilEnable = 0;
        state = device.CreateStencilState(disabled);
    }
    device.SetStencilState(state, 0);
}

void RestoreColorWrites(GfxDevice& device) {
    device.SetBlendState(device.CreateBlendState(GfxBlendState()));
}

GfxStencilState VolumeTestStencil(int32_t readMask, bool marked) {
    GfxStencilState state;
    state.stencilEnable = 1;
    state.readMask = uint8_t(marked ? readMask | kStencilVolumeScratch : readMask);
    state.writeMask = uint8_t(marked ? kStencilVolumeScratch : 255);
    const uint8_t op = marked ? kStencilOpZero : kStencilOpKeep;
    state.stencilFuncFront = state.stencilFuncBack = kCompareEqual;
    state.stencilPassOpFront = state.stencilPassOpBack = op;
    state.stencilFailOpFront = state.stencilFailOpBack = op;
    state.stencilZFailOpFront = state.stencilZFailOpBack = op;
    return state;
}

} // namespace DeferredLightingInternal

using namespace DeferredLightingInternal;

// --- Light list.

void DeferredLightList::InitEntry(DeferredLightEntry& entry, const ActiveLight& light, CullResults& results,
                                  ShadowMapCache* cache, const AABB& receiverBounds) {
    entry = DeferredLightEntry();
    entry.light = &light;
    const ShadowMapRecord* cached = cache != nullptr ? cache->Find(light.data->instanceID) : nullptr;
    if (cached != nullptr) {
        entry.cachedShadowMap = *cached;
        entry.hasCachedShadowMap = true;
        return;
    }
    if (light.shadowedLightIndex >= 0 && GetCurrentQualitySetting().shadows != 0) {
        entry.pendingShadowJob = GetLightingServices().startShadowMapJob(light, results, receiverBounds);
    }
}

void DeferredLightList::Build(DeferredLightList& list, const ActiveLights& activeLights, CullResults& results,
                              ShadowMapCache* cache, const AABB& receiverBounds) {
    list = DeferredLightList();
    const size_t total = std::min(activeLights.GetCount(), activeLights.lights.size());
    size_t first = 0;
    if (activeLights.hasMainLight && total > 0) {
        first = 1;
        const ActiveLight& main = activeLights.lights[0];
        if (main.lightsVisibleGeometry && main.data != nullptr) {
            InitEntry(list.mainLight, main, results, cache, receiverBounds);
            list.hasMainLight = true;
        }
    }
    if (total <= first) {
        return;
    }
    void* memory = EngineAllocate((total - first) * sizeof(DeferredLightEntry), kMemTempAlloc,
                                  alignof(DeferredLightEntry), "", __LINE__);
    list.lights = static_cast<DeferredLightEntry*>(memory);
    for (size_t i = first; i < total; ++i) {
        const ActiveLight& light = activeLights.lights[i];
        if (!light.lightsVisibleGeometry || light.data == nullptr) {
            continue;
        }
        DeferredLightEntry* entry = new (&list.lights[list.count]) DeferredLightEntry();
        InitEntry(*entry, light, results, cache, receiverBounds);
        ++list.count;
    }
}

void DeferredLightList::Release(DeferredLightList& list) {
    GfxDevice& device = GetGfxDevice();
    for (size_t i = 0; i < list.count; ++i) {
        if (list.lights[i].pendingShadowJob != nullptr) {
            device.ReleaseSharedJobData(list.lights[i].pendingShadowJob);
        }
        list.lights[i].~DeferredLightEntry();
    }
    if (list.hasMainLight && list.mainLight.pendingShadowJob != nullptr) {
        device.ReleaseSharedJobData(list.mainLight.pendingShadowJob);
    }
    if (list.lights != nullptr) {
        EngineFree(list.lights, kMemTempAlloc);
    }
    list = DeferredLightList();
}

namespace DeferredShading {

// --- Names and materials.

void InitPropertyNames() {
    if (gNamesResolved) {
        return;
    }
    gNamesResolved = true;
    DeferredPropertyNames& n = gNames;
    // In the order the shaders' tables expect them resolved.
    const std::pair<FastPropertyName*, const char*> order[] = {
        {&n.lightPos, "_LightPos"},
        {&n.lightDir, "_LightDir"},
        {&n.lightColor, "_LightColor"},
        {&n.lightTexture0, "_LightTexture0"},
        {&n.lightBuffer, "_LightBuffer"},
        {&n.lightAsQuad, "_LightAsQuad"},
        {&n.stencilNonBackground, "_StencilNonBackground"},
        {&n.shadowMapTexture, "_ShadowMapTexture"},
        {&n.cameraDepthTexture, "_CameraDepthTexture"},
        {&n.cameraNormalsTexture, "_CameraNormalsTexture"},
        {&n.lastCameraDepthTexture, "_LastCameraDepthTexture"},
        {&n.lastCameraNormalsTexture, "_LastCameraNormalsTexture"},
        {&n.cameraReflectionsTexture, "_CameraReflectionsTexture"},
        {&n.cameraGBufferTexture[0], "_CameraGBufferTexture0"},
        {&n.cameraGBufferTexture[1], "_CameraGBufferTexture1"},
        {&n.cameraGBufferTexture[2], "_CameraGBufferTexture2"},
        {&n.cameraGBufferTexture[3], "_CameraGBufferTexture3"},
        {&n.srcBlend, "_SrcBlend"},
        {&n.dstBlend, "_DstBlend"},
        {&n.lightTextureB0, "_LightTextureB0"},
    };
    for (const auto& [name, text] : order) {
        name->Init(text);
    }
    if (!n.cookieTexture.IsValid()) {
        n.cookieTexture.Init("_LightTexture0");
    }
}

const DeferredPropertyNames& GetPropertyNames() {
    InitPropertyNames();
    return gNames;
}

Direv::Material* PrepareLightingMaterial() {
    return PrepareSettingsMaterial(gLightingMaterial, GraphicsSettings::kDeferred, 2);
}

Direv::Material* GetLightingMaterial() {
    return gLightingMaterial.Dereference();
}

Direv::Material* PrepareReflectionsMaterial() {
    return PrepareSettingsMaterial(gReflectionsMaterial, GraphicsSettings::kDeferredReflections, 1);
}

bool ReflectionsEnabled() {
    GraphicsSettings* settings = GetGraphicsSettings();
    return settings != nullptr && settings->m_DeferredReflections.m_Mode != 0 &&
           PrepareReflectionsMaterial() != nullptr;
}

void CleanupMaterials() {
    DestroyCached(gLightingMaterial);
    DestroyCached(gReflectionsMaterial);
}

// --- Light meshes and shapes.

void LoadLightMeshes() {
    for (int32_t kind = 0; kind < kLightMeshCount; ++kind) {
        if (gLightMeshes[kind].Dereference() != nullptr) {
            continue;
        }
        Object* object = GetBuiltinResources().GetResource(kMeshClassID, kLightMeshNames[kind]);
        gLightMeshes[kind] = PPtr<Mesh>(dynamic_cast<Mesh*>(object));
    }
}

Mesh* GetLightMesh(int32_t kind) {
    return kind >= 0 && kind < kLightMeshCount ? gLightMeshes[kind].Dereference() : nullptr;
}

void SetLightMeshForTests(int32_t kind, Mesh* mesh) {
    if (kind >= 0 && kind < kLightMeshCount) {
        gLightMeshes[kind] = PPtr<Mesh>(mesh);
    }
}

void DrawViewportQuad(RenderLoop& loop, const ChannelAssigns* channels, float x0, float x1, float y0, float y1,
                      float distance) {
    if (channels == nullptr) {
        return;
    }
    GfxDevice& device = GetGfxDevice();
    Camera& camera = loop.GetCamera();
    DeviceViewProjectionSnapshot snapshot(device);
    LoadFullScreenOrthoMatrix(device, 0.0f, camera.GetProjectionFar());
    const float corners[4][2] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
    device.ImmediateBegin(kPrimitiveQuads, channels);
    for (const auto& corner : corners) {
        const Vector3f ray = camera.ViewportToCameraPoint(Vector3f(corner[0], corner[1], distance));
        device.ImmediateTexCoordAll(ray.x, ray.y, ray.z);
        device.ImmediateVertex(corner[0], corner[1], 0.0f);
    }
    device.ImmediateEnd();
}

void DrawLightShape(RenderLoop& loop, const ActiveLight& light, const Vector3f& lightPos,
                    const Matrix4x4f& lightToWorld, bool asQuad, const ChannelAssigns* channels) {
    if (channels == nullptr) {
        return;
    }
    const SharedLightData& data = *light.data;
    if (asQuad || data.type == 1 || data.type == 3) {
        const Rectf& r = light.screenRect;
        DrawViewportQuad(loop, channels, r.x, r.x + r.width, r.y, r.y + r.height,
                         loop.GetCamera().GetProjectionNear() * 1.001f);
        return;
    }
    Mesh* mesh = nullptr;
    Matrix4x4f matrix;
    if (data.type == 0) {
        mesh = GetLightMesh(kLightMeshPyramid);
        const float side = data.range / data.GetCotanHalfSpotAngle();
        matrix = lightToWorld;
        matrix.ScaleAxes(Vector3f(side, side, data.range));
    } else {
        mesh = GetLightMesh(light.screenRect.height > 0.25f ? kLightMeshIcosphere : kLightMeshIcosahedron);
        matrix.SetTranslate(lightPos);
        matrix.ScaleAxes(Vector3f(data.range, data.range, data.range));
    }
    if (mesh == nullptr) {
        return;
    }
    DrawVolumeMesh(*mesh, matrix, *channels);
}

void DrawVolumeMesh(Mesh& mesh, const Matrix4x4f& matrix, const ChannelAssigns& channels) {
    auto draw = GetCameraRenderHooks().drawMesh;
    if (draw == nullptr) {
        return;
    }
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f world = device.GetWorldMatrix();
    device.SetWorldMatrix(matrix);
    for (int32_t i = 0; i < mesh.GetSubMeshCount(); ++i) {
        draw(channels, mesh, i);
    }
    device.SetWorldMatrix(world);
}

const ChannelAssigns* SetupVolumeStencilMark(GfxDevice& device, ShaderPassContext& context, int32_t excludeBits,
                                             int32_t baseReference) {
    Direv::Material* material = Direv::Material::GetDefaultMaterial();
    const ChannelAssigns* channels =
        material != nullptr ? material->SetPass(0, context, ActiveSubShader(*material)) : nullptr;
    GfxBlendState blend;
    blend.renderTargetWriteMask = 0;
    device.SetBlendState(device.CreateBlendState(blend));
    GfxRasterState raster;
    raster.cullMode = 0;
    device.SetRasterState(device.CreateRasterState(raster));
    GfxDepthState depth;
    depth.depthWrite = 0;
    depth.depthFunc = kCompareLessEqual;
    device.SetDepthState(device.CreateDepthState(depth));
    GfxStencilState stencil;
    stencil.stencilEnable = 1;
    stencil.readMask = 255;
    stencil.writeMask = kStencilVolumeScratch;
    stencil.stencilFuncFront = stencil.stencilFuncBack = excludeBits != 0 ? kCompareNotEqual : kCompareAlways;
    stencil.stencilPassOpFront = stencil.stencilPassOpBack = kStencilOpKeep;
    stencil.stencilFailOpFront = stencil.stencilFailOpBack = kStencilOpKeep;
    stencil.stencilZFailOpFront = stencil.stencilZFailOpBack = kStencilOpInvert;
    device.SetStencilState(device.CreateStencilState(stencil), excludeBits | baseReference);
    return channels;
}

// --- Per-light values.

Texture* SetLightCookie(const SharedLightData& light, Direv::Material& material) {
    Texture* cookie = light.cookie != nullptr ? light.cookie : GetLightingServices().getSpotCookie();
    material.SetTexture(GetPropertyNames().cookieTexture, cookie);
    return cookie;
}

int32_t GetLightmapMode(const SharedLightData& light) {
    if (light.type == 3) {
        return 2;
    }
    if (light.actuallyLightmapped) {
        return light.lightmapping == 1 ? 1 : 2;
    }
    return 0;
}

bool ComputeLightCookieMatrix(const SharedLightData& light, Matrix4x4f& out) {
    Matrix4x4f toTexture;
    toTexture.SetTranslate(Vector3f(0.5f, 0.5f, 0.0f));
    switch (light.type) {
        case 2:
            out = light.worldToLight;
            return true;
        case 1: {
            Matrix4x4f scale;
            scale.SetScale(Vector3f(1.0f / light.cookieSize, 1.0f / light.cookieSize, 0.0f));
            out = Multiply(Multiply(toTexture, scale), light.worldToLight);
            return true;
        }
        case 0: {
            Matrix4x4f projection;
            projection.SetPerspectiveCotan(light.GetCotanHalfSpotAngle(), 0.0f, light.range);
            Matrix4x4f scale;
            scale.SetScale(Vector3f(-0.5f, -0.5f, 1.0f));
            out = Multiply(Multiply(Multiply(toTexture, projection), scale), light.worldToLight);
            return true;
        }
        default:
            return false;
    }
}

} // namespace DeferredShading
