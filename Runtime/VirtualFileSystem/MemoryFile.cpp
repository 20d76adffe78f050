#include "Runtime/VirtualFileSystem/MemoryFile.h"

#include "Runtime/Memory/MemoryManager.h"

#include <algorithm>
#include <cstring>

namespace {

// Whether [position, position + count) ends at or before `limit`, without the sum wrapping around.
bool EndsWithin(uint64_t position, uint64_t count, uint64_t limit) {
    return position <= limit && count <= limit - position;
}

// The table of a multi-block file never needs more entries than an 8 GiB file of 8192-byte blocks.
constexpr uint64_t kMaxBlockTableEntries = kMaxMemoryFileSize / 8192;

} // namespace

// ---- multi-block data ----

MultiBlocksMemoryFileData::MultiBlocksMemoryFileData(MemoryLabel label, uint64_t blockSize)
    : MemoryFileData(label), m_BlockSize(blockSize) {
    m_Blocks.reserve(64);
}

MultiBlocksMemoryFileData::~MultiBlocksMemoryFileData() {
    for (uint8_t* block : m_Blocks) {
        if (block != nullptr) {
            EngineFree(block, GetLabel());
        }
    }
}

bool MultiBlocksMemoryFileData::Lock(void** view) {
    m_Lock.Lock();
    if (m_Size == 0) {
        *view = nullptr;
    } else if (m_Size <= m_BlockSize && !m_Blocks.empty() && m_Blocks[0] != nullptr) {
        *view = m_Blocks[0];
    } else {
        void* copy = EngineAllocate(m_Size, GetLabel(), 16, "", __LINE__);
        Read(0, m_Size, copy);
        *view = copy;
    }
    return *view != nullptr;
}

void MultiBlocksMemoryFileData::Unlock(void* view) {
    if (view != nullptr && (m_Blocks.empty() || view != m_Blocks[0])) {
        EngineFree(view, GetLabel());
    }
    m_Lock.Unlock();
}

uint64_t MultiBlocksMemoryFileData::MaxSize() const {
    return m_BlockSize >= kMaxMemoryFileSize / kMaxBlockTableEntries ? kMaxMemoryFileSize
                                                                     : m_BlockSize * kMaxBlockTableEntries;
}

bool MultiBlocksMemoryFileData::AcceptsWrite(uint64_t position, uint64_t count) {
    return EndsWithin(position, count, MaxSize());
}

uint64_t MultiBlocksMemoryFileData::Read(uint64_t position, uint64_t count, void* destination) {
    Mutex::AutoLock lock(m_Lock);
    if (position >= m_Size) {
        return 0;
    }
    count = std::min(count, m_Size - position);
    uint8_t* out = static_cast<uint8_t*>(destination);
    uint64_t done = 0;
    uint64_t index = position / m_BlockSize;
    uint64_t offset = position % m_BlockSize;
    while (done < count) {
        uint64_t piece = std::min(count - done, m_BlockSize - offset);
        // A length set beyond the last written block leaves no table entries there: a hole as well.
        if (index < m_Blocks.size() && m_Blocks[index] != nullptr) {
            std::memcpy(out + done, m_Blocks[index] + offset, piece);
        } else {
            std::memset(out + done, 0, piece);
        }
        done += piece;
        offset = 0;
        ++index;
    }
    return done;
}

uint64_t MultiBlocksMemoryFileData::Write(uint64_t position, uint64_t count, const void* source) {
    Mutex::AutoLock lock(m_Lock);
    // Refused whole: the table is sized from the end, which must stay within what the file holds.
    if (count == 0 || !EndsWithin(position, count, MaxSize())) {
        return 0;
    }
    uint64_t needed = (position + count) / m_BlockSize + 1;
    if (needed > m_Blocks.size()) {
        m_Blocks.resize_initialized(needed, nullptr);
    }
    const uint8_t* in = static_cast<const uint8_t*>(source);
    uint64_t done = 0;
    uint64_t index = position / m_BlockSize;
    uint64_t offset = position % m_BlockSize;
    while (done < count) {
        uint64_t piece = std::min(count - done, m_BlockSize - offset);
        if (m_Blocks[index] == nullptr) {
            m_Blocks[index] = static_cast<uint8_t*>(EngineAllocate(m_BlockSize, GetLabel(), 16, "", __LINE__));
            std::memset(m_Blocks[index], 0, m_BlockSize);
        }
        std::memcpy(m_Blocks[index] + offset, in + done, piece);
        done += piece;
        offset = 0;
        ++index;
    }
    m_Size = std::max(m_Size, position + done);
    return count;
}

