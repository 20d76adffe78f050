#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>
#include <map>

// The back end's record of a texture: its API object name and target.
struct NativeTextureRecord {
    intptr_t name = 0;
    uint32_t target = 0;
};

// Texture identifier → the back end's texture record, one per process. Open addressing on powers of two
// (32 buckets at first) that grows past half full and shrinks below a fifth.
class TextureIdMap {
public:
    // Creates the map (once; later calls keep it).
    static void Initialize();
    static void Cleanup();
    static void Update(uint32_t textureID, const NativeTextureRecord& record);
    static void Remove(uint32_t textureID);
    // Null when the identifier is unknown.
    static const NativeTextureRecord* Query(uint32_t textureID);
    static uint32_t GetBucketCount();
    static uint32_t GetCount();
};

// Vertex declarations of one back end, one per distinct channel layout.
class VertexDeclarationCache {
public:
    virtual ~VertexDeclarationCache();
    VertexDeclaration* GetVertexDeclaration(const VertexChannelsLayout& layout);
    // Destroys every declaration and empties the cache.
    void Clear();
    size_t GetCount() const { return m_Declarations.size(); }

protected:
    virtual VertexDeclaration* CreateVertexDeclaration(const VertexChannelsLayout& layout) = 0;
    virtual void DestroyVertexDeclaration(VertexDeclaration* declaration) = 0;

private:
    std::map<VertexChannelsLayout, VertexDeclaration*> m_Declarations;
};
