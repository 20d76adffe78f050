// The final blit of the present path: the intermediate render texture drawn over the drawable.
#include "Runtime/GfxDevice/metal/MetalFinalBlit.h"

#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/MetalTextures.h"
#include "Runtime/Logging/LogReporter.h"

#include <cstring>

const char* const MetalFinalBlit::kSource =
    "#include <metal_stdlib>\n"
    "using namespace metal;\n"
    "struct InputVertex { float4 in_pos [[attribute(0)]]; };\n"
    "struct VertexToFragment { float4 position [[position]]; float2 uv; };\n"
    "struct FragmentOutput { half4 color [[color(0)]]; };\n"
    "vertex VertexToFragment vprog(InputVertex input [[stage_in]]) {\n"
    "    VertexToFragment output;\n"
    "    output.position = float4(input.in_pos.x, input.in_pos.y, 0.0, 1.0);\n"
    "    output.uv = float2(input.in_pos.z, input.in_pos.w);\n"
    "    return output;\n"
    "}\n"
    "constexpr sampler blitSampler(address::clamp_to_edge, filter::linear);\n"
    "fragment FragmentOutput fshader(VertexToFragment input [[stage_in]], texture2d<half> source [[texture(0)]]) {\n"
    "    FragmentOutput output;\n"
    "    output.color = source.sample(blitSampler, input.uv);\n"
    "    return output;\n"
    "}\n";

namespace {

const float kQuad[16] = {-1.0f, 1.0f,  0.0f, 0.0f, -1.0f, -1.0f, 0.0f, 1.0f,
                         1.0f,  -1.0f, 1.0f, 1.0f, 1.0f,  1.0f,  1.0f, 0.0f};
const uint16_t kQuadIndices[6] = {0, 1, 2, 2, 3, 0};

} // namespace

bool MetalFinalBlit::Prepare(GfxDeviceMetal&, RenderSurfaceBase* target) {
    MetalContext& context = GetMetalContext();
    if (!m_Built) {
        m_Built = true;
        // The length counts the terminating zero.
        mtl::Ref<mtl::Library> library = MetalNewLibraryFromSource(m_Source, std::strlen(m_Source) + 1);
        if (library) {
            m_VertexFunction = library->NewFunctionWithName("vprog");
            m_FragmentFunction = library->NewFunctionWithName("fshader");
        }
        m_Vertices = MetalNewBuffer(kQuad, sizeof kQuad);
        m_Indices = MetalNewBuffer(kQuadIndices, sizeof kQuadIndices);
        m_VertexDescriptor = mtl::New<mtl::VertexDescriptor>(context.vertexDescriptorClass);
        if (m_VertexDescriptor) {
            mtl::VertexAttributeDescriptor* position = m_VertexDescriptor->attributes[0];
            position->format = mtl::kVertexFormatFloat4;
            position->offset = 0;
            position->bufferIndex = 0;
            mtl::VertexBufferLayoutDescriptor* layout = m_VertexDescriptor->layouts[0];
            layout->stride = 16;
            layout->stepFunction = mtl::kVertexStepFunctionPerVertex;
            layout->stepRate = 1;
        }
    }
    auto* surface = static_cast<RenderSurfaceMetal*>(target);
    const mtl::PixelFormat format = surface != nullptr && surface->texture != nullptr
                                        ? surface->texture->GetPixelFormat()
                                        : mtl::kPixelFormatInvalid;
    if (!m_Pipeline || format != m_PipelineFormat) {
        mtl::Ref<mtl::RenderPipelineDescriptor> descriptor =
            mtl::New<mtl::RenderPipelineDescriptor>(context.renderPipelineDescriptorClass);
        if (descriptor && context.device) {
            descriptor->depthAttachmentPixelFormat = mtl::kPixelFormatInvalid;
            descriptor->stencilAttachmentPixelFormat = mtl::kPixelFormatInvalid;
            descriptor->sampleCount = 1;
            mtl::RenderPipelineColorAttachmentDescriptor* color = descriptor->colorAttachments[0];
            color->pixelFormat = format;
            color->blendingEnabled = false;
            descriptor->vertexFunction = m_VertexFunction;
            descriptor->fragmentFunction = m_FragmentFunction;
            descriptor->vertexDescriptor = m_VertexDescriptor;
            descriptor->label = "Final Blit";
            mtl::Ref<mtl::Error> error;
            m_Pipeline = context.device->NewRenderPipelineStateWithDescriptor(descriptor.Get(), &error);
            if (m_Pipeline) {
                m_Pipeline->SetLabel("Final Blit");
            }
            if (error) {
                const char* description = error->LocalizedDescription();
                const char* reason = error->LocalizedFailureReason();
                LogToConsoleF("Metal: Error creating pipeline state: %s\n%s\n",
                              description != nullptr ? description : "", reason != nullptr ? reason : "");
            }
            m_PipelineFormat = format;
        }
    }
    m_Target = surface;
    return static_cast<bool>(m_VertexFunction);
}

void MetalFinalBlit::Draw(GfxDeviceMetal&, uint32_t sourceTextureID) {
    MetalContext& context = GetMetalContext();
    if (context.renderEncoder && !context.renderEncoder->IsEnded()) {
        context.renderEncoder->EndEncoding();
    }
    context.renderEncoder.Reset();
    context.renderPassOpen = false;
    if (m_Target == nullptr || m_Target->texture == nullptr || !context.commandBuffer) {
        return;
    }
    m_Pass = mtl::New<mtl::RenderPassDescriptor>(context.renderPassDescriptorClass);
    if (!m_Pass) {
        return;
    }
    mtl::RenderPassColorAttachmentDescriptor* color = m_Pass->colorAttachments[0];
    color->texture = mtl::Ref<mtl::Texture>::Share(m_Target->texture);
    color->loadAction = mtl::kLoadActionDontCare;
    color->storeAction = mtl::kStoreActionStore;
    mtl::Ref<mtl::RenderCommandEncoder> encoder =
        context.commandBuffer->RenderCommandEncoderWithDescriptor(m_Pass.Get());
    if (!encoder) {
        return;
    }
    encoder->SetRenderPipelineState(m_Pipeline.Get());
    encoder->SetCullMode(mtl::kCullModeNone);
    encoder->SetVertexBuffer(m_Vertices.Get(), 0, 0);
    if (MetalTextureEntry* entry = FindMetalTextureEntry(sourceTextureID)) {
        encoder->SetFragmentTexture(entry->texture, 0);
    }
    encoder->DrawIndexedPrimitives(mtl::kPrimitiveTypeTriangle, 6, mtl::kIndexTypeUInt16, m_Indices.Get(), 0);
    // The device's next draw opens a pass of its own (which sends its state again).
    encoder->EndEncoding();
}

void MetalFinalBlit::Release() {
    m_VertexFunction.Reset();
    m_FragmentFunction.Reset();
    m_Vertices.Reset();
    m_Indices.Reset();
    m_VertexDescriptor.Reset();
    m_Pipeline.Reset();
    m_Pass.Reset();
    m_Target = nullptr;
    m_PipelineFormat = mtl::kPixelFormatInvalid;
    m_Built = false;
}
