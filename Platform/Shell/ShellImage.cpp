#include "Platform/Shell/ShellImage.h"

#include "Platform/Shell/PlatformFolders.h"

#include <png.h>

#include <cstring>
#include <sys/stat.h>

std::string ShellPathForResource(const char* name, const char* type) {
    if (name == nullptr || *name == '\0' || std::strchr(name, '/') != nullptr) {
        return {};
    }
    std::string path = GetApplicationContentsFolder() + "/" + name;
    if (type != nullptr && *type != '\0') {
        path += std::string(".") + type;
    }
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) ? path : std::string();
}

std::shared_ptr<ShellImage> ShellImageNamed(const char* name) {
    const std::string path = ShellPathForResource(name, "png");
    return path.empty() ? nullptr : ShellImageWithContentsOfFile(path);
}

std::shared_ptr<ShellImage> ShellImageWithContentsOfFile(const std::string& path) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&png, path.c_str()) == 0) {
        return nullptr;
    }
    png.format = PNG_FORMAT_RGBA;
    auto image = std::make_shared<ShellImage>();
    image->rgba.resize(PNG_IMAGE_SIZE(png));
    if (png_image_finish_read(&png, nullptr, image->rgba.data(), 0, nullptr) == 0) {
        png_image_free(&png);
        return nullptr;
    }
    image->width = int32_t(png.width);
    image->height = int32_t(png.height);
    image->scale = path.find("@3x") != std::string::npos ? 3.0f : path.find("@2x") != std::string::npos ? 2.0f : 1.0f;
    image->path = path;
    return image;
}

ShellImageView::ShellImageView(std::shared_ptr<ShellImage> image)
    : ShellView(image != nullptr
                    ? ShellRect{0, 0, float(image->width) / image->scale, float(image->height) / image->scale}
                    : ShellRect{}),
      m_Image(std::move(image)) {}
