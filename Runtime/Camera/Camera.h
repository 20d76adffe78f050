#pragma once

#include "Runtime/Camera/LightingServices.h"
#include "Runtime/Camera/SceneCullingRegistry.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Utilities/BitField.h"
#include "Runtime/Utilities/EngineString.h"

#include <cstdint>
#include <vector>

class RenderLoop;
class RenderTexture;
class Shader;
class ShaderPropertySheet;
struct CullRequest;
struct CullResults;
struct CullingParameters;
struct Plane;
struct ShaderPassContext;

// Bits of the render flags of Camera::Render and the renders on request.
enum CameraRenderFlags : uint32_t {
    kRenderOnRequest = 1,
    kRenderSetupTarget = 2,
    kRenderPrepareImageFilters = 4,
    kRenderDontRestore = 8,
    kRenderSetupFinalTarget = 16,
    kRenderReplacementShader = 32,
    kRenderKeepIntermediateRenderers = 64,
    kRenderDontCopyTargetTexture = 128,
};

// What the render set-up needs of a camera's matrices.
struct CameraMatrices {
    Matrix4x4f worldToCamera;
    Matrix4x4f projection;
    Vector3f position{0.0f, 0.0f, 0.0f};
};

// One of a camera's explicit target buffers: the owning render texture (0 for the back buffer) and the
// surface (null stands for the back buffer's surface).
struct CameraRenderBuffer {
    int32_t ownerInstanceID = 0;
    RenderSurfaceBase* surface = nullptr;
};

// The matrices a render loop saves around temporary changes.
struct CameraMatrixState {
    Matrix4x4f worldToCamera;
    Matrix4x4f projection;
    Matrix4x4f nonObliqueProjection;
    bool implicitWorldToCamera = true;
    bool implicitProjection = true;
    bool implicitNonObliqueProjection = true;
};

// A float rectangle rounded to whole pixels: the near edges to nearest, the far edges likewise.
RectInt RoundRectToPixels(const Rectf& rect);

// One view onto the scene: where it looks from (its transform), how it projects, which part of which
// target it draws into, and how it starts and renders. Matrices are computed lazily behind dirty flags.
// Main thread only.
class Camera : public Behaviour {
public:
    static constexpr int32_t kClassID = kCameraClassID;
    static constexpr const char* kClassName = "Camera";

    enum ClearMode : uint32_t { kSkybox = 1, kSolidColor = 2, kDepthOnly = 3, kDontClear = 4 };
    enum RenderingPath : int32_t {
        kPathUsePlayerSettings = -1,
        kPathVertexLit = 0,
        kPathForward = 1,
        kPathLegacyDeferred = 2,
        kPathDeferredShading = 3,
    };
    static constexpr int32_t kMaxColorBuffers = 8;
    static constexpr int32_t kLayerCount = 32;

    Camera(MemoryLabel label, ObjectCreationMode mode);
    ~Camera() override;

    void CleanupBeforeDestroy() override;
    void AfterLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    int32_t GetClassID() const override { return kClassID; }
    DECLARE_OBJECT_TRANSFER()
    void AddToManager() override;
    void RemoveFromManager() override;

    // Class initialisation: the "OnTransformChanged" handler and the three keywords.
    static void InitializeClass();
    static int32_t GetHDRKeyword();
    static int32_t GetGammaColorSpaceKeyword();
    void OnTransformChanged();

