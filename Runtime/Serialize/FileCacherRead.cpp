#include "Runtime/Serialize/FileCacherRead.h"

#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/VirtualFileSystem/FileEntry.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

#include <cstring>

FileCacherRead::FileCacherRead(const char* path, uint64_t blockSize) : m_BlockSize(blockSize) {
    if (FileSystem* fileSystem = GetFileSystem()) {
        m_Path = fileSystem->ToAbsolutePath(path).c_str();
        FileEntry entry(m_Path.c_str());
        m_FileLength = entry.GetLength();
    } else {
        m_Path = path;
    }
    for (BlockRecord& record : m_Records) {
        record.buffer = static_cast<uint8_t*>(ENGINE_MALLOC_ALIGNED(kMemFile, static_cast<size_t>(blockSize), 16));
    }
}

FileCacherRead::~FileCacherRead() {
    WaitFor(0);
    WaitFor(1);
    for (BlockRecord& record : m_Records) {
        ENGINE_FREE(kMemFile, record.buffer);
    }
    if (AsyncReadManager* manager = GetAsyncReadManager()) {
        manager->CloseFile(m_Path.c_str());
    }
}

bool FileCacherRead::IsPending(int record) const {
    AsyncReadManager* manager = GetAsyncReadManager();
    return manager != nullptr && manager->IsPending(m_Requests[record]);
}

void FileCacherRead::WaitFor(int record) {
    if (AsyncReadManager* manager = GetAsyncReadManager()) {
        manager->Wait(m_Requests[record]);
    }
}

void FileCacherRead::StartRead(int record, size_t index) {
    uint64_t offset = static_cast<uint64_t>(index) * m_BlockSize;
    if (offset >= m_FileLength) {
        return; // past the end: the record keeps what it held
    }
    BlockRecord& block = m_Records[record];
    AsyncReadRequest& request = m_Requests[record];
    block.block = static_cast<int32_t>(index);
    block.bytes = m_FileLength - offset < m_BlockSize ? m_FileLength - offset : m_BlockSize;
    request.path = m_Path;
    request.buffer = block.buffer;
    request.size = block.bytes;
    request.offset = offset;
    request.kind = AsyncReadRequest::kRead;
    if (AsyncReadManager* manager = GetAsyncReadManager()) {
        manager->Queue(request);
    } else {
        request.status = AsyncReadRequest::kFailed;
    }
}

void FileCacherRead::AcquireBlock(size_t index, uint8_t** begin, uint8_t** end) {
    int chosen = -1;
    for (int i = 0; i < 2; ++i) {
        if (m_Records[i].block == static_cast<int32_t>(index)) {
            chosen = i;
        }
    }
    if (chosen < 0) {
        if (!IsPending(1)) {
            chosen = 1;
        } else if (!IsPending(0)) {
            chosen = 0;
        } else {
            WaitFor(0);
            chosen = 0;
        }
        StartRead(chosen, index);
    }
    int other = 1 - chosen;
    if (!IsPending(other) && m_Records[other].block != static_cast<int32_t>(index + 1)) {
        StartRead(other, index + 1);
    }
    WaitFor(chosen);
    BlockRecord& record = m_Records[chosen];
    // A block that failed to read must not hand out what the buffer held before: another block's bytes.
    if (m_Requests[chosen].status == AsyncReadRequest::kFailed) {
        std::memset(record.buffer, 0, static_cast<size_t>(record.bytes));
    }
    record.locked = 1;
    *begin = record.buffer;
    *end = record.buffer + (record.block == static_cast<int32_t>(index) ? record.bytes : 0);
}

void FileCacherRead::ReleaseBlock(size_t index) {
    for (BlockRecord& record : m_Records) {
        if (record.block == static_cast<int32_t>(index) && record.locked == 1) {
            record.locked = 0;
            return;
        }
    }
}

void FileCacherRead::ReadDirect(void* dest, uint64_t position, uint64_t size) {
    if (position > m_FileLength || m_FileLength - position < size) {
        ReportError("m_FileSize - position < size");
    }
    m_DirectRequest.path = m_Path;
    m_DirectRequest.buffer = dest;
    m_DirectRequest.size = size;
    m_DirectRequest.offset = position;
    m_DirectRequest.kind = AsyncReadRequest::kRead;
    AsyncReadManager* manager = GetAsyncReadManager();
    if (manager == nullptr) {
        std::memset(dest, 0, static_cast<size_t>(size));
        return;
    }
    manager->Queue(m_DirectRequest);
    manager->Wait(m_DirectRequest);
    if (m_DirectRequest.status == AsyncReadRequest::kFailed) {
        std::memset(dest, 0, static_cast<size_t>(size));
    }
}
