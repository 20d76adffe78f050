// Draws the engine's splash and watermark pictures and writes them as PNG files through the engine's
// encoder ("DrawSplashPictures <folder>"): "DirevSplash-cube.png" (the logo, a shaded cube),
// "DirevSplash-text.png" (the word mark) and "DirevWaterMark-dev.png" (the development watermark).
// Each file is replaced whole, so an interrupted run never leaves a damaged picture.
#include "Runtime/Graphics/Image/ImageDecoder.h"
#include "Runtime/Graphics/Image/ImageView.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Picture {
    int32_t width, height;
    std::vector<uint8_t> rgba; // top row first, as drawn
    Picture(int32_t w, int32_t h) : width(w), height(h), rgba(size_t(w) * size_t(h) * 4, 0) {}
    void Set(int32_t x, int32_t y, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
        if (x < 0 || y < 0 || x >= width || y >= height) {
            return;
        }
        uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
        p[0] = r;
        p[1] = g;
        p[2] = b;
        p[3] = a;
    }
};

// A cube seen from a corner: top, left and right faces in three shades.
Picture DrawCube(int32_t size) {
    Picture picture(size, size);
    const float c = float(size) / 2.0f;
    const float r = float(size) * 0.46f;
    const float h = r * 0.8660254f; // half the hexagon's width
    for (int32_t y = 0; y < size; ++y) {
        for (int32_t x = 0; x < size; ++x) {
            const float dx = (float(x) + 0.5f - c) / h;
            const float dy = (float(y) + 0.5f - c) / r;
            // Inside the hexagon of the cube's outline.
            if (std::fabs(dx) > 1.0f || std::fabs(dy) + std::fabs(dx) * 0.5f > 1.0f) {
                continue;
            }
            // The top face lies above both edges running from the centre to the side corners.
            if (dy < -std::fabs(dx) * 0.5f) {
                picture.Set(x, y, 235, 235, 235, 255);
            } else if (dx < 0.0f) {
                picture.Set(x, y, 150, 150, 150, 255);
            } else {
                picture.Set(x, y, 90, 90, 90, 255);
            }
        }
    }
    return picture;
}

// 5 x 7 letters, one row a byte (bit 4 leftmost).
const uint8_t* Glyph(char letter) {
    static const uint8_t kD[7] = {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E};
    static const uint8_t kI[7] = {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E};
    static const uint8_t kR[7] = {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11};
    static const uint8_t kE[7] = {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F};
    static const uint8_t kV[7] = {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04};
    switch (letter) {
        case 'D':
            return kD;
        case 'I':
            return kI;
        case 'R':
            return kR;
        case 'E':
            return kE;
        default:
            return kV;
    }
}

// White letters on transparent, each letter cell 6 x 8 dots of `dot` pixels.
Picture DrawText(const char* text, int32_t dot) {
    const auto count = int32_t(std::strlen(text));
    Picture picture(count * 6 * dot + dot, 9 * dot);
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* glyph = Glyph(text[i]);
        for (int32_t row = 0; row < 7; ++row) {
            for (int32_t column = 0; column < 5; ++column) {
                if ((glyph[row] >> (4 - column) & 1) == 0) {
                    continue;
                }
                for (int32_t py = 0; py < dot; ++py) {
                    for (int32_t px = 0; px < dot; ++px) {
                        picture.Set(dot + (i * 6 + column) * dot + px, dot + row * dot + py, 255, 255, 255, 255);
                    }
                }
            }
        }
    }
    return picture;
}

// Images keep their bottom row first: the drawn rows are stored upside down.
bool Save(const Picture& picture, const std::string& path) {
    std::vector<uint8_t> stored(picture.rgba.size());
    const size_t rowBytes = size_t(picture.width) * 4;
    for (int32_t y = 0; y < picture.height; ++y) {
        std::memcpy(&stored[size_t(picture.height - 1 - y) * rowBytes], &picture.rgba[size_t(y) * rowBytes], rowBytes);
    }
    const ImageView view(picture.width, picture.height, int32_t(rowBytes), kTexFormatRGBA32, stored.data());
    return SaveImageAsPNGFile(view, path.c_str());
}

} // namespace

// Small on purpose: the splash scales them, and the resources file stays small.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: DrawSplashPictures <folder>\n");
        return 2;
    }
    CreateFileSystem();
    const std::string folder = argv[1];
    const bool written = Save(DrawCube(128), folder + "/DirevSplash-cube.png") &&
                         Save(DrawText("DIREV", 6), folder + "/DirevSplash-text.png") &&
                         Save(DrawText("DEV", 2), folder + "/DirevWaterMark-dev.png");
    DestroyFileSystem();
    if (!written) {
        std::fprintf(stderr, "DrawSplashPictures: cannot write the pictures into %s\n", folder.c_str());
        return 1;
    }
    return 0;
}
