#pragma once

// The deferred shading path's reflections: the default (sky) reflection over the whole screen, then every
// reflection probe of the scene as a box volume blended over it, into a "Deferred Reflections" texture
// that is then added (HDR) or multiplied (LDR) into the light buffer. Main thread only.

class RenderLoop;
class RenderTexture;
struct ReflectionProbeData;
namespace Direv {
class Material;
}

namespace DeferredShading {

// The reflections material: the graphics settings' deferred reflections shader (at least 1 pass: 0
// probes, 1 the blend), brought up to date on each call; null without one.
Direv::Material* PrepareReflectionsMaterial();
// Whether the reflections pass runs: the setting's mode is not 0 and its material exists.
bool ReflectionsEnabled();

// Draws the reflections texture (registered as built-in target 14) between camera events 21 and 22.
// The out value stays null when the pool cannot give the texture (reported).
void RenderReflections(RenderLoop& state, RenderTexture* cameraTarget, RenderTexture*& reflections);
// Blends the reflections into the light buffer with pass 1 of the reflections material (nothing when the
// material has one pass).
void BlendReflections(RenderLoop& state, RenderTexture* reflections, RenderTexture* lightBuffer);

} // namespace DeferredShading

// The probe order: importance ascending (a missing probe counts 1), then the longer half-size first.
bool CompareReflectionProbes(const ReflectionProbeData* a, const ReflectionProbeData* b);
