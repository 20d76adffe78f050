#include "Runtime/Camera/Camera.h"

#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Drawing/ScreenDrawing.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Graphics/Texture/ScreenManager.h"
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Managers/PlayerSettings.h"
#include "Runtime/Managers/QualitySettings.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/ObjectTransfer.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Threads/Clock.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

Matrix4x4f FlipZ(const Matrix4x4f& m) {
    Matrix4x4f flip;
    flip.SetScale({1.0f, 1.0f, -1.0f});
    Matrix4x4f out;
    MultiplyMatrices4x4(flip, m, out);
    return out;
}

// Full transform of (p, 1); w separately.
Vector3f TransformProjective(const Matrix4x4f& m, const Vector3f& p, float& w) {
    w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
    return m.MultiplyPoint3(p);
}

// A projection whose planes cannot be read back from its rows (skewed or oblique).
bool HasOffDiagonal3x3(const Matrix4x4f& m) {
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            if (r != c && m.Get(r, c) != 0.0f) {
                return true;
            }
        }
    }
    return false;
}

bool IsOblique(const Matrix4x4f& projection) {
    return projection.Get(2, 0) != 0.0f || projection.Get(2, 1) != 0.0f;
}

float SRGBToLinear(float c) {
    if (c <= 0.04045f) {
        return c / 12.92f;
    }
    if (c < 1.0f) {
        return std::pow((c + 0.055f) / 1.055f, 2.4f);
    }
    if (c == 1.0f) {
        return 1.0f;
    }
    return std::pow(c, 2.2f);
}

void HandleTransformChanged(Object* receiver, int32_t, MessageData&) {
    static_cast<Camera*>(receiver)->OnTransformChanged();
}

} // namespace

RectInt RoundRectToPixels(const Rectf& rect) {
    auto roundEdge = [](float v) {
        v += 0.5f;
        if (v < 0.0f) {
            v += -0.99999994f;
        }
        return static_cast<int32_t>(v);
    };
    RectInt out;
    out.x = roundEdge(rect.x);
    out.y = roundEdge(rect.y);
    out.width = static_cast<int32_t>(rect.x + rect.width + 0.5f) - out.x;
    out.height = static_cast<int32_t>(rect.y + rect.height + 0.5f) - out.y;
    return out;
}

Camera::Camera(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}

Camera::~Camera() {
    DestroyRenderLoop(m_RenderLoop);
}

void Camera::InitializeClass() {
    RegisterMessageHandler(kClassID, kOnTransformChanged, &HandleTransformChanged, MessageIdentifier::kIntParameter);
    ShaderKeywordMap::Initialize();
    ShaderKeywordMap::GetIndex("SOFTPARTICLES_ON");
    ShaderKeywordMap::GetIndex("DIREV_HDR_ON");
    ShaderKeywordMap::GetIndex("DIREV_COLORSPACE_GAMMA");
}

// Looked up each time: the keyword map can be rebuilt (engine reload, tests), and a cached index would
// then name another keyword.
int32_t Camera::GetHDRKeyword() {
    return ShaderKeywordMap::GetIndex("DIREV_HDR_ON");
}

int32_t Camera::GetGammaColorSpaceKeyword() {
    return ShaderKeywordMap::GetIndex("DIREV_COLORSPACE_GAMMA");
}

void Camera::OnTransformChanged() {
    m_DirtyWorldToCamera = true;
    m_DirtyWorldToClip = true;
}

template <class TransferFunction>
void Camera::Transfer(TransferFunction& transfer) {
    Behaviour::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_ClearFlags, "m_ClearFlags", 0x800);
    transfer.Transfer(m_BackGroundColor, "m_BackGroundColor", 0x800);
    transfer.Transfer(m_NormalizedViewPortRect, "m_NormalizedViewPortRect");
    transfer.Transfer(m_Near, "near clip plane");
    transfer.Transfer(m_Far, "far clip plane");
    transfer.Transfer(m_FieldOfView, "field of view", 0x800);
    transfer.Transfer(m_Orthographic, "orthographic");
    transfer.Align();
    transfer.Transfer(m_OrthographicSize, "orthographic size");
    transfer.Transfer(m_Depth, "m_Depth");
    transfer.Transfer(m_CullingMask, "m_CullingMask");
    transfer.Transfer(m_RenderingPath, "m_RenderingPath");
    transfer.Transfer(m_TargetTexture, "m_TargetTexture");
    transfer.Transfer(m_TargetDisplay, "m_TargetDisplay");
    transfer.Transfer(m_TargetEye, "m_TargetEye");
    transfer.Transfer(m_HDR, "m_HDR");
    transfer.Transfer(m_OcclusionCulling, "m_OcclusionCulling");
    transfer.Align();
    transfer.Transfer(m_StereoConvergence, "m_StereoConvergence");
    transfer.Transfer(m_StereoSeparation, "m_StereoSeparation");
    transfer.Transfer(m_StereoMirrorMode, "m_StereoMirrorMode");
}
IMPLEMENT_OBJECT_TRANSFER(Camera)

