#pragma once

// The materials only the legacy deferred path and the depth-normals combination draw with, made once
// (hide flags 61); the deferred shading path's own materials are DeferredLighting's. Main thread only.

namespace Direv {
class Material;
}

// The graphics settings' legacy deferred shader (at least 2 passes: 0 lights in LDR, 1 in HDR), brought
// up to date on each call; null without one (reported when the shader has too few passes) or when the
// settings name a shader it could not take.
Direv::Material* PrepareLegacyDeferredMaterial();
// The material the last preparation left; null before one.
Direv::Material* GetLegacyDeferredMaterial();
// The material of "Hidden/Internal-CombineDepthNormals", made on first use; null without the shader.
Direv::Material* GetCombineDepthNormalsMaterial();
// Destroys and forgets every cached material of both deferred paths (engine clean-up, tests).
void CleanupDeferredMaterials();
