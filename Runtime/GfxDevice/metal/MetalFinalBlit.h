#pragma once

#include "Platform/Metal/Metal.h"
#include "Runtime/GfxDevice/metal/RenderSurfaceMetal.h"

#include <cstdint>

class GfxDeviceMetal;

// The present path's copy of an intermediate render texture into the drawable: a full-screen quad drawn
// with a small shader compiled at run time from the text built in here.
class MetalFinalBlit {
public:
    static const char* const kSource;

    // source: the shader text (the built-in one unless a caller brings its own).
    explicit MetalFinalBlit(const char* source = kSource) : m_Source(source) {}

    // Builds what is missing for drawing into the target's texture; false without a vertex function.
    bool Prepare(GfxDeviceMetal& device, RenderSurfaceBase* target);
    // Draws the texture registered under the id over the whole target.
    void Draw(GfxDeviceMetal& device, uint32_t sourceTextureID);
    // Drops every Metal object (the process's exit does this for the shell's instance).
    void Release();

    mtl::RenderPipelineState* GetPipeline() const { return m_Pipeline.Get(); }
    // The pass of the last Draw.
    const mtl::RenderPassDescriptor* GetLastPass() const { return m_Pass.Get(); }

private:
    const char* m_Source;
    bool m_Built = false;
    mtl::Ref<mtl::Function> m_VertexFunction, m_FragmentFunction;
    mtl::Ref<mtl::Buffer> m_Vertices, m_Indices;
    mtl::Ref<mtl::VertexDescriptor> m_VertexDescriptor;
    mtl::Ref<mtl::RenderPipelineState> m_Pipeline;
    mtl::Ref<mtl::RenderPassDescriptor> m_Pass;
    RenderSurfaceMetal* m_Target = nullptr;
    mtl::PixelFormat m_PipelineFormat = mtl::kPixelFormatInvalid;
};
