// The deferred reflections: the default reflection fills the texture, then each probe box blends over it
// in probe order. A box wholly between the near and far planes is first marked in the stencil's scratch
// bit, so its pass shades only the pixels whose scene point lies inside the box, clearing the bit again.

#include "Runtime/Camera/DeferredReflections.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraSetup.h"
#include "Runtime/Camera/DeferredLighting.h"
#include "Runtime/Camera/DeferredLightingInternal.h"
#include "Runtime/Camera/LightingServices.h"
#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Drawing/ScreenDrawing.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Graphics/Texture/TemporaryTexturePool.h"
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/StringUtility.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace DeferredLightingInternal;

namespace {

constexpr int32_t kReflectionsTargetKind = 14;
constexpr int32_t kCubeDimension = 4;

Vector3f HalfSize(const ReflectionProbeData& probe) {
    return Vector3f(std::fabs(probe.size.x) * 0.5f, std::fabs(probe.size.y) * 0.5f, std::fabs(probe.size.z) * 0.5f);
}

int32_t ReflectionsFormat(bool hdr) {
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (hdr && caps.renderTextureFormatSupported[2]) {
        return 2;
    }
    return caps.renderTextureFormatSupported[8] ? 8 : 0;
}

// The texture of the probe in slot 0 of the built-in values and of the pass sheet.
void SetProbeValues(GfxDevice& device, ShaderPropertySheet& sheet, const BuiltinTextureSlot& texture,
                    const Vector4f& hdrDecode, const Vector4f& boxMin, const Vector4f& boxMax, const Vector4f& position,
                    const Vector4f& blendPosition) {
    BuiltinShaderParamValues& builtins = device.GetBuiltinParamValues();
    SetBuiltinShaderTexture(builtins, "direv_SpecCube0", texture);
    sheet.SetTextureID(FastPropertyName("direv_SpecCube0"), texture.textureID, kCubeDimension);
    SetBuiltinShaderVector(builtins, "direv_SpecCube0_HDR", hdrDecode);
    SetBuiltinShaderVector(builtins, "direv_SpecCube0_BoxMin", boxMin);
    SetBuiltinShaderVector(builtins, "direv_SpecCube0_BoxMax", boxMax);
    SetBuiltinShaderVector(builtins, "direv_SpecCube0_ProbePosition", position);
    SetBuiltinShaderVector(builtins, "direv_SpecCube1_ProbePosition", blendPosition);
}

const ChannelAssigns* SetProbePass(Direv::Material& material, int32_t pass, const ShaderPropertySheet& sheet) {
    const ChannelAssigns* channels = material.SetPass(pass, GetSharedPassContext(), ActiveSubShader(material));
    GetGfxDevice().SetShaderPropertiesCopied(sheet);
    return channels;
}

} // namespace

bool CompareReflectionProbes(const ReflectionProbeData* a, const ReflectionProbeData* b) {
    const float importanceA = a != nullptr ? a->importance : 1.0f;
    const float importanceB = b != nullptr ? b->importance : 1.0f;
    if (importanceA != importanceB) {
        return importanceA < importanceB;
    }
    const float sizeA = a != nullptr ? SqrMagnitude(HalfSize(*a)) : 0.0f;
    const float sizeB = b != nullptr ? SqrMagnitude(HalfSize(*b)) : 0.0f;
    return sizeA > sizeB;
}