bool MultiBlocksMemoryFileData::SetSize(uint64_t size) {
    Mutex::AutoLock lock(m_Lock);
    if (size > MaxSize()) {
        return false;
    }
    // Growing adds no table entries: the new bytes read as zeros until they are written. Every block
    // holds zeros beyond the size, so only a shrink has bytes to clear.
    uint64_t keep = (size + m_BlockSize - 1) / m_BlockSize;
    if (keep < m_Blocks.size()) {
        for (uint64_t i = keep; i < m_Blocks.size(); ++i) {
            if (m_Blocks[i] != nullptr) {
                EngineFree(m_Blocks[i], GetLabel());
            }
        }
        m_Blocks.resize_uninitialized(keep);
    }
    uint64_t tail = size % m_BlockSize;
    if (size < m_Size && tail != 0 && keep <= m_Blocks.size() && m_Blocks[keep - 1] != nullptr) {
        std::memset(m_Blocks[keep - 1] + tail, 0, m_BlockSize - tail);
    }
    m_Size = size;
    return true;
}

uint64_t MultiBlocksMemoryFileData::GetSize() {
    Mutex::AutoLock lock(m_Lock);
    return m_Size;
}

size_t MultiBlocksMemoryFileData::GetBlockTableSize() {
    Mutex::AutoLock lock(m_Lock);
    return m_Blocks.size();
}

bool MultiBlocksMemoryFileData::HasBlock(size_t index) {
    Mutex::AutoLock lock(m_Lock);
    return index < m_Blocks.size() && m_Blocks[index] != nullptr;
}

// ---- single-block data ----

SingleBlockMemoryFileData::SingleBlockMemoryFileData(MemoryLabel label, void* bytes, uint64_t count, bool takeOwnership)
    : MemoryFileData(label) {
    if (bytes != nullptr && count != 0) {
        m_Data = static_cast<uint8_t*>(bytes);
        m_Length = m_Capacity = count;
        m_Borrowed = !takeOwnership;
    } else if (count != 0) {
        Grow(count);
    }
}

SingleBlockMemoryFileData::~SingleBlockMemoryFileData() {
    if (!m_Borrowed && m_Data != nullptr) {
        EngineFree(m_Data, GetLabel());
    }
}

bool SingleBlockMemoryFileData::Grow(uint64_t capacity) {
    uint8_t* grown = static_cast<uint8_t*>(
        EngineAllocateWithOptions(capacity, 16, GetLabel(), kAllocateOptionReturnNullIfOutOfMemory, "", __LINE__));
    if (grown == nullptr) {
        return false;
    }
    if (m_Length > 0) {
        std::memcpy(grown, m_Data, m_Length);
    }
    if (!m_Borrowed && m_Data != nullptr) {
        EngineFree(m_Data, GetLabel());
    }
    m_Data = grown;
    m_Capacity = capacity;
    m_Borrowed = false;
    return true;
}

bool SingleBlockMemoryFileData::Lock(void** view) {
    m_Lock.Lock();
    *view = m_Length != 0 ? m_Data : nullptr;
    return *view != nullptr;
}

void SingleBlockMemoryFileData::Unlock(void*) {
    m_Lock.Unlock();
}

uint64_t SingleBlockMemoryFileData::Read(uint64_t position, uint64_t count, void* destination) {
    Mutex::AutoLock lock(m_Lock);
    if (position >= m_Length || count == 0) {
        return 0; // an empty read may come with no destination at all
    }
    count = std::min(count, m_Length - position);
    std::memcpy(destination, m_Data + position, count);
    return count;
}

// The array grows only up to what a memory file holds; storage the caller lent may be larger.
bool SingleBlockMemoryFileData::AcceptsWrite(uint64_t position, uint64_t count) {
    Mutex::AutoLock lock(m_Lock);
    return EndsWithin(position, count, std::max(kMaxMemoryFileSize, m_Capacity));
}

