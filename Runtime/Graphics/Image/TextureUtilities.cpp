#include "Runtime/Graphics/Image/TextureUtilities.h"

#include "Runtime/Graphics/Image/ImageView.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Memory/MemoryManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

void GenerateMipMaps(uint8_t* data, int32_t width, int32_t height, int32_t depth, int32_t format) {
    const int32_t bytesPerPixel = GetBytesPerPixel(format);
    if (data == nullptr || bytesPerPixel == 0 || width <= 0 || height <= 0 || depth <= 0) {
        return;
    }
    const int32_t levels = CalculateMipCount(width, height, depth);
    uint8_t* previous = data;
    int32_t w = width, h = height, d = depth;
    uint8_t* sliceBuffer = nullptr;
    for (int32_t level = 1; level < levels; ++level) {
        const size_t previousSlice = static_cast<size_t>(w) * h * bytesPerPixel;
        uint8_t* next = previous + previousSlice * d;
        const int32_t w2 = std::max(1, w / 2), h2 = std::max(1, h / 2), d2 = std::max(1, d / 2);
        const size_t nextSlice = static_cast<size_t>(w2) * h2 * bytesPerPixel;
        const int32_t rowBytes = w * bytesPerPixel, rowBytes2 = w2 * bytesPerPixel;
        if (d == 1) {
            BlitImage(ImageView(w2, h2, rowBytes2, format, next), ImageView(w, h, rowBytes, format, previous), false,
                      BlitBilinear);
        } else {
            if (sliceBuffer == nullptr) {
                sliceBuffer = static_cast<uint8_t*>(ENGINE_MALLOC(kMemTempAlloc, nextSlice));
            }
            for (int32_t s = 0; s < d2; ++s) {
                uint8_t* target = next + nextSlice * s;
                BlitImage(ImageView(w2, h2, rowBytes2, format, target),
                          ImageView(w, h, rowBytes, format, previous + previousSlice * (2 * s)), false, BlitBilinear);
                BlitImage(ImageView(w2, h2, rowBytes2, format, sliceBuffer),
                          ImageView(w, h, rowBytes, format, previous + previousSlice * (2 * s + 1)), false,
                          BlitBilinear);
                for (size_t i = 0; i < nextSlice; ++i) {
                    target[i] = static_cast<uint8_t>((target[i] + sliceBuffer[i]) >> 1);
                }
            }
        }
        previous = next;
        w = w2;
        h = h2;
        d = d2;
    }
    ENGINE_FREE(kMemTempAlloc, sliceBuffer);
}

void PadImageEdges(const ImageView& image, int32_t validWidth, int32_t validHeight) {
    const int32_t b = GetBytesPerPixel(image.GetFormat());
    if (image.GetImageData() == nullptr || b == 0 || validWidth <= 0 || validHeight <= 0) {
        return;
    }
    const int32_t width = image.GetWidth();
    const int32_t vw = std::min(validWidth, width);
    const int32_t vh = std::min(validHeight, image.GetHeight());
    for (int32_t y = 0; y < vh; ++y) {
        uint8_t* row = image.GetRowPtr(y);
        for (int32_t x = vw; x < width; ++x) {
            std::memcpy(row + x * b, row + (vw - 1) * b, b);
        }
    }
    const uint8_t* last = image.GetRowPtr(vh - 1);
    for (int32_t y = vh; y < image.GetHeight(); ++y) {
        uint8_t* row = image.GetRowPtr(y);
        std::memcpy(row, last, static_cast<size_t>(vw) * b);
        for (int32_t x = vw; x < width; ++x) {
            std::memcpy(row + x * b, last + (vw - 1) * b, b);
        }
    }
}

