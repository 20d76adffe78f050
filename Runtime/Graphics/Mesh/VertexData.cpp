#include "Runtime/Graphics/Mesh/VertexData.h"

#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Math/FloatToHalfConverter.h"
#include "Runtime/Memory/MemoryManager.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>

const ChannelFormats DefaultChannelFormats = {{
    {kChannelFormatFloat, 3}, // vertex
    {kChannelFormatFloat, 3}, // normal
    {kChannelFormatColor, 4}, // colour
    {kChannelFormatFloat, 2}, // texture coordinates 0-3
    {kChannelFormatFloat, 2},
    {kChannelFormatFloat, 2},
    {kChannelFormatFloat, 2},
    {kChannelFormatFloat, 4}, // tangent
}};
const StreamsLayout DefaultStreamsLayout = {{0xFF, 0, 0, 0}};
const StreamsLayout SkinnedStreamsLayout = {{0x83, 0x7C, 0, 0}};

namespace {

constexpr uint8_t kFormatSizes[kChannelFormatCount] = {4, 2, 1, 1};
constexpr size_t kVertexBlockSpare = 16;
constexpr size_t kVertexBlockAlignment = 32;
// The most a read zero-extends a short stored block to its layout; beyond it the vertex data is emptied,
// since the vertex count of damaged data could otherwise ask for any amount of memory.
constexpr uint64_t kMaxZeroExtension = uint64_t(1) << 20;

uint32_t ElementSize(const ChannelInfo& info) {
    return GetChannelFormatSize(info.format) * info.dimension;
}

uint32_t HighestChannelBound(uint32_t channels) {
    channels &= (1u << kShaderChannelCount) - 1;
    return channels == 0 ? 0 : uint32_t(32 - std::countl_zero(channels));
}

// One component converted to float.
float ReadAsFloat(const uint8_t* component, uint8_t format) {
    switch (format) {
        case kChannelFormatFloat16: {
            uint16_t half;
            std::memcpy(&half, component, 2);
            return HalfToFloat(half);
        }
        case kChannelFormatColor:
            return float(*component) / 255.0f;
        case kChannelFormatByte:
            return float(int8_t(*component)) * 0.007874016f;
        default: {
            float value;
            std::memcpy(&value, component, 4);
            return value;
        }
    }
}

uint8_t FloatToColorByte(float value) {
    if (value > 1.0f) {
        return 255;
    }
    if (value >= 0.0f) {
        return uint8_t(value * 255.0f + 0.5f);
    }
    return 0; // below 0, and NaN
}

int8_t FloatToSignedByte(float value) {
    if (std::isnan(value)) {
        return 0;
    }
    value = std::clamp(value, -1.0f, 1.0f);
    float t = value * 127.0f + 0.5f;
    if (t < 0.0f) {
        t -= 0.99999994f; // rounds toward minus infinity under the truncation below
    }
    return int8_t(int32_t(t));
}

// Writes one component of a format-changing conversion (destination Float, Color or Byte).
void WriteConverted(uint8_t* component, uint8_t format, float value) {
    if (format == kChannelFormatColor) {
        *component = FloatToColorByte(value);
    } else if (format == kChannelFormatByte) {
        *component = uint8_t(FloatToSignedByte(value));
    } else {
        std::memcpy(component, &value, 4);
    }
}

void WriteFill(uint8_t* component, uint8_t format, bool one) {
    if (format == kChannelFormatColor) {
        *component = one ? 255 : 0;
    } else if (format == kChannelFormatByte) {
        *component = one ? 127 : 0;
    } else {
        float value = one ? 1.0f : 0.0f;
        std::memcpy(component, &value, 4);
    }
}

bool IsSupportedConversion(uint8_t from, uint8_t to) {
    if (to == kChannelFormatFloat) {
        return from == kChannelFormatFloat16 || from == kChannelFormatColor || from == kChannelFormatByte;
    }
    return from == kChannelFormatFloat && (to == kChannelFormatColor || to == kChannelFormatByte);
}

} // namespace

uint32_t GetChannelFormatSize(uint32_t format) {
    return format < kChannelFormatCount ? kFormatSizes[format] : 0;
}