uint64_t SingleBlockMemoryFileData::Write(uint64_t position, uint64_t count, const void* source) {
    Mutex::AutoLock lock(m_Lock);
    if (m_Borrowed) {
        if (position >= m_Capacity) {
            return 0;
        }
        count = std::min(count, m_Capacity - position);
    }
    if (count == 0 || !EndsWithin(position, count, std::max(kMaxMemoryFileSize, m_Capacity))) {
        return 0;
    }
    uint64_t end = position + count;
    if (end > m_Capacity && !Grow(std::max(std::min(2 * m_Capacity, kMaxMemoryFileSize), end))) {
        return 0;
    }
    if (position > m_Length) {
        std::memset(m_Data + m_Length, 0, position - m_Length);
    }
    std::memcpy(m_Data + position, source, count);
    m_Length = std::max(m_Length, position + count);
    return count;
}

bool SingleBlockMemoryFileData::SetSize(uint64_t size) {
    Mutex::AutoLock lock(m_Lock);
    if (size > std::max(kMaxMemoryFileSize, m_Capacity) || (size > m_Capacity && !Grow(size))) {
        return false;
    }
    if (size > m_Length) {
        std::memset(m_Data + m_Length, 0, size - m_Length);
    }
    m_Length = size;
    return true;
}

uint64_t SingleBlockMemoryFileData::GetSize() {
    Mutex::AutoLock lock(m_Lock);
    return m_Length;
}

// ---- ring buffer data ----

namespace {
constexpr uint64_t kRingBufferUnreadBlocks = 7;
} // namespace

RingBufferMemoryFileData::RingBufferMemoryFileData(MemoryLabel label, uint64_t blockSize)
    : MemoryFileData(label), m_Active(label), m_Free(label), m_BlockSize(blockSize) {
    m_Active.reserve(8);
    m_Free.reserve(8);
    m_WriterSemaphore.Create();
}

RingBufferMemoryFileData::~RingBufferMemoryFileData() {
    {
        Mutex::AutoLock lock(m_Lock);
        m_Closed = true;
        m_NeverWait = true;
    }
    m_WriterSemaphore.Signal();
    for (uint8_t* block : m_Active) {
        EngineFree(block, GetLabel());
    }
    for (uint8_t* block : m_Free) {
        EngineFree(block, GetLabel());
    }
    m_WriterSemaphore.Destroy();
}

bool RingBufferMemoryFileData::Lock(void** view) {
    *view = nullptr;
    return false;
}

uint8_t* RingBufferMemoryFileData::GetWritePointer(uint64_t position, uint64_t& count) {
    m_Lock.Lock();
    if (!m_NeverWait && m_Available > kRingBufferUnreadBlocks * m_BlockSize) {
        m_Lock.Unlock();
        if (!m_NeverWait) {
            m_WriterSemaphore.WaitForSignal();
        }
        m_Lock.Lock();
    }
    // Bytes go only at the end of what is held: before it they would count twice, beyond it the gap
    // would read as bytes never written (and a far position would ask for blocks all the way there).
    if (position != m_Base + m_Available) {
        m_Lock.Unlock();
        return nullptr;
    }
    uint64_t relative = position - m_Base;
    uint64_t offset = relative % m_BlockSize;
    count = std::min(count, m_BlockSize - offset);
    uint64_t index = relative / m_BlockSize;
    while (index >= m_Active.size()) {
        uint8_t* block;
        if (!m_Free.empty()) {
            block = m_Free.back();
            m_Free.pop_back();
        } else {
            block = static_cast<uint8_t*>(EngineAllocate(m_BlockSize, GetLabel(), 16, "", __LINE__));
        }
        m_Active.push_back(block);
    }
    uint8_t* target = m_Active[index] + offset;
    m_Lock.Unlock();
    return target;
}

bool RingBufferMemoryFileData::AcceptsWrite(uint64_t position, uint64_t count) {
    Mutex::AutoLock lock(m_Lock);
    return position == m_Base + m_Available && count <= UINT64_MAX - position;
}

