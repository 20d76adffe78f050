#include "Runtime/Camera/CameraSetup.h"

#include "Runtime/Camera/Blit.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/Geometry/Culling.h"
#include "Runtime/Graphics/BillboardParams.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Graphics/Texture/ScreenManager.h"
#include "Runtime/Managers/QualitySettings.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Shaders/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderRuntime/RuntimeShader.h"
#include "Runtime/Shaders/ShaderRuntime/Shader.h"

#include <cstring>

namespace {

int32_t VectorSlot(const char* name) {
    return BuiltinShaderParamNames::FindInTable(BuiltinShaderParamNames::kVectorStart,
                                                BuiltinShaderParamNames::kVectorCount, name);
}

int32_t MatrixSlot(const char* name) {
    return BuiltinShaderParamNames::FindInTable(BuiltinShaderParamNames::kMatrixStart,
                                                BuiltinShaderParamNames::kMatrixCount, name);
}

int32_t TextureSlot(const char* name) {
    return BuiltinShaderParamNames::FindInTable(BuiltinShaderParamNames::kTextureStart,
                                                BuiltinShaderParamNames::kTextureCount, name);
}

// The built-in slots a camera writes, found once by name.
struct CameraSlots {
    int32_t worldSpaceCameraPos = VectorSlot("_WorldSpaceCameraPos");
    int32_t projectionParams = VectorSlot("_ProjectionParams");
    int32_t screenParams = VectorSlot("_ScreenParams");
    int32_t zBufferParams = VectorSlot("_ZBufferParams");
    int32_t orthoParams = VectorSlot("direv_OrthoParams");
    int32_t worldToCamera = MatrixSlot("_WorldToCamera");
    int32_t cameraToWorld = MatrixSlot("_CameraToWorld");
    int32_t cameraProjection = MatrixSlot("direv_CameraProjection");
    int32_t cameraInvProjection = MatrixSlot("direv_CameraInvProjection");
    int32_t lightmap = TextureSlot("direv_Lightmap");
    int32_t lightmapInd = TextureSlot("direv_LightmapInd");
    int32_t dynamicLightmap = TextureSlot("direv_DynamicLightmap");
    int32_t dynamicDirectionality = TextureSlot("direv_DynamicDirectionality");
    int32_t dynamicNormal = TextureSlot("direv_DynamicNormal");
};

const CameraSlots& Slots() {
    static const CameraSlots slots;
    return slots;
}

void SetKeyword(ShaderKeywordSet& keywords, int32_t keyword, bool on) {
    if (on) {
        keywords.Enable(keyword);
    } else {
        keywords.Disable(keyword);
    }
}

int32_t Keyword(const char* name) {
    return ShaderKeywordMap::GetIndex(name);
}

Matrix4x4f Scale(float x, float y, float z) {
    Matrix4x4f m;
    m.SetScale({x, y, z});
    return m;
}

} // namespace

// ---- The camera's set-up

void Camera::SetupRender(Camera& camera, ShaderPassContext& context, const CameraMatrices& matrices, uint32_t flags) {
    GfxDevice& device = GetGfxDevice();
    const bool hdr = camera.IsHDRActive();
    camera.SetHDRActiveForRender(hdr);
    SetKeyword(context.keywords, GetHDRKeyword(), hdr);
    SetKeyword(context.keywords, GetGammaColorSpaceKeyword(), GetActiveColorSpace() != 1);

    const bool intermediate = camera.NeedsIntermediateTexture();
    const int32_t antiAliasing = camera.GetAntiAliasingSamples();
    ImageFilters& filters = camera.GetRenderLoop().GetImageFilters();
    if ((flags & kSetupPrepareImageFilters) != 0) {
        filters.Prepare(intermediate, hdr, antiAliasing);
    }
    RenderTexture* current = nullptr;
    if (!camera.CanRenderToBackBufferDirectly(intermediate)) {
        if ((flags & kSetupUseFinalTarget) != 0) {
            current = filters.GetFinalTarget();
        } else {
            current = filters.GetFirstTemp();
            const uint32_t clear = camera.GetClearFlags();
            if (current != nullptr && camera.HasTargetTexture() && (flags & kSetupDontCopyTargetTexture) == 0 &&
                (clear == kDepthOnly || clear == kDontClear)) {
                Graphics::Blit(camera.GetTargetTexture(), current);
            }
        }
    }
    if (current == nullptr) {
        current = camera.GetTargetTexture();
    }
    camera.SetCurrentTargetTexture(current);

    if ((flags & kSetupTargetAndViewport) != 0) {
        if (current != nullptr && (!GetGraphicsCaps().hasRenderToTexture || !current->Create())) {
            camera.SetCurrentTargetTexture(nullptr);
        }
        const bool backBuffer = ActivateRenderTarget(camera);
        const Rectf viewport = backBuffer ? camera.ComputePixelViewport() : camera.GetCurrentTargetRect();
        device.SetViewport(RoundRectToPixels(viewport));
    }
    device.SetProjectionMatrix(matrices.projection);
    device.SetViewMatrix(matrices.worldToCamera);
    SetupShaderParameters(camera, context, matrices);
    SetBillboardCameraParams(context.keywords, device.GetBuiltinParamValues(),
                             GetCurrentQualitySetting().billboardsFaceCameraPosition, matrices.worldToCamera,
                             matrices.position);
}

