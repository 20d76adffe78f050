#pragma once

#include "Platform/Shell/ShellViews.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The application's images: PNG files in the application contents folder, decoded into RGBA rows.
struct ShellImage {
    int32_t width = 0, height = 0; // pixels
    float scale = 1;               // 2 or 3 for a name with "@2x" or "@3x"
    std::vector<uint8_t> rgba;     // top row first
    std::string path;
};

// "<contents>/<name>.<type>" when that file exists, else empty.
std::string ShellPathForResource(const char* name, const char* type);
// The image "<name>.png" of the contents folder; null when it is missing or not a PNG.
std::shared_ptr<ShellImage> ShellImageNamed(const char* name);
// Null for a missing file or one that is not a PNG.
std::shared_ptr<ShellImage> ShellImageWithContentsOfFile(const std::string& path);

// A view that shows an image (or nothing); made with an image, its frame is the image's size in points.
class ShellImageView : public ShellView {
public:
    explicit ShellImageView(std::shared_ptr<ShellImage> image);
    ShellImageView(ShellRect frame) : ShellView(frame) {}
    const std::shared_ptr<ShellImage>& Image() const { return m_Image; }
    void SetImage(std::shared_ptr<ShellImage> image) { m_Image = std::move(image); }

private:
    std::shared_ptr<ShellImage> m_Image;
};
