#pragma once

// The full-screen cube-face operations of the reflection probes: one face draw, the blend of two cube
// maps and the blurred mip chain. Faces are 0-5 (+X, -X, +Y, -Y, +Z, -Z); a face mask has bit i for face
// i. The filter materials come from "Hidden/CubeBlend", "Hidden/CubeBlur" and "Hidden/CubeCopy" looked up
// by name. Main thread only.

#include <cstdint>

class GfxDevice;
class RenderTexture;
class Texture;
namespace Direv {
class Material;
}

// Draws pass `pass` of the material over face `face`, mip `mip` of the cube target, cleared first to
// (1, 0, 0, 0), at depth `depth`; the quad's texture coordinates are the face's corner directions.
void DrawCubeFace(GfxDevice& device, Direv::Material& material, int32_t pass, RenderTexture& target, int32_t mip,
                  int32_t face, float depth);

// Every mip and face of destination from cube A and B blended by factor (clamped to 0..1); 1, or 0 when
// the shader or a cube is missing.
int32_t CubemapBlend(Texture* a, Texture* b, RenderTexture* destination, float factor);

// Builds S's blurred mip chain with D as scratch over [firstMip, lastMip] (lastMip -1: all); 1 when the
// filtered cube is complete, 0 when not yet, -1 when a cube or a shader is missing.
int32_t CubemapFilterMips(RenderTexture* source, RenderTexture* scratch, bool keepScratch, int32_t faceMask,
                          int32_t firstMip, int32_t lastMip, bool finalize);

// The mip level of the blurred chain that mip t of a cube `width` texels wide samples when finalized.
float CubemapMipSampleLevel(int32_t mip, int32_t width);

// The filter material of one of the three filter shaders, made on first use (hide flags 61); null when
// the shader is not there.
Direv::Material* GetCubemapFilterMaterial(const char* shaderName);
// Destroys the filter and copy materials made so far (shut-down; tests).
void CleanupCubemapFilterMaterials();
