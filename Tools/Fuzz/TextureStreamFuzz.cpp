// Stored textures from untrusted files: the bytes of a 2D texture, a cube map or a volume texture read
// through the binary, byte-swapping or tolerant reader, then every level viewed, read as pixels and
// uploaded to the null device. Whatever the bytes claim, no read may leave the stored bytes or the pixel
// block, and a kept pixel block must hold every image the description promises.
//
// Input: one byte of flags, then the object's bytes.
//   flags bits 0-1: the class (0 Texture2D, 1 Cubemap, 2 and 3 Texture3D); bits 2-3: the reader (0 binary,
//   1 byte-swapping, 2 tolerant, 3 tolerant over swapped data); bit 4: the device's non-power-of-two
//   support is restricted rather than full.
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Image/ImageView.h"
#include "Runtime/Graphics/Texture/Cubemap.h"
#include "Runtime/Graphics/Texture/SharedTextureData.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/Texture/Texture3D.h"
#include "Runtime/Objects/ObjectCopy.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Tools/Fuzz/TextureFuzzWorld.h"

#include <vector>

namespace {

constexpr int32_t kClasses[4] = {kTexture2DClassID, kCubemapClassID, kTexture3DClassID, kTexture3DClassID};

// The tree a file of this engine would store for the class.
const TypeTree& StoredTree(int32_t classID) {
    static TypeTree* trees[3] = {};
    const int32_t slot = classID == kTexture2DClassID ? 0 : classID == kCubemapClassID ? 1 : 2;
    if (trees[slot] == nullptr) {
        trees[slot] = new TypeTree();
        Object* sample = ProduceObject(classID, 0, kMemTexture, kCreateObjectDefault);
        GenerateTypeTree(*sample, *trees[slot], 0);
        DestroySingleObject(sample);
    }
    return *trees[slot];
}

void Read(Object& object, int32_t reader, dynamic_array<uint8_t>& bytes) {
    ReadStoredObject(object, reader, bytes, StoredTree(object.GetClassID()), kMemTexture);
}

void Exercise2D(Texture2D& texture) {
    SharedTextureData* data = texture.GetImageData();
    if (data != nullptr && data->HasPixels()) {
        FUZZ_CHECK(data->GetDataSize() >= size_t(data->GetImageSize()) * size_t(data->GetImageCount()));
    }
    for (int32_t level = 0; level < texture.GetMipCount(); ++level) {
        ImageView view;
        if (texture.GetImageView(view, 0, level)) {
            FUZZ_CHECK(view.GetWidth() == std::max(data->GetWidth() >> level, 1));
        }
    }
    const int64_t pixels = int64_t(texture.GetDataWidth()) * texture.GetDataHeight();
    if (pixels > 0 && pixels <= (1 << 20)) {
        std::vector<ColorRGBA32> colors(size_t(pixels) + 64);
        texture.GetPixels32(0, colors.data(), int32_t(pixels) + 64);
        texture.GetPixelBilinear(0, 0.5f, 0.5f);
    }
    texture.UploadTexture(false);
    texture.RebuildMipMap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    StartTextureFuzzWorld();
    FuzzInput input(data, size);
    const uint8_t flags = input.Byte();
    const int32_t classID = kClasses[flags & 3];
    GetGraphicsCaps().npot = (flags & 0x10) != 0 ? 1 : 2;
    GetGraphicsCaps().maxTextureSize = 16384;
    GetGraphicsCaps().has3DTexture = true;
    const std::span<const uint8_t> rest = input.Rest();
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(rest.data(), rest.data() + rest.size());

    Object* object = ProduceObject(classID, 0, kMemTexture, kCreateObjectDefault);
    Read(*object, (flags >> 2) & 3, bytes);
    if (classID == kTexture3DClassID) {
        auto& volume = *static_cast<Texture3D*>(object);
        FUZZ_CHECK(volume.GetData() != nullptr || volume.GetDataSize() == 0);
        volume.Apply(true);
    } else {
        Exercise2D(*static_cast<Texture2D*>(object));
    }
    DestroySingleObject(object);
    return 0;
}