    // --- Script-facing settings.
    float GetFieldOfView() const { return m_FieldOfView; }
    void SetFieldOfView(float degrees);
    void ResetFieldOfView();
    float GetNear() const { return m_Near; }
    void SetNear(float value);
    float GetFar() const { return m_Far; }
    void SetFar(float value);
    float GetOrthographicSize() const { return m_OrthographicSize; }
    void SetOrthographicSize(float value);
    bool GetOrthographic() const { return m_Orthographic; }
    void SetOrthographic(bool value);
    float GetAspect() const { return m_Aspect; }
    void SetAspect(float aspect);
    void ResetAspect();
    void ResetAspectIfImplicit();
    float GetDepth() const { return m_Depth; }
    void SetDepth(float depth);
    uint32_t GetCullingMask() const { return m_CullingMask.m_Bits; }
    void SetCullingMask(uint32_t mask) { m_CullingMask.m_Bits = mask; }
    uint32_t GetEventMask() const { return m_EventMask; }
    void SetEventMask(uint32_t mask) { m_EventMask = mask; }
    uint32_t GetClearFlags() const { return m_ClearFlags; }
    void SetClearFlags(uint32_t flags) { m_ClearFlags = flags; }
    const SavedColor& GetBackgroundColor() const { return m_BackGroundColor; }
    void SetBackgroundColor(const SavedColor& color) { m_BackGroundColor = color; }
    int32_t GetRenderingPath() const { return m_RenderingPath; }
    void SetRenderingPath(int32_t path) { m_RenderingPath = path; }
    int32_t GetOpaqueSortMode() const { return m_OpaqueSortMode; }
    void SetOpaqueSortMode(int32_t mode) { m_OpaqueSortMode = mode; }
    int32_t GetTransparencySortMode() const { return m_TransparencySortMode; }
    void SetTransparencySortMode(int32_t mode) { m_TransparencySortMode = mode; }
    uint32_t GetDepthTextureMode() const { return m_DepthTextureMode; }
    void SetDepthTextureMode(uint32_t mode) { m_DepthTextureMode = mode; }
    bool GetClearStencilAfterLightingPass() const { return m_ClearStencilAfterLightingPass; }
    void SetClearStencilAfterLightingPass(bool value) { m_ClearStencilAfterLightingPass = value; }
    bool GetUseOcclusionCulling() const { return m_OcclusionCulling; }
    void SetUseOcclusionCulling(bool value) { m_OcclusionCulling = value; }
    bool GetLayerCullSpherical() const { return m_LayerCullSpherical; }
    void SetLayerCullSpherical(bool value) { m_LayerCullSpherical = value; }
    int32_t GetCameraType() const { return m_CameraType; }
    void SetCameraType(int32_t type) { m_CameraType = type; }
    float GetStereoSeparation() const { return m_StereoSeparation; }
    void SetStereoSeparation(float value) { m_StereoSeparation = value; }
    float GetStereoConvergence() const { return m_StereoConvergence; }
    void SetStereoConvergence(float value) { m_StereoConvergence = value; }
    bool GetStereoMirrorMode() const { return m_StereoMirrorMode; }
    void SetStereoMirrorMode(bool value) { m_StereoMirrorMode = value; }
    int32_t GetTargetEye() const { return m_TargetEye; }
    void SetTargetEye(int32_t eye) { m_TargetEye = eye; }
    const Rectf& GetNormalizedViewportRect() const { return m_NormalizedViewPortRect; }
    void SetNormalizedViewportRect(const Rectf& rect);
    Rectf GetPixelRect() const { return ComputePixelViewport(); }
    void SetPixelRect(const Rectf& rect);
    int32_t GetPixelWidth() const { return GetRoundedPixelRect().width; }
    int32_t GetPixelHeight() const { return GetRoundedPixelRect().height; }
    int32_t GetTargetDisplay() const { return m_TargetDisplay; }
    void SetTargetDisplay(int32_t display);
    // The stored request; the computed decision is IsHDRActive.
    bool GetHDR() const { return m_HDR; }
    void SetHDR(bool value) { m_HDR = value; }
    const Vector3f& GetVelocity() const { return m_Velocity; }
    const Vector3f& GetLastPosition() const { return m_LastPosition; }
    const float* GetLayerCullDistances() const { return m_LayerCullDistances; }
    // The array must hold exactly 32 floats; false (nothing changed) otherwise.
    bool SetLayerCullDistances(const float* distances, int32_t count);
    int32_t GetReplacementShaderInstanceID() const { return m_ReplacementShader; }
    const EngineString& GetReplacementTag() const { return m_ReplacementTag; }
    void SetReplacementShader(int32_t shaderInstanceID, const char* tag);
    void ResetReplacementShader();