void Camera::Reset() {
    Behaviour::Reset();
    m_ClearFlags = kSkybox;
    m_BackGroundColor = SavedColor(49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 5.0f / 255.0f);
    m_NormalizedViewPortRect = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
    m_Near = 0.3f;
    m_Far = 1000.0f;
    m_FieldOfView = 60.0f;
    m_Orthographic = false;
    m_OrthographicSize = 5.0f;
    m_Depth = 0.0f;
    m_CullingMask.m_Bits = 0xFFFFFFFFu;
    m_RenderingPath = kPathUsePlayerSettings;
    m_TargetTexture = PPtr<RenderTexture>();
    m_TargetDisplay = 0;
    m_TargetEye = 3;
    m_HDR = false;
    m_OcclusionCulling = true;
    m_StereoConvergence = 10.0f;
    m_StereoSeparation = 0.022f;
    m_StereoMirrorMode = false;
    m_Aspect = 1.0f;
    m_OpaqueSortMode = 0;
    m_TransparencySortMode = 0;
    m_DirtyWorldToCamera = m_DirtyProjection = m_DirtyWorldToClip = true;
}

void Camera::CheckConsistency() {
    Behaviour::CheckConsistency();
    m_RenderingPath = std::clamp(m_RenderingPath, int32_t(kPathUsePlayerSettings), int32_t(kPathDeferredShading));
    if (!m_Orthographic && m_Near < 0.01f) {
        m_Near = 0.01f;
    }
    if (m_Far < m_Near + 0.01f) {
        m_Far = m_Near + 0.01f;
    }
    // A stored target that does not resolve (missing or not a render texture) is no target.
    if (m_TargetTexture.GetInstanceID() != 0 && m_TargetTexture.Dereference() == nullptr) {
        m_TargetTexture = PPtr<RenderTexture>();
    }
}

void Camera::AfterLoad(AwakeFromLoadMode mode) {
    Behaviour::AfterLoad(mode);
    if ((static_cast<int32_t>(mode) & 1) == 0 && IsAddedToManager()) {
        ReAddToRegistry();
    }
    m_DirtyWorldToCamera = m_DirtyProjection = m_DirtyWorldToClip = true;
    ResetAspectIfImplicit();
}

void Camera::CleanupBeforeDestroy() {
    if (RenderTexture* target = GetTargetTexture()) {
        target->Release();
    }
    m_IsRendering = false;
    m_IsCulling = false;
    m_IntermediateRenderers.ClearFrom(0);
    GetLODGroupManager().RemoveCamera(GetInstanceID());
    Behaviour::CleanupBeforeDestroy();
}

void Camera::AddToManager() {
    GetCameraRegistry().AddCamera(*this);
    ResetAspectIfImplicit();
    m_LastPosition = GetPosition();
    m_Velocity = Vector3f(0.0f, 0.0f, 0.0f);
}

void Camera::RemoveFromManager() {
    if (CameraRegistry* registry = GetCameraRegistryPtr()) {
        registry->RemoveCamera(*this);
    }
}

void Camera::ReAddToRegistry() {
    if (CameraRegistry* registry = GetCameraRegistryPtr()) {
        registry->RemoveCamera(*this);
        registry->AddCamera(*this);
    }
}

// ---- Script-facing settings

void Camera::SetFieldOfView(float degrees) {
    m_FieldOfView = degrees;
    m_ImplicitFieldOfView = false;
    MarkProjectionDirty();
}

void Camera::ResetFieldOfView() {
    m_ImplicitFieldOfView = true;
    m_FieldOfView = 60.0f;
    MarkProjectionDirty();
}

void Camera::SetNear(float value) {
    m_Near = value;
    MarkProjectionDirty();
}

void Camera::SetFar(float value) {
    m_Far = value;
    MarkProjectionDirty();
}

void Camera::SetOrthographicSize(float value) {
    m_OrthographicSize = value;
    MarkProjectionDirty();
}

void Camera::SetOrthographic(bool value) {
    m_Orthographic = value;
    MarkProjectionDirty();
}

void Camera::SetAspect(float aspect) {
    m_Aspect = aspect;
    MarkProjectionDirty();
    m_ImplicitAspect = false;
}

void Camera::ResetAspect() {
    const Rectf viewport = ComputePixelViewport();
    m_Aspect = viewport.height != 0.0f ? viewport.width / viewport.height : 1.0f;
    MarkProjectionDirty();
    m_ImplicitAspect = true;
}

void Camera::ResetAspectIfImplicit() {
    if (m_ImplicitAspect) {
        ResetAspect();
    }
}

void Camera::SetDepth(float depth) {
    m_Depth = depth;
    if (GetGameObjectPtr() != nullptr && GetGameObject().IsActiveInHierarchy() && GetEnabled()) {
        ReAddToRegistry();
    }
}

void Camera::SetNormalizedViewportRect(const Rectf& rect) {
    m_NormalizedViewPortRect = rect;
    ResetAspectIfImplicit();
}

void Camera::SetPixelRect(const Rectf& rect) {
    float width = 0.0f, height = 0.0f;
    GetTargetSize(width, height);
    if (width <= 0.0f || height <= 0.0f) {
        m_NormalizedViewPortRect = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    } else {
        m_NormalizedViewPortRect = Rectf(rect.x / width, rect.y / height, rect.width / width, rect.height / height);
    }
    ResetAspectIfImplicit();
}

void Camera::SetTargetDisplay(int32_t display) {
    m_TargetDisplay = display;
    ResetAspectIfImplicit();
}

bool Camera::SetLayerCullDistances(const float* distances, int32_t count) {
    if (count != kLayerCount) {
        return false;
    }
    std::memcpy(m_LayerCullDistances, distances, sizeof(m_LayerCullDistances));
    return true;
}

