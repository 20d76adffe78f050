#include "Runtime/Graphics/Texture/BuiltinTextures.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/Texture/Cubemap.h"
#include "Runtime/Graphics/Texture/SharedTextureData.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/Texture/Texture3D.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Shaders/BuiltinShaderParamNames.h"
#include "Runtime/Utilities/RandomState.h"

#include <cmath>
#include <cstring>

namespace {

constexpr uint32_t kBuiltinHideFlags = 61;
constexpr const char* kDefaultEnvironmentName = "default TexEnvs";

struct BuiltinTextures {
    bool created = false;
    Texture2D* white = nullptr;
    Texture2D* black = nullptr;
    Texture2D* red = nullptr;
    Texture2D* grey = nullptr;
    Texture2D* normalMap = nullptr;
    Texture2D* randomRotation = nullptr;
    Texture2D* grayscaleRamp = nullptr;
    Texture2D* halo = nullptr;
    Texture2D* attenuation = nullptr;
    Cubemap* blackCube = nullptr;
    Texture2D* default2D = nullptr;
    Texture3D* default3D = nullptr;
    Cubemap* defaultCube = nullptr;
    Texture2D* ditherMask2D = nullptr;
    Texture3D* ditherMask3D = nullptr;
    Texture2D* nhxRoughness = nullptr;
    int32_t defaultTextureIDs[6] = {};
    TextureEnvironment defaultEnvironments[6];
};
BuiltinTextures gBuiltin;

// Seeded with 0 by the engine's rule before start-up.
RandomState gRotationRandom = [] {
    RandomState state{};
    SeedRandomState(state, 0);
    return state;
}();

uint8_t To8(float v) {
    if (v < 0.0f) {
        return 0;
    }
    if (v > 1.0f) {
        return 255;
    }
    return static_cast<uint8_t>(v * 255.0f + 0.5f);
}

template <uint8_t R, uint8_t G, uint8_t B, uint8_t A>
void Solid(uint8_t* pixel, int32_t, int32_t, int32_t, int32_t) {
    pixel[0] = R;
    pixel[1] = G;
    pixel[2] = B;
    pixel[3] = A;
}

void RandomRotation(uint8_t* pixel, int32_t, int32_t, int32_t, int32_t) {
    const uint32_t w = RandomStateNext(gRotationRandom);
    const float angle = static_cast<float>(w & 0x7FFFFFu) * 1.1920929e-7f * 6.2831855f;
    const float s = std::sin(angle);
    const float c = std::cos(angle);
    pixel[0] = To8(c / 2.0f + 0.5f);
    pixel[1] = To8(0.5f - s / 2.0f);
    pixel[2] = To8(s / 2.0f + 0.5f);
    pixel[3] = To8(c / 2.0f + 0.5f);
}

void GrayscaleRamp(uint8_t* pixel, int32_t x, int32_t, int32_t, int32_t) {
    std::memset(pixel, x, 4);
}

void Halo(uint8_t* pixel, int32_t x, int32_t y, int32_t, int32_t) {
    const float cx = 32.0f;
    const float cy = 32.0f;
    const float fx = (static_cast<float>(x) - cx + 0.5f) / cx;
    const float fy = (static_cast<float>(y) - cy + 0.5f) / cy;
    const float g = fx * fx + fy * fy;
    *pixel = g > 1.0f ? 0 : static_cast<uint8_t>((1.0f - g) * 255.0f + 0.5f);
}

// Writes a value in 0..1 as R16 or Alpha8, whichever the texture is.
bool gDataIsR16 = false;
void StoreData(uint8_t* pixel, float v) {
    if (gDataIsR16) {
        const auto value = static_cast<uint16_t>(v * 65535.0f + 0.5f);
        std::memcpy(pixel, &value, 2);
    } else {
        *pixel = static_cast<uint8_t>(v * 255.0f + 0.5f);
    }
}

void Attenuation(uint8_t* pixel, int32_t x, int32_t, int32_t, int32_t) {
    StoreData(pixel, LightAttenuation(static_cast<float>(x) / 1024.0f));
}

void NHxRoughness(uint8_t* pixel, int32_t x, int32_t y, int32_t width, int32_t height) {
    const float n = std::pow(static_cast<float>(x) / static_cast<float>(width - 1), 0.25f);
    const float r = static_cast<float>(y) / (static_cast<float>(height) - 0.5f);
    const float p = std::log2((1.0f - r) * 0.968f + 0.03f);
    const float e = (10.0f / p) * (10.0f / p) * 0.25f;
    float v = (e + 2.0f) / 6.2831855f * std::pow(n, e) / 445.72195f;
    v = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
    if (v <= 0.0031308f) {
        v = 12.92f * v;
    } else if (v < 1.0f) {
        v = 1.055f * std::pow(v, 0.4166667f) - 0.055f;
    }
    if (x == width - 1 && r <= 0.05f) {
        v *= r / 0.05f;
    }
    StoreData(pixel, v);
}

template <class T>
T* MakeHidden(const char* name) {
    auto* texture = static_cast<T*>(ProduceObject(T::kClassID, 0, kMemTexture, kCreateObjectDefault));
    texture->Reset();
    texture->SetHideFlags(kBuiltinHideFlags);
    texture->SetName(name);
    return texture;
}

void FillPixels(uint8_t* data, int32_t width, int32_t height, int32_t bytesPerPixel, BuiltinPixelGenerator generator) {
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            generator(data, x, y, width, height);
            data += bytesPerPixel;
        }
    }
}