void Camera::SetupRenderDefault(Camera& camera, ShaderPassContext& context, uint32_t flags) {
    SetupRender(camera, context, camera.GetMatrices(), flags);
}

bool Camera::ActivateRenderTarget(Camera& camera) {
    GfxDevice& device = GetGfxDevice();
    if (camera.m_TargetColorBuffers[0] == nullptr) {
        camera.m_TargetColorBuffers[0] = device.GetBackBufferColorSurface();
    }
    RenderSurfaceBase* depth =
        camera.m_TargetDepthBuffer != nullptr ? camera.m_TargetDepthBuffer : device.GetBackBufferDepthSurface();
    if (RenderTexture* current = camera.GetCurrentTargetTexture()) {
        RenderSurfaceBase* color = current->GetColorSurface();
        RenderTexture::SetActiveTargets(1, &color, current->GetDepthSurface(), current, 0, -1, 1);
    } else {
        RenderTexture* owner = PPtr<RenderTexture>(camera.m_TargetBufferOwners[0]).Dereference();
        RenderTexture::SetActiveTargets(camera.m_TargetColorBufferCount, camera.m_TargetColorBuffers, depth, owner, 0,
                                        -1, 1);
        camera.SetCurrentTargetTexture(owner);
    }
    RenderSurfaceBase* active = device.GetActiveRenderColorSurface(0);
    return active != nullptr && active->backBuffer != 0;
}

void Camera::SetupShaderParameters(Camera& camera, ShaderPassContext& context, const CameraMatrices& matrices) {
    GfxDevice& device = GetGfxDevice();
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    const CameraSlots& slots = Slots();
    SetGlobalTimeParams(-1.0f);

    const Vector3f& position = matrices.position;
    values.vectors[slots.worldSpaceCameraPos] = Vector4f(position.x, position.y, position.z, 0.0f);
    Matrix4x4f worldToCamera;
    MultiplyMatrices4x4(Scale(1.0f, 1.0f, -1.0f), matrices.worldToCamera, worldToCamera);
    values.matrices[slots.worldToCamera] = worldToCamera;
    InvertMatrix4x4Full(worldToCamera, values.matrices[slots.cameraToWorld]);

    Matrix4x4f rotationOnly = worldToCamera;
    rotationOnly[12] = rotationOnly[13] = rotationOnly[14] = 0.0f;
    Matrix4x4f reflection;
    MultiplyMatrices4x4(rotationOnly, Scale(1.0f, -1.0f, 1.0f), reflection);
    static const FastPropertyName kReflection("_Reflection");
    context.properties.SetMatrix(kReflection, reflection.m_Data);

    UpdateDeviceFrustumPlanes(device);

    const float nearPlane = camera.GetProjectionNear();
    const float farPlane = camera.GetProjectionFar();
    values.vectors[slots.projectionParams] = Vector4f(device.GetProjectionFlipY() ? -1.0f : 1.0f, nearPlane, farPlane,
                                                      farPlane != 0.0f ? 1.0f / farPlane : 1.0f);
    const Rectf viewport = camera.ComputePixelViewport();
    values.vectors[slots.screenParams] =
        Vector4f(viewport.width, viewport.height, 1.0f + 1.0f / viewport.width, 1.0f + 1.0f / viewport.height);
    const float r = nearPlane != 0.0f ? farPlane / nearPlane : farPlane;
    const float divisor = farPlane != 0.0f ? farPlane : 1.0f;
    values.vectors[slots.zBufferParams] = Vector4f(1.0f - r, r, (1.0f - r) / divisor, r / divisor);
    const Matrix4x4f& projection = matrices.projection;
    const bool orthographic =
        projection[3] == 0.0f && projection[7] == 0.0f && projection[11] == 0.0f && projection[15] == 1.0f;
    values.vectors[slots.orthoParams] = Vector4f(camera.GetOrthographicSize() * camera.GetAspect(),
                                                 camera.GetOrthographicSize(), 0.0f, orthographic ? 1.0f : 0.0f);
    values.matrices[slots.cameraProjection] = projection;
    InvertMatrix4x4Full(projection, values.matrices[slots.cameraInvProjection]);
}