uint32_t GetVertexStride(uint32_t channels, const ChannelFormats& formats, uint8_t* offsets) {
    uint32_t stride = 0;
    for (int32_t c = 0; c < kShaderChannelCount; ++c) {
        if ((channels >> c) & 1) {
            if (offsets != nullptr) {
                offsets[c] = uint8_t(stride);
            }
            stride += GetChannelFormatSize(formats[c].format) * formats[c].dimension;
        }
    }
    return stride;
}

uint32_t BuildSingleStreamLayout(uint32_t channels, const ChannelFormats& formats, ChannelInfo* out) {
    return BuildSingleStreamLayout(channels, formats, 0, formats, out);
}

uint32_t BuildSingleStreamLayout(uint32_t channels, const ChannelFormats& formats, uint32_t otherChannels,
                                 const ChannelFormats& otherFormats, ChannelInfo* out) {
    const uint32_t all = channels | otherChannels;
    uint32_t offset = 0;
    for (int32_t c = 0; c < kShaderChannelCount; ++c) {
        if ((all >> c) & 1) {
            const ChannelFormatPair& pair = ((channels >> c) & 1) ? formats[c] : otherFormats[c];
            out[c] = ChannelInfo{0, uint8_t(offset), pair.format, pair.dimension};
            offset += GetChannelFormatSize(pair.format) * pair.dimension;
        }
    }
    return offset;
}

uint8_t* AllocateVertexDataBlock(size_t dataSize) {
    auto* block = static_cast<uint8_t*>(
        EngineAllocate(dataSize + kVertexBlockSpare, kMemVertexData, kVertexBlockAlignment, "", __LINE__));
    if (block != nullptr) {
        std::memset(block, 0, dataSize + kVertexBlockSpare);
    }
    return block;
}

void FreeVertexDataBlock(uint8_t* block) {
    EngineFree(block, kMemVertexData);
}

void CopyVertexChannels(uint32_t vertexCount, uint32_t channels, const StreamInfo* sourceStreams,
                        const ChannelInfo* sourceChannels, const uint8_t* sourceData, const StreamInfo* destStreams,
                        const ChannelInfo* destChannels, uint8_t* destData) {
    const uint32_t bound = HighestChannelBound(channels);
    for (uint32_t c = 0; c < bound; ++c) {
        if (((channels >> c) & 1) == 0) {
            continue;
        }
        const ChannelInfo& from = sourceChannels[c];
        const ChannelInfo& to = destChannels[c];
        const StreamInfo& fromStream = sourceStreams[from.stream & 3];
        const StreamInfo& toStream = destStreams[to.stream & 3];
        const uint8_t* source = sourceData + fromStream.offset + from.offset;
        uint8_t* dest = destData + toStream.offset + to.offset;
        const uint32_t fromSize = ElementSize(from);
        const uint32_t toSize = ElementSize(to);

        if (from.format == to.format) {
            const uint32_t copied = std::min(fromSize, toSize);
            for (uint32_t v = 0; v < vertexCount; ++v) {
                uint8_t* element = dest + size_t(v) * toStream.stride;
                std::memcpy(element, source + size_t(v) * fromStream.stride, copied);
                std::memset(element + copied, 0, toSize - copied);
            }
            continue;
        }
        if (!IsSupportedConversion(from.format, to.format)) {
            ReportError("Unsupported conversion of vertex formats");
            continue;
        }
        const uint32_t fromComponent = GetChannelFormatSize(from.format);
        const uint32_t toComponent = GetChannelFormatSize(to.format);
        const uint32_t converted = std::min(from.dimension, to.dimension);
        for (uint32_t v = 0; v < vertexCount; ++v) {
            const uint8_t* element = source + size_t(v) * fromStream.stride;
            uint8_t* out = dest + size_t(v) * toStream.stride;
            for (uint32_t k = 0; k < converted; ++k) {
                WriteConverted(out + k * toComponent, to.format, ReadAsFloat(element + k * fromComponent, from.format));
            }
            for (uint32_t k = converted; k < to.dimension; ++k) {
                WriteFill(out + k * toComponent, to.format, k == 3 && c == uint32_t(kShaderChannelVertex));
            }
        }
    }
}

// --- VertexData ---

