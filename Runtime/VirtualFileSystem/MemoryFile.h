#pragma once

#include "Runtime/Memory/MemoryLabel.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/VirtualFileSystem/FileEntry.h"
#include "Runtime/VirtualFileSystem/FileSystemHandler.h"
#include "Runtime/VirtualFileSystem/ThreadSharedObject.h"

#include <atomic>
#include <cstdint>

// Largest size a memory file holds, 8 GiB. Memory files live in RAM and the largest thing put in one is an
// archive converted into memory; the bound keeps a file's block table (one pointer per 8192 bytes) at
// 8 MiB however far a single write or length change reaches.
constexpr uint64_t kMaxMemoryFileSize = uint64_t(1) << 33;

// The byte store behind a memory file. Every operation holds the data's own mutex, so one file may be
// read and written from several threads.
class MemoryFileData : public ThreadSharedObject {
public:
    using ThreadSharedObject::ThreadSharedObject;
    // One contiguous view of the whole content (null when empty); the mutex stays held until Unlock.
    virtual bool Lock(void** view) = 0;
    virtual void Unlock(void* view) = 0;
    virtual uint64_t Read(uint64_t position, uint64_t count, void* destination) = 0;
    virtual uint64_t Write(uint64_t position, uint64_t count, const void* source) = 0;
    // False, with nothing changed, for a size the data cannot hold.
    virtual bool SetSize(uint64_t size) = 0;
    virtual uint64_t GetSize() = 0;
    // Whether a write of `count` bytes at `position` has a place to go; Write stores nothing otherwise.
    virtual bool AcceptsWrite(uint64_t position, uint64_t count) = 0;
};

// Fixed blocks allocated on first write; a missing block is a hole that reads as zeros.
class MultiBlocksMemoryFileData final : public MemoryFileData {
public:
    MultiBlocksMemoryFileData(MemoryLabel label, uint64_t blockSize);
    ~MultiBlocksMemoryFileData() override;
    bool Lock(void** view) override;
    void Unlock(void* view) override;
    uint64_t Read(uint64_t position, uint64_t count, void* destination) override;
    uint64_t Write(uint64_t position, uint64_t count, const void* source) override;
    bool SetSize(uint64_t size) override;
    uint64_t GetSize() override;
    bool AcceptsWrite(uint64_t position, uint64_t count) override;
    size_t GetBlockTableSize();
    bool HasBlock(size_t index);

private:
    uint64_t MaxSize() const;
    Mutex m_Lock;
    uint64_t m_BlockSize;
    // Covers the blocks written so far; the bytes up to m_Size beyond it read as zeros, as holes do.
    dynamic_array<uint8_t*> m_Blocks{kMemFile};
    uint64_t m_Size = 0;
};

// One contiguous array, possibly borrowed from the caller (then never written beyond its capacity).
class SingleBlockMemoryFileData final : public MemoryFileData {
public:
    SingleBlockMemoryFileData(MemoryLabel label, void* bytes, uint64_t count, bool takeOwnership);
    ~SingleBlockMemoryFileData() override;
    bool Lock(void** view) override;
    void Unlock(void* view) override;
    uint64_t Read(uint64_t position, uint64_t count, void* destination) override;
    uint64_t Write(uint64_t position, uint64_t count, const void* source) override;
    bool SetSize(uint64_t size) override;
    uint64_t GetSize() override;
    bool AcceptsWrite(uint64_t position, uint64_t count) override;

private:
    bool Grow(uint64_t capacity);
    Mutex m_Lock;
    uint8_t* m_Data = nullptr;
    uint64_t m_Length = 0;
    uint64_t m_Capacity = 0;
    bool m_Borrowed = false;
};