void Camera::SetReplacementShader(int32_t shaderInstanceID, const char* tag) {
    m_ReplacementShader = shaderInstanceID;
    m_ReplacementTag = tag != nullptr ? tag : "";
}

void Camera::ResetReplacementShader() {
    m_ReplacementShader = 0;
    m_ReplacementTag = "";
}

// ---- Matrices

const Matrix4x4f& Camera::GetWorldToCameraMatrix() {
    if (m_ImplicitWorldToCamera && m_DirtyWorldToCamera) {
        Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().GetTransformComponent() : nullptr;
        m_WorldToCamera = FlipZ(transform != nullptr ? transform->ComputeWorldToLocalNoScale() : Matrix4x4f());
        m_DirtyWorldToCamera = false;
    }
    return m_WorldToCamera;
}

void Camera::SetWorldToCameraMatrix(const Matrix4x4f& matrix) {
    m_WorldToCamera = matrix;
    m_ImplicitWorldToCamera = false;
    m_DirtyWorldToClip = true;
}

void Camera::ResetWorldToCameraMatrix() {
    m_ImplicitWorldToCamera = true;
    m_DirtyWorldToCamera = true;
    m_DirtyWorldToClip = true;
}

Matrix4x4f Camera::BuildProjection(float nearPlane, float farPlane, float fieldOfView, float aspect) const {
    Matrix4x4f m;
    if (m_Orthographic) {
        m.SetOrtho(-m_OrthographicSize * aspect, m_OrthographicSize * aspect, -m_OrthographicSize, m_OrthographicSize,
                   nearPlane, farPlane);
        return m;
    }
    const float f = 1.0f / std::tan(fieldOfView * 0.5f * float(M_PI) / 180.0f);
    for (float& v : m.m_Data) {
        v = 0.0f;
    }
    m.Get(0, 0) = f / aspect;
    m.Get(1, 1) = f;
    m.Get(2, 2) = (nearPlane + farPlane) / (nearPlane - farPlane);
    m.Get(2, 3) = 2.0f * nearPlane * farPlane / (nearPlane - farPlane);
    m.Get(3, 2) = -1.0f;
    return m;
}

const Matrix4x4f& Camera::GetProjectionMatrix() {
    if (m_ImplicitProjection && m_DirtyProjection) {
        m_Projection = BuildProjection(m_Near, m_Far, m_FieldOfView, m_Aspect);
        m_DirtyProjection = false;
    }
    return m_Projection;
}

void Camera::SetProjectionMatrix(const Matrix4x4f& matrix) {
    m_Projection = matrix;
    m_ImplicitProjection = false;
    m_DirtyWorldToClip = true;
    if (!IsOblique(matrix)) {
        m_NonObliqueProjection = matrix;
        m_ImplicitNonObliqueProjection = false;
    }
}

void Camera::ResetProjectionMatrix() {
    m_ImplicitProjection = true;
    MarkProjectionDirty();
    m_ImplicitNonObliqueProjection = true;
    m_DirtyNonObliqueProjection = true;
}

const Matrix4x4f& Camera::GetWorldToClipMatrix() {
    if (m_DirtyWorldToClip) {
        MultiplyMatrices4x4(GetProjectionMatrix(), GetWorldToCameraMatrix(), m_WorldToClip);
        m_DirtyWorldToClip = false;
    }
    return m_WorldToClip;
}

Matrix4x4f Camera::GetCameraToWorldMatrix() {
    Matrix4x4f out;
    InvertMatrix4x4Full(GetWorldToCameraMatrix(), out);
    return out;
}

CameraMatrices Camera::GetMatrices() {
    CameraMatrices matrices;
    matrices.worldToCamera = GetWorldToCameraMatrix();
    matrices.projection = GetProjectionMatrix();
    matrices.position = GetPosition();
    return matrices;
}

float Camera::GetProjectionNear() {
    const Matrix4x4f& m = GetProjectionMatrix();
    if (m_ImplicitProjection || HasOffDiagonal3x3(m)) {
        return m_Near;
    }
    const Vector3f n(m.Get(3, 0) + m.Get(2, 0), m.Get(3, 1) + m.Get(2, 1), m.Get(3, 2) + m.Get(2, 2));
    return -(m.Get(3, 3) + m.Get(2, 3)) / Magnitude(n);
}

float Camera::GetProjectionFar() {
    const Matrix4x4f& m = GetProjectionMatrix();
    if (m_ImplicitProjection || HasOffDiagonal3x3(m)) {
        return m_Far;
    }
    const Vector3f f(m.Get(3, 0) - m.Get(2, 0), m.Get(3, 1) - m.Get(2, 1), m.Get(3, 2) - m.Get(2, 2));
    return (m.Get(3, 3) - m.Get(2, 3)) / Magnitude(f);
}