// ---- Utilities

void UpdateDeviceFrustumPlanes(GfxDevice& device) {
    Matrix4x4f viewProjection;
    MultiplyMatrices4x4(device.GetDeviceProjectionMatrix(), device.GetViewMatrix(), viewProjection);
    ExtractFrustumPlanes(viewProjection, device.GetFrustumPlanes());
}

DeviceMatrixSnapshot::DeviceMatrixSnapshot(GfxDevice& device)
    : m_Device(device), m_World(device.GetWorldMatrix()), m_View(device.GetViewMatrix()),
      m_Projection(device.GetProjectionMatrix()) {}

void DeviceMatrixSnapshot::Restore() {
    m_Device.SetProjectionMatrix(m_Projection);
    m_Device.SetViewMatrix(m_View);
    m_Device.SetWorldMatrix(m_World);
    UpdateDeviceFrustumPlanes(m_Device);
}

DeviceViewProjectionSnapshot::DeviceViewProjectionSnapshot(GfxDevice& device)
    : m_Device(device), m_View(device.GetViewMatrix()), m_Projection(device.GetProjectionMatrix()) {}

void DeviceViewProjectionSnapshot::Restore() {
    m_Device.SetProjectionMatrix(m_Projection);
    m_Device.SetViewMatrix(m_View);
    UpdateDeviceFrustumPlanes(m_Device);
}

Matrix4x4f OrthoMatrixFromRect(const Rectf& rect) {
    Matrix4x4f m;
    m.SetOrtho(rect.x, rect.x + rect.width, rect.y, rect.y + rect.height, -1.0f, 100.0f);
    return m;
}

void LoadPixelMatrix(const Rectf& rect, GfxDevice& device, bool setIdentityView) {
    device.SetProjectionMatrix(OrthoMatrixFromRect(rect));
    if (setIdentityView) {
        device.SetViewMatrix(Matrix4x4f());
    }
}

void LoadFullScreenOrthoMatrix(GfxDevice& device, float nearPlane, float farPlane) {
    Matrix4x4f m;
    m.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, nearPlane, farPlane);
    device.SetProjectionMatrix(m);
    device.SetViewMatrix(Matrix4x4f());
}

void SetupFullScreenPixelMatrix(GfxDevice& device) {
    ScreenManager* screen = GetScreenManagerOrNull();
    const int32_t width = screen != nullptr ? screen->GetWidth() : 0;
    const int32_t height = screen != nullptr ? screen->GetHeight() : 0;
    device.SetViewport(RectInt{0, 0, width, height});
    LoadPixelMatrix(Rectf(0.0f, 0.0f, float(width), float(height)), device, true);
}

void SetViewportFromRect(GfxDevice& device, const Rectf& rect) {
    device.SetViewport(RoundRectToPixels(rect));
}

void BindLightmaps(const LightmapSettingsData& settings, const LightmapIndices& indices, ShaderPassContext& context) {
    ShaderKeywordSet& keywords = context.keywords;
    const bool hasStatic = indices.staticIndex < 0xFFFE;
    const bool hasDynamic = indices.dynamicIndex >= 0;
    const char* directional = "DIRLIGHTMAP_OFF";
    if ((hasStatic || hasDynamic) && settings.bakedMode != 2) {
        directional = settings.directionalMode == 2   ? "DIRLIGHTMAP_SEPARATE"
                      : settings.directionalMode == 1 ? "DIRLIGHTMAP_COMBINED"
                                                      : "DIRLIGHTMAP_OFF";
    }
    for (const char* name : {"DIRLIGHTMAP_OFF", "DIRLIGHTMAP_SEPARATE", "DIRLIGHTMAP_COMBINED"}) {
        SetKeyword(keywords, Keyword(name), std::strcmp(name, directional) == 0);
    }

    BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
    const CameraSlots& slots = Slots();
    SetKeyword(keywords, Keyword("LIGHTMAP_ON"), hasStatic);
    SetKeyword(keywords, Keyword("LIGHTMAP_OFF"), !hasStatic);
    if (hasStatic) {
        const LightmapTexturePair& pair =
            indices.staticIndex < settings.pairs.size() ? settings.pairs[indices.staticIndex] : settings.defaultPair;
        values.textures[slots.lightmap] = pair.lightmap;
        values.textures[slots.lightmapInd] = pair.directional;
    }
    SetKeyword(keywords, Keyword("DYNAMICLIGHTMAP_ON"), hasDynamic);
    SetKeyword(keywords, Keyword("DYNAMICLIGHTMAP_OFF"), !hasDynamic);
    if (hasDynamic) {
        const size_t index = size_t(indices.dynamicIndex);
        const DynamicLightmapTriple& triple =
            index < settings.dynamics.size() ? settings.dynamics[index] : settings.defaultTriple;
        values.textures[slots.dynamicLightmap] = triple.lightmap;
        if (settings.directionalMode != 0) {
            values.textures[slots.dynamicDirectionality] = triple.directionality;
        }
        if (settings.directionalMode == 2) {
            values.textures[slots.dynamicNormal] = triple.normal;
        }
    }
}

