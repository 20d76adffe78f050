#pragma once

// The native bindings of textures, 2D textures and render textures.

#include "Runtime/ScriptingApi/ScriptSide/GeometryTypes.h"
#include "Runtime/ScriptingApi/ScriptSide/GraphicsObjects.h"
#include "Runtime/ScriptingApi/ScriptSide/InternalCallFrame.h"

namespace TextureBindings {

int32_t Texture_Internal_GetWidth(RododOzavud::Texture* self);
int32_t Texture_Internal_GetHeight(RododOzavud::Texture* self);

// Invalid parameters raise "Failed to create texture because of invalid parameters." and leave the
// receiver unbound.
void Internal_Create(RododOzavud::Texture2D* self, int32_t width, int32_t height, RododOzavud::TextureFormat format,
                     ScriptBool mipmap, ScriptBool linear, void* nativeTexture);
RododOzavud::Texture2D* get_whiteTexture();
RododOzavud::Texture2D* get_blackTexture();
// SetPixel, GetPixelBilinear and Apply raise the engine error on a texture that is not readable.
void SetPixel(RododOzavud::Texture2D* self, int32_t x, int32_t y, RododOzavud::Color& color);
void GetPixelBilinear(RododOzavud::Texture2D* self, float u, float v, RododOzavud::Color& result);
// Decodes PNG or JPEG bytes into the texture and uploads it; false when they cannot be decoded.
ScriptBool LoadImage(RododOzavud::Texture2D* self, System::ArrayOf<uint8_t>* data, ScriptBool markNonReadable);
void Apply(RododOzavud::Texture2D* self, ScriptBool updateMipmaps, ScriptBool makeNoLongerReadable);

void Internal_CreateRenderTexture(RododOzavud::RenderTexture* self);
// Depth bits below 1 ask for no depth buffer, 1-16 for 16 bits, more for 24 bits with stencil.
RododOzavud::RenderTexture* GetTemporary(int32_t width, int32_t height, int32_t depthBuffer,
                                         RododOzavud::RenderTextureFormat format,
                                         RododOzavud::RenderTextureReadWrite readWrite, int32_t antiAliasing);
void ReleaseTemporary(RododOzavud::RenderTexture* texture);
int32_t RenderTexture_Internal_GetWidth(RododOzavud::RenderTexture* self);
int32_t RenderTexture_Internal_GetHeight(RododOzavud::RenderTexture* self);
// The setters report and keep the old value once the surfaces exist.
void Internal_SetWidth(RododOzavud::RenderTexture* self, int32_t width);
void Internal_SetHeight(RododOzavud::RenderTexture* self, int32_t height);
void Internal_SetSRGBReadWrite(RododOzavud::RenderTexture* self, ScriptBool sRGB);
void set_depth(RododOzavud::RenderTexture* self, int32_t bits);
void set_format(RododOzavud::RenderTexture* self, RododOzavud::RenderTextureFormat format);
ScriptBool Create(RododOzavud::RenderTexture* self);
void Release(RododOzavud::RenderTexture* self);
void DiscardAllContents(RododOzavud::RenderTexture* self);
void DiscardContents(RododOzavud::RenderTexture* self, ScriptBool discardColor, ScriptBool discardDepth);
// Null selects the back buffer.
void set_active(RododOzavud::RenderTexture* texture);

} // namespace TextureBindings
