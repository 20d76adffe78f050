#include "Runtime/Graphics/Texture/ImageLoading.h"

#include "Runtime/Graphics/Image/ImageDecoder.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/Texture/SharedTextureData.h"
#include "Runtime/Graphics/Texture/Texture2D.h"

#include <cstring>

namespace {

// The question mark as stored, bottom row (the dot) first.
constexpr const char* kErrorImage[8] = {
    "WWWRRWWW", "WWWRRWWW", "WWWWWWWW", "WWWRRWWW", "WWWWRRWW", "WRRWWRRW", "WRRWWRRW", "WWRRRRWW",
};

bool TryDecoder(ImageDecoder& decoder, Texture2D& texture, const void* data, uint32_t length, int32_t format) {
    ImageDecoder::Open(decoder, data, length);
    if (decoder.HasError()) {
        return false;
    }
    const int32_t width = decoder.GetWidth();
    const int32_t height = decoder.GetHeight();
    if (texture.GetImageData() == nullptr || texture.GetDataWidth() != width || texture.GetDataHeight() != height ||
        texture.GetTextureFormat() != format) {
        const uint32_t flags = texture.HasMipMap() ? kTextureInitMipMaps : 0u;
        if (!texture.InitTexture(width, height, format, flags, 1, -1)) {
            return false;
        }
    }
    SharedTextureData* image = texture.GetImageData();
    if (image == nullptr) {
        return false;
    }
    decoder.Decode(image->GetImageData(0), ComputeRowBytes(width, format), true, format);
    return !decoder.HasError();
}

bool InstallErrorImage(Texture2D& texture) {
    if (!texture.InitTexture(8, 8, kTexFormatRGB24, texture.HasMipMap() ? kTextureInitMipMaps : 0u, 1, -1) ||
        texture.GetImageData() == nullptr) {
        return false;
    }
    uint8_t* pixels = texture.GetImageData()->GetImageData(0);
    for (int32_t row = 0; row < 8; ++row) {
        uint8_t* out = pixels + static_cast<size_t>(row) * 8 * 3;
        for (int32_t x = 0; x < 8; ++x) {
            const bool red = kErrorImage[row][x] == 'R';
            out[x * 3 + 0] = 255;
            out[x * 3 + 1] = red ? 0 : 255;
            out[x * 3 + 2] = red ? 0 : 255;
        }
    }
    return true;
}

enum class LoadResult { kDecoded, kErrorImage, kFailed };

LoadResult Load(Texture2D& texture, const void* data, uint32_t length, bool markNonReadable) {
    bool decoded = false;
    if (data != nullptr && length > 0) {
        const uint8_t first = *static_cast<const uint8_t*>(data);
        if (first == 0xFF) {
            JpegDecoder jpeg;
            decoded = TryDecoder(jpeg, texture, data, length, kTexFormatRGB24);
        }
        if (!decoded && first == 0x89) {
            PngDecoder png;
            decoded = TryDecoder(png, texture, data, length, kTexFormatARGB32);
        }
    }
    if (!decoded && !InstallErrorImage(texture)) {
        return LoadResult::kFailed;
    }
    if (markNonReadable) {
        texture.MarkNoLongerReadable();
    }
    return decoded ? LoadResult::kDecoded : LoadResult::kErrorImage;
}

} // namespace

// A failed decode answers false although the error image is in place, so callers can tell.
bool LoadImage(Texture2D& texture, const void* data, uint32_t length, bool /*compress*/, bool markNonReadable) {
    return Load(texture, data, length, markNonReadable) == LoadResult::kDecoded;
}

// The error image is uploaded too, so that what cannot be decoded shows as such.
bool LoadImageAndUpload(Texture2D& texture, const void* data, uint32_t length, bool /*compress*/,
                        bool markNonReadable) {
    const LoadResult result = Load(texture, data, length, markNonReadable);
    if (result != LoadResult::kFailed) {
        texture.Apply(!IsDXTFormat(texture.GetTextureFormat()), false);
    }
    return result == LoadResult::kDecoded;
}