    // --- Matrices.
    const Matrix4x4f& GetWorldToCameraMatrix();
    void SetWorldToCameraMatrix(const Matrix4x4f& matrix);
    void ResetWorldToCameraMatrix();
    const Matrix4x4f& GetProjectionMatrix();
    void SetProjectionMatrix(const Matrix4x4f& matrix);
    void ResetProjectionMatrix();
    const Matrix4x4f& GetWorldToClipMatrix();
    Matrix4x4f GetCameraToWorldMatrix();
    CameraMatrices GetMatrices();
    float GetProjectionNear();
    float GetProjectionFar();
    Matrix4x4f CalculateProjectionWithNear(float nearPlane);
    Matrix4x4f CalculateProjection(float nearPlane, float farPlane, float fieldOfView, float aspect) const;
    void GetMatrixState(CameraMatrixState& state) const;
    void SetMatrixState(const CameraMatrixState& state);
    bool IsImplicitWorldToCamera() const { return m_ImplicitWorldToCamera; }
    bool IsImplicitProjection() const { return m_ImplicitProjection; }
    bool IsImplicitAspect() const { return m_ImplicitAspect; }

    // Stereo: stored and returned only; no stereo device exists.
    void SetStereoViewMatrices(const Matrix4x4f& left, const Matrix4x4f& right);
    void SetStereoProjectionMatrices(const Matrix4x4f& left, const Matrix4x4f& right);
    void ResetStereoViewMatrices() { m_ImplicitStereoView = true; }
    void ResetStereoProjectionMatrices() { m_ImplicitStereoProjection = true; }
    const Matrix4x4f& GetStereoViewMatrix(int32_t eye) const { return m_StereoView[eye != 0 ? 1 : 0]; }
    const Matrix4x4f& GetStereoProjectionMatrix(int32_t eye) const { return m_StereoProjection[eye != 0 ? 1 : 0]; }
    bool GetStereoEnabled() const { return false; }

    // --- Viewport, validity, path and HDR.
    // In pixels of the target, clipped to it; origin bottom left.
    Rectf ComputePixelViewport() const;
    RectInt GetRoundedPixelRect() const { return RoundRectToPixels(ComputePixelViewport()); }
    // The pixel viewport when drawing into the camera's own target, else the whole current target.
    Rectf GetCurrentTargetRect() const;
    bool IsValidToRender() const;
    int32_t CalculateRenderingPath();
    bool IsHDRActive();
    std::vector<EngineString> GetHDRWarnings();
    bool NeedsIntermediateTexture();
    int32_t GetAntiAliasingSamples();
    bool CanRenderToBackBufferDirectly(bool needsIntermediate);
    // Clears the current target's camera rectangle by the clear flags (colour only when asked).
    void Clear(bool colorOnly = false);
    // The clear of the flags' mask over rect (rounded) with the background colour.
    void ClearRect(const Rectf& rect, uint32_t clearMask);
    static uint32_t ClearMaskForFlags(uint32_t clearFlags, bool colorOnly);
    // The background colour as cleared: linear in the linear colour space.
    Vector4f GetClearColor() const;
    // Null until the sky box material comes from the lighting services.
    Direv::Material* GetSkyboxMaterial() const;
    // The smaller of far and the quality's shadow distance; far also returned.
    float GetShadowDistance(float* farPlane = nullptr) const;
    Vector3f GetPosition() const;
    bool GetHDRActiveForRender() const { return m_HDRActiveForRender; }
    void SetHDRActiveForRender(bool value) { m_HDRActiveForRender = value; }
    bool IsRendering() const { return m_IsRendering; }

    // --- Conversions. Screen points in target pixels (origin bottom left), viewport points in fractions of
    // the pixel viewport; z is the distance in front of the camera.
    Vector3f WorldToScreenPoint(const Vector3f& p, bool* ok = nullptr);
    Vector3f ScreenToWorldPoint(const Vector3f& s, bool* ok = nullptr);
    Vector3f WorldToViewportPoint(const Vector3f& p);
    Vector3f ViewportToWorldPoint(const Vector3f& v);
    Vector3f ScreenToViewportPoint(const Vector3f& s) const;
    Vector3f ViewportToScreenPoint(const Vector3f& v) const;
    Ray ScreenPointToRay(const Vector2f& s);
    Ray ViewportPointToRay(const Vector2f& v);
    Vector3f ViewportToCameraPoint(const Vector3f& v);
    float CalculateFarPlaneWorldSpaceLength();