Matrix4x4f Camera::CalculateProjectionWithNear(float nearPlane) {
    if (m_ImplicitNonObliqueProjection) {
        if (m_DirtyNonObliqueProjection) {
            m_NonObliqueProjection = BuildProjection(m_Near, m_Far, m_FieldOfView, m_Aspect);
            m_DirtyNonObliqueProjection = false;
        }
        return BuildProjection(nearPlane, m_Far, m_FieldOfView, m_Aspect);
    }
    // An explicit projection: its frustum's extents scaled from the camera's near plane to the new one.
    const Matrix4x4f& p = m_NonObliqueProjection;
    const float c = m_Near;
    const float scale = nearPlane / c;
    const float halfX = 2.0f * c / p.Get(0, 0);
    const float halfY = 2.0f * c / p.Get(1, 1);
    const float left = scale * halfX * ((p.Get(0, 2) + 1.0f) * 0.5f - 1.0f);
    const float right = scale * halfX * (p.Get(0, 2) + 1.0f) * 0.5f;
    const float bottom = scale * halfY * ((p.Get(1, 2) + 1.0f) * 0.5f - 1.0f);
    const float top = scale * halfY * (p.Get(1, 2) + 1.0f) * 0.5f;
    Matrix4x4f m;
    m.SetFrustum(left, right, top, bottom, nearPlane, m_Far);
    return m;
}

Matrix4x4f Camera::CalculateProjection(float nearPlane, float farPlane, float fieldOfView, float aspect) const {
    if (m_Orthographic) {
        return BuildProjection(nearPlane, farPlane, m_FieldOfView, m_Aspect);
    }
    return BuildProjection(nearPlane, farPlane, fieldOfView, aspect);
}

void Camera::GetMatrixState(CameraMatrixState& state) const {
    state.worldToCamera = m_WorldToCamera;
    state.projection = m_Projection;
    state.nonObliqueProjection = m_NonObliqueProjection;
    state.implicitWorldToCamera = m_ImplicitWorldToCamera;
    state.implicitProjection = m_ImplicitProjection;
    state.implicitNonObliqueProjection = m_ImplicitNonObliqueProjection;
}

void Camera::SetMatrixState(const CameraMatrixState& state) {
    m_WorldToCamera = state.worldToCamera;
    m_Projection = state.projection;
    m_NonObliqueProjection = state.nonObliqueProjection;
    m_ImplicitWorldToCamera = state.implicitWorldToCamera;
    m_ImplicitProjection = state.implicitProjection;
    m_ImplicitNonObliqueProjection = state.implicitNonObliqueProjection;
    m_DirtyWorldToCamera = m_DirtyProjection = m_DirtyWorldToClip = m_DirtyNonObliqueProjection = true;
}

void Camera::SetStereoViewMatrices(const Matrix4x4f& left, const Matrix4x4f& right) {
    m_StereoView[0] = left;
    m_StereoView[1] = right;
    m_ImplicitStereoView = false;
}

void Camera::SetStereoProjectionMatrices(const Matrix4x4f& left, const Matrix4x4f& right) {
    m_StereoProjection[0] = left;
    m_StereoProjection[1] = right;
    m_ImplicitStereoProjection = false;
}

// ---- Viewport, validity, path and HDR

void Camera::GetTargetSize(float& width, float& height) const {
    if (RenderTexture* texture = GetTargetTexture()) {
        width = float(texture->GetWidth());
        height = float(texture->GetHeight());
        return;
    }
    // Explicit target buffers; the back buffer's surface (stored when a render activates it) measures as
    // the display or screen below.
    if (m_TargetColorBuffers[0] != nullptr && m_TargetColorBuffers[0]->backBuffer == 0) {
        width = float(m_TargetColorBuffers[0]->width);
        height = float(m_TargetColorBuffers[0]->height);
        return;
    }
    int32_t w = 0, h = 0;
    if (m_TargetDisplay != 0 && GetDisplayRenderingSize(m_TargetDisplay, w, h)) {
        width = float(w);
        height = float(h);
        return;
    }
    ScreenManager* screen = GetScreenManagerOrNull();
    width = screen != nullptr ? float(screen->GetWidth()) : 0.0f;
    height = screen != nullptr ? float(screen->GetHeight()) : 0.0f;
}

Rectf Camera::ComputePixelViewport() const {
    float width = 0.0f, height = 0.0f;
    GetTargetSize(width, height);
    const Rectf& n = m_NormalizedViewPortRect;
    const float x0 = n.x * width, y0 = n.y * height;
    const float x1 = x0 + n.width * width, y1 = y0 + n.height * height;
    const float left = std::max(x0, 0.0f), bottom = std::max(y0, 0.0f);
    return Rectf(left, bottom, std::max(std::min(x1, width) - left, 0.0f),
                 std::max(std::min(y1, height) - bottom, 0.0f));
}

Rectf Camera::GetCurrentTargetRect() const {
    RenderTexture* current = GetCurrentTargetTexture();
    if (current == nullptr || current->GetInstanceID() == m_TargetTexture.GetInstanceID()) {
        return ComputePixelViewport();
    }
    return Rectf(0.0f, 0.0f, float(current->GetWidth()), float(current->GetHeight()));
}

bool Camera::IsValidToRender() const {
    const Rectf& r = m_NormalizedViewPortRect;
    if (!(r.width > 0.00001f && r.height > 0.00001f && r.x < 1.0f && r.x + r.width > 0.0f && r.y < 1.0f &&
          r.y + r.height > 0.0f)) {
        return false;
    }
    if (!(m_Far > m_Near)) {
        return false;
    }
    if (m_Orthographic) {
        return std::fabs(m_OrthographicSize) >= 0.000001f;
    }
    return m_Near > 0.0f && std::fabs(m_FieldOfView) >= 0.000001f;
}