// A stream buffer that one thread fills at its end while another reads it and releases what it has
// passed. Blocks of `blockSize` bytes are recycled, not freed. With throttling on, the writer waits
// while more than seven blocks of unread data are held, until the reader releases one.
class RingBufferMemoryFileData final : public MemoryFileData {
public:
    RingBufferMemoryFileData(MemoryLabel label, uint64_t blockSize);
    ~RingBufferMemoryFileData() override;
    bool Lock(void** view) override;
    void Unlock(void*) override {}
    // Never waits: gives what has arrived from `position` on, nothing before the first held byte.
    uint64_t Read(uint64_t position, uint64_t count, void* destination) override;
    // Appends; a write away from the current end stores nothing. May wait (throttling).
    uint64_t Write(uint64_t position, uint64_t count, const void* source) override;
    bool SetSize(uint64_t) override { return true; }
    uint64_t GetSize() override;
    bool AcceptsWrite(uint64_t position, uint64_t count) override;

    // Where the bytes for `position` go; `count` is cut to the rest of that block. Null anywhere but at the
    // end of what is held.
    uint8_t* GetWritePointer(uint64_t position, uint64_t& count);
    // Recycles every whole block that ends before `position`.
    void ReleaseBefore(uint64_t position);
    void SetWriterWaits(bool on);

private:
    Mutex m_Lock;
    uint64_t m_Base = 0; // stream position of the first held byte
    dynamic_array<uint8_t*> m_Active;
    dynamic_array<uint8_t*> m_Free;
    uint64_t m_Available = 0; // bytes written after m_Base
    uint64_t m_BlockSize;
    bool m_Closed = false;
    std::atomic<bool> m_NeverWait{true};
    PlatformSemaphore m_WriterSemaphore;
};

// An open file over memory data. Without data it makes its own empty multi-block data.
class MemoryFile final : public IFile {
public:
    MemoryFile(MemoryLabel label, MemoryFileData* data, int mode);
    ~MemoryFile() override;
    bool IsOpen() override { return m_Data != nullptr; }
    bool Close() override;
    bool ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Read(uint64_t size, void* buffer, uint64_t* bytesRead) override;
    // A write the data cannot hold (beyond kMaxMemoryFileSize, or away from a ring buffer's end) is
    // refused whole.
    bool WriteAt(uint64_t position, uint64_t size, const void* buffer, uint64_t* bytesWritten) override;
    bool Write(uint64_t size, const void* buffer, uint64_t* bytesWritten) override;
    // Origin 3 counts back from the end; a target beyond the end is refused.
    bool Seek(int64_t offset, int origin) override;
    uint64_t GetPosition() override { return m_Position; }
    // A length the data cannot hold is refused and changes nothing.
    bool SetLength(uint64_t size) override;
    uint64_t GetLength() override { return m_Data != nullptr ? m_Data->GetSize() : 0; }
    bool Flush() override { return true; }
    MemoryFileData* GetData() { return m_Data; }

private:
    MemoryFileData* m_Data;
    int m_Mode;
    [[maybe_unused]] MemoryLabel m_Label; // what the file was made under
    uint64_t m_Position = 0;
};

// Serves one already open IFile to a FileAccessor; closing the entry ends the adapter.
class IFileAdapter final : public FileAccessorHandler {
public:
    IFileAdapter(IFile* file, MemoryLabel label, bool ownsFile) : m_File(file), m_Label(label), m_OwnsFile(ownsFile) {}
    bool Open(FileEntry& entry, int mode) override;
    bool ReadAt(FileEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool WriteAt(FileEntry& entry, uint64_t position, uint64_t size, const void* buffer,
                 uint64_t* bytesWritten) override;
    bool Write(FileEntry& entry, uint64_t size, const void* buffer, uint64_t* bytesWritten) override;
    bool Close(FileEntry& entry) override;
    bool Seek(FileEntry& entry, int64_t offset, int origin) override;
    uint64_t GetPosition(FileEntry& entry) override;
    bool SetLength(FileEntry& entry, uint64_t size) override;
    uint64_t GetLength(FileEntry& entry) override;

private:
    IFile* m_File;
    MemoryLabel m_Label;
    bool m_OwnsFile;
};

// An entry without path or handler whose accessor serves `file`.
FileEntry MakeFileAdapterEntry(MemoryLabel label, IFile* file, bool ownsFile);
// An entry over a caller's bytes, read (and for writable modes written) in place unless ownership is given.
FileEntry MakeMemoryFileEntry(MemoryLabel label, int mode, void* bytes, uint64_t count, bool takeOwnership);
