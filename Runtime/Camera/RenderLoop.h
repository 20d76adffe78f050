#pragma once

// One camera's render loop: the render-queue entries of every (visible renderer, material slot) pair,
// split into an opaque list (queues up to 2500) and a transparent list, the rendering path over the
// opaque list, the sky box, the opaque-only image effects, the forward path over the transparent list,
// and the built-in texture slots the paths fill. Main thread only; the forward path sorts its pass
// records on worker jobs.

#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderQueueEntry.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class Camera;
class RenderTexture;
class ShadowMapCache;
struct ActiveLights;
struct CullResults;
struct RuntimePass;
struct ShaderPassContext;

constexpr int32_t kBuiltinRenderTextureCount = 15;
constexpr int32_t kOpaqueQueueEnd = 2501;
constexpr int32_t kQueueRangeEnd = 5000;

// One usable shader pass of a drawn entry.
struct ForwardPassRecord {
    const RuntimePass* pass;
    int32_t entryIndex;
    // Bits 0-7 pass index, 8-23 light mode, 24 first usable pass of its object, 25 two or more usable.
    uint32_t passInfo;

    int32_t GetPassIndex() const { return int32_t(passInfo & 0xFFu); }
    int32_t GetLightMode() const { return int32_t((passInfo >> 8) & 0xFFFFu); }
    bool IsFirstPass() const { return (passInfo & (1u << 24)) != 0; }
    bool HasSeveralPasses() const { return (passInfo & (1u << 25)) != 0; }
};

// The input of per-object light assignment.
struct ForwardLightSettings {
    // Bit 0 lightmapped, bit 1 vertex-lit fallback, bit 2 no "FORWARDADD" pass, bits 3-4 light probes.
    uint8_t flags = 0;
    int32_t pixelLightBudget = 0;
    float ambientProbe[27] = {};
};

// One entry's lights, in the forward path's light buffer; the light pointers follow it.
struct ForwardLightBlock {
    float sh[27];
    const void* mainLight;
    int32_t pixelLightCount; // additional per-pixel lights
    int32_t vertexLightCount;
    float lastPixelLightFade;
    float vertexLightFade;

    const void* const* GetLights() const { return reinterpret_cast<const void* const*>(this + 1); }
};

// Appends an entry's light block to the buffer (byte offsets in `offsets`). Without a lighting system the
// block has no lights, fades 1 and the settings' ambient probe.
void AssignForwardLights(const ForwardLightSettings& settings, dynamic_array<uint8_t>& buffer,
                         dynamic_array<uint32_t>& offsets);

// The opaque and transparent orders of pass records over `entries` (strict total orders).
bool ForwardOpaqueLess(const RenderQueueEntry* entries, bool coarseDistance, const ForwardPassRecord& a,
                       const ForwardPassRecord& b);
bool ForwardTransparentLess(const RenderQueueEntry* entries, const ForwardPassRecord& a, const ForwardPassRecord& b);
// Sorts the records with the opaque or transparent order: one job that hands sub-ranges to up to
// min(4, max(0, floor(log2 n) - 5)) further jobs and merges them. `parallel` false sorts on one thread.
void SortForwardPassRecords(ForwardPassRecord* records, size_t count, const RenderQueueEntry* entries, bool opaque,
                            bool coarseDistance, bool parallel);

// The legacy deferred path's entry order (true when a draws before b).
bool CompareLegacyDeferredQueueEntries(const RenderQueueEntry& a, const RenderQueueEntry& b, bool coarseDistance);

class RenderLoop {
public:
    explicit RenderLoop(Camera& camera);
    ~RenderLoop();
    RenderLoop(const RenderLoop&) = delete;
    RenderLoop& operator=(const RenderLoop&) = delete;

