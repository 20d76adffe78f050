#pragma once

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/VertexDataView.h"
#include "Runtime/Serialize/ReferenceRemapper.h"
#include "Runtime/Serialize/TolerantReader.h"
#include "Runtime/Serialize/TypeTreeBuilder.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

// The per-vertex attributes of a mesh: up to eight channels (ShaderChannel) in up to four interleaved
// streams inside one owned block. Channel offsets, strides, stream offsets and the data size always
// follow one layout rule (UpdateLayout), so a layout is fully given by its channel formats and stream
// masks.

enum ChannelFormat : uint8_t {
    kChannelFormatFloat = 0,
    kChannelFormatFloat16 = 1,
    kChannelFormatColor = 2, // unsigned normalised byte
    kChannelFormatByte = 3,  // signed byte, value / 127
    kChannelFormatCount = 4,
};

constexpr int32_t kMaxVertexStreams = 4;

// One channel's format and dimension: the unit of every formats argument.
struct ChannelFormatPair {
    uint8_t format = 0;
    uint8_t dimension = 0;
};
// The eight pairs of a layout, in channel order.
struct ChannelFormats {
    ChannelFormatPair pairs[kShaderChannelCount];
    ChannelFormatPair& operator[](int32_t c) { return pairs[c]; }
    const ChannelFormatPair& operator[](int32_t c) const { return pairs[c]; }
};
// One channel mask per stream.
struct StreamsLayout {
    uint32_t masks[kMaxVertexStreams];
    uint32_t operator[](int32_t s) const { return masks[s]; }
};

extern const ChannelFormats DefaultChannelFormats;
extern const StreamsLayout DefaultStreamsLayout; // every channel in stream 0
extern const StreamsLayout SkinnedStreamsLayout; // position, normal, tangent | colour, texture coordinates

// Bytes of one component of a format (0 for a value outside the table).
uint32_t GetChannelFormatSize(uint32_t format);
// Sum of the element sizes of the channels in the mask, in channel order; offsets (when given) receive
// each present channel's running offset.
uint32_t GetVertexStride(uint32_t channels, const ChannelFormats& formats, uint8_t* offsets = nullptr);
// Lays the channels out in stream 0 and returns the stride; entries outside the mask are not written.
uint32_t BuildSingleStreamLayout(uint32_t channels, const ChannelFormats& formats, ChannelInfo* out);
// The same over both masks; a channel of the first mask takes its pair from the first formats.
uint32_t BuildSingleStreamLayout(uint32_t channels, const ChannelFormats& formats, uint32_t otherChannels,
                                 const ChannelFormats& otherFormats, ChannelInfo* out);
// A zeroed block of dataSize plus 16 spare bytes, 32-byte aligned, under "VertexData".
uint8_t* AllocateVertexDataBlock(size_t dataSize);
void FreeVertexDataBlock(uint8_t* block);

// Copies the channels of vertexCount vertices between two layouts, converting formats. Unsupported pairs
// log "Unsupported conversion of vertex formats" and leave that channel's destination bytes.
void CopyVertexChannels(uint32_t vertexCount, uint32_t channels, const StreamInfo* sourceStreams,
                        const ChannelInfo* sourceChannels, const uint8_t* sourceData, const StreamInfo* destStreams,
                        const ChannelInfo* destChannels, uint8_t* destData);

class VertexData {
public:
    VertexData() = default;
    // A copy holding only the given channels, in the streams they had.
    VertexData(const VertexData& source, uint32_t channels);
    ~VertexData();
    VertexData(const VertexData&) = delete;
    VertexData& operator=(const VertexData&) = delete;

    void Swap(VertexData& other);

    // Recomputes the tables, the vertex size and the data size; the block is not touched. Answers the
    // data size without the 32-bit limit of the record (stored vertex counts can ask for more).
    uint64_t UpdateLayout(uint32_t vertexCount, uint32_t addChannels, uint32_t removeChannels,
                          const StreamsLayout& streams, const ChannelFormats& formats);
    // Changes the layout keeping the contents of the channels that stay.
    void Resize(uint32_t vertexCount, uint32_t addChannels, uint32_t removeChannels, const StreamsLayout& streams,
                const ChannelFormats& formats);
    // 0xFF bytes in the colour channel, 0 elsewhere, for count vertices from firstVertex.
    void FillChannelDefaults(uint32_t firstVertex, uint32_t count, uint32_t channels);
    // Reverses every Float and Float16 component.
    void SwapEndian();

    ChannelFormats GetChannelFormats() const;
    StreamsLayout GetStreamMasks() const;
    VertexChannelsLayout GetChannelsLayout() const;

    // A view of an external buffer holding exactly one channel; never destroyed through ~VertexData
    // (call ReleaseExternal).
    void InitSingleChannel(void* buffer, uint32_t vertexCount, int32_t channel, ChannelFormatPair format);
    void ReleaseExternal() { m_Data = nullptr; }

