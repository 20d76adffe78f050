#pragma once

#include <cstdint>

class GfxDeviceGLES;

// Clears the bound target whatever the last draw left: forces colour mask 15, depth writes and stencil
// write mask 255 through the device's state objects (so its bookkeeping matches GL), then clears.
void ClearGLES(GfxDeviceGLES& device, bool clearColor, bool clearDepth, bool clearStencil, const float color[4],
               float depth, int32_t stencil);