int32_t StepBytes(int32_t format) {
    return format == kTexFormatR16 ? 2 : GetBytesPerPixel(format);
}

Cubemap* CreateBuiltinCube(const char* name, BuiltinPixelGenerator generator) {
    auto* cube = MakeHidden<Cubemap>(name);
    cube->InitTexture(1, 1, kTexFormatRGBA32, 0, 6, -1);
    cube->SetStoredColorSpaceNoDirty(1);
    cube->GetSettingsForEditing().m_Aniso = 0;
    cube->GetSettingsForEditing().m_WrapMode = 1;
    for (int32_t face = 0; face < 6; ++face) {
        FillPixels(cube->GetImageData()->GetImageData(face), 1, 1, 4, generator);
    }
    cube->UpdateImageDataKeepMipMaps();
    return cube;
}

Texture3D* CreateBuiltin3D(const char* name, int32_t width, int32_t height, int32_t depth, int32_t format,
                           const uint8_t* bytes, int32_t colorSpace) {
    auto* texture = MakeHidden<Texture3D>(name);
    texture->Create(width, height, depth, format, false);
    texture->SetStoredColorSpaceNoDirty(colorSpace);
    texture->GetSettingsForEditing().m_Aniso = 0;
    std::memcpy(texture->GetData(), bytes, static_cast<size_t>(width * height * depth * GetBytesPerPixel(format)));
    return texture;
}

void SetPropertyDefault(const char* property, const Texture* texture) {
    const int32_t index = BuiltinShaderParamNames::FindTexture(property);
    if (index < 0 || texture == nullptr) {
        return;
    }
    BuiltinTextureSlot& slot = GetGfxDevice().GetBuiltinParamValues().textures[index];
    slot.textureID = static_cast<int32_t>(texture->GetTextureID());
    slot.dimension = texture->GetDimension();
}

} // namespace

void SetTextureEnvironment(TextureEnvironment& environment, int32_t textureID, int32_t dimension,
                           const char* /*propertyName*/) {
    environment.textureID = textureID;
    environment.dimension = dimension;
}

float LightAttenuation(float d) {
    if (d > 1.0f) {
        return 0.0f;
    }
    float a = 1.0f / (1.0f + 25.0f * d);
    if (d >= 0.64000005f) {
        a *= 1.0f - (d - 0.64f) / 0.36f;
    }
    return a;
}

void FillDitherMaskTiles(uint8_t* bytes) {
    static constexpr int32_t kOrder[16] = {0, 9, 3, 9, 9, 4, 9, 7, 2, 9, 1, 9, 9, 6, 9, 5};
    for (int32_t t = 0; t < 8; ++t) {
        for (int32_t j = 0; j < 16; ++j) {
            bytes[t * 16 + j] = kOrder[j] < t ? 255 : 0;
            bytes[(15 - t) * 16 + j] = kOrder[j] >= t ? 255 : 0;
        }
    }
}

Texture2D* CreateBuiltinTexture2D(const char* name, int32_t width, int32_t height, int32_t format,
                                  BuiltinPixelGenerator generator, int32_t colorSpace, bool mipMaps) {
    auto* texture = MakeHidden<Texture2D>(name);
    texture->InitTexture(width, height, format, mipMaps ? kTextureInitMipMaps : 0u, 1, -1);
    texture->SetStoredColorSpaceNoDirty(colorSpace);
    texture->GetSettingsForEditing().m_Aniso = 0;
    FillPixels(texture->GetImageData()->GetImageData(0), width, height, StepBytes(format), generator);
    return texture;
}

