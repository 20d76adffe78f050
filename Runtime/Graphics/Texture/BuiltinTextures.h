#pragma once

#include <cstdint>

class Texture;
class Texture2D;
class Cubemap;
class Texture3D;

// A texture bound under a shader property: identifier and dimension.
struct TextureEnvironment {
    int32_t textureID = 0;
    int32_t dimension = 0;
};
// Stores identifier and dimension; the property name is what the environment is known by.
void SetTextureEnvironment(TextureEnvironment& environment, int32_t textureID, int32_t dimension,
                           const char* propertyName);

// The light attenuation at the squared normalised distance d: 1 / (1 + 25 d), fading to 0 between
// d = 0.64 and 1; 0 beyond 1.
float LightAttenuation(float d);

// One pixel of a built-in texture: (pixel, x, y, width, height).
using BuiltinPixelGenerator = void (*)(uint8_t* pixel, int32_t x, int32_t y, int32_t width, int32_t height);

// Creates the engine's procedural textures once (after the device exists), the default texture and
// environment of each dimension and the defaults of the built-in texture properties.
void CreateBuiltinTextures();
// Destroys them and forgets every default, so that CreateBuiltinTextures makes them anew.
void DestroyBuiltinTextures();
// Creates one hidden run-time 2D texture, fills it pixel by pixel and uploads it.
Texture2D* CreateBuiltinTexture2D(const char* name, int32_t width, int32_t height, int32_t format,
                                  BuiltinPixelGenerator generator, int32_t colorSpace, bool mipMaps);

Texture2D* GetBuiltinWhiteTexture();
Texture2D* GetBuiltinBlackTexture();
Cubemap* GetBuiltinBlackCubeTexture();
Texture2D* GetBuiltinAttenuationTexture();
Texture2D* GetBuiltinHaloTexture();
int32_t GetBuiltinBlackTextureID();
int32_t GetBuiltinBlackCubeTextureID();
// A built-in texture by its name; null when it was not created.
Texture* FindBuiltinTexture(const char* name);
// Dimensions 0-5; 0 (none) outside or where the dimension has no default.
int32_t GetDefaultTextureID(int32_t dimension);
const TextureEnvironment& GetDefaultTextureEnvironment(int32_t dimension);

// The 256 bytes of the 16 dither tiles of 4x4 pixels.
void FillDitherMaskTiles(uint8_t* bytes);
