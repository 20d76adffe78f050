#pragma once

// One camera's chains of image filters: the script components on its game object with "OnRenderImage".
// Opaque filters run right after the opaque geometry, the others at the end of the camera's render. A
// chain ping-pongs between temporary render textures named "ImageEffects Temp" and lends the depth of
// its first source to its final destination. Main thread only.

#include "Runtime/Player/BehaviourRenderHooks.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class RenderTexture;
struct RenderSurfaceBase;

class ImageFilters {
public:
    ImageFilters() = default;
    ~ImageFilters();
    ImageFilters(const ImageFilters&) = delete;
    ImageFilters& operator=(const ImageFilters&) = delete;

    // Inserted after the last filter of the same pass whose component index is not above its own.
    void AddImageFilter(const ImageFilter& filter);
    // Every entry with the filter's behaviour and callback, from both passes.
    void RemoveImageFilter(const ImageFilter& filter);

    // Takes the two temporaries of a camera render (nothing when there is no filter and no intermediate).
    void Prepare(bool intermediate, bool hdr, int32_t antiAliasing);
    RenderTexture* GetFirstTemp() const { return m_FirstTemp; }
    // Where the last chain run left its result (null: the back buffer).
    RenderTexture* GetFinalTarget() const;
    // The texture that holds the image once the opaque filters have run.
    RenderTexture* GetSourceTexture(bool intermediate, bool grab) const;
    // Runs the opaque (afterOpaquePass) or the final chain into destination (null: the back buffer).
    void DoRender(RenderTexture* destination, bool intermediate, bool afterOpaquePass, bool grab, bool hdr);

    bool HasFilters() const { return !m_OpaqueFilters.empty() || !m_FinalFilters.empty(); }
    const dynamic_array<ImageFilter>& GetOpaqueFilters() const { return m_OpaqueFilters; }
    const dynamic_array<ImageFilter>& GetFinalFilters() const { return m_FinalFilters; }

    // A pool texture of the current camera's pixel size, its texel size positive.
    static RenderTexture* GetTempTexture(bool withDepth, bool hdr, int32_t antiAliasing);
    // The colour and depth surfaces a draw into texture (null: the back buffer) binds; false when the
    // texture cannot be created. Inside a filter, the chain's destination borrows the depth source's depth.
    static bool GetRenderSurfaces(RenderTexture* texture, RenderSurfaceBase*& color, RenderSurfaceBase*& depth);
    // Test support: the once-per-process refusal may be reported again.
    static void ResetReportedErrorForTests();

private:
    void ReleaseTemporaries();

    dynamic_array<ImageFilter> m_OpaqueFilters{kMemRenderer};
    dynamic_array<ImageFilter> m_FinalFilters{kMemRenderer};
    RenderTexture* m_FirstTemp = nullptr;  // with depth; from the pool
    RenderTexture* m_SecondTemp = nullptr; // without depth; from the pool
    int32_t m_FinalTarget = 0;             // render texture instance ID, 0 the back buffer
};
