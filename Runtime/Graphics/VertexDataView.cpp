#include "Runtime/Graphics/VertexDataView.h"

#include "Runtime/Logging/Assert.h"

VertexChannelAccess GetVertexChannelAccess(const VertexDataView& data, int32_t channel, uint32_t element) {
    VESPRIN_ASSERT(channel >= -1 && channel < VertexDataView::kChannelCount, "vertex channel %d out of range", channel);
    if (channel < 0 || channel >= VertexDataView::kChannelCount || data.bytes == nullptr ||
        data.channels[channel].dimension == 0) {
        return {nullptr, 1};
    }
    const ChannelInfo& info = data.channels[channel];
    VESPRIN_ASSERT(info.stream < VertexDataView::kStreamCount, "vertex stream %u out of range", info.stream);
    const StreamInfo& stream = data.streams[info.stream & 3];
    uint32_t stride = stream.stride;
    uint8_t* pointer = data.bytes + stream.offset + info.offset + size_t(element) * stride;
    return {pointer, stride};
}