namespace {

// Clamp and filter settings apply before the upload sends them to the device.
void Finish(Texture2D* texture, bool clamp, bool unfiltered = false) {
    if (clamp) {
        texture->GetSettingsForEditing().m_WrapMode = 1;
    }
    if (unfiltered) {
        texture->GetSettingsForEditing().m_FilterMode = 0;
    }
    texture->Apply(texture->HasMipMap(), false);
}

} // namespace

void CreateBuiltinTextures() {
    BuiltinTextures& b = gBuiltin;
    if (b.created) {
        return;
    }
    b.created = true;
    const GraphicsCaps& caps = GetGraphicsCaps();
    gDataIsR16 = caps.textureFormatSupported[kTexFormatR16];
    const int32_t dataFormat = gDataIsR16 ? kTexFormatR16 : kTexFormatAlpha8;

    b.normalMap =
        CreateBuiltinTexture2D("DirevNormalMap", 4, 4, kTexFormatRGBA32, &Solid<127, 127, 255, 127>, 0, false);
    Finish(b.normalMap, false);
    b.white = CreateBuiltinTexture2D("DirevWhite", 4, 4, kTexFormatRGBA32, &Solid<255, 255, 255, 255>, 1, false);
    Finish(b.white, false);
    b.black = CreateBuiltinTexture2D("DirevBlack", 4, 4, kTexFormatRGBA32, &Solid<0, 0, 0, 0>, 1, false);
    Finish(b.black, false);
    b.randomRotation =
        CreateBuiltinTexture2D("DirevRandomRotation", 16, 16, kTexFormatRGBA32, &RandomRotation, 0, false);
    Finish(b.randomRotation, false);
    b.red = CreateBuiltinTexture2D("DirevRed", 4, 4, kTexFormatRGBA32, &Solid<255, 0, 0, 0>, 1, true);
    Finish(b.red, false);
    b.grey = CreateBuiltinTexture2D("DirevGrey", 4, 4, kTexFormatRGBA32, &Solid<127, 127, 127, 127>, 1, false);
    Finish(b.grey, false);
    b.grayscaleRamp = CreateBuiltinTexture2D("DirevGrayscaleRamp", 256, 2, kTexFormatRGBA32, &GrayscaleRamp, 0, false);
    Finish(b.grayscaleRamp, true);
    b.halo = CreateBuiltinTexture2D("DirevHalo", 64, 64, kTexFormatAlpha8, &Halo, 0, false);
    Finish(b.halo, true);
    b.attenuation = CreateBuiltinTexture2D("DirevAttenuation", 1024, 1, dataFormat, &Attenuation, 0, false);
    Finish(b.attenuation, true);
    b.blackCube = CreateBuiltinCube("DirevBlackCube", &Solid<0, 0, 0, 0>);
    b.default2D =
        CreateBuiltinTexture2D("DirevDefault2D", 16, 16, kTexFormatRGBA32, &Solid<128, 128, 128, 128>, 1, false);
    Finish(b.default2D, false);
    if (caps.has3DTexture) {
        const uint8_t grey[4] = {128, 128, 128, 128};
        b.default3D = CreateBuiltin3D("DirevDefault3D", 1, 1, 1, kTexFormatRGBA32, grey, 1);
        b.default3D->Apply(false);
    }
    b.defaultCube = CreateBuiltinCube("DirevDefaultCube", &Solid<128, 128, 128, 128>);

    // Default textures and environments by dimension; dimension 5 gets its default after its
    // environment is built, so that environment holds no texture.
    b.defaultTextureIDs[2] = static_cast<int32_t>(b.default2D->GetTextureID());
    b.defaultTextureIDs[3] = b.default3D != nullptr ? static_cast<int32_t>(b.default3D->GetTextureID()) : 0;
    b.defaultTextureIDs[4] = static_cast<int32_t>(b.defaultCube->GetTextureID());
    for (int32_t dimension = 0; dimension < 6; ++dimension) {
        SetTextureEnvironment(b.defaultEnvironments[dimension], b.defaultTextureIDs[dimension], dimension,
                              kDefaultEnvironmentName);
    }
    b.defaultTextureIDs[5] = b.defaultTextureIDs[2];

    uint8_t tiles[256];
    FillDitherMaskTiles(tiles);
    b.ditherMask2D = MakeHidden<Texture2D>("DirevDitherMask2D");
    b.ditherMask2D->InitTexture(4, 64, kTexFormatAlpha8, 0, 1, -1);
    b.ditherMask2D->GetSettingsForEditing().m_Aniso = 0;
    std::memcpy(b.ditherMask2D->GetImageData()->GetImageData(0), tiles, sizeof(tiles));
    Finish(b.ditherMask2D, false, true);
    if (caps.has3DTexture) {
        b.ditherMask3D = CreateBuiltin3D("DirevDitherMask3D", 4, 4, 16, kTexFormatAlpha8, tiles, 0);
        b.ditherMask3D->GetSettingsForEditing().m_FilterMode = 0;
        b.ditherMask3D->Apply(false);
    }
    b.nhxRoughness = CreateBuiltinTexture2D("DirevNHxRoughness", 256, 64, dataFormat, &NHxRoughness, 0, false);
    Finish(b.nhxRoughness, true);

    const struct {
        const char* property;
        const Texture* texture;
    } defaults[] = {
        {"white", b.white},
        {"black", b.black},
        {"red", b.red},
        {"gray", b.grey},
        {"grey", b.grey},
        {"grayscaleRamp", b.grayscaleRamp},
        {"greyscaleRamp", b.grayscaleRamp},
        {"bump", b.normalMap},
        {"blackCube", b.blackCube},
        {"lightmap", b.black},
        {"direv_Lightmap", b.black},
        {"direv_LightmapInd", b.black},
        {"direv_DynamicLightmap", b.black},
        {"direv_DynamicDirectionality", b.black},
        {"direv_DynamicNormal", b.black},
        {"_DitherMaskLOD", b.ditherMask3D},
        {"_DitherMaskLOD2D", b.ditherMask2D},
        {"direv_RandomRotation16", b.randomRotation},
        {"direv_NHxRoughness", b.nhxRoughness},
        {"direv_SpecCube0", b.blackCube},
    };
    for (const auto& entry : defaults) {
        SetPropertyDefault(entry.property, entry.texture);
    }
}