int32_t Camera::CalculateRenderingPath() {
    int32_t path = m_RenderingPath;
    if (path == kPathUsePlayerSettings) {
        PlayerSettings* settings = GetPlayerSettings();
        path = settings != nullptr ? settings->GetMobileRenderingPath() : kPathForward;
    }
    if (path != kPathLegacyDeferred && path != kPathDeferredShading) {
        return path;
    }
    const GraphicsCaps& caps = GetGraphicsCaps();
    const bool supported = path == kPathLegacyDeferred ? caps.supportsDeferredLighting : caps.supportsDeferredShading;
    if (!supported || m_Orthographic || !caps.hasRenderToTexture || IsOblique(GetProjectionMatrix())) {
        return kPathForward;
    }
    return path;
}

namespace {

bool DefaultHDRFormatSupported() {
    const int32_t format = GetGfxDevice().GetDefaultHDRRenderTextureFormat();
    return format >= 0 && format < kRenderTextureFormatCount && GetGraphicsCaps().renderTextureFormatSupported[format];
}

} // namespace

bool Camera::IsHDRActive() {
    if (!m_HDR || !DefaultHDRFormatSupported()) {
        return false;
    }
    const int32_t path = CalculateRenderingPath();
    const bool deferred = path == kPathLegacyDeferred || path == kPathDeferredShading;
    if (GetCurrentQualitySetting().antiAliasing != 0 && !deferred) {
        return false;
    }
    return path != kPathDeferredShading || GetGraphicsCaps().hasMixedBitDepthRenderTargets;
}

std::vector<EngineString> Camera::GetHDRWarnings() {
    std::vector<EngineString> warnings;
    const int32_t path = CalculateRenderingPath();
    if (GetCurrentQualitySetting().antiAliasing > 0 && path == kPathForward) {
        warnings.emplace_back("HDR and MultisampleAntiAliasing (in Forward Rendering Path) is not supported. This "
                              "camera will render without HDR buffers. Disable Antialiasing in the Quality settings "
                              "if you want to use HDR.");
    }
    if (!DefaultHDRFormatSupported()) {
        warnings.emplace_back(
            "HDR RenderTexture format is not supported on this platform. This camera will render without HDR buffers.");
    }
    if (path == kPathDeferredShading && !GetGraphicsCaps().hasMixedBitDepthRenderTargets) {
        warnings.emplace_back("HDR in combination with Deferred Shading Rendering Path requires mixed bit depth MRTs, "
                              "which are not available on this platform. This camera will render without HDR buffers.");
    }
    return warnings;
}

bool Camera::NeedsIntermediateTexture() {
    const int32_t path = CalculateRenderingPath();
    if (path == kPathLegacyDeferred || path == kPathDeferredShading) {
        return true;
    }
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (caps.hasMultisampling && GetCurrentQualitySetting().antiAliasing >= 2 &&
        !caps.hasMultisampledBackBufferImageEffects) {
        return false;
    }
    // The image filter chain arrives with the image filters; without one there is no filter to run.
    return false;
}

int32_t Camera::GetAntiAliasingSamples() {
    RenderTexture* target = GetTargetTexture();
    if (target == nullptr || !GetGraphicsCaps().hasMultisampling) {
        return 1;
    }
    const int32_t path = CalculateRenderingPath();
    return path == kPathLegacyDeferred || path == kPathDeferredShading ? 1 : target->GetAntiAliasing();
}

bool Camera::CanRenderToBackBufferDirectly(bool needsIntermediate) {
    if (needsIntermediate || HasTargetTexture() ||
        (m_TargetColorBuffers[0] != nullptr && m_TargetColorBuffers[0]->backBuffer == 0)) {
        return false;
    }
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (caps.hasMultisampling && GetCurrentQualitySetting().antiAliasing >= 2 &&
        !caps.hasMultisampledBackBufferImageEffects) {
        return true;
    }
    return m_ClearFlags == kDepthOnly || m_ClearFlags == kDontClear;
}

uint32_t Camera::ClearMaskForFlags(uint32_t clearFlags, bool colorOnly) {
    uint32_t mask;
    switch (clearFlags) {
        case kSkybox:
        case kSolidColor:
            mask = kGfxClearAll;
            break;
        case kDepthOnly:
            mask = kGfxClearDepth | kGfxClearStencil;
            break;
        case kDontClear:
            mask = 0;
            break;
        default:
            mask = kGfxClearAll;
            break;
    }
    return colorOnly ? mask & kGfxClearColor : mask;
}

Vector4f Camera::GetClearColor() const {
    const SavedColor& c = m_BackGroundColor;
    if (GetActiveColorSpace() == 1) {
        return Vector4f(SRGBToLinear(c.r), SRGBToLinear(c.g), SRGBToLinear(c.b), c.a);
    }
    return Vector4f(c.r, c.g, c.b, c.a);
}

void Camera::Clear(bool colorOnly) {
    const uint32_t mask = ClearMaskForFlags(m_ClearFlags, colorOnly);
    if (mask == 0) {
        return;
    }
    ClearRect(GetCurrentTargetRect(), mask);
}

void Camera::ClearRect(const Rectf& rect, uint32_t clearMask) {
    GfxDevice& device = GetGfxDevice();
    device.SetScissorRect(RoundRectToPixels(rect));
    const Vector4f color = GetClearColor();
    const float rgba[4] = {color.x, color.y, color.z, color.w};
    const uint64_t start = GetTicks();
    ClearRenderTarget(clearMask, rgba, 1.0f, 0);
    device.GetFrameStats().frame.clearTicks += GetTicks() - start;
    device.DisableScissor();
}