uint64_t RingBufferMemoryFileData::Write(uint64_t position, uint64_t count, const void* source) {
    const uint8_t* in = static_cast<const uint8_t*>(source);
    uint64_t written = 0;
    while (written < count) {
        uint64_t span = count - written;
        uint8_t* target = GetWritePointer(position + written, span);
        if (target == nullptr || span == 0) {
            break;
        }
        // The reader never looks beyond m_Available, so the copy needs no lock.
        std::memcpy(target, in + written, span);
        Mutex::AutoLock lock(m_Lock);
        m_Available += span;
        written += span;
    }
    return written;
}

uint64_t RingBufferMemoryFileData::Read(uint64_t position, uint64_t count, void* destination) {
    uint8_t* out = static_cast<uint8_t*>(destination);
    uint64_t done = 0;
    while (done < count) {
        const uint8_t* block = nullptr;
        uint64_t offset = 0;
        uint64_t remaining = 0;
        {
            Mutex::AutoLock lock(m_Lock);
            if (position + done < m_Base) {
                break;
            }
            uint64_t relative = position + done - m_Base;
            uint64_t index = relative / m_BlockSize;
            if (index < m_Active.size() && relative < m_Available) {
                block = m_Active[index];
                offset = relative % m_BlockSize;
                remaining = std::min(count - done, m_Available - relative);
            }
        }
        if (block == nullptr || remaining == 0) {
            break;
        }
        uint64_t piece = std::min(remaining, m_BlockSize - offset);
        std::memcpy(out + done, block + offset, piece);
        done += piece;
    }
    return done;
}

uint64_t RingBufferMemoryFileData::GetSize() {
    Mutex::AutoLock lock(m_Lock);
    return m_Base + m_Available;
}

void RingBufferMemoryFileData::ReleaseBefore(uint64_t position) {
    size_t moved = 0;
    {
        Mutex::AutoLock lock(m_Lock);
        // Only whole written blocks go: a block the writer is still filling stays.
        position = std::min(position, m_Base + m_Available);
        while (m_Base + m_BlockSize < position && moved < m_Active.size()) {
            m_Free.push_back(m_Active[moved]);
            ++moved;
            m_Base += m_BlockSize;
            m_Available -= m_BlockSize;
        }
        if (moved > 0) {
            size_t left = m_Active.size() - moved;
            std::memmove(m_Active.data(), m_Active.data() + moved, left * sizeof(uint8_t*));
            m_Active.resize_uninitialized(left);
        }
    }
    if (moved > 0 && !m_NeverWait) {
        m_WriterSemaphore.Signal();
    }
}

void RingBufferMemoryFileData::SetWriterWaits(bool on) {
    if (on) {
        m_WriterSemaphore.Reset();
        Mutex::AutoLock lock(m_Lock);
        if (!m_Closed) {
            m_NeverWait = false;
        }
    } else {
        m_NeverWait = true;
        m_WriterSemaphore.Signal();
    }
}

// ---- memory file ----

MemoryFile::MemoryFile(MemoryLabel label, MemoryFileData* data, int mode) : m_Data(data), m_Mode(mode), m_Label(label) {
    if (m_Data != nullptr) {
        m_Data->AddRef();
    } else {
        m_Data = NewShared<MultiBlocksMemoryFileData>(label, 8192);
    }
}

MemoryFile::~MemoryFile() {
    Close();
}

bool MemoryFile::Close() {
    ThreadSharedObject::Release(m_Data);
    m_Data = nullptr;
    return true;
}

bool MemoryFile::ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) {
    if (bytesRead != nullptr) {
        *bytesRead = 0;
    }
    if (m_Data == nullptr || m_Mode == kFileWrite || m_Mode == kFileAppend) {
        return false;
    }
    if (position >= m_Data->GetSize()) {
        return true;
    }
    uint64_t got = m_Data->Read(position, size, buffer);
    m_Position = position + got;
    if (bytesRead != nullptr) {
        *bytesRead = got;
    }
    return true;
}

bool MemoryFile::Read(uint64_t size, void* buffer, uint64_t* bytesRead) {
    return ReadAt(m_Position, size, buffer, bytesRead);
}

bool MemoryFile::WriteAt(uint64_t position, uint64_t size, const void* buffer, uint64_t* bytesWritten) {
    if (bytesWritten != nullptr) {
        *bytesWritten = 0;
    }
    if (m_Data == nullptr || m_Mode == kFileRead || !m_Data->AcceptsWrite(position, size)) {
        return false;
    }
    uint64_t put = m_Data->Write(position, size, buffer);
    m_Position = position + put;
    if (bytesWritten != nullptr) {
        *bytesWritten = put;
    }
    return true;
}

