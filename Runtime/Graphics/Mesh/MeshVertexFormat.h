#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <map>

class GfxDevice;

// The device buffers one draw of a mesh reads: its index buffer, its streams, those of an
// additional-streams mesh and the device's default streams (4 + 4 + 2 at most), and the declaration.
struct MeshBuffers {
    static constexpr uint32_t kMaxStreams = 10;

    IndexBuffer* indexBuffer = nullptr;
    uint32_t streamCount = 0;
    VertexStreamSource streams[kMaxStreams];
    VertexDeclaration* declaration = nullptr;

    void Clear() { *this = MeshBuffers(); }
    // Refused (with an assert) when the record is full.
    void AppendStream(VertexBuffer* buffer, uint32_t stride);
};

// One distinct vertex layout in use, shared by every mesh that has it; turns the channels a shader
// needs into device declarations and keeps each one it built. Main thread only.
class MeshVertexFormat {
public:
    MeshVertexFormat(int32_t formatID, const VertexChannelsLayout& layout, bool realDevice);
    // The declarations belong to the device; only the cache goes.
    ~MeshVertexFormat() = default;
    MeshVertexFormat(const MeshVertexFormat&) = delete;
    MeshVertexFormat& operator=(const MeshVertexFormat&) = delete;

    // Channels the layout lacks read a device default stream (after the mesh's and the extra format's
    // streams) or, for texture coordinates, the nearest lower set the layout has. Null when the device
    // gives none.
    VertexDeclaration* GetVertexDeclaration(uint32_t neededChannels, const MeshVertexFormat* extra);

    int32_t GetFormatID() const { return m_FormatID; }
    uint32_t GetChannelMask() const { return m_ChannelMask; }
    const VertexChannelsLayout& GetLayout() const { return m_Layout; }
    // Streams the layout uses: one past the highest stream of a present channel (1 without channels).
    uint32_t GetStreamCount() const;
    size_t GetCachedDeclarationCount() const { return m_Declarations.size(); }
    // The declarations belong to a device that is going away.
    void ForgetDeclarations() { m_Declarations.clear(); }

private:
    struct CachedDeclaration {
        uint64_t key; // reduced channels | extra format ID << 32
        VertexDeclaration* declaration;
    };
    VertexChannelsLayout BuildDeclarationLayout(uint32_t needed, const MeshVertexFormat* extra) const;

    int32_t m_FormatID;
    uint32_t m_ChannelMask;
    VertexChannelsLayout m_Layout;
    dynamic_array<CachedDeclaration> m_Declarations{kMemGfxDevice}; // sorted by key
    bool m_RealDevice;
};

// Owns every format, one per layout, numbered 1, 2, ... in order of creation. Formats never move.
class MeshVertexFormatManager {
public:
    // Never null.
    MeshVertexFormat* GetFormatForLayout(const VertexChannelsLayout& layout);
    // The single-stream layout of the mask with the default formats.
    MeshVertexFormat* GetFormat(uint32_t channels);
    size_t GetFormatCount() const { return m_Formats.size(); }
    // Every format's declarations, when the device that made them goes.
    void ForgetDeclarations();

private:
    struct LayoutLess {
        bool operator()(const VertexChannelsLayout& a, const VertexChannelsLayout& b) const { return a < b; }
    };
    std::map<VertexChannelsLayout, MeshVertexFormat, LayoutLess> m_Formats;
    int32_t m_Created = 0;
};

// The process's manager ("Managers", "MeshVertexFormatManager"), made on first use.
MeshVertexFormatManager& GetMeshVertexFormatManager();

// A format pointer cached next to the channel mask it was asked for.
struct MeshVertexFormatRef {
    uint32_t channels = 0;
    MeshVertexFormat* format = nullptr;

    MeshVertexFormat* Get(uint32_t wanted) {
        if (format == nullptr || channels != wanted) {
            format = GetMeshVertexFormatManager().GetFormat(wanted);
            channels = wanted;
        }
        return format;
    }
};

// Appends the device's default streams for the needed channels neither the mesh nor the device lacks
// (one stream for normal and tangent, one for the rest, in the order the declarations number them).
void AddDefaultVertexStreams(GfxDevice& device, MeshBuffers& out, uint32_t vertexCount, uint32_t neededChannels,
                             uint32_t availableChannels);
// The same for a geometry record of three parts, whose vertex counts add up.
void AddDefaultVertexStreams(GfxDevice& device, MeshBuffers& out, const uint32_t vertexCounts[3],
                             uint32_t neededChannels, uint32_t availableChannels);
