#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Logging/Assert.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/StaticInitialize.h"

#include <algorithm>
#include <tuple>
#include <utility>

namespace {

RegisteredStaticObject<MeshVertexFormatManager> gManager(kMemGfxDevice, 16, "Managers", "MeshVertexFormatManager",
                                                         kCreateInInitPass);

constexpr uint32_t kTexCoordChannels = 0x78;

uint32_t StreamCountOf(const VertexChannelsLayout& layout) {
    int32_t highest = -1;
    for (const VertexChannelsLayout::Channel& channel : layout.channels) {
        if (channel.dimension != 0) {
            highest = std::max<int32_t>(highest, channel.stream);
        }
    }
    return highest < 0 ? 1 : uint32_t(highest + 1);
}

bool IsNormalOrTangent(int32_t channel) {
    return channel == kShaderChannelNormal || channel == kShaderChannelTangent;
}

} // namespace

void MeshBuffers::AppendStream(VertexBuffer* buffer, uint32_t stride) {
    VESPRIN_ASSERT(streamCount < kMaxStreams, "mesh buffers hold at most %u streams", kMaxStreams);
    if (streamCount < kMaxStreams) {
        streams[streamCount].buffer = buffer;
        streams[streamCount].stride = stride;
        ++streamCount;
    }
}

MeshVertexFormat::MeshVertexFormat(int32_t formatID, const VertexChannelsLayout& layout, bool realDevice)
    : m_FormatID(formatID), m_ChannelMask(0), m_Layout(layout), m_RealDevice(realDevice) {
    for (int32_t c = 0; c < kShaderChannelCount; ++c) {
        if (layout.channels[c].dimension != 0) {
            m_ChannelMask |= 1u << c;
        }
    }
}

uint32_t MeshVertexFormat::GetStreamCount() const {
    return StreamCountOf(m_Layout);
}

VertexChannelsLayout MeshVertexFormat::BuildDeclarationLayout(uint32_t needed, const MeshVertexFormat* extra) const {
    const uint32_t defaults = GetGraphicsCaps().alwaysAvailableChannels;
    uint32_t nextStream = StreamCountOf(m_Layout);
    VertexChannelsLayout shifted;
    if (extra != nullptr) {
        shifted = extra->m_Layout;
        for (VertexChannelsLayout::Channel& channel : shifted.channels) {
            if (channel.dimension != 0) {
                channel.stream = uint8_t(channel.stream + nextStream);
            }
        }
        nextStream += StreamCountOf(extra->m_Layout);
    }
    VertexChannelsLayout out;
    int32_t defaultSlots[2] = {-1, -1}; // normal and tangent; everything else
    const VertexChannelsLayout::Channel* lastTexCoord = nullptr;
    for (int32_t i = 0; i < kShaderChannelCount && (1u << i) <= needed; ++i) {
        const VertexChannelsLayout::Channel& source =
            extra != nullptr && shifted.channels[i].dimension != 0 ? shifted.channels[i] : m_Layout.channels[i];
        const bool texCoord = ((kTexCoordChannels >> i) & 1) != 0;
        if (texCoord && source.dimension != 0) {
            lastTexCoord = &source;
        }
        if (((needed >> i) & 1) == 0) {
            continue;
        }
        if (source.dimension != 0) {
            out.channels[i] = source;
        } else if (texCoord && lastTexCoord != nullptr) {
            out.channels[i] = *lastTexCoord;
        } else if ((defaults >> i) & 1) {
            int32_t& slot = defaultSlots[IsNormalOrTangent(i) ? 0 : 1];
            if (slot < 0) {
                slot = int32_t(nextStream++);
            }
            const uint8_t offset = i == kShaderChannelNormal || i == kShaderChannelColor ? 0 : 4;
            out.channels[i] = {uint8_t(slot), offset, kChannelFormatColor, 4};
        }
    }
    return out;
}

VertexDeclaration* MeshVertexFormat::GetVertexDeclaration(uint32_t needed, const MeshVertexFormat* extra) {
    VESPRIN_ASSERT(CurrentThreadIsMainThread(), "vertex formats are main-thread data");
    needed &= m_ChannelMask | GetGraphicsCaps().alwaysAvailableChannels | kTexCoordChannels;
    const uint64_t key = uint64_t(needed) | (extra != nullptr ? uint64_t(uint32_t(extra->m_FormatID)) << 32 : 0);
    CachedDeclaration* found = std::lower_bound(m_Declarations.begin(), m_Declarations.end(), key,
                                                [](const CachedDeclaration& e, uint64_t k) { return e.key < k; });
    if (found != m_Declarations.end() && found->key == key) {
        return found->declaration;
    }
    const size_t position = size_t(found - m_Declarations.begin());
    const VertexChannelsLayout layout = BuildDeclarationLayout(needed, extra);
    GfxDevice& device = m_RealDevice ? GetRealGfxDevice() : GetGfxDevice();
    VertexDeclaration* declaration = device.GetVertexDeclaration(layout);
    m_Declarations.push_back(CachedDeclaration{key, declaration});
    std::rotate(m_Declarations.begin() + position, m_Declarations.end() - 1, m_Declarations.end());
    return declaration;
}

MeshVertexFormat* MeshVertexFormatManager::GetFormatForLayout(const VertexChannelsLayout& layout) {
    VESPRIN_ASSERT(CurrentThreadIsMainThread(), "vertex formats are main-thread data");
    auto found = m_Formats.find(layout);
    if (found != m_Formats.end()) {
        return &found->second;
    }
    ++m_Created;
    auto inserted = m_Formats.emplace(std::piecewise_construct, std::forward_as_tuple(layout),
                                      std::forward_as_tuple(m_Created, layout, false));
    return &inserted.first->second;
}

void MeshVertexFormatManager::ForgetDeclarations() {
    for (auto& entry : m_Formats) {
        entry.second.ForgetDeclarations();
    }
}

MeshVertexFormat* MeshVertexFormatManager::GetFormat(uint32_t channels) {
    ChannelInfo table[kShaderChannelCount] = {};
    BuildSingleStreamLayout(channels, DefaultChannelFormats, table);
    VertexChannelsLayout layout;
    std::memcpy(&layout, table, sizeof(layout));
    return GetFormatForLayout(layout);
}

MeshVertexFormatManager& GetMeshVertexFormatManager() {
    return gManager.GetOrCreate();
}

void AddDefaultVertexStreams(GfxDevice& device, MeshBuffers& out, uint32_t vertexCount, uint32_t needed,
                             uint32_t available) {
    out.streamCount =
        static_cast<uint32_t>(AppendDefaultVertexStreams(device, out.streams, static_cast<int32_t>(out.streamCount),
                                                         MeshBuffers::kMaxStreams, vertexCount, needed, available));
}

void AddDefaultVertexStreams(GfxDevice& device, MeshBuffers& out, const uint32_t vertexCounts[3], uint32_t needed,
                             uint32_t available) {
    AddDefaultVertexStreams(device, out, vertexCounts[0] + vertexCounts[1] + vertexCounts[2], needed, available);
}
