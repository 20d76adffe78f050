#pragma once

// Helpers the deferred lighting and reflection passes share; not for other areas.

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraSetup.h"
#include "Runtime/Camera/DeferredLighting.h"
#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Managers/QualitySettings.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/FastPropertyName.h"

#include <cstdint>

namespace Direv {
class Material;
}

namespace DeferredLightingInternal {

// Comparison functions and stencil operations as the device's state records number them.
enum : uint8_t {
    kCompareGreater = 5,
    kCompareEqual = 3,
    kCompareLessEqual = 4,
    kCompareNotEqual = 6,
    kCompareAlways = 8,
    kStencilOpKeep = 0,
    kStencilOpZero = 1,
    kStencilOpInvert = 5,
    kCullOff = 0,
    kCullFront = 1,
    kCullBack = 2,
};

// a * b (b applied first).
Matrix4x4f Multiply(const Matrix4x4f& a, const Matrix4x4f& b);
int32_t ActiveSubShader(Direv::Material& material);
// Creates the disabled stencil state on first use (enabled off, masks 0xFF, Always) and sets it with
// reference 0.
void SetDisabledStencil(GfxDevice& device, const DeviceStencilState*& state);
// Colour writes on (all channels), no blending.
void RestoreColorWrites(GfxDevice& device);
// The stencil state a light or probe pass tests with: Equal on both faces under the read mask; after
// volume marking the scratch bit joins the mask and is the only bit written, zeroed on every outcome.
GfxStencilState VolumeTestStencil(int32_t readMask, bool marked);

// Puts the device's wireframe flag back on every way out.
struct WireframeOff {
    explicit WireframeOff(GfxDevice& device) : device(device), saved(device.GetWireframe()) {
        device.SetWireframe(false);
    }
    ~WireframeOff() { device.SetWireframe(saved); }
    WireframeOff(const WireframeOff&) = delete;
    WireframeOff& operator=(const WireframeOff&) = delete;
    GfxDevice& device;
    bool saved;
};

// The light loop both paths run: wireframe and reverse winding off, the disabled stencil state, the
// device matrices kept and the world matrix identity, camera event 6, then
// drawLight(entry, shadowQuality, disabledStencil, snapshot) for every listed light and the main light
// last. Afterwards the matrices and the wireframe flag are put back, the shadow keywords reset and the
// disabled stencil state set; event 7 is the caller's.
template <class DrawLight>
void DrawListedLights(RenderLoop& state, DeferredLightList& list, ShaderPassContext& context, DrawLight&& drawLight) {
    GfxDevice& device = GetGfxDevice();
    const DeviceStencilState* disabledStencil = nullptr;
    {
        WireframeOff wireframe(device);
        device.SetWorldNegativeScale(false);
        SetDisabledStencil(device, disabledStencil);
        DeviceMatrixSnapshot snapshot(device);
        device.SetWorldMatrix(Matrix4x4f());
        Camera::ExecuteCommandBuffers(state.GetCamera(), 6);
        const int32_t shadowQuality = GetCurrentQualitySetting().shadows;
        for (size_t i = 0; i < list.count; ++i) {
            drawLight(list.lights[i], shadowQuality, disabledStencil, snapshot);
        }
        if (list.hasMainLight) {
            drawLight(list.mainLight, shadowQuality, disabledStencil, snapshot);
        }
    }
    GetLightingServices().clearShadowKeywords(context);
    device.SetStencilState(disabledStencil, 0);
}

// --- One light, as both paths draw it; each path binds its own light target and material.

// The identifiers a path writes a light's values under (each path resolves its own).
struct LightPropertyIDs {
    FastPropertyName lightPos, lightDir, lightColor, lightAsQuad, shadowMapTexture;
};
// What the shadow set-up of a light leaves for after its passes.
struct LightShadowSetup {
    bool used = false;                // shadows were set up (the collection may have bound other targets)
    RenderTexture* release = nullptr; // back to the temporary pool after the light's passes
};
// The lighting material's pass in LDR and in HDR, and whether the light passes set its blend factors.
struct LightPassStyle {
    int32_t ldrPass = 0;
    int32_t hdrPass = 0;
    bool setsBlend = false;
};

void ReturnToPool(RenderTexture* texture);
// Directional lights, and spot or point lights crossing both planes, draw as a screen rectangle.
bool DrawsLightAsQuad(const ActiveLight& light);
// The light's built-in values, cookie matrix and cookie, "_LightAsQuad", position, direction, colour and
// the attenuation texture.
void SetLightValues(const ActiveLight& light, Direv::Material& material, const LightPropertyIDs& ids,
                    ShaderPassContext& context);
// Shadow keywords, the shadow record (cached, or finished now and cached for the forward receivers or
// given back after the passes), its matrices, offsets and texture; leaves the snapshot's matrices set.
LightShadowSetup SetupLightShadows(RenderLoop& state, DeferredLightEntry& entry, int32_t shadowQuality,
                                   const DeviceStencilState*& disabledStencil, const DeviceMatrixSnapshot& snapshot,
                                   bool forwardReceivers, Direv::Material& material, const LightPropertyIDs& ids,
                                   ShaderPassContext& context);
// Volume marking when the light's volume lies between the planes, then its one or two stencil-tested
// passes into the bound light target.
void DrawLightPasses(RenderLoop& state, const ActiveLight& light, const LightLayerStencilTable& table,
                     const Vector4f& shadowFade, Direv::Material& material, const LightPassStyle& style,
                     ShaderPassContext& context);

} // namespace DeferredLightingInternal
