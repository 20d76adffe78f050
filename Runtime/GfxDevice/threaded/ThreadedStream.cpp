#include "Runtime/GfxDevice/threaded/ThreadedStream.h"

using ThreadedStream::BlockEncoding;

void CommandWriter::DataBlock(const void* data, size_t size, bool byReference) {
    switch (ThreadedStream::ChooseBlockEncoding(size, byReference, m_Ring.HalfCapacity(), m_Capturing)) {
        case BlockEncoding::kByReference:
            Ptr(data);
            break;
        case BlockEncoding::kStreamed:
            Streamed(data, size);
            break;
        case BlockEncoding::kInline:
            // The worker can start on the fixed payload while the bytes are copied.
            m_Ring.PublishWrite();
            PaddedBytes(data, size);
            break;
    }
    m_Ring.PublishWrite();
}

const void* CommandReader::DataBlock(size_t size, bool byReference) {
    switch (ThreadedStream::ChooseBlockEncoding(size, byReference, m_Ring.HalfCapacity(), m_ListStream)) {
        case BlockEncoding::kByReference:
            return Ptr();
        case BlockEncoding::kStreamed:
            return Streamed(size);
        case BlockEncoding::kInline:
            m_Ring.ReleaseRead();
            return PaddedBytes(size);
    }
    return nullptr;
}