    // (element of firstVertex, stride of its stream); (null, 1) for channel -1, no block or an absent channel.
    VertexChannelAccess GetStridedChannel(int32_t channel, uint32_t firstVertex) const;
    VertexDataView GetView() const { return {m_Channels, m_Streams, m_Data}; }

    // The same copy with both layouts taken from VertexData records.
    static void CopyChannelsFrom(uint32_t vertexCount, uint32_t channels, const VertexData& source,
                                 VertexData& destination);

    const ChannelInfo& GetChannel(int32_t c) const { return m_Channels[c]; }
    const ChannelInfo* GetChannels() const { return m_Channels; }
    const StreamInfo& GetStream(int32_t s) const { return m_Streams[s]; }
    const StreamInfo* GetStreams() const { return m_Streams; }
    uint32_t GetChannelMask() const { return m_CurrentChannels; }
    bool HasChannel(int32_t c) const { return (m_CurrentChannels >> c) & 1; }
    uint32_t GetVertexCount() const { return m_VertexCount; }
    uint32_t GetDataSize() const { return m_DataSize; }
    uint64_t GetVertexSize() const { return m_VertexSize; }
    uint8_t* GetData() { return m_Data; }
    const uint8_t* GetData() const { return m_Data; }
    // Frees the block; tables and counts stay (the device keeps drawing from its copy).
    void FreeData();

    // What the last read had to mend (kReadDamage... bits), cleared by the call.
    enum : uint32_t { kReadDamageChannels = 1, kReadDamageShortData = 2 };
    uint32_t TakeReadDamage() {
        uint32_t damage = m_ReadDamage;
        m_ReadDamage = 0;
        return damage;
    }

    static const char* GetTypeString() { return "VertexData"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    // Applies a stored channel list (see Transfer) and lays the data out anew.
    uint64_t ApplyStoredChannels(const ChannelInfo* stored, int32_t storedCount, uint32_t storedMask);
    void AllocateForRead(uint32_t storedSize, uint64_t layoutSize);

    ChannelInfo m_Channels[kShaderChannelCount] = {};
    StreamInfo m_Streams[kMaxVertexStreams] = {};
    uint64_t m_VertexSize = 0;
    uint8_t* m_Data = nullptr;
    uint32_t m_CurrentChannels = 0;
    uint32_t m_VertexCount = 0;
    uint32_t m_DataSize = 0;
    uint32_t m_ReadDamage = 0;
};

// Stored as "ChannelInfo": four "UInt8".
struct StoredChannelInfo {
    ChannelInfo info;
    static constexpr bool kBulkCopy = true;
    static const char* GetTypeString() { return "ChannelInfo"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) {
        transfer.Transfer(info.stream, "stream", 1);
        transfer.Transfer(info.offset, "offset", 1);
        transfer.Transfer(info.format, "format", 1);
        transfer.Transfer(info.dimension, "dimension", 1);
    }
};
static_assert(sizeof(StoredChannelInfo) == 4);

template <class TransferFunction>
void VertexData::Transfer(TransferFunction& transfer) {
    if constexpr (std::is_same_v<TransferFunction, ReferenceRemapper>) {
        return;
    } else {
        uint32_t currentChannels = m_CurrentChannels;
        uint32_t vertexCount = m_VertexCount;
        transfer.Transfer(currentChannels, "m_CurrentChannels", 1);
        transfer.Transfer(vertexCount, "m_VertexCount", 1);
        dynamic_array<StoredChannelInfo> channels(kMemTempAlloc);
        if constexpr (!TransferFunction::kIsReading) {
            channels.resize_uninitialized(kShaderChannelCount);
            for (int32_t c = 0; c < kShaderChannelCount; ++c) {
                channels[c].info = m_Channels[c];
            }
        }
        transfer.Transfer(channels, "m_Channels", 1);
        int32_t dataSize = m_Data != nullptr ? int32_t(m_DataSize) : 0;
        transfer.TransferTypeless(&dataSize, "m_DataSize", 1);
        if constexpr (TransferFunction::kIsReading) {
            m_VertexCount = vertexCount;
            const uint64_t layoutSize = ApplyStoredChannels(channels.empty() ? nullptr : &channels[0].info,
                                                            int32_t(channels.size()), currentChannels);
            if constexpr (std::is_same_v<TransferFunction, TolerantReader>) {
                if (!transfer.DidReadLastField()) {
                    // No stored bytes: a block kept from before would not match the new layout.
                    FreeData();
                    m_DataSize = 0;
                    return;
                }
            }
            AllocateForRead(uint32_t(dataSize > 0 ? dataSize : 0), layoutSize);
            transfer.TransferTypelessBytes(dataSize, m_Data);
        } else {
            transfer.TransferTypelessBytes(dataSize, m_Data);
        }
    }
}
