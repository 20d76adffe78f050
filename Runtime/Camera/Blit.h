#pragma once

// Drawing a texture into a render texture (or the back buffer) as one full-screen quad with a material
// pass. Main thread only.

#include "Runtime/Math/Vector2.h"

#include <cstdint>

class RenderTexture;
class Shader;
class Texture;
namespace Direv {
class Material;
}

// The shader of that name from the project's registry, else the engine's built-in resource file of it
// (once the built-in resources are filled); null when neither has it.
Shader* FindEngineShader(const char* name, const char* builtinFile);

namespace Graphics {

// Source null and destination set: the current frame buffer is copied into the destination. Otherwise
// every pass of the copy material draws the source (null: no "_MainTex") into the destination (null:
// the back buffer); without the copy shader nothing is drawn.
void Blit(Texture* source, RenderTexture* destination);
// pass -1 draws every pass of the material's active sub-shader; face -1 is no cube face; scale and offset
// go with the source into "_MainTex".
void BlitMaterial(Texture* source, RenderTexture* destination, Direv::Material* material, int32_t pass, bool setTarget,
                  int32_t face, const Vector2f& scale, const Vector2f& offset);
// Makes the destination (null: the back buffer) the one colour target, mip 0, at the face.
void SetBlitTarget(RenderTexture* destination, int32_t face);
// The material of "Hidden/BlitCopy", made on first use; null (with an error) while the shader is missing.
Direv::Material* GetBlitCopyMaterial();
// Destroys and forgets the copy material (engine clean-up, tests).
void CleanupBlitCopyMaterial();

} // namespace Graphics
