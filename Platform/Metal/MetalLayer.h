#pragma once

#include "Platform/Metal/Metal.h"

#include <cstdint>

// The layer a Metal view shows: drawables of its pixel size in its pixel format, made by its device. The
// CPU form's drawable is a memory texture; tests can make the layer answer no drawable, or a drawable
// without texture, to stand for a system that has none to give.
namespace mtl {

class Drawable : public Object {
public:
    // Null for a drawable without texture.
    Texture* GetTexture() const { return m_Texture.Get(); }

private:
    friend class MetalLayer;
    explicit Drawable(Ref<Texture> texture) : m_Texture(std::move(texture)) {}
    Ref<Texture> m_Texture;
};

class MetalLayer : public Object {
public:
    static Ref<MetalLayer> Create() { return Ref<MetalLayer>::Adopt(new MetalLayer()); }

    // The drawable size in pixels (the view's bounds times its scale).
    uint32_t width = 0, height = 0;
    Ref<Device> device;
    PixelFormat pixelFormat = kPixelFormatBGRA8Unorm;
    bool framebufferOnly = true;
    bool presentsWithTransaction = false;
    bool drawsAsynchronously = false;
    ClearColor backgroundColor{0.0, 0.0, 0.0, 0.0};

    // A drawable for the next frame; null without a device, without a size, or when told to answer none.
    Ref<Drawable> NextDrawable();
    int32_t DrawablesGiven() const { return m_Given; }

    // --- The CPU form's controls ---
    enum class DrawableMode { kNormal, kNone, kWithoutTexture };
    void SetDrawableModeForTests(DrawableMode mode) { m_Mode = mode; }

private:
    MetalLayer() = default;
    DrawableMode m_Mode = DrawableMode::kNormal;
    int32_t m_Given = 0;
};

} // namespace mtl
