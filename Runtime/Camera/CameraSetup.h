#pragma once

// Rendering utilities kept with the camera code: device matrix snapshots and frustum planes, pixel and
// full-screen projections, lightmap binding, replacement sub-shader choice and one-line helpers. The
// camera's own set-up (Camera::SetupRender and its parts) is declared with the camera.

#include "Runtime/Camera/LightingServices.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Shaders/ShaderTags.h"

#include <cstdint>

class Shader;
struct ShaderPassContext;

// Set-up flags read by Camera::SetupRender (values of the render flags).
enum CameraSetupFlags : uint32_t {
    kSetupTargetAndViewport = 2,
    kSetupPrepareImageFilters = 4,
    kSetupUseFinalTarget = 16,
    kSetupDontCopyTargetTexture = 128,
};

// Recomputes the device's frustum planes from its view matrix and the projection it really uses.
void UpdateDeviceFrustumPlanes(GfxDevice& device);

// Saves the device's world, view and projection matrices; puts them back (projection, view, world, then
// the frustum planes) when it ends.
class DeviceMatrixSnapshot {
public:
    explicit DeviceMatrixSnapshot(GfxDevice& device);
    ~DeviceMatrixSnapshot() { Restore(); }
    DeviceMatrixSnapshot(const DeviceMatrixSnapshot&) = delete;
    DeviceMatrixSnapshot& operator=(const DeviceMatrixSnapshot&) = delete;
    void Restore();
    const Matrix4x4f& GetWorld() const { return m_World; }
    const Matrix4x4f& GetView() const { return m_View; }
    const Matrix4x4f& GetProjection() const { return m_Projection; }

private:
    GfxDevice& m_Device;
    Matrix4x4f m_World, m_View, m_Projection;
};

// The same for view and projection only.
class DeviceViewProjectionSnapshot {
public:
    explicit DeviceViewProjectionSnapshot(GfxDevice& device);
    ~DeviceViewProjectionSnapshot() { Restore(); }
    DeviceViewProjectionSnapshot(const DeviceViewProjectionSnapshot&) = delete;
    DeviceViewProjectionSnapshot& operator=(const DeviceViewProjectionSnapshot&) = delete;
    void Restore();

private:
    GfxDevice& m_Device;
    Matrix4x4f m_View, m_Projection;
};

// Orthographic over the rectangle, near -1, far 100.
Matrix4x4f OrthoMatrixFromRect(const Rectf& rect);
void LoadPixelMatrix(const Rectf& rect, GfxDevice& device, bool setIdentityView);
// Orthographic over 0..1 in x and y; identity view.
void LoadFullScreenOrthoMatrix(GfxDevice& device, float nearPlane, float farPlane);
// The whole screen as viewport, with a pixel projection and identity view.
void SetupFullScreenPixelMatrix(GfxDevice& device);
void SetViewportFromRect(GfxDevice& device, const Rectf& rect);

// A renderer's lightmaps: static index 65534 and 65535 mean none, dynamic -1 means none.
struct LightmapIndices {
    uint16_t staticIndex = 0xFFFF;
    int16_t dynamicIndex = -1;
};
// The lightmap keywords of the pass context and the built-in lightmap textures (slots 10 to 14).
void BindLightmaps(const LightmapSettingsData& settings, const LightmapIndices& indices, ShaderPassContext& context);
void SetLightmapDecodeParameters(const LightmapSettingsData& settings, ShaderPassContext& context);

// The sub-shader of replacement to draw an object of shader with; -1 when it is not drawn. tag < 0: no
// tag (sub-shader 0); tagValue < 0: the value of the material shader's own tag.
int32_t FindReplacementSubShader(const Shader& shader, const Shader* replacement, ShaderTagID tag,
                                 ShaderTagID tagValue);

// A built-in vector, matrix or texture by name (nothing for a name the device does not know).
void SetBuiltinShaderVector(BuiltinShaderParamValues& values, const char* name, const Vector4f& value);
void SetBuiltinShaderMatrix(BuiltinShaderParamValues& values, const char* name, const Matrix4x4f& value);
void SetBuiltinShaderTexture(BuiltinShaderParamValues& values, const char* name, const BuiltinTextureSlot& value);
// The nine spherical-harmonics coefficients per colour channel as "direv_SHA*", "direv_SHB*", "direv_SHC".
void ApplySphericalHarmonics(BuiltinShaderParamValues& values, const float coefficients[27]);

// The world matrix, with the front face inverted for a mirrored transform (bit 2 of the type).
void SetDeviceWorldMatrix(GfxDevice& device, const Matrix4x4f& matrix, int32_t transformType);
bool GetSoftVegetation();