bool MemoryFile::Write(uint64_t size, const void* buffer, uint64_t* bytesWritten) {
    return WriteAt(m_Position, size, buffer, bytesWritten);
}

bool MemoryFile::Seek(int64_t offset, int origin) {
    if (m_Data == nullptr) {
        return false;
    }
    uint64_t size = m_Data->GetSize();
    uint64_t from = origin == kSeekEnd ? size : origin == kSeekCurrent ? m_Position : 0;
    // Unsigned steps, so that no offset can overflow; origin 3 steps back from the end.
    bool back = (offset < 0) != (origin == kSeekEnd);
    uint64_t step = offset < 0 ? uint64_t(0) - uint64_t(offset) : uint64_t(offset);
    if (back ? step > from : step > UINT64_MAX - from) {
        return false;
    }
    uint64_t target = back ? from - step : from + step;
    if (target > size) {
        return false;
    }
    m_Position = target;
    return true;
}

bool MemoryFile::SetLength(uint64_t size) {
    return m_Data != nullptr && m_Mode != kFileRead && m_Data->SetSize(size);
}

// ---- adapter ----

namespace {
IFile* AdaptedFile(FileEntry& entry) {
    return static_cast<IFile*>(entry.openData);
}
} // namespace

bool IFileAdapter::Open(FileEntry& entry, int) {
    entry.openData = m_File;
    return true;
}
bool IFileAdapter::ReadAt(FileEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) {
    return AdaptedFile(entry) != nullptr && AdaptedFile(entry)->ReadAt(position, size, buffer, bytesRead);
}
bool IFileAdapter::Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t* bytesRead) {
    return AdaptedFile(entry) != nullptr && AdaptedFile(entry)->Read(size, buffer, bytesRead);
}
bool IFileAdapter::WriteAt(FileEntry& entry, uint64_t position, uint64_t size, const void* buffer,
                           uint64_t* bytesWritten) {
    return AdaptedFile(entry) != nullptr && AdaptedFile(entry)->WriteAt(position, size, buffer, bytesWritten);
}
bool IFileAdapter::Write(FileEntry& entry, uint64_t size, const void* buffer, uint64_t* bytesWritten) {
    return AdaptedFile(entry) != nullptr && AdaptedFile(entry)->Write(size, buffer, bytesWritten);
}
bool IFileAdapter::Seek(FileEntry& entry, int64_t offset, int origin) {
    return AdaptedFile(entry) != nullptr && AdaptedFile(entry)->Seek(offset, origin);
}
uint64_t IFileAdapter::GetPosition(FileEntry& entry) {
    return AdaptedFile(entry) != nullptr ? AdaptedFile(entry)->GetPosition() : 0;
}
bool IFileAdapter::SetLength(FileEntry& entry, uint64_t size) {
    return AdaptedFile(entry) != nullptr && AdaptedFile(entry)->SetLength(size);
}
uint64_t IFileAdapter::GetLength(FileEntry&) {
    // Also asked before the open (ReadFileToString takes the length first).
    return m_File != nullptr ? m_File->GetLength() : 0;
}

bool IFileAdapter::Close(FileEntry& entry) {
    bool result = true;
    if (m_OwnsFile && m_File != nullptr) {
        result = m_File->Close();
        DeleteUnderLabel(m_File, m_Label);
    }
    entry.accessor = nullptr;
    entry.openData = nullptr;
    DeleteUnderLabel(this, m_Label);
    return result;
}

FileEntry MakeFileAdapterEntry(MemoryLabel label, IFile* file, bool ownsFile) {
    FileEntry entry;
    entry.accessor = NewUnderLabel<IFileAdapter>(label, file, label, ownsFile);
    return entry;
}

FileEntry MakeMemoryFileEntry(MemoryLabel label, int mode, void* bytes, uint64_t count, bool takeOwnership) {
    MemoryFileData* data = NewShared<SingleBlockMemoryFileData>(label, bytes, count, takeOwnership);
    MemoryFile* file = NewUnderLabel<MemoryFile>(label, label, data, mode);
    ThreadSharedObject::Release(data);
    return MakeFileAdapterEntry(label, file, true);
}
