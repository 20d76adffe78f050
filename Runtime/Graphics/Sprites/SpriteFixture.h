#pragma once

#include "Runtime/Graphics/Sprites/Sprite.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Tests/Support/TextureFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace TestSupport {

// The texture tests' world with sprites and RGBA textures made from a pixel rule.
class SpriteFixture : public TextureFixture {
protected:
    using PixelRule = std::function<ColorRGBA32(int32_t x, int32_t y)>;

    static std::vector<ColorRGBA32> MakePixels(int32_t width, int32_t height, const PixelRule& rule) {
        std::vector<ColorRGBA32> pixels(size_t(width) * size_t(height));
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                pixels[size_t(y) * size_t(width) + size_t(x)] = rule(x, y);
            }
        }
        return pixels;
    }
    Texture2D* MakeTexture(int32_t width, int32_t height, const PixelRule& rule) {
        Texture2D* texture = Make<Texture2D>();
        EXPECT_TRUE(texture->InitTexture(width, height, kTexFormatRGBA32, 0));
        const std::vector<ColorRGBA32> pixels = MakePixels(width, height, rule);
        texture->SetPixels32(0, pixels.data(), int32_t(pixels.size()));
        return texture;
    }
    Sprite* MakeSprite() { return Make<Sprite>(); }

    static ColorRGBA32 Opaque(int32_t, int32_t) { return ColorRGBA32(255, 255, 255, 255); }
    static ColorRGBA32 Transparent(int32_t, int32_t) { return ColorRGBA32(0, 0, 0, 0); }
};

} // namespace TestSupport