namespace DeferredShading {

void RenderReflections(RenderLoop& state, RenderTexture* cameraTarget, RenderTexture*& reflections) {
    reflections = nullptr;
    Direv::Material* material = PrepareReflectionsMaterial();
    if (material == nullptr) {
        return;
    }
    const DeferredPropertyNames& names = GetPropertyNames();
    GfxDevice& device = GetGfxDevice();
    Camera& camera = state.GetCamera();
    ShaderPassContext& context = GetSharedPassContext();

    const int32_t format = ReflectionsFormat(camera.GetHDRActiveForRender());
    TemporaryTexturePool* pool = GetTemporaryTexturePool();
    RenderTexture* texture = pool != nullptr ? pool->GetTemporary(-1, -1, 0, format, 0, 0, 1) : nullptr;
    if (texture != nullptr) {
        texture->SetName("Deferred Reflections");
        texture->SetFilterMode(0);
        if (!texture->Create()) {
            pool->ReleaseTemporary(texture);
            texture = nullptr;
        }
    }
    if (texture == nullptr) {
        ReportError(FormatString("Failed to create RenderTexture with format %d", format).c_str());
        return;
    }
    state.SetBuiltinTexture(kReflectionsTargetKind, texture);

    RenderSurfaceBase* color = texture->GetColorSurface();
    RenderSurfaceBase* depth =
        cameraTarget != nullptr ? cameraTarget->GetDepthSurface() : device.GetBackBufferDepthSurface();
    RenderTexture::SetActiveTargets(1, &color, depth, texture, 0, -1, 0);
    const float clear[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    ClearRenderTarget(1, clear, 1.0f, 0);
    device.SetWorldNegativeScale(false);
    Camera::ExecuteCommandBuffers(camera, 21);

    const float nearPlane = camera.GetProjectionNear();
    const float farPlane = camera.GetProjectionFar();
    const Matrix4x4f cameraToWorld = camera.GetCameraToWorldMatrix();
    // Camera space looks down -Z: the depth axis is the negated third column.
    Vector3f forward(-cameraToWorld.Get(0, 2), -cameraToWorld.Get(1, 2), -cameraToWorld.Get(2, 2));
    const float forwardLength = Magnitude(forward);
    forward = forwardLength > 1e-5f ? forward / forwardLength : Vector3f(0.0f, 0.0f, 0.0f);
    const Vector3f cameraPosition = cameraToWorld.GetPosition();

    GfxRasterState frontCulling;
    frontCulling.cullMode = kCullFront;
    const DeviceRasterState* frontCullingState = device.CreateRasterState(frontCulling);
    GfxDepthState depthGreater;
    depthGreater.depthWrite = 0;
    depthGreater.depthFunc = kCompareGreater;
    const DeviceDepthState* depthGreaterState = device.CreateDepthState(depthGreater);
    GfxDepthState depthAlways;
    depthAlways.depthWrite = 0;
    depthAlways.depthFunc = kCompareAlways;
    const DeviceDepthState* depthAlwaysState = device.CreateDepthState(depthAlways);
    const DeviceStencilState* disabledStencil = nullptr;
    SetDisabledStencil(device, disabledStencil);

    LoadLightMeshes();
    Mesh* cube = GetLightMesh(kLightMeshCube);
    const LightingServices& lighting = GetLightingServices();
    const DefaultReflectionData sky = lighting.getDefaultReflection();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    ShaderPropertySheet sheet(kMemTempAlloc);
    SetProbeValues(device, sheet, sky.texture, sky.hdrDecode, Vector4f(-kInf, -kInf, -kInf, 1.0f),
                   Vector4f(kInf, kInf, kInf, 1.0f), Vector4f(0.0f, 0.0f, 0.0f, 0.0f),
                   Vector4f(0.0f, 0.0f, 0.0f, 1.0f));

    const float quadDistance = nearPlane * 1.001f;
    context.properties.SetFloat(names.lightAsQuad, 0, 1.0f);
    material->SetFloat(names.srcBlend, 1.0f);
    material->SetFloat(names.dstBlend, 0.0f);
    const ChannelAssigns* skyChannels = SetProbePass(*material, 0, sheet);
    device.SetDepthState(depthAlwaysState);
    DrawViewportQuad(state, skyChannels, 0.0f, 1.0f, 0.0f, 1.0f, quadDistance);

    dynamic_array<const ReflectionProbeData*> probes(kMemTempAlloc);
    lighting.getReflectionProbes(probes);
    std::stable_sort(probes.begin(), probes.end(), &CompareReflectionProbes);

    material->SetFloat(names.srcBlend, 5.0f);
    material->SetFloat(names.dstBlend, 10.0f);
    for (const ReflectionProbeData* probe : probes) {
        if (probe == nullptr) {
            continue;
        }
        const Vector3f e = HalfSize(*probe);
        const float b = probe->blendDistance;
        const Vector3f& c = probe->center;
        const Vector3f reach(e.x + b, e.y + b, e.z + b);
        Matrix4x4f volume;
        volume.SetTranslate(c);
        volume.ScaleAxes(reach * 2.0f);
        SetProbeValues(
            device, sheet, probe->texture, probe->hdrDecode, Vector4f(c.x - e.x, c.y - e.y, c.z - e.z, 1.0f),
            Vector4f(c.x + e.x, c.y + e.y, c.z + e.z, 1.0f),
            Vector4f(probe->position.x, probe->position.y, probe->position.z, probe->boxProjection ? 1.0f : 0.0f),
            Vector4f(0.0f, 0.0f, 0.0f, std::max(b, 0.001f)));

        const float d = Dot(c - cameraPosition, forward);
        const float r = Magnitude(reach);
        const bool crossesNear = d - r <= nearPlane * 1.001f;
        const bool crossesFar = d + r >= farPlane * 0.999f;
        const bool asQuad = crossesNear && crossesFar;
        context.properties.SetFloat(names.lightAsQuad, 0, asQuad ? 1.0f : 0.0f);
        const bool marked = !crossesNear && !crossesFar;
        if (marked && cube != nullptr) {
            if (const ChannelAssigns* markChannels = SetupVolumeStencilMark(device, context, 0, 128)) {
                DrawVolumeMesh(*cube, volume, *markChannels);
            }
            RestoreColorWrites(device);
        }
        const ChannelAssigns* channels = SetProbePass(*material, 0, sheet);
        if (asQuad) {
            DrawViewportQuad(state, channels, 0.0f, 1.0f, 0.0f, 1.0f, quadDistance);
            continue;
        }
        if (crossesNear) {
            device.SetRasterState(frontCullingState);
            device.SetDepthState(depthGreaterState);
        }
        const GfxStencilState stencil = VolumeTestStencil(kStencilNonBackground, marked);
        device.SetStencilState(device.CreateStencilState(stencil),
                               marked ? kStencilNonBackground | kStencilVolumeScratch : kStencilNonBackground);
        if (cube != nullptr && channels != nullptr) {
            DrawVolumeMesh(*cube, volume, *channels);
        }
    }
    device.SetStencilState(disabledStencil, 0);
    Camera::ExecuteCommandBuffers(camera, 22);
    reflections = texture;
}

void BlendReflections(RenderLoop& state, RenderTexture* reflections, RenderTexture* lightBuffer) {
    Direv::Material* material = PrepareReflectionsMaterial();
    if (material == nullptr || reflections == nullptr || material->GetPassCount() <= 1) {
        return;
    }
    const DeferredPropertyNames& names = GetPropertyNames();
    ShaderPassContext& context = GetSharedPassContext();
    Camera& camera = state.GetCamera();
    const bool hdr = camera.GetHDRActiveForRender();
    material->SetFloat(names.srcBlend, hdr ? 1.0f : 2.0f);
    material->SetFloat(names.dstBlend, hdr ? 1.0f : 0.0f);
    const ShaderTextureFacts facts = GetShaderTextureFacts(*reflections);
    context.properties.SetTexture(names.cameraReflectionsTexture, &facts, false);
    context.properties.SetFloat(names.lightAsQuad, 0, 1.0f);
    RenderTexture::SetActive(lightBuffer, 0, -1, 0);
    const ChannelAssigns* channels = material->SetPass(1, context, ActiveSubShader(*material));
    DrawViewportQuad(state, channels, 0.0f, 1.0f, 0.0f, 1.0f, camera.GetProjectionNear() * 1.001f);
}

} // namespace DeferredShading
