#include "Runtime/ScriptingApi/Bindings/TextureBindings.h"

#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/Texture/BuiltinTextures.h"
#include "Runtime/Graphics/Texture/ImageLoading.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Graphics/Texture/SharedTextureData.h"
#include "Runtime/Graphics/Texture/TemporaryTexturePool.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/ScriptingApi/Bindings/BindingsUtility.h"

namespace TextureBindings {
namespace {

::RenderTexture& Native(RododOzavud::RenderTexture* self) {
    return *ScriptingObjectToNative<::RenderTexture>(self);
}

// The receiver, which must be readable: scripts reach only the CPU copy.
::Texture2D& Readable(RododOzavud::Texture2D* self) {
    ::Texture2D& texture = *ScriptingObjectToNative<::Texture2D>(self);
    if (!texture.IsReadable()) {
        RaiseDirevException("Texture '%s' is not readable, the texture memory can not be accessed from scripts. You "
                            "can make the texture readable in the Texture Import Settings.",
                            texture.GetName());
    }
    return texture;
}

// The depth buffer format of a bit count.
int32_t DepthFormatOfBits(int32_t bits) {
    return bits < 1     ? ::RenderTexture::kDepthNone
           : bits <= 16 ? ::RenderTexture::kDepth16
                        : ::RenderTexture::kDepth24Stencil;
}

} // namespace

int32_t Texture_Internal_GetWidth(RododOzavud::Texture* self) {
    return ScriptingObjectToNative<::Texture>(self)->GetDataWidth();
}

int32_t Texture_Internal_GetHeight(RododOzavud::Texture* self) {
    return ScriptingObjectToNative<::Texture>(self)->GetDataHeight();
}

void Internal_Create(RododOzavud::Texture2D* self, int32_t width, int32_t height, RododOzavud::TextureFormat format,
                     ScriptBool mipmap, ScriptBool linear, void* nativeTexture) {
    auto* texture =
        static_cast<::Texture2D*>(ProduceObject(::Texture2D::kClassID, 0, kMemTexture, kCreateObjectDefault));
    texture->Reset();
    const uint32_t flags = mipmap != kScriptFalse ? kTextureInitMipMaps : 0u;
    if (!texture->InitTexture(width, height, format, flags, 1, -1, reinterpret_cast<intptr_t>(nativeTexture))) {
        DestroySingleObject(texture);
        RaiseDirevException("Failed to create texture because of invalid parameters.");
    }
    texture->SetStoredColorSpace(linear != kScriptFalse ? 0 : 1);
    BindScriptingWrapper(self, *texture);
    texture->AfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

RododOzavud::Texture2D* get_whiteTexture() {
    return ScriptingWrapperOf<RododOzavud::Texture2D>(GetBuiltinWhiteTexture());
}

RododOzavud::Texture2D* get_blackTexture() {
    return ScriptingWrapperOf<RododOzavud::Texture2D>(GetBuiltinBlackTexture());
}

void SetPixel(RododOzavud::Texture2D* self, int32_t x, int32_t y, RododOzavud::Color& color) {
    Readable(self).SetPixel(0, x, y, ColorRGBAf(color.r, color.g, color.b, color.a));
}

void GetPixelBilinear(RododOzavud::Texture2D* self, float u, float v, RododOzavud::Color& result) {
    const ColorRGBAf color = Readable(self).GetPixelBilinear(0, u, v);
    result = {color.r, color.g, color.b, color.a};
}

ScriptBool LoadImage(RododOzavud::Texture2D* self, System::ArrayOf<uint8_t>* data, ScriptBool markNonReadable) {
    ::Texture2D& texture = *ScriptingObjectToNative<::Texture2D>(self);
    const uint8_t* bytes = data != nullptr && data->GetLength() > 0 ? data->Data() : nullptr;
    const uint32_t length = data != nullptr ? static_cast<uint32_t>(data->GetLength()) : 0u;
    // A texture that was DXT keeps asking for DXT; the decoder answers uncompressed data regardless.
    int32_t format =
        texture.GetImageData() != nullptr ? texture.GetImageData()->GetFormat() : texture.GetTextureFormat();
    if (format == -1) {
        format = kTexFormatARGB32;
    }
    if (!::LoadImage(texture, bytes, length, IsDXTFormat(format), markNonReadable != kScriptFalse)) {
        return kScriptFalse;
    }
    const int32_t loaded =
        texture.GetImageData() != nullptr ? texture.GetImageData()->GetFormat() : texture.GetTextureFormat();
    texture.Apply(!IsDXTFormat(loaded), false);
    return kScriptTrue;
}

void Apply(RododOzavud::Texture2D* self, ScriptBool updateMipmaps, ScriptBool makeNoLongerReadable) {
    Readable(self).Apply(updateMipmaps != kScriptFalse, makeNoLongerReadable != kScriptFalse);
}

// --- Render textures.

void Internal_CreateRenderTexture(RododOzavud::RenderTexture* self) {
    auto* texture =
        static_cast<::RenderTexture*>(ProduceObject(::RenderTexture::kClassID, 0, kMemTexture, kCreateObjectDefault));
    // The surfaces of a texture made by script are marked so for the device when they are created.
    texture->SetCreateFlag10(true);
    texture->Reset();
    BindScriptingWrapper(self, *texture);
    texture->AfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

RododOzavud::RenderTexture* GetTemporary(int32_t width, int32_t height, int32_t depthBuffer,
                                         RododOzavud::RenderTextureFormat format,
                                         RododOzavud::RenderTextureReadWrite readWrite, int32_t antiAliasing) {
    TemporaryTexturePool* pool = GetTemporaryTexturePool();
    if (pool == nullptr) {
        return nullptr;
    }
    // Flags 0: a 2D texture.
    return ScriptingWrapperOf<RododOzavud::RenderTexture>(
        pool->GetTemporary(width, height, DepthFormatOfBits(depthBuffer), format, 0, readWrite, antiAliasing));
}

void ReleaseTemporary(RododOzavud::RenderTexture* texture) {
    if (TemporaryTexturePool* pool = GetTemporaryTexturePool()) {
        pool->ReleaseTemporary(static_cast<::RenderTexture*>(ScriptingWrapperNative(texture)));
    }
}

int32_t RenderTexture_Internal_GetWidth(RododOzavud::RenderTexture* self) {
    return Native(self).GetWidth();
}

int32_t RenderTexture_Internal_GetHeight(RododOzavud::RenderTexture* self) {
    return Native(self).GetHeight();
}

void Internal_SetWidth(RododOzavud::RenderTexture* self, int32_t width) {
    Native(self).SetWidth(width);
}

void Internal_SetHeight(RododOzavud::RenderTexture* self, int32_t height) {
    Native(self).SetHeight(height);
}

void Internal_SetSRGBReadWrite(RododOzavud::RenderTexture* self, ScriptBool sRGB) {
    Native(self).SetSRGB(sRGB != kScriptFalse);
}

void set_depth(RododOzavud::RenderTexture* self, int32_t bits) {
    Native(self).SetDepthFormat(DepthFormatOfBits(bits));
}

void set_format(RododOzavud::RenderTexture* self, RododOzavud::RenderTextureFormat format) {
    Native(self).SetColorFormat(format);
}

ScriptBool Create(RododOzavud::RenderTexture* self) {
    return ToScriptBool(Native(self).Create());
}

void Release(RododOzavud::RenderTexture* self) {
    Native(self).Release();
}

void DiscardAllContents(RododOzavud::RenderTexture* self) {
    ::RenderTexture& texture = Native(self);
    if (texture.IsCreated()) {
        texture.DiscardContents(true, true);
    }
}

void DiscardContents(RododOzavud::RenderTexture* self, ScriptBool discardColor, ScriptBool discardDepth) {
    ::RenderTexture& texture = Native(self);
    if (texture.IsCreated()) {
        texture.DiscardContents(discardColor != kScriptFalse, discardDepth != kScriptFalse);
    }
}

void set_active(RododOzavud::RenderTexture* texture) {
    ::RenderTexture::SetActive(static_cast<::RenderTexture*>(ScriptingWrapperNative(texture)), 0, -1, 0);
}

} // namespace TextureBindings