VertexData::VertexData(const VertexData& source, uint32_t channels) {
    UpdateLayout(source.m_VertexCount, channels, 0, source.GetStreamMasks(), source.GetChannelFormats());
    if (source.m_Data == nullptr) {
        return; // a mesh whose CPU copy was dropped stays without one
    }
    m_Data = AllocateVertexDataBlock(m_DataSize);
    if (m_Data == nullptr) {
        return;
    }
    if (m_DataSize == source.m_DataSize) {
        std::memcpy(m_Data, source.m_Data, m_DataSize);
    } else {
        CopyVertexChannels(m_VertexCount, m_CurrentChannels, source.m_Streams, source.m_Channels, source.m_Data,
                           m_Streams, m_Channels, m_Data);
    }
}

VertexData::~VertexData() {
    FreeData();
}

void VertexData::FreeData() {
    if (m_Data != nullptr) {
        FreeVertexDataBlock(m_Data);
        m_Data = nullptr;
    }
}

void VertexData::Swap(VertexData& other) {
    std::swap(m_Channels, other.m_Channels);
    std::swap(m_Streams, other.m_Streams);
    std::swap(m_CurrentChannels, other.m_CurrentChannels);
    std::swap(m_VertexSize, other.m_VertexSize);
    std::swap(m_VertexCount, other.m_VertexCount);
    std::swap(m_DataSize, other.m_DataSize);
    std::swap(m_Data, other.m_Data);
}

uint64_t VertexData::UpdateLayout(uint32_t vertexCount, uint32_t addChannels, uint32_t removeChannels,
                                  const StreamsLayout& streams, const ChannelFormats& formats) {
    const uint32_t channels = (m_CurrentChannels & ~removeChannels) | addChannels;
    m_CurrentChannels = 0;
    m_VertexCount = vertexCount;
    m_VertexSize = 0;
    uint64_t running = 0;
    for (int32_t s = 0; s < kMaxVertexStreams; ++s) {
        StreamInfo& stream = m_Streams[s];
        stream = StreamInfo{};
        const uint32_t mask = streams[s] & channels & ((1u << kShaderChannelCount) - 1);
        if (mask == 0) {
            continue;
        }
        m_CurrentChannels |= mask;
        uint8_t stride = 0;
        for (int32_t c = 0; c < kShaderChannelCount; ++c) {
            if (((mask >> c) & 1) == 0) {
                continue;
            }
            ChannelInfo& info = m_Channels[c];
            info.stream = uint8_t(s);
            info.offset = stride;
            if ((addChannels >> c) & 1) {
                info.format = formats[c].format;
                info.dimension = formats[c].dimension;
            }
            stride = uint8_t(stride + ElementSize(info));
        }
        running = (running + 15) & ~uint64_t(15);
        stream.channelMask = mask;
        stream.offset = uint32_t(running);
        stream.stride = stride;
        running += uint64_t(stride) * vertexCount;
        m_VertexSize += stride;
    }
    for (int32_t c = 0; c < kShaderChannelCount; ++c) {
        if (((m_CurrentChannels >> c) & 1) == 0) {
            m_Channels[c] = ChannelInfo{};
        }
    }
    m_DataSize = running > UINT32_MAX ? UINT32_MAX : uint32_t(running);
    return running;
}

void VertexData::Resize(uint32_t vertexCount, uint32_t addChannels, uint32_t removeChannels,
                        const StreamsLayout& streams, const ChannelFormats& formats) {
    ChannelInfo oldChannels[kShaderChannelCount];
    StreamInfo oldStreams[kMaxVertexStreams];
    std::memcpy(oldChannels, m_Channels, sizeof(oldChannels));
    std::memcpy(oldStreams, m_Streams, sizeof(oldStreams));
    const uint32_t oldCurrent = m_CurrentChannels;
    const uint32_t oldCount = m_VertexCount;
    const uint32_t oldSize = m_DataSize;
    uint8_t* oldData = m_Data;

    UpdateLayout(vertexCount, addChannels, removeChannels, streams, formats);

    if (vertexCount == 0) {
        FreeData();
        return;
    }
    if (oldData != nullptr && std::memcmp(oldChannels, m_Channels, sizeof(oldChannels)) == 0 &&
        std::memcmp(oldStreams, m_Streams, sizeof(oldStreams)) == 0) {
        auto* grown = static_cast<uint8_t*>(EngineReallocate(oldData, size_t(m_DataSize) + kVertexBlockSpare,
                                                             kVertexBlockAlignment, kMemVertexData, 0, "", __LINE__));
        if (grown != nullptr) {
            m_Data = grown;
            if (m_DataSize > oldSize) {
                std::memset(m_Data + oldSize, 0, size_t(m_DataSize) + kVertexBlockSpare - oldSize);
            }
        }
        return;
    }
    m_Data = AllocateVertexDataBlock(m_DataSize);
    if (oldData != nullptr) {
        if (m_Data != nullptr) {
            CopyVertexChannels(std::min(oldCount, vertexCount), oldCurrent & m_CurrentChannels, oldStreams, oldChannels,
                               oldData, m_Streams, m_Channels, m_Data);
        }
        FreeVertexDataBlock(oldData);
    }
}