Direv::Material* Camera::GetSkyboxMaterial() const {
    return GetLightingServices().getSkyboxMaterial();
}

float Camera::GetShadowDistance(float* farPlane) const {
    if (farPlane != nullptr) {
        *farPlane = m_Far;
    }
    return std::min(m_Far, ::GetShadowDistance());
}

Vector3f Camera::GetPosition() const {
    Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().GetTransformComponent() : nullptr;
    return transform != nullptr ? transform->ComputeWorldPosition() : Vector3f(0.0f, 0.0f, 0.0f);
}

// ---- Conversions

Vector3f Camera::ForwardAxis() {
    const Matrix4x4f cameraToWorld = GetCameraToWorldMatrix();
    return Vector3f(-cameraToWorld.Get(0, 2), -cameraToWorld.Get(1, 2), -cameraToWorld.Get(2, 2));
}

Vector3f Camera::WorldToScreenPoint(const Vector3f& p, bool* ok) {
    float w = 0.0f;
    const Vector3f clip = TransformProjective(GetWorldToClipMatrix(), p, w);
    if (std::fabs(w) <= 0.0000001f) {
        if (ok != nullptr) {
            *ok = false;
        }
        return Vector3f(0.0f, 0.0f, 0.0f);
    }
    if (ok != nullptr) {
        *ok = true;
    }
    const RectInt r = GetRoundedPixelRect();
    const float x = float(r.x) + (clip.x / w + 1.0f) * float(r.width) * 0.5f;
    const float y = float(r.y) + (clip.y / w + 1.0f) * float(r.height) * 0.5f;
    return Vector3f(x, y, Dot(p - GetPosition(), ForwardAxis()));
}

Vector3f Camera::ScreenToWorldPoint(const Vector3f& s, bool* ok) {
    if (ok != nullptr) {
        *ok = false;
    }
    const RectInt r = GetRoundedPixelRect();
    const float nx = (s.x - float(r.x)) * 2.0f / float(r.width) - 1.0f;
    const float ny = (s.y - float(r.y)) * 2.0f / float(r.height) - 1.0f;
    Matrix4x4f clipToWorld;
    InvertMatrix4x4Full(GetWorldToClipMatrix(), clipToWorld);
    float w = 0.0f;
    const Vector3f unprojected = TransformProjective(clipToWorld, Vector3f(nx, ny, 0.95f), w);
    if (!(std::fabs(w) > 0.0000001f)) {
        return Vector3f(0.0f, 0.0f, 0.0f);
    }
    const Vector3f point = unprojected / w;
    const Vector3f position = GetPosition();
    const Vector3f forward = ForwardAxis();
    const float d = Dot(point - position, forward);
    if (std::fabs(d) < 0.000001f) {
        return Vector3f(0.0f, 0.0f, 0.0f);
    }
    if (ok != nullptr) {
        *ok = true;
    }
    const bool orthographic = clipToWorld.Get(3, 0) == 0.0f && clipToWorld.Get(3, 1) == 0.0f &&
                              clipToWorld.Get(3, 2) == 0.0f && clipToWorld.Get(3, 3) == 1.0f;
    if (orthographic) {
        return point + forward * (s.z - d);
    }
    return position + (point - position) * (s.z / d);
}

Vector3f Camera::WorldToViewportPoint(const Vector3f& p) {
    return ScreenToViewportPoint(WorldToScreenPoint(p));
}

Vector3f Camera::ViewportToWorldPoint(const Vector3f& v) {
    return ScreenToWorldPoint(ViewportToScreenPoint(v));
}

Vector3f Camera::ScreenToViewportPoint(const Vector3f& s) const {
    const Rectf r = ComputePixelViewport();
    return Vector3f((s.x - r.x) / r.width, (s.y - r.y) / r.height, s.z);
}

Vector3f Camera::ViewportToScreenPoint(const Vector3f& v) const {
    const Rectf r = ComputePixelViewport();
    return Vector3f(r.x + v.x * r.width, r.y + v.y * r.height, v.z);
}

Ray Camera::ScreenPointToRay(const Vector2f& s) {
    bool ok = false;
    const Vector3f origin = ScreenToWorldPoint(Vector3f(s.x, s.y, m_Near), &ok);
    if (ok) {
        if (m_Orthographic) {
            return Ray{origin, Normalize(ForwardAxis())};
        }
        const Vector3f far = ScreenToWorldPoint(Vector3f(s.x, s.y, m_Near + 1000.0f), &ok);
        if (ok) {
            return Ray{origin, Normalize(far - origin)};
        }
    }
    return Ray{GetPosition(), Vector3f(0.0f, 0.0f, 1.0f)};
}

Ray Camera::ViewportPointToRay(const Vector2f& v) {
    const Vector3f s = ViewportToScreenPoint(Vector3f(v.x, v.y, 0.0f));
    return ScreenPointToRay(Vector2f(s.x, s.y));
}

Vector3f Camera::ViewportToCameraPoint(const Vector3f& v) {
    Matrix4x4f inverse;
    InvertMatrix4x4Full(GetProjectionMatrix(), inverse);
    const Vector3f clip(2.0f * v.x - 1.0f, 2.0f * v.y - 1.0f, 2.0f * ((v.z - m_Near) / m_Far) - 1.0f);
    float w = 0.0f;
    const Vector3f p = TransformProjective(inverse, clip, w);
    if (std::fabs(w) > 0.0000001f) {
        return Vector3f(p.x / w, p.y / w, v.z);
    }
    return Vector3f(0.0f, 0.0f, v.z);
}

