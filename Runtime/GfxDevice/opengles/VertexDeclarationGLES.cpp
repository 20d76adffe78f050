// Vertex declarations of the OpenGL ES device and the attribute setup that joins a program's inputs,
// a declaration and the bound streams before a draw.
#include "Runtime/GfxDevice/opengles/VertexDeclarationGLES.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/DrawBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GLApiGLES.h"
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Memory/MemoryManager.h"

#include <new>

namespace {

uint32_t gVertexArray = 0; // process-wide, made on first need and never deleted

struct SlotTarget {
    int32_t location; // -1: slot 3, fed by nothing
    int32_t kind;     // 0 float, 1 normalised, 2 integer
};

SlotTarget TargetOfSlot(int32_t slot) {
    if (slot == 0) {
        return {0, 0};
    }
    if (slot == 1) {
        return {1, 1};
    }
    if (slot == 2) {
        return {2, 0};
    }
    if (slot == 3) {
        return {-1, 0};
    }
    if (slot <= 11) {
        return {slot - 1, 0};
    }
    return {slot - 12, 1};
}

} // namespace

VertexDeclarationCacheGLES::~VertexDeclarationCacheGLES() = default;

VertexDeclaration* VertexDeclarationCacheGLES::CreateVertexDeclaration(const VertexChannelsLayout& layout) {
    void* memory = ENGINE_MALLOC_ALIGNED(kMemGfxDevice, sizeof(VertexDeclarationGLES), 16);
    return new (memory) VertexDeclarationGLES(layout);
}

void VertexDeclarationCacheGLES::DestroyVertexDeclaration(VertexDeclaration* declaration) {
    if (declaration != nullptr) {
        declaration->~VertexDeclaration();
    }
    ENGINE_FREE(kMemGfxDevice, declaration);
}

void SetupVertexAttributesGLES(const ChannelAssigns& channels, const VertexChannelsLayout& layout,
                               const VertexStreamSource* streams, uint32_t baseVertex, int32_t streamCount,
                               uint32_t defaultVertexCount) {
    GLApiGLES& api = *GetCurrentGLApi();
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (caps.gles.useVertexArrayObjects) {
        if (gVertexArray == 0) {
            gVertexArray = api.GenVertexArray();
        }
        api.BindVertexArray(gVertexArray);
        api.BindVertexArray(0);
    }
    const int32_t attributeCount = caps.gles.maxVertexAttributes < 11 ? caps.gles.maxVertexAttributes : 11;
    uint32_t enabled = 0;
    for (int32_t slot = 0; slot < kVertexCompCount && (channels.targetMap >> slot) != 0; ++slot) {
        if ((channels.targetMap & (1u << slot)) == 0) {
            continue;
        }
        const int32_t channel = channels.channels[slot];
        if (channel < 0 || channel >= kShaderChannelCount) {
            continue;
        }
        const VertexChannelsLayout::Channel& record = layout.channels[channel];
        if (record.dimension == 0) {
            continue;
        }
        const int32_t stream = record.stream;
        if (stream > streamCount || (stream == streamCount && defaultVertexCount == 0)) {
            continue;
        }
        const GfxBuffer* buffer = nullptr;
        uint32_t stride = 0;
        if (stream == streamCount) {
            const int32_t kind = channel == kShaderChannelNormal || channel == kShaderChannelTangent ? 1 : 0;
            buffer = GetRealGfxDevice().GetDefaultVertexStream(kind, defaultVertexCount, &stride);
        } else {
            buffer = streams[stream].buffer;
            stride = streams[stream].stride;
        }
        if (buffer == nullptr) {
            continue;
        }
        const int32_t components = record.format == 2 ? 4 : record.dimension;
        const uint64_t offset = uint64_t(record.offset) + uint64_t(baseVertex) * stride;
        SlotTarget target = TargetOfSlot(slot);
        if (target.location < 0) {
            LogToConsoleF("Warning: unspecified texcoord bound\n");
            continue;
        }
        if (target.location >= attributeCount) {
            LogToConsoleF("Warning: Exceeds maximum vertex attributes.\n");
            continue;
        }
        if (record.format == 4) {
            target.kind = 2;
        }
        const uint32_t name = static_cast<const VertexBufferGLES*>(buffer)->GetGLName();
        api.SetVertexAttrib(target.location, name, target.kind, components, record.format, static_cast<int32_t>(stride),
                            offset);
        enabled |= 1u << target.location;
    }
    for (int32_t location = 1; location < attributeCount; ++location) {
        if ((enabled & (1u << location)) == 0) {
            api.DisableVertexAttrib(location);
        }
    }
}
