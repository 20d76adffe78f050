#include "Runtime/Serialize/BlobWriter.h"

#include "Runtime/Logging/Assert.h"
#include "Runtime/Serialize/ByteReversed.h"
#include "Runtime/Serialize/TransferFlags.h"

#include <cstring>

namespace {

size_t RoundUp(size_t value, size_t alignment) {
    return alignment <= 1 ? value : (value + alignment - 1) / alignment * alignment;
}

} // namespace

bool IsTargetWith64BitPointers(int32_t targetPlatform) {
    return targetPlatform == -2 || targetPlatform == 19 || targetPlatform == 24 || targetPlatform == 25;
}

BlobWriter::BlobWriter(dynamic_array<uint8_t>& output, uint32_t transferFlags, int32_t targetPlatform)
    : m_TransferFlags(transferFlags), m_Output(output), m_TargetPlatform(targetPlatform),
      m_64BitPointers(IsTargetWith64BitPointers(targetPlatform)),
      m_Swap((transferFlags & TransferFlags::SwapByteOrder) != 0) {}

void BlobWriter::Push(size_t size, const void* source, size_t alignment) {
    size_t start = RoundUp(m_Output.size(), alignment);
    if (m_Chunks.size() == m_Chunks.capacity()) {
        m_Chunks.reserve(m_Chunks.capacity() + kChunkBlock);
    }
    m_Chunks.push_back({start, 0, source, size});
    size_t end = start + size;
    if (end > m_Output.size()) {
        m_Output.reserve(end);
        m_Output.resize_initialized(end, 0);
    }
    m_NotNull = false;
}

void BlobWriter::Pop() {
    m_Chunks.pop_back();
}

BlobWriter::Chunk& BlobWriter::Top() {
    VESPRIN_ASSERT(!m_Chunks.empty(), "BlobWriter has no chunk");
    return m_Chunks.back();
}

void BlobWriter::CoverField(size_t position, size_t width) {
    if (position + width > m_Output.size()) {
        m_Output.resize_initialized(position + width, 0);
    }
}

void BlobWriter::WriteOffsetPtr(bool notNull, OffsetPtrRecord* record, size_t alignment) {
    m_NotNull = notNull;
    Chunk& chunk = Top();
    size_t position = chunk.start + chunk.cursor;
    CoverField(position, GetPointerSize());
    size_t sizeBefore = m_Output.size();
    size_t target = RoundUp(sizeBefore, alignment);
    WritePointerValue(position, notNull ? uint64_t(target - position) : 0);
    if (record != nullptr) {
        if (notNull) {
            *record = {position, target, sizeBefore};
        } else {
            *record = {OffsetPtrRecord::kNullRecord, OffsetPtrRecord::kNullRecord, OffsetPtrRecord::kNullRecord};
        }
    }
    chunk.cursor += GetPointerSize();
}

void BlobWriter::WritePointerValue(size_t position, uint64_t value) {
    CoverField(position, GetPointerSize());
    if (m_64BitPointers) {
        uint64_t stored = m_Swap ? ByteReversed(value) : value;
        std::memcpy(m_Output.data() + position, &stored, sizeof(stored));
    } else {
        uint32_t narrow = static_cast<uint32_t>(value);
        uint32_t stored = m_Swap ? ByteReversed(narrow) : narrow;
        std::memcpy(m_Output.data() + position, &stored, sizeof(stored));
    }
}