namespace {

template <class F>
void ForEachBuiltin(F f) {
    BuiltinTextures& b = gBuiltin;
    Texture* all[] = {b.normalMap,     b.white,        b.black,        b.randomRotation, b.red,       b.grey,
                      b.grayscaleRamp, b.halo,         b.attenuation,  b.blackCube,      b.default2D, b.default3D,
                      b.defaultCube,   b.ditherMask2D, b.ditherMask3D, b.nhxRoughness};
    for (Texture* texture : all) {
        if (texture != nullptr) {
            f(texture);
        }
    }
}

} // namespace

Texture* FindBuiltinTexture(const char* name) {
    Texture* found = nullptr;
    ForEachBuiltin([&](Texture* texture) {
        if (std::strcmp(texture->GetName(), name) == 0) {
            found = texture;
        }
    });
    return found;
}

void DestroyBuiltinTextures() {
    BuiltinTextures& b = gBuiltin;
    ForEachBuiltin([](Texture* texture) { DestroySingleObject(texture); });
    b = BuiltinTextures();
    // The rotation ramp is drawn from the same sequence as at start-up.
    SeedRandomState(gRotationRandom, 0);
    if (IsGfxDeviceCreated()) {
        for (BuiltinTextureSlot& slot : GetGfxDevice().GetBuiltinParamValues().textures) {
            slot.textureID = 0;
            slot.dimension = 0;
        }
    }
}

Texture2D* GetBuiltinWhiteTexture() {
    return gBuiltin.white;
}
Texture2D* GetBuiltinBlackTexture() {
    return gBuiltin.black;
}
Cubemap* GetBuiltinBlackCubeTexture() {
    return gBuiltin.blackCube;
}
Texture2D* GetBuiltinAttenuationTexture() {
    return gBuiltin.attenuation;
}
Texture2D* GetBuiltinHaloTexture() {
    return gBuiltin.halo;
}
int32_t GetBuiltinBlackTextureID() {
    return gBuiltin.black != nullptr ? static_cast<int32_t>(gBuiltin.black->GetTextureID()) : 0;
}
int32_t GetBuiltinBlackCubeTextureID() {
    return gBuiltin.blackCube != nullptr ? static_cast<int32_t>(gBuiltin.blackCube->GetTextureID()) : 0;
}
int32_t GetDefaultTextureID(int32_t dimension) {
    return dimension >= 0 && dimension < 6 ? gBuiltin.defaultTextureIDs[dimension] : 0;
}
const TextureEnvironment& GetDefaultTextureEnvironment(int32_t dimension) {
    static const TextureEnvironment kNone;
    return dimension >= 0 && dimension < 6 ? gBuiltin.defaultEnvironments[dimension] : kNone;
}
