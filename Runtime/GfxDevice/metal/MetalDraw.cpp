// The Metal device's draws: the render pipeline key and cache, vertex buffers, the draw calls and their
// statistics.
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/MetalEnums.h"
#include "Runtime/Logging/LogReporter.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int32_t kFirstAttributeTarget = 12; // targets 12-27 are the program's vertex inputs 0-15
constexpr int32_t kVertexInputCount = 16;
constexpr int32_t kDefaultStream = 4;

mtl::VertexFormat VertexFormatOf(const VertexChannelsLayout::Channel& channel) {
    switch (channel.format) {
        case 0: {
            static const mtl::VertexFormat kFloats[5] = {mtl::kVertexFormatInvalid, mtl::kVertexFormatFloat,
                                                         mtl::kVertexFormatFloat2, mtl::kVertexFormatFloat3,
                                                         mtl::kVertexFormatFloat4};
            return channel.dimension <= 4 ? kFloats[channel.dimension] : mtl::kVertexFormatInvalid;
        }
        case 1: {
            static const mtl::VertexFormat kHalves[5] = {mtl::kVertexFormatInvalid, mtl::kVertexFormatInvalid,
                                                         mtl::kVertexFormatHalf2, mtl::kVertexFormatHalf3,
                                                         mtl::kVertexFormatHalf4};
            return channel.dimension <= 4 ? kHalves[channel.dimension] : mtl::kVertexFormatInvalid;
        }
        case 2:
            return mtl::kVertexFormatUChar4Normalized;
        case 3: {
            static const mtl::VertexFormat kBytes[5] = {mtl::kVertexFormatInvalid, mtl::kVertexFormatInvalid,
                                                        mtl::kVertexFormatUChar2, mtl::kVertexFormatUChar3,
                                                        mtl::kVertexFormatUChar4};
            return channel.dimension <= 4 ? kBytes[channel.dimension] : mtl::kVertexFormatInvalid;
        }
        default:
            return mtl::kVertexFormatInvalid;
    }
}

mtl::PrimitiveType PrimitiveTypeOf(int32_t topology) {
    switch (topology) {
        case kPrimitiveTriangleStrip:
            return mtl::kPrimitiveTypeTriangleStrip;
        case kPrimitiveLines:
            return mtl::kPrimitiveTypeLine;
        case kPrimitiveLineStrip:
            return mtl::kPrimitiveTypeLineStrip;
        case kPrimitivePoints:
            return mtl::kPrimitiveTypePoint;
        default:
            return mtl::kPrimitiveTypeTriangle; // triangles, and quads as their index lists give them
    }
}

// The channel that feeds vertex input k, or the default channel.
const VertexChannelsLayout::Channel& InputChannel(const RenderPipelineKeyMetal& key, int32_t input,
                                                  const VertexChannelsLayout::Channel& fallback) {
    const int32_t index = key.channels.channels[kFirstAttributeTarget + input];
    if (index < 0 || index >= kShaderChannelCount || key.declaration == nullptr) {
        return fallback;
    }
    const VertexChannelsLayout::Channel& channel = key.declaration->layout.channels[index];
    return channel.dimension == 0 ? fallback : channel;
}

bool ReadsInput(const ChannelAssigns& channels, int32_t input) {
    return (channels.targetMap & (1u << (kFirstAttributeTarget + input))) != 0;
}

} // namespace