void VertexData::FillChannelDefaults(uint32_t firstVertex, uint32_t count, uint32_t channels) {
    if (m_Data == nullptr || firstVertex >= m_VertexCount) {
        return;
    }
    count = std::min(count, m_VertexCount - firstVertex);
    channels &= m_CurrentChannels;
    const uint32_t bound = HighestChannelBound(channels);
    for (uint32_t c = 0; c < bound; ++c) {
        if (((channels >> c) & 1) == 0) {
            continue;
        }
        const ChannelInfo& info = m_Channels[c];
        const StreamInfo& stream = m_Streams[info.stream];
        const uint8_t fill = c == uint32_t(kShaderChannelColor) ? 0xFF : 0;
        uint8_t* element = m_Data + stream.offset + info.offset + size_t(firstVertex) * stream.stride;
        for (uint32_t v = 0; v < count; ++v, element += stream.stride) {
            std::memset(element, fill, ElementSize(info));
        }
    }
}

void VertexData::SwapEndian() {
    if (m_Data == nullptr) {
        return;
    }
    for (const StreamInfo& stream : m_Streams) {
        if (stream.stride == 0) {
            continue;
        }
        for (uint32_t v = 0; v < m_VertexCount; ++v) {
            uint8_t* vertex = m_Data + stream.offset + size_t(v) * stream.stride;
            uint32_t offset = 0;
            for (int32_t c = 0; c < kShaderChannelCount; ++c) {
                if (((stream.channelMask >> c) & 1) == 0) {
                    continue;
                }
                const ChannelInfo& info = m_Channels[c];
                const uint32_t size = GetChannelFormatSize(info.format);
                if (info.format == kChannelFormatFloat || info.format == kChannelFormatFloat16) {
                    for (uint32_t k = 0; k < info.dimension; ++k) {
                        std::reverse(vertex + offset + k * size, vertex + offset + (k + 1) * size);
                    }
                }
                offset += size * info.dimension;
            }
        }
    }
}

ChannelFormats VertexData::GetChannelFormats() const {
    ChannelFormats formats;
    for (int32_t c = 0; c < kShaderChannelCount; ++c) {
        formats[c] = ChannelFormatPair{m_Channels[c].format, m_Channels[c].dimension};
    }
    return formats;
}

StreamsLayout VertexData::GetStreamMasks() const {
    StreamsLayout layout;
    for (int32_t s = 0; s < kMaxVertexStreams; ++s) {
        layout.masks[s] = m_Streams[s].channelMask;
    }
    return layout;
}

VertexChannelsLayout VertexData::GetChannelsLayout() const {
    VertexChannelsLayout layout;
    static_assert(sizeof(layout) == sizeof(m_Channels));
    std::memcpy(&layout, m_Channels, sizeof(layout));
    return layout;
}

void VertexData::InitSingleChannel(void* buffer, uint32_t vertexCount, int32_t channel, ChannelFormatPair format) {
    VESPRIN_ASSERT(m_Data == nullptr, "a single-channel view is made of a cleared record");
    std::memset(m_Channels, 0, sizeof(m_Channels));
    std::memset(m_Streams, 0, sizeof(m_Streams));
    m_CurrentChannels = 1u << channel;
    m_Streams[0].channelMask = m_CurrentChannels;
    m_Channels[channel] = ChannelInfo{0, 0, format.format, format.dimension};
    const uint32_t size = ElementSize(m_Channels[channel]);
    m_Streams[0].stride = uint8_t(size);
    m_VertexSize = size;
    m_VertexCount = vertexCount;
    m_DataSize = vertexCount * size;
    m_Data = static_cast<uint8_t*>(buffer);
}