void CopyBlockImageWithPadding(int32_t format, const uint8_t* source, int32_t sourceWidth, int32_t sourceHeight,
                               uint8_t* destination, int32_t destinationWidth, int32_t destinationHeight,
                               bool clearRest) {
    const int32_t edge = IsASTCFormat(format) ? GetASTCBlockEdge(format) : 4;
    int32_t blockBytes = 16;
    switch (format) {
        case kTexFormatDXT1:
        case kTexFormatETC1RGB:
        case kTexFormatATCRGB:
        case kTexFormatEACR:
        case kTexFormatEACRSigned:
        case kTexFormatETC2RGB:
        case kTexFormatETC2RGBA1:
            blockBytes = 8;
            break;
        default:
            break;
    }
    const size_t sourcePitch = static_cast<size_t>((sourceWidth + edge - 1) / edge) * blockBytes;
    const size_t destinationPitch = static_cast<size_t>((destinationWidth + edge - 1) / edge) * blockBytes;
    const int32_t destinationRows = (destinationHeight + edge - 1) / edge;
    // A destination narrower or lower than the source takes what fits.
    const int32_t rows = std::min((sourceHeight + edge - 1) / edge, destinationRows);
    const size_t copied = std::min(sourcePitch, destinationPitch);
    for (int32_t row = 0; row < rows; ++row) {
        uint8_t* out = destination + destinationPitch * row;
        std::memcpy(out, source + sourcePitch * row, copied);
        if (clearRest) {
            std::memset(out + copied, 0, destinationPitch - copied);
        }
    }
    if (clearRest && rows < destinationRows) {
        std::memset(destination + destinationPitch * rows, 0, destinationPitch * (destinationRows - rows));
    }
}

void UnpackNormalMapImage(const ImageView& image) {
    if (image.GetImageData() == nullptr || GetBytesPerPixel(image.GetFormat()) != 4) {
        return;
    }
    for (int32_t y = 0; y < image.GetHeight(); ++y) {
        uint8_t* p = image.GetRowPtr(y);
        for (int32_t x = 0; x < image.GetWidth(); ++x, p += 4) {
            const uint8_t nx = p[3];
            const uint8_t ny = p[1];
            const float fx = 2.0f * nx / 255.0f - 1.0f;
            const float fy = 2.0f * ny / 255.0f - 1.0f;
            const float squared = 1.0f - fx * fx - fy * fy;
            int32_t z = 0;
            if (squared >= 0.0f) {
                z = std::min(255, static_cast<int32_t>(std::sqrt(squared) * 255.0f));
            }
            p[0] = nx;
            p[1] = ny;
            p[2] = static_cast<uint8_t>(z);
            p[3] = 255;
        }
    }
}

namespace {

// Powers of 2.2: 2^2.2 and 5^2.2.
constexpr float kTwoToGamma = 4.5947938f;
constexpr float kFiveToGamma = 34.493244f;

float GammaToLinear(float v) {
    if (v <= 0.04045f) {
        return v / 12.92f;
    }
    if (v < 1.0f) {
        return std::pow((v + 0.055f) / 1.055f, 2.4f);
    }
    if (v == 1.0f) {
        return 1.0f;
    }
    return std::pow(v, 2.2f);
}

} // namespace

Vector4f GetTextureDecodeValues(int32_t usage, bool linearColorSpace) {
    switch (usage) {
        case 1:
        case 7:
            return Vector4f(linearColorSpace ? kTwoToGamma : 2.0f, 0.01f, 0.0f, 0.0f);
        case 2:
        case 5:
            return linearColorSpace ? Vector4f(kFiveToGamma, 2.2f, 0.0f, 0.0f) : Vector4f(5.0f, 1.0f, 0.0f, 0.0f);
        case 4:
            return Vector4f(2.0f, 0.01f, -1.0f, 0.0f);
        default:
            return Vector4f(1.0f, 0.01f, 0.0f, 0.0f);
    }
}

Vector4f GetTextureDecodeValuesWithIntensity(int32_t usage, bool linearColorSpace, float intensity) {
    switch (usage) {
        case 0:
            return Vector4f(linearColorSpace ? GammaToLinear(intensity) : intensity, 0.01f, 0.0f, 0.0f);
        case 1:
        case 7:
            return Vector4f(linearColorSpace ? GammaToLinear(2.0f * intensity) : 2.0f * intensity, 0.01f, 0.0f, 0.0f);
        case 2:
        case 5:
            return linearColorSpace ? Vector4f(GammaToLinear(intensity) * kFiveToGamma, 2.2f, 0.0f, 0.0f)
                                    : Vector4f(5.0f * intensity, 1.0f, 0.0f, 0.0f);
        case 4:
            return Vector4f(2.0f, 0.01f, -1.0f, 0.0f);
        default:
            return Vector4f(1.0f, 0.01f, 0.0f, 0.0f);
    }
}