mtl::RenderPipelineState* GfxDeviceMetal::MetalGetRenderPipelineState(const RenderPipelineKeyMetal& key) {
    auto found = m_PipelineStates.find(key);
    if (found != m_PipelineStates.end()) {
        return found->second.Get();
    }
    MetalContext& context = GetMetalContext();
    mtl::Ref<mtl::RenderPipelineState> state;
    mtl::Ref<mtl::RenderPipelineDescriptor> descriptor =
        mtl::New<mtl::RenderPipelineDescriptor>(context.renderPipelineDescriptorClass);
    if (descriptor && context.device) {
        descriptor->depthAttachmentPixelFormat = mtl::PixelFormat(key.depthFormat);
        descriptor->stencilAttachmentPixelFormat = mtl::PixelFormat(key.stencilFormat);
        descriptor->sampleCount = uint32_t(key.sampleCount > 0 ? key.sampleCount : 1);
        const int32_t colorCount = std::min(context.activeTargets.colorCount, int32_t(mtl::kMaxColorAttachments));
        for (int32_t i = 0; i < colorCount; ++i) {
            mtl::Ref<mtl::RenderPipelineColorAttachmentDescriptor> attachment =
                mtl::New<mtl::RenderPipelineColorAttachmentDescriptor>(
                    context.renderPipelineColorAttachmentDescriptorClass);
            if (!attachment) {
                continue;
            }
            attachment->pixelFormat = mtl::PixelFormat(key.colorFormats[i]);
            if (key.blend != nullptr && key.colorFormats[i] != 0) {
                const GfxBlendState& blend = key.blend->sourceState;
                const bool opaque = blend.srcBlend == 1 && blend.dstBlend == 0 && blend.srcBlendAlpha == 1 &&
                                    blend.dstBlendAlpha == 0 && blend.blendOp == 0 && blend.blendOpAlpha == 0 &&
                                    blend.renderTargetWriteMask == 15;
                if (!opaque) {
                    attachment->blendingEnabled = true;
                    attachment->rgbBlendOperation = MetalBlendOperation(blend.blendOp);
                    attachment->alphaBlendOperation = MetalBlendOperation(blend.blendOpAlpha);
                    attachment->sourceRGBBlendFactor = MetalBlendFactor(blend.srcBlend);
                    attachment->destinationRGBBlendFactor = MetalBlendFactor(blend.dstBlend);
                    attachment->sourceAlphaBlendFactor = MetalBlendFactor(blend.srcBlendAlpha);
                    attachment->destinationAlphaBlendFactor = MetalBlendFactor(blend.dstBlendAlpha);
                    attachment->writeMask = blend.renderTargetWriteMask;
                }
            }
            descriptor->colorAttachments.Set(uint32_t(i), attachment);
        }
        if (key.vertex != nullptr) {
            descriptor->vertexFunction = mtl::Ref<mtl::Function>::Share(key.vertex->GetFunction());
        }
        if (key.fragment != nullptr) {
            descriptor->fragmentFunction = mtl::Ref<mtl::Function>::Share(key.fragment->GetFunction());
            if (key.fragment->GetLabel() != nullptr) {
                descriptor->label = key.fragment->GetLabel()->UTF8String();
            }
        }
        mtl::Ref<mtl::VertexDescriptor> vertexDescriptor =
            mtl::New<mtl::VertexDescriptor>(context.vertexDescriptorClass);
        if (vertexDescriptor) {
            bool usedStreams[kDefaultStream + 1] = {};
            for (int32_t input = 0; input < kVertexInputCount; ++input) {
                if (!ReadsInput(key.channels, input)) {
                    continue;
                }
                const VertexChannelsLayout::Channel& channel = InputChannel(key, input, m_DefaultChannel);
                mtl::VertexAttributeDescriptor* attribute = vertexDescriptor->attributes[uint32_t(input)];
                attribute->format = VertexFormatOf(channel);
                attribute->offset = channel.offset;
                attribute->bufferIndex = uint32_t(channel.stream) + 1;
                if (channel.stream <= kDefaultStream) {
                    usedStreams[channel.stream] = true;
                }
            }
            for (int32_t stream = 0; stream < kDefaultStream; ++stream) {
                if (usedStreams[stream] && key.strides[stream] != 0) {
                    mtl::VertexBufferLayoutDescriptor* layout = vertexDescriptor->layouts[uint32_t(stream) + 1];
                    layout->stride = key.strides[stream];
                    layout->stepFunction = mtl::kVertexStepFunctionPerVertex;
                    layout->stepRate = 1;
                }
            }
            if (usedStreams[kDefaultStream]) {
                mtl::VertexBufferLayoutDescriptor* layout = vertexDescriptor->layouts[kDefaultStream + 1];
                layout->stride = 16;
                layout->stepFunction = mtl::kVertexStepFunctionConstant;
                layout->stepRate = 0;
            }
            descriptor->vertexDescriptor = vertexDescriptor;
        }
        mtl::Ref<mtl::Error> error;
        state = context.device->NewRenderPipelineStateWithDescriptor(descriptor.Get(), &error);
        if (error) {
            const char* description = error->LocalizedDescription();
            const char* reason = error->LocalizedFailureReason();
            LogToConsoleF("Metal: Error creating pipeline state: %s\n%s\n", description != nullptr ? description : "",
                          reason != nullptr ? reason : "");
        }
    }
    // A failed key keeps its null state: later draws with it say nothing more.
    mtl::RenderPipelineState* result = state.Get();
    m_PipelineStates.emplace(key, std::move(state));
    return result;
}

RenderPipelineKeyMetal GfxDeviceMetal::MakeRenderPipelineKey(const VertexStreamSource* streams, int32_t streamCount,
                                                             VertexDeclaration* declaration,
                                                             const ChannelAssigns& channels, bool hasDepth,
                                                             bool hasStencil) const {
    RenderPipelineKeyMetal key;
    std::memset(static_cast<void*>(&key), 0, sizeof key);
    key.vertex = m_Programs[GpuProgramMetal::kStageVertex];
    key.fragment = m_Programs[GpuProgramMetal::kStageFragment];
    key.declaration = declaration;
    key.blend = m_Blend;
    std::memcpy(static_cast<void*>(&key.channels), &channels, sizeof(ChannelAssigns));
    for (int32_t k = 0; k < streamCount && k < 4; ++k) {
        key.strides[k] = static_cast<uint8_t>(streams[k].stride);
    }
    const RenderTargetSetup& targets = GetMetalContext().activeTargets;
    for (int32_t i = 0; i < kMaxSupportedRenderTargets && i < targets.colorCount; ++i) {
        const auto* color = static_cast<const RenderSurfaceMetal*>(targets.color[i]);
        key.colorFormats[i] =
            color != nullptr && color->texture != nullptr ? uint64_t(color->texture->GetPixelFormat()) : 0u;
    }
    const auto* depth = static_cast<const RenderSurfaceMetal*>(targets.depth);
    if (hasDepth) {
        key.depthFormat = depth->texture->GetPixelFormat();
    }
    if (hasStencil) {
        key.stencilFormat = depth->secondTexture->GetPixelFormat();
    }
    const RenderSurfaceBase* color0 = targets.color[0];
    key.sampleCount = color0 != nullptr ? color0->samples : 1;
    key.depthWrite = hasDepth && m_Depth != nullptr ? m_Depth->sourceState.depthWrite : 0;
    key.hasStencil = hasStencil ? 1 : 0;
    for (int32_t input = 0; input < kVertexInputCount; ++input) {
        if (!ReadsInput(channels, input)) {
            continue;
        }
        const int32_t index = channels.channels[kFirstAttributeTarget + input];
        if (index < 0 || index >= kShaderChannelCount || declaration == nullptr ||
            declaration->layout.channels[index].dimension == 0) {
            key.needsDefaultStream = 1;
        }
    }
    return key;
}