    // --- Targets.
    RenderTexture* GetTargetTexture() const;
    int32_t GetTargetTextureInstanceID() const { return m_TargetTexture.GetInstanceID(); }
    bool HasTargetTexture() const { return m_TargetTexture.GetInstanceID() != 0; }
    void SetTargetTexture(RenderTexture* texture);
    void SetTargetBuffersRaw(RenderTexture* texture, int32_t count, RenderSurfaceBase* const* colors,
                             RenderSurfaceBase* depth, const int32_t* owners);
    // Refuses (logged, nothing changed) mixed screen and texture buffers or differing sizes.
    bool SetTargetBuffers(int32_t count, const CameraRenderBuffer* colors, const CameraRenderBuffer& depth);
    int32_t GetTargetColorBufferCount() const { return m_TargetColorBufferCount; }
    RenderSurfaceBase* GetTargetColorBuffer(int32_t index) const { return m_TargetColorBuffers[index]; }
    RenderSurfaceBase* GetTargetDepthBuffer() const { return m_TargetDepthBuffer; }
    int32_t GetTargetBufferOwner(int32_t index) const { return m_TargetBufferOwners[index]; }
    // The render texture of the render in progress (null: the back buffer).
    RenderTexture* GetCurrentTargetTexture() const;
    void SetCurrentTargetTexture(RenderTexture* texture);
    void OnRenderSurfaceDestroyed(RenderSurfaceBase* surface, RenderTexture* texture);
    void OnRenderTextureReleased(RenderTexture* texture);
    // The render loop's built-in targets arrive with the render loop; index 2 is the current target.
    RenderTexture* GetRenderTarget(int32_t builtinIndex) const;

    void CopyFrom(Camera& other);

    // --- Render set-up: keywords, the current target, target and viewport (flag 2), device matrices,
    // built-in shader parameters and billboard parameters.
    static void SetupRender(Camera& camera, ShaderPassContext& context, const CameraMatrices& matrices, uint32_t flags);
    static void SetupRenderDefault(Camera& camera, ShaderPassContext& context, uint32_t flags);
    // Answers whether the active colour target is a back-buffer surface.
    static bool ActivateRenderTarget(Camera& camera);
    static void SetupShaderParameters(Camera& camera, ShaderPassContext& context, const CameraMatrices& matrices);

    // --- Culling (CameraCulling.cpp).
    static void StandardCull(Camera& camera, CullResults& results);
    static void CullForRequest(Camera& camera, Shader* replacement, const char* replacementTag, CullResults& results);
    static void Cull(Camera& camera, const CullRequest& request, CullResults& results);
    static void PrepareCullResults(Camera& camera, const CullRequest& request, CullResults& results);
    static void CalculateCullingParameters(Camera& camera, CullingParameters& parameters);
    // Replaces the near and far planes (indices 4 and 5) by planes from the camera's axis when the
    // world-to-camera matrix is implicit or `force` is set; answers the far base.
    static float CalculateFarCullingPlanes(Camera& camera, Plane* planes, const Matrix4x4f& cameraToWorld, bool force,
                                           float farDistance);
    static void GatherSceneNodeLists(Camera& camera, CullResults& results);
    static void EvaluateLODGroups(Camera& camera, CullResults& results);
    static void SetReplacementShaderInfo(Shader* shader, const char* tag, CullResults& results);
    bool IsCulling() const { return m_IsCulling; }

    // --- The render sequence (CameraRender.cpp).
    static void Render(Camera& camera, CullResults& results, ShaderPassContext& context, const CameraMatrices* matrices,
                       uint32_t flags);
    static void StandardRender(Camera& camera, CullResults& results, ShaderPassContext& context, uint32_t flags);
    using CustomRenderFunction = void (*)(Camera& camera, CullResults& results, void* userData);
    static void RunRenderLoop(Camera& camera, CullResults& results, CustomRenderFunction custom, void* userData,
                              uint32_t flags);
    static void RenderSkybox(Camera& camera);
    static void RenderFlaresAndRenderObjects(Camera& camera);
    static void RenderGUILayer(Camera& camera);
    static void EndRender(Camera& camera, CullResults* results);
    static void RenderOnRequest(Camera& camera, uint32_t flags, Shader* replacement, const char* replacementTag);
    // Null: the current camera is cleared and the back buffer made active.
    static void SetupCurrent(Camera* camera, ShaderPassContext& context);
    // The stages later render features fill: depth textures, command buffers (nothing yet).
    static void PrepareDepthTextures(Camera& camera, CullResults& results);
    static void ReleaseDepthTextures(Camera& camera);
    static void ExecuteCommandBuffers(Camera& camera, int32_t cameraEvent);
    // Created with the camera's first render, freed with it.
    RenderLoop& GetRenderLoop();