    // Renders one culled camera; restores the device's wireframe flag on every way out.
    static void Run(RenderLoop& loop, int32_t renderingPath, CullResults& results, ShadowMapCache* shadowMapCache);
    static void RenderLeftoverForward(int32_t path, RenderLoop& loop, CullResults& results, bool depthTextureIsCopy,
                                      RenderTexture* depth, RenderTexture* depthNormals,
                                      dynamic_array<RenderQueueEntry>& leftovers);
    static void RenderImageEffects(RenderLoop& loop, RenderTexture* destination, bool opaqueOnly);
    static void RenderDepthPasses(Camera& camera, RenderTexture* depth, RenderTexture* depthNormals,
                                  dynamic_array<RenderQueueEntry>& entries, Shader* replacementShader,
                                  ShaderTagID replacementTag, bool depthTextureIsCopy, bool leftover, bool restore,
                                  ShaderPassContext& context);
    // The deferred paths over the opaque entries (sorted in place; RenderLoopDeferred.cpp). Entries a path
    // cannot draw are appended to leftovers; depth is the texture to publish (null only when the path did
    // not run), depthNormals null unless the camera asked for it, depthCopied set when depth is a copy.
    static void RenderDeferredShading(RenderLoop& loop, dynamic_array<RenderQueueEntry>& opaque,
                                      dynamic_array<RenderQueueEntry>& leftovers, const ActiveLights& lights,
                                      RenderTexture*& depth, RenderTexture*& depthNormals, bool& depthCopied);
    static void RenderLegacyDeferred(RenderLoop& loop, dynamic_array<RenderQueueEntry>& opaque,
                                     dynamic_array<RenderQueueEntry>& leftovers, const ActiveLights& lights,
                                     RenderTexture*& depth, RenderTexture*& depthNormals, bool& depthCopied);
    // Draws entries on the forward path (RenderLoopForward.cpp).
    static void RenderForward(RenderLoop& loop, dynamic_array<RenderQueueEntry>& entries, bool opaque, bool leftover,
                              const ActiveLights& lights, bool clearTarget, uint32_t targetStage);

    // Appends the entries of the culling results' visible nodes to the two lists.
    void BuildEntries(CullResults& results);
    // Returns every filled built-in texture to the temporary pool (the end of the camera's render).
    void ReleaseBuiltinTextures();
    // Slot 1 answers the active render texture, slot 2 the camera's current target.
    RenderTexture* GetBuiltinTexture(int32_t slot) const;
    void SetBuiltinTexture(int32_t slot, RenderTexture* texture);

    Camera& GetCamera() const { return *m_Camera; }
    CullResults* GetCullResults() const { return m_CullResults; }
    const void* GetShadowReceiverRegion() const { return m_ShadowReceiverRegion; }
    ShadowMapCache* GetShadowMapCache() const { return m_ShadowMapCache; }
    const Matrix4x4f& GetWorldToCamera() const { return m_WorldToCamera; }
    const Vector3f& GetCameraPosition() const { return m_CameraPosition; }
    bool GetSortByViewDepth() const { return m_SortByViewDepth != 0; }
    int32_t GetQueueRangeBegin() const { return m_QueueRangeBegin; }
    int32_t GetQueueRangeEnd() const { return m_QueueRangeEnd; }
    dynamic_array<RenderQueueEntry>& GetOpaqueEntries() { return m_OpaqueEntries; }
    dynamic_array<RenderQueueEntry>& GetTransparentEntries() { return m_TransparentEntries; }
    ImageFilters& GetImageFilters() { return m_ImageFilters; }

    // Test support: the parallel sort of the forward path may be turned off.
    static void SetParallelSortForTests(bool parallel);

private:
    void Reset(CullResults& results);

    Camera* m_Camera;
    CullResults* m_CullResults = nullptr;
    const void* m_ShadowReceiverRegion = nullptr;
    ShadowMapCache* m_ShadowMapCache = nullptr;
    Matrix4x4f m_WorldToCamera;
    Rectf m_CameraRect{0.0f, 0.0f, 0.0f, 0.0f};
    Vector3f m_CameraPosition{0.0f, 0.0f, 0.0f};
    uint8_t m_SortByViewDepth = 0;
    uint8_t m_HasReplacementShader = 0;
    int32_t m_QueueRangeBegin = 0;
    int32_t m_QueueRangeEnd = kOpaqueQueueEnd;
    dynamic_array<RenderQueueEntry> m_OpaqueEntries{kMemRenderer};
    dynamic_array<RenderQueueEntry> m_TransparentEntries{kMemRenderer};
    int32_t m_BuiltinTextures[kBuiltinRenderTextureCount] = {}; // render texture instance IDs, 0 empty
    ImageFilters m_ImageFilters;
};

// Frees a camera's render loop (null does nothing).
void DestroyRenderLoop(RenderLoop* loop);