float Camera::CalculateFarPlaneWorldSpaceLength() {
    const Rectf r = ComputePixelViewport();
    const Vector3f left = ScreenToWorldPoint(Vector3f(r.x, r.y, m_Far));
    const Vector3f right = ScreenToWorldPoint(Vector3f(r.x + r.width, r.y, m_Far));
    return Magnitude(right - left);
}

// ---- Targets

RenderTexture* Camera::GetTargetTexture() const {
    return m_TargetTexture.Dereference();
}

RenderTexture* Camera::GetCurrentTargetTexture() const {
    return m_CurrentTargetTexture.Dereference();
}

void Camera::SetCurrentTargetTexture(RenderTexture* texture) {
    m_CurrentTargetTexture = PPtr<RenderTexture>(texture);
}

void Camera::SetTargetTexture(RenderTexture* texture) {
    GfxDevice& device = GetGfxDevice();
    RenderSurfaceBase* color = texture != nullptr ? texture->GetColorSurface() : device.GetBackBufferColorSurface();
    RenderSurfaceBase* depth = texture != nullptr ? texture->GetDepthSurface() : device.GetBackBufferDepthSurface();
    const int32_t owner = texture != nullptr ? texture->GetInstanceID() : 0;
    SetTargetBuffersRaw(texture, 1, &color, depth, &owner);
}

void Camera::SetTargetBuffersRaw(RenderTexture* texture, int32_t count, RenderSurfaceBase* const* colors,
                                 RenderSurfaceBase* depth, const int32_t* owners) {
    count = std::clamp(count, 1, int32_t(kMaxColorBuffers));
    const int32_t textureID = texture != nullptr ? texture->GetInstanceID() : 0;
    if (textureID == m_TargetTexture.GetInstanceID()) {
        bool unchanged = texture != nullptr;
        if (!unchanged) {
            unchanged = count == m_TargetColorBufferCount && depth == m_TargetDepthBuffer &&
                        std::equal(colors, colors + count, m_TargetColorBuffers);
        }
        if (unchanged) {
            return;
        }
    }
    CameraRegistry* registry = GetCameraRegistryPtr();
    const bool wasCurrent = registry != nullptr && registry->GetCurrentCameraInstanceID() == GetInstanceID();
    const bool wasOnScreen = !HasTargetTexture() && m_TargetBufferOwners[0] == 0;

    m_TargetTexture = PPtr<RenderTexture>(textureID);
    for (int32_t i = 0; i < kMaxColorBuffers; ++i) {
        m_TargetColorBuffers[i] = i < count ? colors[i] : nullptr;
        m_TargetBufferOwners[i] = i < count ? owners[i] : 0;
    }
    m_TargetColorBufferCount = count;
    m_TargetDepthBuffer = depth;
    ResetAspectIfImplicit();
    if (IsAddedToManager()) {
        ReAddToRegistry();
    }
    if (wasCurrent && !wasOnScreen && (textureID != 0 || owners[0] != 0) && registry != nullptr) {
        registry->SetCurrentCamera(this);
    }
}

bool Camera::SetTargetBuffers(int32_t count, const CameraRenderBuffer* colors, const CameraRenderBuffer& depth) {
    const bool firstFromTexture = colors[0].ownerInstanceID != 0;
    for (int32_t i = 1; i < count; ++i) {
        if ((colors[i].ownerInstanceID != 0) != firstFromTexture) {
            ReportError("You're trying to mix color buffers from RenderTexture and from screen.", 0);
            return false;
        }
    }
    if ((depth.ownerInstanceID != 0) != firstFromTexture) {
        ReportError("You're trying to mix color and depth buffers from RenderTexture and from screen.", 0);
        return false;
    }
    GfxDevice& device = GetGfxDevice();
    RenderSurfaceBase* surfaces[kMaxColorBuffers] = {};
    int32_t owners[kMaxColorBuffers] = {};
    count = std::clamp(count, 1, int32_t(kMaxColorBuffers));
    for (int32_t i = 0; i < count; ++i) {
        surfaces[i] = colors[i].surface != nullptr ? colors[i].surface : device.GetBackBufferColorSurface();
        owners[i] = colors[i].ownerInstanceID;
    }
    RenderSurfaceBase* depthSurface = depth.surface != nullptr ? depth.surface : device.GetBackBufferDepthSurface();
    auto sameSize = [&](const RenderSurfaceBase* s) {
        return s == nullptr || surfaces[0] == nullptr ||
               (s->width == surfaces[0]->width && s->height == surfaces[0]->height);
    };
    for (int32_t i = 1; i < count; ++i) {
        if (!sameSize(surfaces[i])) {
            ReportError("Camera.SetTargetBuffers can only accept RenderBuffers with same size.", 0);
            return false;
        }
    }
    if (!sameSize(depthSurface)) {
        ReportError("Camera.SetTargetBuffers can only accept RenderBuffers with same size.", 0);
        return false;
    }
    SetTargetBuffersRaw(nullptr, count, surfaces, depthSurface, owners);
    return true;
}