    IntermediateRenderers& GetIntermediateRenderers() { return m_IntermediateRenderers; }
    ShadowMapCache& GetShadowMapCache() { return m_ShadowMapCache; }
    bool IsRegistered() const { return m_Registered; }
    void SetRegisteredInternal(bool registered) { m_Registered = registered; }

private:
    void MarkProjectionDirty() {
        m_DirtyProjection = true;
        m_DirtyWorldToClip = true;
    }
    void ReAddToRegistry();
    Vector3f ForwardAxis();
    // The target's size in pixels, as ComputePixelViewport measures it.
    void GetTargetSize(float& width, float& height) const;
    Matrix4x4f BuildProjection(float nearPlane, float farPlane, float fieldOfView, float aspect) const;

    // Stored (version 2).
    uint32_t m_ClearFlags = kSkybox;
    SavedColor m_BackGroundColor{49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 5.0f / 255.0f};
    Rectf m_NormalizedViewPortRect{0.0f, 0.0f, 1.0f, 1.0f};
    float m_Near = 0.3f;
    float m_Far = 1000.0f;
    float m_FieldOfView = 60.0f;
    bool m_Orthographic = false;
    float m_OrthographicSize = 5.0f;
    float m_Depth = 0.0f;
    BitField m_CullingMask{0xFFFFFFFFu};
    int32_t m_RenderingPath = kPathUsePlayerSettings;
    PPtr<RenderTexture> m_TargetTexture;
    int32_t m_TargetDisplay = 0;
    int32_t m_TargetEye = 3;
    bool m_HDR = false;
    bool m_OcclusionCulling = true;
    float m_StereoConvergence = 10.0f;
    float m_StereoSeparation = 0.022f;
    bool m_StereoMirrorMode = false;

    // Run-time state.
    Matrix4x4f m_WorldToCamera;
    Matrix4x4f m_Projection;
    Matrix4x4f m_WorldToClip;
    Matrix4x4f m_NonObliqueProjection;
    Matrix4x4f m_StereoView[2];
    Matrix4x4f m_StereoProjection[2];
    ShadowMapCache m_ShadowMapCache;
    IntermediateRenderers m_IntermediateRenderers;
    RenderSurfaceBase* m_TargetColorBuffers[kMaxColorBuffers] = {};
    int32_t m_TargetColorBufferCount = 1;
    RenderSurfaceBase* m_TargetDepthBuffer = nullptr;
    int32_t m_TargetBufferOwners[kMaxColorBuffers] = {};
    PPtr<RenderTexture> m_CurrentTargetTexture;
    int32_t m_ReplacementShader = 0;
    EngineString m_ReplacementTag;
    uint32_t m_EventMask = 0xFFFFFFFFu;
    Vector3f m_Velocity{0.0f, 0.0f, 0.0f};
    Vector3f m_LastPosition{0.0f, 0.0f, 0.0f};
    float m_LayerCullDistances[kLayerCount] = {};
    float m_Aspect = 1.0f;
    int32_t m_OpaqueSortMode = 0;
    int32_t m_TransparencySortMode = 0;
    uint32_t m_DepthTextureMode = 0;
    bool m_DirtyWorldToCamera = true;
    bool m_DirtyProjection = true;
    bool m_DirtyWorldToClip = true;
    bool m_DirtyNonObliqueProjection = true;
    bool m_ImplicitWorldToCamera = true;
    bool m_ImplicitProjection = true;
    bool m_ImplicitNonObliqueProjection = true;
    bool m_ImplicitStereoView = true;
    bool m_ImplicitStereoProjection = true;
    bool m_ImplicitAspect = true;
    bool m_ImplicitFieldOfView = true;
    bool m_LayerCullSpherical = false;
    bool m_HDRActiveForRender = false;
    bool m_IsRendering = false;
    bool m_StereoTargetInUse = false;
    bool m_IsCulling = false;
    RenderLoop* m_RenderLoop = nullptr; // owned
    bool m_ClearStencilAfterLightingPass = false;
    int32_t m_CameraType = 1;
    bool m_Registered = false;
};
