#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class GfxDevice;
class GpuProgram;
class GpuProgramParameters;
class ProgramVariant;
class ShaderPropertySheet;
struct ChannelAssigns;

// Clear flags: bit 0 colour, bit 1 depth, bit 2 stencil. Clears natively, or with the clear shader's
// quad when the device's clear cannot be limited to a viewport smaller than the target (or the device
// wants clears drawn).
void ClearRenderTarget(uint32_t clearFlags, const float color[4], float depth, int32_t stencil);
// Draws the clear: pass (flags & 7) of the internal clear shader over the viewport; nothing without
// the shader or when its active sub-shader does not have exactly 8 passes.
void ClearWithQuad(uint32_t clearFlags, const float color[4], float depth, int32_t stencil);
// A white quad over the viewport, texture coordinates 0..u and 0..v (v flipped with flip).
void DrawScreenQuad(GfxDevice& device, const ChannelAssigns* channels, bool flip, float u, float v);
// Binds the surfaces with their pending load and store actions, which are cleared on them.
void SetRenderTargetsFromSurfaces(GfxDevice& device, int32_t colorCount, RenderSurfaceBase* const* colorSurfaces,
                                  RenderSurfaceBase* depthSurface, int32_t mipLevel, int32_t face, uint32_t flags);

constexpr int32_t kProgramStageSlots = 6;
// For each stage with a sub-program: its GPU program, its parameters and the values for the sheets,
// appended to buffer; the value pointers are taken after every append.
void PrepareProgramParameters(dynamic_array<uint8_t>& buffer, GpuProgram* programs[kProgramStageSlots],
                              const GpuProgramParameters* parameters[kProgramStageSlots],
                              const uint8_t* values[kProgramStageSlots],
                              ProgramVariant* const subPrograms[kProgramStageSlots],
                              const ShaderPropertySheet* properties, const ShaderPropertySheet* extra);
