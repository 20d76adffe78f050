// Draws the sample data set's pictures and writes them as PNG sources through the engine's encoder
// ("DrawSampleTextures <folder>"): "ground.png", "player.png" and "goal.png". The committed copies under
// Data/Sample/Textures are this program's output; drawing again gives the same bytes.
#include "Runtime/Graphics/Image/ImageDecoder.h"
#include "Runtime/Graphics/Image/ImageView.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/VirtualFileSystem/AtomicFileWriter.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Rgba {
    uint8_t r, g, b, a;
};

// A width x height picture of `fill`, with a transparent border of `border` pixels.
bool Write(const std::string& path, int32_t width, int32_t height, Rgba fill, int32_t border) {
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4, 0);
    for (int32_t y = border; y < height - border; ++y) {
        for (int32_t x = border; x < width - border; ++x) {
            uint8_t* p = &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4];
            p[0] = fill.r;
            p[1] = fill.g;
            p[2] = fill.b;
            p[3] = fill.a;
        }
    }
    const ImageView view(width, height, width * 4, kTexFormatRGBA32, pixels.data());
    dynamic_array<uint8_t> png(kMemTempAlloc);
    return EncodeImageToPNG(view, png) && ReplaceFileContents(path.c_str(), png.data(), png.size());
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: DrawSampleTextures <folder>\n");
        return 2;
    }
    CreateFileSystem();
    const std::string folder = argv[1];
    const bool written = Write(folder + "/ground.png", 64, 16, {102, 204, 51, 255}, 0) &&
                         Write(folder + "/player.png", 32, 32, {255, 0, 0, 255}, 4) &&
                         Write(folder + "/goal.png", 32, 32, {255, 221, 0, 255}, 0);
    DestroyFileSystem();
    if (!written) {
        std::fprintf(stderr, "DrawSampleTextures: cannot write the pictures into %s\n", folder.c_str());
        return 1;
    }
    return 0;
}