VertexChannelAccess VertexData::GetStridedChannel(int32_t channel, uint32_t firstVertex) const {
    return GetVertexChannelAccess(GetView(), channel, firstVertex);
}

void VertexData::CopyChannelsFrom(uint32_t vertexCount, uint32_t channels, const VertexData& source,
                                  VertexData& destination) {
    if (source.m_Data == nullptr || destination.m_Data == nullptr) {
        return;
    }
    CopyVertexChannels(vertexCount, channels, source.m_Streams, source.m_Channels, source.m_Data, destination.m_Streams,
                       destination.m_Channels, destination.m_Data);
}

uint64_t VertexData::ApplyStoredChannels(const ChannelInfo* stored, int32_t storedCount, uint32_t storedMask) {
    switch (storedCount) {
        case 0:
            // Data from before channel tables: the tangent bit sat at bit 5.
            m_CurrentChannels = (storedMask & 0x1F) | ((storedMask & 0x20) << 2);
            std::memset(m_Channels, 0, sizeof(m_Channels));
            break;
        case 6: {
            // Data from before the third and fourth texture coordinates: the sixth entry is the tangent.
            static constexpr int32_t kTargets[6] = {0, 1, 2, 3, 4, 7};
            std::memset(m_Channels, 0, sizeof(m_Channels));
            for (int32_t i = 0; i < 6; ++i) {
                m_Channels[kTargets[i]] = stored[i];
            }
            if (m_Channels[kShaderChannelColor].format == kChannelFormatColor) {
                m_Channels[kShaderChannelColor].dimension = 4;
            }
            m_CurrentChannels = storedMask;
            break;
        }
        case kShaderChannelCount:
            std::memcpy(m_Channels, stored, sizeof(m_Channels));
            m_CurrentChannels = storedMask;
            break;
        default:
            ReportError("Unknown shader channel count");
            m_CurrentChannels = 0;
            break;
    }
    StreamsLayout streams = {{0, 0, 0, 0}};
    uint32_t present = 0;
    for (int32_t c = 0; c < kShaderChannelCount; ++c) {
        ChannelInfo& info = m_Channels[c];
        if (info.dimension == 0) {
            continue;
        }
        // Entries that cannot be laid out are taken as absent.
        if (info.stream >= kMaxVertexStreams || info.format >= kChannelFormatCount || info.dimension > 4) {
            info = ChannelInfo{};
            m_CurrentChannels &= ~(1u << c);
            m_ReadDamage |= kReadDamageChannels;
            continue;
        }
        streams.masks[info.stream] |= 1u << c;
        present |= 1u << c;
    }
    const uint32_t all = (1u << kShaderChannelCount) - 1;
    if (present != 0) {
        return UpdateLayout(m_VertexCount, present, all & ~present, streams, GetChannelFormats());
    }
    const uint32_t current = m_CurrentChannels;
    return UpdateLayout(m_VertexCount, current, ~current, DefaultStreamsLayout, DefaultChannelFormats);
}

void VertexData::AllocateForRead(uint32_t storedSize, uint64_t layoutSize) {
    FreeData();
    if (layoutSize > storedSize) {
        m_ReadDamage |= kReadDamageShortData;
        if (layoutSize - storedSize > kMaxZeroExtension) {
            const uint32_t all = (1u << kShaderChannelCount) - 1;
            UpdateLayout(0, 0, all, DefaultStreamsLayout, DefaultChannelFormats);
            layoutSize = 0;
        }
    }
    m_DataSize = uint32_t(std::max<uint64_t>(storedSize, layoutSize));
    // The stored bytes are read over the start of the block: only the rest is cleared.
    m_Data = static_cast<uint8_t*>(
        EngineAllocate(size_t(m_DataSize) + kVertexBlockSpare, kMemVertexData, kVertexBlockAlignment, "", __LINE__));
    if (m_Data != nullptr) {
        std::memset(m_Data + storedSize, 0, size_t(m_DataSize) + kVertexBlockSpare - storedSize);
    }
}
