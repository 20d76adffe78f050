#include "Platform/Metal/MetalLayer.h"

namespace mtl {

Ref<Drawable> MetalLayer::NextDrawable() {
    if (m_Mode == DrawableMode::kNone || !device || width == 0 || height == 0) {
        return nullptr;
    }
    ++m_Given;
    if (m_Mode == DrawableMode::kWithoutTexture) {
        return Ref<Drawable>::Adopt(new Drawable(nullptr));
    }
    TextureDescriptor descriptor;
    descriptor.textureType = kTextureType2D;
    descriptor.pixelFormat = pixelFormat;
    descriptor.width = width;
    descriptor.height = height;
    Ref<Texture> texture = device->NewTextureWithDescriptor(&descriptor);
    if (texture) {
        texture->SetLabel("drawable");
    }
    return Ref<Drawable>::Adopt(new Drawable(std::move(texture)));
}

} // namespace mtl
