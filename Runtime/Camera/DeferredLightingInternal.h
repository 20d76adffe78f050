#pragma once

// Helpers the deferred lighting and reflection passes share; not for other areas.

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"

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

// Built-in shader values by name; a name the table lacks is ignored.
void SetBuiltinVector(GfxDevice& device, const char* name, const Vector4f& value);
void SetBuiltinMatrix(GfxDevice& device, const char* name, const Matrix4x4f& value);
void SetBuiltinTexture(GfxDevice& device, const char* name, const BuiltinTextureSlot& value);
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

} // namespace DeferredLightingInternal
