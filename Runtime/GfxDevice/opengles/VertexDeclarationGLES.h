#pragma once

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/TextureIdMap.h"

#include <cstdint>

// The OpenGL ES device's declaration of one channel layout: the layout is all it needs.
class VertexDeclarationGLES final : public VertexDeclaration {
public:
    explicit VertexDeclarationGLES(const VertexChannelsLayout& layout) : VertexDeclaration(layout) {}
};

// One declaration per distinct layout, alive until the device empties the cache.
class VertexDeclarationCacheGLES final : public VertexDeclarationCache {
public:
    ~VertexDeclarationCacheGLES() override;

protected:
    VertexDeclaration* CreateVertexDeclaration(const VertexChannelsLayout& layout) override;
    void DestroyVertexDeclaration(VertexDeclaration* declaration) override;
};

// Feeds the program's vertex inputs from the layout and the streams through the GL state cache. A
// channel in stream `streamCount` reads the device's default data for `defaultVertexCount` vertices
// (none when 0); `baseVertex` is folded into the offsets. Inputs nothing feeds are disabled (location 0
// never is).
void SetupVertexAttributesGLES(const ChannelAssigns& channels, const VertexChannelsLayout& layout,
                               const VertexStreamSource* streams, uint32_t baseVertex, int32_t streamCount,
                               uint32_t defaultVertexCount);
