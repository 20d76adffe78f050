// LoadImage on PNG and JPEG bytes: the decoders over libpng and libjpeg and the texture they fill. The
// bytes are the whole input. Images whose header claims more than 2^20 pixels are skipped, since the
// texture would rightly allocate that much and the fuzzer's memory limit is not the fault sought.
#include "Runtime/Graphics/Image/ImageDecoder.h"
#include "Runtime/Graphics/Texture/ImageLoading.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Tools/Fuzz/TextureFuzzWorld.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    StartTextureFuzzWorld();
    if (size == 0 || size > (1u << 24)) {
        return 0;
    }
    const auto length = static_cast<uint32_t>(size);
    int64_t pixels = 0;
    if (data[0] == 0xFF) {
        JpegDecoder probe;
        ImageDecoder::Open(probe, data, length);
        pixels = int64_t(probe.GetWidth()) * probe.GetHeight();
    }
    if (data[0] == 0x89) {
        PngDecoder probe;
        ImageDecoder::Open(probe, data, length);
        pixels = std::max(pixels, int64_t(probe.GetWidth()) * probe.GetHeight());
    }
    if (pixels > (int64_t(1) << 20)) {
        return 0;
    }
    auto* texture = static_cast<Texture2D*>(ProduceObject(kTexture2DClassID, 0, kMemTexture, kCreateObjectDefault));
    texture->Reset();
    LoadImageAndUpload(*texture, data, length, (size & 1) != 0, (size & 2) != 0);
    DestroySingleObject(texture);
    return 0;
}