void GfxDeviceMetal::DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int32_t streamCount,
                                 const DrawBuffersRange* ranges, int32_t rangeCount, VertexDeclaration* declaration,
                                 const ChannelAssigns& channels) {
    if (declaration == nullptr || m_ConstantsRefused) {
        return;
    }
    streamCount = streams != nullptr ? std::min(streamCount, 4) : 0;
    MetalContext& context = GetMetalContext();
    const auto* depth = static_cast<const RenderSurfaceMetal*>(context.activeTargets.depth);
    const bool usableDepth = depth != nullptr && (depth->flags & kSurfaceMetalTextureless) == 0;
    const bool hasDepth =
        usableDepth && depth->texture != nullptr && depth->texture->GetPixelFormat() != mtl::kPixelFormatInvalid;
    const bool hasStencil = usableDepth && depth->secondTexture != nullptr &&
                            depth->secondTexture->GetPixelFormat() != mtl::kPixelFormatInvalid;
    const RenderPipelineKeyMetal key =
        MakeRenderPipelineKey(streams, streamCount, declaration, channels, hasDepth, hasStencil);
    mtl::RenderPipelineState* pipeline = MetalGetRenderPipelineState(key);

    BeforeDrawCall();
    mtl::RenderCommandEncoder* encoder = context.renderEncoder.Get();
    if (encoder == nullptr) {
        return;
    }
    if (pipeline != m_LastPipeline) {
        encoder->SetRenderPipelineState(pipeline);
        m_LastPipeline = pipeline;
    }
    ApplyDepthStencilState();
    ApplyRasterState();
    if (m_TexturesDirty) {
        ResendBoundTextures();
    }

    mtl::Buffer* indices =
        indexBuffer != nullptr ? static_cast<IndexBufferMetal*>(indexBuffer)->GetCurrentBuffer() : nullptr;
    int64_t previousBase = -1;
    for (int32_t r = 0; r < rangeCount; ++r) {
        const DrawBuffersRange& range = ranges[r];
        if (int64_t(range.baseVertex) != previousBase && streamCount > 0) {
            for (int32_t k = 0; k < streamCount; ++k) {
                mtl::Buffer* buffer = streams[k].buffer != nullptr
                                          ? static_cast<VertexBufferMetal*>(streams[k].buffer)->GetCurrentBuffer()
                                          : nullptr;
                const int64_t offset = int64_t(streams[k].stride) * int64_t(range.baseVertex);
                if (buffer != m_BoundVertexBuffers[k] || offset != m_BoundVertexOffsets[k]) {
                    encoder->SetVertexBuffer(buffer, size_t(offset), uint32_t(k) + 1);
                    m_BoundVertexBuffers[k] = buffer;
                    m_BoundVertexOffsets[k] = offset;
                }
            }
        }
        previousBase = int64_t(range.baseVertex);
        if (key.needsDefaultStream != 0) {
            encoder->SetVertexBuffer(m_DefaultAttributes.Get(), 0, kDefaultStream + 1);
        }
        const mtl::PrimitiveType primitive = PrimitiveTypeOf(range.topology);
        uint32_t count;
        if (indexBuffer != nullptr) {
            encoder->DrawIndexedPrimitives(primitive, range.indexCount, mtl::kIndexTypeUInt16, indices,
                                           range.firstIndexByte);
            count = range.indexCount;
        } else {
            encoder->DrawPrimitives(primitive, range.firstVertex, range.vertexCount);
            count = range.vertexCount;
        }
        // Quads arrive as two triangles each.
        const uint32_t primitives =
            range.topology == kPrimitiveQuads ? (count / 4) * 2 : GetPrimitiveCount(count, range.topology);
        GfxDeviceStats::FrameStats& frame = m_Stats.frame;
        frame.draws.calls += 1;
        frame.draws.primitives += int32_t(primitives);
        frame.batches.primitives += int32_t(primitives);
        frame.draws.vertices += int32_t(range.vertexCount);
        if (r == 0) {
            frame.batches.calls += 1;
        }
    }
}