void Camera::OnRenderSurfaceDestroyed(RenderSurfaceBase* surface, RenderTexture* texture) {
    bool wasTarget = surface != nullptr && surface == m_TargetDepthBuffer;
    for (int32_t i = 0; i < m_TargetColorBufferCount && surface != nullptr; ++i) {
        wasTarget = wasTarget || m_TargetColorBuffers[i] == surface;
    }
    const bool isTargetTexture = texture != nullptr && texture->GetInstanceID() == m_TargetTexture.GetInstanceID();
    if (!wasTarget && !isTargetTexture) {
        return;
    }
    std::fill(std::begin(m_TargetColorBuffers), std::end(m_TargetColorBuffers), nullptr);
    std::fill(std::begin(m_TargetBufferOwners), std::end(m_TargetBufferOwners), 0);
    m_TargetColorBufferCount = 1;
    m_TargetDepthBuffer = nullptr;
    if (wasTarget && !HasTargetTexture()) {
        ReportError("Releasing render texture whose render buffer is set as Camera's target buffer with "
                    "Camera.SetTargetBuffers!",
                    GetInstanceID());
    }
}

void Camera::OnRenderTextureReleased(RenderTexture* texture) {
    if (texture == nullptr || texture->GetInstanceID() != m_TargetTexture.GetInstanceID()) {
        return;
    }
    SetTargetTexture(nullptr);
    ReportError("Releasing render texture that is set as Camera.targetTexture!", GetInstanceID());
}

RenderTexture* Camera::GetRenderTarget(int32_t builtinIndex) const {
    if (builtinIndex == 2) {
        return GetCurrentTargetTexture();
    }
    return m_RenderLoop != nullptr ? m_RenderLoop->GetBuiltinTexture(builtinIndex) : nullptr;
}

void Camera::CopyFrom(Camera& other) {
    Transform* mine = GetGameObjectPtr() != nullptr ? GetGameObject().GetTransformComponent() : nullptr;
    Transform* theirs = other.GetGameObjectPtr() != nullptr ? other.GetGameObject().GetTransformComponent() : nullptr;
    if (mine != nullptr && theirs != nullptr) {
        Vector3f position;
        Quaternionf rotation;
        theirs->ComputeWorldPositionAndRotation(position, rotation);
        mine->SetWorldPositionAndRotation(position, Normalize(rotation));
        mine->SetLocalScale(theirs->GetLocalScale());
        GetGameObject().SetLayer(other.GetGameObject().GetLayer());
    }
    m_ClearFlags = other.m_ClearFlags;
    m_BackGroundColor = other.m_BackGroundColor;
    m_NormalizedViewPortRect = other.m_NormalizedViewPortRect;
    m_CullingMask = other.m_CullingMask;
    m_EventMask = other.m_EventMask;
    m_Depth = other.m_Depth;
    m_Velocity = other.m_Velocity;
    m_LastPosition = other.m_LastPosition;
    m_OrthographicSize = other.m_OrthographicSize;
    m_FieldOfView = other.m_FieldOfView;
    m_Near = other.m_Near;
    m_Far = other.m_Far;
    m_Aspect = other.m_Aspect;
    m_WorldToCamera = other.m_WorldToCamera;
    m_Projection = other.m_Projection;
    m_WorldToClip = other.m_WorldToClip;
    m_DirtyWorldToCamera = other.m_DirtyWorldToCamera;
    m_DirtyProjection = other.m_DirtyProjection;
    m_DirtyWorldToClip = other.m_DirtyWorldToClip;
    m_ImplicitWorldToCamera = other.m_ImplicitWorldToCamera;
    m_ImplicitAspect = other.m_ImplicitAspect;
    m_ImplicitFieldOfView = other.m_ImplicitFieldOfView;
    m_Orthographic = other.m_Orthographic;
    m_TargetTexture = other.m_TargetTexture;
    m_CurrentTargetTexture = other.m_CurrentTargetTexture;
    m_TargetColorBufferCount = other.m_TargetColorBufferCount;
    std::copy(std::begin(other.m_TargetColorBuffers), std::end(other.m_TargetColorBuffers), m_TargetColorBuffers);
    std::copy(std::begin(other.m_TargetBufferOwners), std::end(other.m_TargetBufferOwners), m_TargetBufferOwners);
    m_TargetDepthBuffer = other.m_TargetDepthBuffer;
    m_ReplacementShader = other.m_ReplacementShader;
    m_ReplacementTag = other.m_ReplacementTag;
    m_DepthTextureMode = other.m_DepthTextureMode;
    m_ClearStencilAfterLightingPass = other.m_ClearStencilAfterLightingPass;
    m_StereoSeparation = other.m_StereoSeparation;
    m_StereoConvergence = other.m_StereoConvergence;
    m_StereoMirrorMode = other.m_StereoMirrorMode;
    m_TargetDisplay = other.m_TargetDisplay;
    m_TargetEye = other.m_TargetEye;
    m_RenderingPath = other.m_RenderingPath;
    std::copy(std::begin(other.m_LayerCullDistances), std::end(other.m_LayerCullDistances), m_LayerCullDistances);
    m_OpaqueSortMode = other.m_OpaqueSortMode;
    m_TransparencySortMode = other.m_TransparencySortMode;
    m_LayerCullSpherical = other.m_LayerCullSpherical;
    m_OcclusionCulling = other.m_OcclusionCulling;
    m_ImplicitProjection = other.m_ImplicitProjection;
    m_CameraType = other.m_CameraType;
}