void SetLightmapDecodeParameters(const LightmapSettingsData& settings, ShaderPassContext& context) {
    static const FastPropertyName kLightmapHDR("direv_Lightmap_HDR");
    static const FastPropertyName kDynamicLightmapHDR("direv_DynamicLightmap_HDR");
    context.properties.SetVector(kLightmapHDR, settings.firstLightmapDecode, 0);
    const float gamma = GetActiveColorSpace() == 1 ? 1.0f : 1.0f / 2.2f;
    context.properties.SetVector(kDynamicLightmapHDR, Vector4f(5.0f, gamma, 0.0f, 0.0f), 0);
}

int32_t FindReplacementSubShader(const Shader& shader, const Shader* replacement, ShaderTagID tag,
                                 ShaderTagID tagValue) {
    const RuntimeShader* own = shader.GetRuntimeShader();
    if (replacement == nullptr) {
        return own != nullptr ? own->activeSubShader : -1;
    }
    if (tag < 0) {
        return 0;
    }
    if (tagValue < 0) {
        const RuntimeSubShader* active = own != nullptr ? own->GetActiveSubShader() : nullptr;
        if (active == nullptr) {
            return -1;
        }
        auto it = active->tags.find(tag);
        if (it == active->tags.end()) {
            return -1;
        }
        tagValue = it->second;
    }
    const RuntimeShader* other = replacement->GetRuntimeShader();
    if (other == nullptr) {
        return -1;
    }
    for (size_t i = 0; i < other->subShaders.size(); ++i) {
        auto it = other->subShaders[i]->tags.find(tag);
        if (it != other->subShaders[i]->tags.end() && it->second == tagValue) {
            return int32_t(i);
        }
    }
    return -1;
}

void SetDeviceWorldMatrix(GfxDevice& device, const Matrix4x4f& matrix, int32_t transformType) {
    device.SetWorldMatrixAndType(matrix, transformType);
}

bool GetSoftVegetation() {
    return GetCurrentQualitySetting().softVegetation;
}

void SetBuiltinShaderVector(BuiltinShaderParamValues& values, const char* name, const Vector4f& value) {
    const int32_t index = BuiltinShaderParamNames::FindVector(name);
    if (index >= 0) {
        values.vectors[index] = value;
    }
}

void SetBuiltinShaderMatrix(BuiltinShaderParamValues& values, const char* name, const Matrix4x4f& value) {
    const int32_t index = BuiltinShaderParamNames::FindMatrix(name);
    if (index >= 0) {
        values.matrices[index] = value;
    }
}

void SetBuiltinShaderTexture(BuiltinShaderParamValues& values, const char* name, const BuiltinTextureSlot& value) {
    const int32_t index = BuiltinShaderParamNames::FindTexture(name);
    if (index >= 0) {
        values.textures[index] = value;
    }
}

void ApplySphericalHarmonics(BuiltinShaderParamValues& values, const float sh[27]) {
    const char* shA[3] = {"direv_SHAr", "direv_SHAg", "direv_SHAb"};
    const char* shB[3] = {"direv_SHBr", "direv_SHBg", "direv_SHBb"};
    for (int32_t c = 0; c < 3; ++c) {
        const float* k = sh + 9 * c;
        SetBuiltinShaderVector(values, shA[c], Vector4f(k[3], k[1], k[2], k[0] - k[6]));
        SetBuiltinShaderVector(values, shB[c], Vector4f(k[4], k[5], 3.0f * k[6], k[7]));
    }
    SetBuiltinShaderVector(values, "direv_SHC", Vector4f(sh[8], sh[17], sh[26], 1.0f));
}
