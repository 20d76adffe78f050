#pragma once

// What both deferred paths share for lighting: the list of lights to draw with their shadow maps, the
// shader property identifiers, the light-volume meshes, the screen-space quad, the stencil marking of a
// volume, and the drawing of every light into the light buffer (one or two stencil-tested draws of the
// path's lighting material per light). Main thread only.

#include "Runtime/Camera/LightLayerStencilTable.h"
#include "Runtime/Camera/LightingServices.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/FastPropertyName.h"

#include <cstddef>
#include <cstdint>

class DeviceMatrixSnapshot;
class GfxDevice;
class Mesh;
class RenderLoop;
class RenderTexture;
class Texture;
class ThreadSharedObject;
struct ActiveLight;
struct ActiveLights;
struct AABB;
struct ChannelAssigns;
struct CullResults;
struct DeviceStencilState;
struct ShaderPassContext;
namespace Direv {
class Material;
}

// One light to draw. The cached shadow map is a copy of the cache's record: the cache may grow while
// the lights are drawn.
struct DeferredLightEntry {
    const ActiveLight* light = nullptr;
    ThreadSharedObject* pendingShadowJob = nullptr; // one reference held; null when none was started
    ShadowMapRecord cachedShadowMap;
    bool hasCachedShadowMap = false;
};

// The lights of one deferred render: every visible active light but the main light in the array (in
// active-light order), the main light in its own entry, lit last.
struct DeferredLightList {
    DeferredLightEntry* lights = nullptr; // temporary label; null when count is 0
    size_t count = 0;
    DeferredLightEntry mainLight;
    bool hasMainLight = false;

    // Fills the list from the active lights, looking each light up in the cache and starting the shadow
    // maps that are neither cached nor impossible (quality setting 0, no shadow data). Cache may be null.
    static void Build(DeferredLightList& list, const ActiveLights& activeLights, CullResults& results,
                      ShadowMapCache* cache, const AABB& receiverBounds);
    static void InitEntry(DeferredLightEntry& entry, const ActiveLight& light, CullResults& results,
                          ShadowMapCache* cache, const AABB& receiverBounds);
    // Gives every pending shadow job back to the device and frees the array.
    static void Release(DeferredLightList& list);
};

// The shader properties both deferred paths set, resolved once by DeferredShading::InitPropertyNames.
struct DeferredPropertyNames {
    FastPropertyName lightPos, lightDir, lightColor, lightTexture0, lightBuffer, lightAsQuad;
    FastPropertyName stencilNonBackground, shadowMapTexture;
    FastPropertyName cameraDepthTexture, cameraNormalsTexture, lastCameraDepthTexture, lastCameraNormalsTexture;
    FastPropertyName cameraReflectionsTexture;
    FastPropertyName cameraGBufferTexture[4];
    FastPropertyName srcBlend, dstBlend;
    // Resolved at start-up apart from the others.
    FastPropertyName cookieTexture, lightTextureB0;
};

namespace DeferredShading {

// The deferred shading path's lighting material: the graphics settings' deferred shader (at least 2
// passes: 0 lights, 1 the LDR final pass), brought up to date on each call; null without one (reported
// when the shader has too few passes).
Direv::Material* PrepareLightingMaterial();
// The material the last preparation left; null before one.
Direv::Material* GetLightingMaterial();
// Destroys and forgets the cached lighting and reflections materials (engine clean-up, tests).
void CleanupMaterials();

// Resolves the property identifiers (once; later calls do nothing).
void InitPropertyNames();
const DeferredPropertyNames& GetPropertyNames();

// Draws every light of the list, then the main light, into G-buffer target 3 over the camera target's
// depth, between camera events 6 and 7. The camera target null is the back buffer; in HDR gbuffer[3] is
// the camera target itself. The forward-receivers flag keeps fresh shadow maps in the cache for the
// forward pass of the leftovers.
void RenderLighting(RenderLoop& state, DeferredLightList& list, RenderTexture* cameraTarget,
                    RenderTexture* const gbuffer[4], const Vector4f& shadowFade, const LightLayerStencilTable& table,
                    bool forwardReceivers);
// One light: shadows (quality 0 none, 1 hard only, 2 all), volume marking, then its one or two passes.
void RenderLight(RenderLoop& state, DeferredLightEntry& entry, int32_t shadowQuality, RenderTexture* lightBuffer,
                 RenderTexture* cameraTarget, const DeviceStencilState* disabledStencil,
                 const DeviceMatrixSnapshot& snapshot, const Vector4f& shadowFade, const LightLayerStencilTable& table,
                 bool forwardReceivers, ShaderPassContext& context);

// Sets up pass 0 of the default material with colour writes off and the states that toggle stencil bit
// 4 inside a closed volume (reference = exclude bits | base reference); returns its channels, null when
// the pass cannot be used.
const ChannelAssigns* SetupVolumeStencilMark(GfxDevice& device, ShaderPassContext& context, int32_t excludeBits,
                                             int32_t baseReference);
// One quad over the viewport rectangle [x0, x1] x [y0, y1] (0..1), texture coordinate 0 the camera-space
// point of each corner at the distance, under a full-screen orthographic projection.
void DrawViewportQuad(RenderLoop& loop, const ChannelAssigns* channels, float x0, float x1, float y0, float y1,
                      float distance);
// The light's screen rectangle (directional, area and as-quad lights), or its volume mesh scaled to the
// light: "pyramid.fbx" for spot lights, "icosphere.fbx" or "icosahedron.fbx" for point lights.
void DrawLightShape(RenderLoop& loop, const ActiveLight& light, const Vector3f& lightPos,
                    const Matrix4x4f& lightToWorld, bool asQuad, const ChannelAssigns* channels);
// The volume meshes, by kind: built-in "icosahedron.fbx", "icosphere.fbx", "pyramid.fbx" and "Cube.fbx".
enum LightMeshKind : int32_t {
    kLightMeshIcosahedron = 0,
    kLightMeshIcosphere = 1,
    kLightMeshPyramid = 2,
    kLightMeshCube = 3,
    kLightMeshCount = 4,
};
// Looks the volume meshes up in the built-in resources (again when one is gone).
void LoadLightMeshes();
// The mesh LoadLightMeshes found for a kind; null when missing.
Mesh* GetLightMesh(int32_t kind);
// Test support: the mesh a kind uses until it is gone.
void SetLightMeshForTests(int32_t kind, Mesh* mesh);
// Every sub-mesh of a volume mesh under the world matrix (the device's world matrix is put back).
void DrawVolumeMesh(Mesh& mesh, const Matrix4x4f& matrix, const ChannelAssigns& channels);
// "_LightTexture0" on the material: the light's cookie, else the render settings' spot cookie; the
// texture set (may be null).
Texture* SetLightCookie(const SharedLightData& light, Direv::Material& material);

// The lightmap mode of a light: 2 area or lightmapped non-mixed, 1 lightmapped mixed, 0 realtime.
int32_t GetLightmapMode(const SharedLightData& light);
// The cookie matrix "_LightMatrix0" of a spot, directional or point light; false for area lights.
bool ComputeLightCookieMatrix(const SharedLightData& light, Matrix4x4f& out);

} // namespace DeferredShading
