#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>
#include <string>

class GLApiGLES;
class GfxDeviceGLES;

// A tiny program that draws one texture over the current viewport with one triangle, and what it draws
// with. All zero until built; each context's framebuffer state owns one, the platform shell its own.
struct BlitProgramGLES {
    uint32_t program;
    uint32_t vertexBuffer;
    uint32_t indexBuffer;
    int32_t textureLocation;
    int32_t uvLocation;
    const DeviceDepthState* depth;
    const DeviceStencilState* stencil;
    const DeviceBlendState* blend;
    const DeviceRasterState* raster;
};

// The two shader texts for a device level; keepAlpha false writes alpha 1.
std::string MakeBlitVertexShaderText(int32_t level);
std::string MakeBlitFragmentShaderText(int32_t level, bool keepAlpha);

// Builds the record on first use; afterwards only tells whether it has a program (the flag is not read
// again).
bool BuildBlitProgram(BlitProgramGLES& record, GfxDeviceGLES& device, bool keepAlpha);
void ReleaseBlitProgram(BlitProgramGLES& record, GLApiGLES& api);
void BlitTexture(const BlitProgramGLES& record, GfxDeviceGLES& device, uint32_t textureID);
// uv: offset x, y and scale x, y of the texture coordinates.
void BlitTextureUV(const BlitProgramGLES& record, GfxDeviceGLES& device, uint32_t textureID, const float uv[4]);
// Draws the source rectangle of a sourceWidth x sourceHeight texture into the destination rectangle of
// the current target; the viewport and scissor are put back afterwards.
void BlitTextureRect(const BlitProgramGLES& record, GfxDeviceGLES& device, uint32_t textureID, int32_t sourceWidth,
                     int32_t sourceHeight, const RectInt& source, const RectInt& destination);
